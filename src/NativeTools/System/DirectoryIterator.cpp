#include "NativeTools/System/DirectoryIterator.h"

#include <dirent.h>
#include <sys/stat.h>

#include "NativeTools/Noncopyable.h"
#include "NativeTools/StringTools.h"

namespace Quorvel {

class DirectoryIterator::Implementation final : public DirectoryEntry, Noncopyable {
public:
    explicit Implementation(std::wstring_view path) : stream_(opendir(FileNameToMultiByteChar(path).c_str())) {}
    ~Implementation() override { Close(); }

    std::wstring GetPath() const override { return FileNameToWideChar(name_); }

    bool IsDirectory() const override {
        struct stat status;
        return stream_ != nullptr && fstatat(dirfd(stream_), name_.c_str(), &status, 0) == 0 && S_ISDIR(status.st_mode);
    }

    /// False at the end.
    bool Advance() {
        const dirent* record = stream_ != nullptr ? readdir(stream_) : nullptr;
        name_ = record != nullptr ? record->d_name : "";
        if (record == nullptr) Close();
        return record != nullptr;
    }

private:
    void Close() {
        if (stream_ != nullptr) closedir(std::exchange(stream_, nullptr));
    }

    DIR* stream_;
    std::string name_;
};

DirectoryIterator::DirectoryIterator(std::wstring_view path) : implementation_(std::make_shared<Implementation>(path)) {
    ++*this;
}

const DirectoryEntry& DirectoryIterator::operator*() const {
    QV_REQUIRE(implementation_ != nullptr);
    return *implementation_;
}

DirectoryIterator& DirectoryIterator::operator++() {
    if (implementation_ && !implementation_->Advance()) implementation_.reset();
    return *this;
}

}  // namespace Quorvel
