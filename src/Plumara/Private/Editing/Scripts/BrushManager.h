#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Plumara/Private/Editing/Scripts/IBrushScriptContext.h"
#include "Plumara/Private/Editing/Scripts/IListDirectory.h"

namespace Quorvel::Plumara {

/// A usable brush script.
struct UserBrushData {
    std::wstring fullPath;
    /// The script's brush name, or its file name without the extension.
    std::wstring name;
    /// The file's text, each line ending in "\r\n".
    std::string script;
};

/// The user's brush scripts of one folder, and the one context that holds the script picked.
///
/// The context lives as long as the manager and is shared with the brush parameters, which call it while the user
/// drags. Only `SetCurrentBrushIndex` loads a script into it; scanning and clearing invalidate it.
class BrushManager {
public:
    /// Makes a new, empty script context.
    using ContextFactory = std::function<std::shared_ptr<IBrushScriptContext>()>;

    explicit BrushManager(ContextFactory factory);

    /// Remembers the folder and scans it.
    void Initialize(std::wstring_view directory, const IListDirectory& lister);
    /// Takes the usable scripts of a list of files instead, quietly.
    void Initialize(const std::vector<std::wstring>& files);
    /// Scans the remembered folder again for its "*.py" files.
    void Refresh(const IListDirectory& lister);
    /// Takes the folder and the brushes that another manager read, without reading them again; its own context stays
    /// its own, with no script loaded.
    void CopyBrushesFrom(const BrushManager& other);
    void Clear() { DoClear(true); }
    void DoClear(bool clearDirectory);
    /// Appends the files whose scripts load as brushes; the others are logged and passed over.
    void AddBrushesFromFileList(const std::vector<std::wstring>& files);

    /// Loads the script of an entry into the context, unless it is loaded already. Returns the index now current, -1
    /// when that index names no entry or its script no longer loads.
    int SetCurrentBrushIndex(int index);
    std::shared_ptr<IBrushScriptContext> GetCurrentContext() const { return context_; }

    const std::vector<UserBrushData>& GetBrushes() const { return brushes_; }
    const std::wstring& GetDirectory() const { return directory_; }

    /// The whole text of a file, each line ending in "\r\n". False when it cannot be opened.
    static bool ReadFileToString(std::wstring_view path, std::string& text);

private:
    ContextFactory factory_;
    std::wstring directory_;
    std::vector<UserBrushData> brushes_;
    int currentIndex_ = -1;
    std::shared_ptr<IBrushScriptContext> context_;
};

}  // namespace Quorvel::Plumara
