#pragma once

#include "Plumara/Private/Editing/Scripts/IListDirectory.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Lists a folder's brush scripts with the host's file browser. Only files whose suffix is "py" are listed, whatever
/// the pattern.
class ListDirectoryC4D final : public Quorvel::Plumara::IListDirectory {
public:
    bool ListFiles(std::wstring_view directory, std::wstring_view pattern,
                   std::vector<std::wstring>& files) const override;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
