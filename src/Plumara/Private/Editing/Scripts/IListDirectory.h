#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Quorvel::Plumara {

/// Lists the files of a folder, as the host sees them.
class IListDirectory {
public:
    virtual ~IListDirectory() = default;

    /// Appends the paths of the folder's files whose names match the pattern, such as "*.py", in a form that opens
    /// directly. False when the folder cannot be read.
    virtual bool ListFiles(std::wstring_view directory, std::wstring_view pattern,
                           std::vector<std::wstring>& files) const = 0;
};

}  // namespace Quorvel::Plumara
