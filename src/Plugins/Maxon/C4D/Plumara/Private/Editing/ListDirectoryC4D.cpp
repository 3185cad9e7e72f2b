/*
 * Collects the Python files directly inside a folder, skipping subfolders, and gives each as the
 * folder as passed, a slash and the file name.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Editing/ListDirectoryC4D.h"

#include "Platform/Host/Application/Files.h"
#include "Plugins/Maxon/C4D/Strings.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

bool ListDirectoryC4D::ListFiles(std::wstring_view directory, std::wstring_view,
                                 std::vector<std::wstring>& files) const {
    const Filename folder(String(ToString(directory)));
    for (const BrowsedFile& entry : BrowseFiles(folder)) {
        if (entry.isDirectory || entry.name.GetSuffix() != String("py")) continue;
        // Paths are added after whatever the list already holds, and finding none still counts as
        // success.
        files.push_back(std::wstring(directory) + L"/" + ToWString(entry.name.GetFileString()));
    }
    return true;
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
