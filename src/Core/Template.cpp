#include "Core/Template.h"

#include <filesystem>
#include <pugixml.hpp>
#include <sstream>

#include "Core/OperatorDefinitionLibraryBase.h"
#include "Core/OperatorTemplateXml.h"
#include "NativeTools/Log.h"
#include "NativeTools/PendingFile.h"
#include "NativeTools/StringTools.h"

namespace Quorvel::Core {
namespace {

bool ParseFile(pugi::xml_document& document, std::wstring_view path) {
    const std::string narrowPath = ToMultiByteChar(path);
    std::error_code error;
    return std::filesystem::is_regular_file(narrowPath, error) && document.load_file(narrowPath.c_str());
}

}  // namespace

bool Template::Load(std::wstring_view pathOrXml, const IOperatorDefinitionLibrary& library) {
    pugi::xml_document document;
    const bool isParsed = pathOrXml.starts_with(L'<') ? bool(document.load_string(ToMultiByteChar(pathOrXml).c_str()))
                                                      : ParseFile(document, pathOrXml);
    return isParsed && LoadFromXmlDocument(document, library);
}

bool Template::LoadFromXmlDocument(const pugi::xml_document& document, const IOperatorDefinitionLibrary& library) {
    const pugi::xml_node groomNode = document.child(library.GetRootElementName());
    if (!groomNode) return false;
    name_ = ToWideChar(groomNode.attribute(NameAttributeName).value());
    title_ = ToWideChar(groomNode.attribute(TitleAttributeName).value());

    const pugi::xml_node stackNode = groomNode.child(StackNodeName);
    // A file is outside input: what is missing or unknown in it is an error of the file, not a failed check.
    if (!stackNode) {
        QV_LOG_ERROR("The groom has no {} element", StackNodeName);
        return false;
    }
    for (const pugi::xml_node node : stackNode.children()) {
        OperatorTemplate& entry = AddOperator();
        const OperatorDefinition* operatorDefinition = library.GetDefinition(node.name());
        if (!operatorDefinition) {
            QV_LOG_ERROR("Operator {} is not supported", node.name());
            return false;
        }
        entry.type = operatorDefinition->type;
        if (!LoadOperatorElement(node, entry)) return false;
    }
    return true;
}

bool Template::Save(std::wstring_view filePath, const IOperatorDefinitionLibrary& library) const {
    if (!QV_VERIFY(!filePath.empty())) return false;
    const std::string xml = GetXML(library);
    return !xml.empty() && ReplaceFileContent(ToMultiByteChar(filePath), xml);
}

std::string Template::GetXML(const IOperatorDefinitionLibrary& library) const {
    pugi::xml_document document;
    if (!SaveToXmlDocument(document, library)) return {};
    std::ostringstream stream;
    document.save(stream, "\t");
    return std::move(stream).str();
}

bool Template::SaveToXmlDocument(pugi::xml_document& document, const IOperatorDefinitionLibrary& library) const {
    pugi::xml_node groomNode = document.append_child(library.GetRootElementName());
    if (!name_.empty()) groomNode.append_attribute(NameAttributeName) = ToMultiByteChar(name_).c_str();
    if (!title_.empty()) groomNode.append_attribute(TitleAttributeName) = ToMultiByteChar(title_).c_str();
    if (!thumbnail_.empty()) groomNode.append_child(ThumbnailNodeName).text() = thumbnail_.c_str();

    pugi::xml_node stackNode = groomNode.append_child(StackNodeName);
    for (const OperatorTemplate& entry : operators_) {
        const OperatorDefinition* operatorDefinition = library.GetDefinition(entry.type);
        if (!QV_VERIFY(operatorDefinition != nullptr)) return false;
        const bool isBaseObject = &entry == &operators_.front();
        if (!SaveOperatorElement(stackNode.append_child(operatorDefinition->GetName()), entry, isBaseObject))
            return false;
    }
    return true;
}

void Template::DeleteLastOperator() {
    QV_REQUIRE(!operators_.empty());
    operators_.pop_back();
}

std::string Template::LoadThumbnailPngBase64(std::wstring_view path, const char* rootElementName) {
    pugi::xml_document document;
    if (!ParseFile(document, path)) return {};
    const pugi::xml_node groomNode = document.child(rootElementName);
    return groomNode ? groomNode.child(ThumbnailNodeName).text().get() : "";
}

std::wstring Template::AppendFileExtension(std::wstring path, std::wstring_view extension) {
    if (!path.ends_with(extension)) path += extension;
    return path;
}

std::wstring Template::GetDefaultTemplateDirectoryPath(const std::wstring& productFolderName,
                                                       const std::wstring& groomsFolderName,
                                                       const std::string& environmentVariableName) {
    return GetDefaultGroomsFolder(productFolderName, groomsFolderName, environmentVariableName);
}

}  // namespace Quorvel::Core
