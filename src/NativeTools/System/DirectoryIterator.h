#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace Quorvel {

class DirectoryEntry {
public:
    virtual ~DirectoryEntry() = default;

    /// The entry's name, without the folder.
    virtual std::wstring GetPath() const = 0;

    virtual bool IsDirectory() const = 0;
};

/// Walks a folder in the folder's own order, "." and ".." included. Copies share their position.
/// `for (const DirectoryEntry& entry : DirectoryIterator(folder))`
class DirectoryIterator {
public:
    /// The end.
    DirectoryIterator() = default;

    /// At the end at once when the folder cannot be opened.
    explicit DirectoryIterator(std::wstring_view path);

    const DirectoryEntry& operator*() const;
    const DirectoryEntry* operator->() const { return &**this; }
    DirectoryIterator& operator++();
    bool operator==(const DirectoryIterator&) const = default;

    DirectoryIterator begin() const { return *this; }
    DirectoryIterator end() const { return {}; }

private:
    class Implementation;
    std::shared_ptr<Implementation> implementation_;
};

}  // namespace Quorvel
