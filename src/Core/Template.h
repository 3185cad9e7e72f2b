#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Core/OperatorTemplate.h"

namespace pugi {
class xml_document;
}

namespace Quorvel::Core {

/// A groom template: a ready-made stack of operators and the object it grows on, kept in an XML file.
class Template {
public:
    static constexpr const char* NameAttributeName = "name";
    static constexpr const char* TitleAttributeName = "title";
    static constexpr const char* ThumbnailNodeName = "Thumbnail";
    static constexpr const char* StackNodeName = "Stack";

    /// Reads a file, or the text itself if that begins with "<", and appends its operators. The thumbnail is not read.
    /// After false, what came before the fault has been read, and `GetLoadError` says what the fault is.
    bool Load(std::wstring_view pathOrXml, const IOperatorDefinitionLibrary& library);
    bool LoadFromXmlDocument(const pugi::xml_document& document, const IOperatorDefinitionLibrary& library);

    /// Why the last `Load` gave false, such as "it is not well-formed XML: ...": empty when it gave true, or its
    /// file could not be opened.
    const std::string& GetLoadError() const { return loadError_; }

    /// False, with any file of that name left as it was, when an operator is not in the library or writing fails.
    bool Save(std::wstring_view filePath, const IOperatorDefinitionLibrary& library) const;
    /// What `Save` would write; empty when an operator is not in the library.
    std::string GetXML(const IOperatorDefinitionLibrary& library) const;
    /// Stops with false at an operator that is not in the library.
    bool SaveToXmlDocument(pugi::xml_document& document, const IOperatorDefinitionLibrary& library) const;

    /// Null when empty.
    const wchar_t* GetName() const { return name_.empty() ? nullptr : name_.c_str(); }
    const wchar_t* GetTitle() const { return title_.empty() ? nullptr : title_.c_str(); }
    void SetName(std::wstring name) { name_ = std::move(name); }
    void SetTitle(std::wstring title) { title_ = std::move(title); }

    /// A PNG image in base64.
    void SetThumbnail(std::string thumbnail) { thumbnail_ = std::move(thumbnail); }

    /// The base object first, then the stack from the bottom up.
    const std::vector<OperatorTemplate>& GetOperators() const { return operators_; }
    /// Appends an empty operator, to be filled before the next is added.
    OperatorTemplate& AddOperator() { return operators_.emplace_back(); }
    /// Throws when there is none.
    void DeleteLastOperator();

    /// The thumbnail of a file, still in base64; empty when there is none to be had.
    static std::string LoadThumbnailPngBase64(std::wstring_view path, const char* rootElementName);

    /// The path with the extension, unless it ends in exactly that already.
    static std::wstring AppendFileExtension(std::wstring path, std::wstring_view extension);

    /// The folder that the environment variable names, or else the product's grooms folder for all users.
    static std::wstring GetDefaultTemplateDirectoryPath(const std::wstring& productFolderName,
                                                        const std::wstring& groomsFolderName,
                                                        const std::string& environmentVariableName);

private:
    std::wstring name_;
    std::wstring title_;
    std::string thumbnail_;
    std::vector<OperatorTemplate> operators_;
    std::string loadError_;
};

}  // namespace Quorvel::Core
