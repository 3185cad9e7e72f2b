#pragma once

#include "Plugins/Maxon/C4D/Plumara/Private/Grooms/GenerateGroomDialog.h"

#include <set>
#include <string>
#include <vector>

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// The groom picker: shows the templates of a folder, greys out those that do not suit the selection, and creates one.
class SelectGroomDialog : public GeDialog {
public:
    enum Gadget {
        Grid = 2000,
        Directory,
        SelectedFile,
        Scale,
        Detail,
        ChooseDirectory,
        DefaultLocation,
        Cancel,
        Create,
        /// Entry n of the folder has this id plus n.
        FirstGroomButton = 2300,
    };

    bool CreateLayout() override;
    bool Command(int id, const BaseContainer& message) override;
    bool CoreMessage(int id, const BaseContainer& message) override;

    /// Another folder clears the choice.
    void SetDirectory(const Filename& directory);
    /// Shows the folder of a groom file and chooses that file.
    void ShowGroom(const Filename& path);

private:
    void UpdateDialog();
    void AddGroomCell(int buttonId, const Filename& file, const AtomArray& selection);
    void CreateSelected();
    /// Names a groom of the folder that cannot be read, and why, the first time that the picker meets it so.
    void SayOnceWhyUnreadable(const Filename& path, const std::string& why);

    Filename directory_ = GenerateGroomDialog::GetDefaultDirectory();
    /// Within the directory; empty for none.
    Filename selectedFile_;
    double scale_ = 1;
    double detail_ = 1;
    /// The folder's entries, in the order of their buttons.
    std::vector<Filename> files_;
    /// The grooms that have been named as unreadable, each with its reason.
    std::set<std::string> unreadableSaid_;
};

/// Has the picker show a groom that has just been written, in its folder, whether the picker is open or not.
void ShowGroomInPicker(const Filename& path);

bool RegisterSelectGroomDialogCommand();
bool RegisterSelectGroomCommand();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
