#pragma once

#include "Core/OperatorDefinitionLibraryBase.h"

namespace Quorvel::Plugins::Plumara {

/// The definitions of everything that a groom file can name.
class OperatorDefinitionLibrary : public Core::OperatorDefinitionLibraryBase {
public:
    OperatorDefinitionLibrary(std::wstring fileExtension, std::string rootElementName, std::wstring productFolderName,
                              std::wstring groomsFolderName, std::string environmentVariableName);
};

/// The plug-in's one library, made on first use.
OperatorDefinitionLibrary& OperatorDefinitionLibraryInstance();

}  // namespace Quorvel::Plugins::Plumara
