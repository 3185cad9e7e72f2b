#pragma once

#include "Platform/Host/Dialogs/GeDialog.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Asks for the name, folder and thumbnail of a new groom template. It writes no file, so it is not offered.
class GenerateGroomDialog : public GeDialog {
public:
    enum Gadget {
        Name = 2000,
        Directory,
        Thumbnail,
        BaseIsOptional,
        ChooseDirectory,
        ChooseThumbnail,
        Cancel,
        Generate,
        /// The groups and labels of the layout are numbered from here on, above the gadgets that are addressed.
        FirstLayoutId = 2100,
    };

    /// The grooms folder for all users if it exists, else the plug-in's own.
    static Filename GetDefaultDirectory();

    bool CreateLayout() override;
    bool Command(int id, const BaseContainer& message) override;

private:
    void UpdateDialog();
    void Confirm();

    Filename directory_ = GetDefaultDirectory();
    Filename thumbnail_;
};

bool RegisterGenerateGroomDialogCommand();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
