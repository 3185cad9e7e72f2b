/*
 * Holds operator definitions in the order they were added, and finds one by walking that list for
 * its type id or name. All must be added before the first lookup, since the pointers handed out
 * lead into a vector that moves its elements when it grows. The grooms folder is independent of
 * them and comes from the environment or the names given at construction.
 */
#include "Core/OperatorDefinitionLibraryBase.h"

#include "NativeTools/Assert.h"
#include "NativeTools/StringTools.h"
#include "NativeTools/SystemTools.h"

namespace Quorvel::Core {

std::wstring GetDefaultGroomsFolder(const std::wstring& productFolderName, const std::wstring& groomsFolderName,
                                    const std::string& environmentVariableName) {
    const std::string chosen = GetEnvironmentVariable(environmentVariableName.c_str());
    // The variable gives the whole path, in UTF-8; neither folder name is appended to it.
    if (!chosen.empty()) return FromUtf8(chosen);
    return PathCombine(GetCommonAppDataPath(), L"Quorvel", productFolderName, groomsFolderName);
}

OperatorDefinitionLibraryBase::OperatorDefinitionLibraryBase(std::wstring fileExtension, std::string rootElementName,
                                                             std::wstring productFolderName,
                                                             std::wstring groomsFolderName,
                                                             std::string environmentVariableName)
    : fileExtension_(std::move(fileExtension)),
      rootElementName_(std::move(rootElementName)),
      productFolderName_(std::move(productFolderName)),
      groomsFolderName_(std::move(groomsFolderName)),
      environmentVariableName_(std::move(environmentVariableName)) {
    // Set here and not in the initialiser list, where this member, declared before the folder
    // names, would be computed from strings not yet constructed.
    currentGroomsPath_ = OperatorDefinitionLibraryBase::GetDefaultGroomsPath();
}

const OperatorDefinition* OperatorDefinitionLibraryBase::GetDefinition(OperatorTypeId type) const {
    for (const OperatorDefinition& definition : definitions_)
        if (definition.type == type) return &definition;
    return nullptr;
}

const OperatorDefinition* OperatorDefinitionLibraryBase::GetDefinition(const char* name) const {
    // Only type ids are checked on adding, so names may repeat; the first one added is found.
    for (const OperatorDefinition& definition : definitions_)
        if (IsSameName(definition.GetName(), name)) return &definition;
    return nullptr;
}

std::wstring OperatorDefinitionLibraryBase::GetDefaultGroomsPath() {
    // Looks at the environment anew in each call, while the current path stays as it was until it
    // is set.
    return GetDefaultGroomsFolder(productFolderName_, groomsFolderName_, environmentVariableName_);
}

void OperatorDefinitionLibraryBase::AddDefinition(const OperatorDefinition& definition) {
    if (GetDefinition(definition.type)) QV_THROW(Logic, "GetDefinition( definition.type ) == nullptr");
    definitions_.push_back(definition);
}

}  // namespace Quorvel::Core
