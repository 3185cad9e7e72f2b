/*
 * Keeps a list of brush scripts and at most one of them loaded as the current brush. Each file is
 * tried out in a throwaway context, and only the text of those that load as valid brushes is
 * stored. Selecting a brush loads its stored text into the one long-lived context. Whatever
 * rebuilds the list also drops the selection, so a brush must be selected again afterwards.
 */
#include "Plumara/Private/Editing/Scripts/BrushManager.h"

#include <fstream>

#include "NativeTools/Log.h"
#include "NativeTools/StringTools.h"
#include "NativeTools/SystemTools.h"

namespace Quorvel::Plumara {

// The context is made through the member because the parameter has been moved from, so `factory_`
// must be declared before `context_`.
BrushManager::BrushManager(ContextFactory factory) : factory_(std::move(factory)), context_(factory_()) {}

void BrushManager::Initialize(std::wstring_view directory, const IListDirectory& lister) {
    directory_ = directory;
    Refresh(lister);
}

// Forgets the directory, so a later `Refresh` only empties the list.
void BrushManager::Initialize(const std::vector<std::wstring>& files) {
    DoClear(true);
    AddBrushesFromFileList(files);
}

// The list is emptied first, so a missing or unreadable directory leaves no brushes, not the
// earlier ones.
void BrushManager::Refresh(const IListDirectory& lister) {
    DoClear(false);
    if (directory_.empty() || !DirectoryExists(directory_)) {
        QV_LOG_INFO("Directory '{}' does not exist.", directory_);
        return;
    }
    std::vector<std::wstring> files;
    if (!lister.ListFiles(directory_, L"*.py", files)) {
        QV_LOG_WARNING("Error reading brush files in directory {}.", directory_);
        return;
    }
    AddBrushesFromFileList(files);
    QV_LOG_VERBOSE("Read {} brush files from directory {}.", brushes_.size(), directory_);
}

void BrushManager::CopyBrushesFrom(const BrushManager& other) {
    // Without this, clearing would wipe the very list about to be copied.
    if (&other == this) return;
    DoClear(true);
    directory_ = other.directory_;
    // The selection is not taken over; the index stays at -1.
    brushes_ = other.brushes_;
}

void BrushManager::DoClear(bool clearDirectory) {
    currentIndex_ = -1;
    if (context_) context_->Invalidate();
    if (clearDirectory) directory_.clear();
    brushes_.clear();
}

void BrushManager::AddBrushesFromFileList(const std::vector<std::wstring>& files) {
    for (const std::wstring& path : files) {
        std::string script;
        if (!ReadFileToString(path, script)) {
            QV_LOG_INFO("Brush file {} could not be read", path);
            continue;
        }
        // A fresh context for each file leaves `context_` untouched by scripts that fail.
        const std::shared_ptr<IBrushScriptContext> probe = factory_();
        if (!probe || !probe->LoadScript(script) || !probe->IsValid()) {
            const std::string why = probe ? probe->WhyNoBrush() : std::string();
            if (why.empty())
                QV_LOG_INFO("Brush file {} is not a valid user-defined brush", path);
            else
                QV_LOG_INFO("Brush file {} is not a valid user-defined brush: {}", path, why);
            continue;
        }
        std::wstring name = ToWideChar(probe->BrushName());
        // A script without a name takes that of its file: curl.py becomes "curl".
        if (name.empty()) name = GetFileNameWithoutExtension(path);
        brushes_.push_back({GetFullPath(path), std::move(name), std::move(script)});
    }
}

// Returns the index now in effect, which is -1 if the brush could not be loaded: with three
// brushes, asking for 3 drops the current one and gives -1. Asking for the current index reloads
// nothing.
int BrushManager::SetCurrentBrushIndex(int index) {
    if (index == currentIndex_) return currentIndex_;
    currentIndex_ = -1;
    if (!context_) return currentIndex_;
    context_->Invalidate();
    if (index >= 0 && index < static_cast<int>(brushes_.size()) && context_->LoadScript(brushes_[index].script) &&
        context_->IsValid())
        currentIndex_ = index;
    return currentIndex_;
}

// Leaves `text` alone when the file cannot be opened.
bool BrushManager::ReadFileToString(std::wstring_view path, std::string& text) {
    std::ifstream stream(FileNameToMultiByteChar(path));
    if (!stream) return false;
    text = ReadAllLines(stream);
    return true;
}

}  // namespace Quorvel::Plumara
