#pragma once

#include <string>
#include <vector>

#include "Core/IOperatorDefinitionLibrary.h"

namespace Quorvel::Core {

/// The folder that the environment variable names, or else the product's grooms folder for all users.
std::wstring GetDefaultGroomsFolder(const std::wstring& productFolderName, const std::wstring& groomsFolderName,
                                    const std::string& environmentVariableName);

/// A definition library that a subclass fills in its constructor. After that its definitions can be read from any
/// thread, and stay where they are.
class OperatorDefinitionLibraryBase : public IOperatorDefinitionLibrary {
public:
    OperatorDefinitionLibraryBase(std::wstring fileExtension, std::string rootElementName,
                                  std::wstring productFolderName, std::wstring groomsFolderName,
                                  std::string environmentVariableName);

    const OperatorDefinition* GetDefinition(OperatorTypeId type) const override;
    const OperatorDefinition* GetDefinition(const char* name) const override;
    const wchar_t* GetFileExtension() const override { return fileExtension_.c_str(); }
    const char* GetRootElementName() const override { return rootElementName_.c_str(); }
    std::wstring GetDefaultGroomsPath() override;
    std::wstring GetCurrentGroomsPath() override { return currentGroomsPath_; }
    void SetCurrentGroomsPath(std::wstring path) override { currentGroomsPath_ = std::move(path); }

    /// Adds a copy. Throws when its type id is taken.
    void AddDefinition(const OperatorDefinition& definition);

private:
    std::wstring fileExtension_;
    std::string rootElementName_;
    std::wstring currentGroomsPath_;
    std::wstring productFolderName_;
    std::wstring groomsFolderName_;
    std::string environmentVariableName_;
    std::vector<OperatorDefinition> definitions_;
};

}  // namespace Quorvel::Core
