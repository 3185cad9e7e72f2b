/*
 * Reads and writes a stack of operators as XML through pugixml. Loading parses a file or a text,
 * turns away repeated attributes, then walks the stack element and lets the operator library map
 * each element name to a type. Saving runs the other way: it builds the document, turns it into
 * one string and only then replaces the file. Both directions stop at the first operator that
 * fails.
 */
#include "Core/Template.h"

#include <fmt/format.h>

#include <algorithm>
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

/// The element and attribute of the first attribute that an element has twice, which XML does not allow and the
/// parser does not check; empty when there is none.
std::string FindRepeatedAttribute(const pugi::xml_node& root) {
    // Walked without recursion: a file may nest its elements as deep as it likes.
    std::vector<pugi::xml_node> pending{root};
    // Views into the strings of the document, which must stay unchanged during the walk.
    std::vector<std::string_view> names;
    while (!pending.empty()) {
        const pugi::xml_node node = pending.back();
        pending.pop_back();
        names.clear();
        for (const pugi::xml_attribute attribute : node.attributes()) names.emplace_back(attribute.name());
        // Sorting brings equal names together: b, a, b becomes a, b, b, and the neighbours that
        // match are the repeated name.
        std::ranges::sort(names);
        if (const auto twice = std::ranges::adjacent_find(names); twice != names.end())
            return fmt::format("the element {} has the attribute {} twice", node.name(), *twice);
        // The last child pushed is visited first, so with several faults the one reported need not
        // be the first in the document.
        for (const pugi::xml_node child : node.children()) pending.push_back(child);
    }
    return {};
}

/// Why a document did not parse, or is not well-formed though it parsed; empty when it is sound.
std::string FindXmlFault(const pugi::xml_document& document, const pugi::xml_parse_result& result) {
    if (!result) return fmt::format("it is not well-formed XML: {} at byte {}", result.description(), result.offset);
    if (std::string repeated = FindRepeatedAttribute(document); !repeated.empty())
        return "it is not well-formed XML: " + repeated;
    return {};
}

/// False with an empty error for a file that cannot be opened, and with the reason for one that is no XML.
bool ParseFile(pugi::xml_document& document, std::wstring_view path, std::string& error) {
    const std::string narrowPath = ToMultiByteChar(path);
    std::error_code fileError;
    // The overload with an error code gives false where the other would throw. A folder is turned
    // away here too.
    if (!std::filesystem::is_regular_file(narrowPath, fileError)) return false;
    const pugi::xml_parse_result result = document.load_file(narrowPath.c_str());
    // The file can still vanish or prove unreadable after the check above; `error` then stays
    // empty, as for a missing file.
    if (result.status == pugi::status_file_not_found || result.status == pugi::status_io_error) return false;
    error = FindXmlFault(document, result);
    return error.empty();
}

}  // namespace

bool Template::Load(std::wstring_view pathOrXml, const IOperatorDefinitionLibrary& library) {
    pugi::xml_document document;
    loadError_.clear();
    bool isParsed = false;
    // Only the very first character decides: a text with a blank before its "<" is taken for a
    // path.
    if (pathOrXml.starts_with(L'<')) {
        // The parse runs while the arguments are evaluated, so `document` is filled by the time
        // `FindXmlFault` walks it.
        loadError_ = FindXmlFault(document, document.load_string(ToMultiByteChar(pathOrXml).c_str()));
        isParsed = loadError_.empty();
    } else {
        isParsed = ParseFile(document, pathOrXml, loadError_);
    }
    return isParsed && LoadFromXmlDocument(document, library);
}

bool Template::LoadFromXmlDocument(const pugi::xml_document& document, const IOperatorDefinitionLibrary& library) {
    const pugi::xml_node groomNode = document.child(library.GetRootElementName());
    if (!groomNode) {
        loadError_ = fmt::format("it has no {} element", library.GetRootElementName());
        return false;
    }
    // A missing attribute reads as empty text, so name and title are replaced on every load, while
    // operators add up.
    name_ = ToWideChar(groomNode.attribute(NameAttributeName).value());
    title_ = ToWideChar(groomNode.attribute(TitleAttributeName).value());

    const pugi::xml_node stackNode = groomNode.child(StackNodeName);
    // A file is outside input: what is missing or unknown in it is an error of the file, not a failed check.
    if (!stackNode) {
        loadError_ = fmt::format("it has no {} element", StackNodeName);
        return false;
    }
    for (const pugi::xml_node node : stackNode.children()) {
        // Text between the elements is a node as well, but no operator.
        if (node.type() != pugi::node_element) continue;
        // Added before its name is looked up, so after a failure the last operator is an empty or
        // partly filled one. The reference holds only until the next `AddOperator`, which may move
        // the vector's elements.
        OperatorTemplate& entry = AddOperator();
        const OperatorDefinition* operatorDefinition = library.GetDefinition(node.name());
        if (!operatorDefinition) {
            loadError_ = fmt::format("it has the operator {}, which grooms do not know", node.name());
            return false;
        }
        entry.type = operatorDefinition->type;
        if (!LoadOperatorElement(node, entry, loadError_)) return false;
    }
    return true;
}

bool Template::Save(std::wstring_view filePath, const IOperatorDefinitionLibrary& library) const {
    if (!QV_VERIFY(!filePath.empty())) return false;
    const std::string xml = GetXML(library);
    // An empty text means that the document could not be built; the file is then not touched.
    return !xml.empty() && ReplaceFileContent(ToMultiByteChar(filePath), xml);
}

std::string Template::GetXML(const IOperatorDefinitionLibrary& library) const {
    pugi::xml_document document;
    // On failure the half-built document is dropped, so no partial text gets out.
    if (!SaveToXmlDocument(document, library)) return {};
    std::ostringstream stream;
    document.save(stream, "\t");
    return std::move(stream).str();
}

bool Template::SaveToXmlDocument(pugi::xml_document& document, const IOperatorDefinitionLibrary& library) const {
    pugi::xml_node groomNode = document.append_child(library.GetRootElementName());
    // Empty fields are left out, which loading reads back as empty. The thumbnail comes from
    // `SetThumbnail` alone, so loading a file and saving it again does not carry its image over.
    if (!name_.empty()) groomNode.append_attribute(NameAttributeName) = ToMultiByteChar(name_).c_str();
    if (!title_.empty()) groomNode.append_attribute(TitleAttributeName) = ToMultiByteChar(title_).c_str();
    if (!thumbnail_.empty()) groomNode.append_child(ThumbnailNodeName).text() = thumbnail_.c_str();

    pugi::xml_node stackNode = groomNode.append_child(StackNodeName);
    for (const OperatorTemplate& entry : operators_) {
        const OperatorDefinition* operatorDefinition = library.GetDefinition(entry.type);
        if (!QV_VERIFY(operatorDefinition != nullptr)) return false;
        // Told by address, so `entry` must stay a reference: a copy would never equal the front
        // element.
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
    // The whole file must parse; any failure gives the same empty result, and the reason is
    // dropped.
    if (std::string error; !ParseFile(document, path, error)) return {};
    const pugi::xml_node groomNode = document.child(rootElementName);
    return groomNode ? groomNode.child(ThumbnailNodeName).text().get() : "";
}

std::wstring Template::AppendFileExtension(std::wstring path, std::wstring_view extension) {
    // The comparison is case-sensitive and no dot is added: "a.XML" with ".xml" becomes
    // "a.XML.xml".
    if (!path.ends_with(extension)) path += extension;
    return path;
}

std::wstring Template::GetDefaultTemplateDirectoryPath(const std::wstring& productFolderName,
                                                       const std::wstring& groomsFolderName,
                                                       const std::string& environmentVariableName) {
    return GetDefaultGroomsFolder(productFolderName, groomsFolderName, environmentVariableName);
}

}  // namespace Quorvel::Core
