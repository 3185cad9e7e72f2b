#pragma once

#include "Platform/Host/Dialogs/GeDialog.h"
#include "Platform/Host/Objects/BaseObject.h"
#include "Platform/Host/Values/BaseLink.h"

#include <optional>
#include <string>

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Asks for the name, folder and thumbnail of a new groom template, and writes the stack of a hair object into it.
/// It stays open, with its values, until a file has been written.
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

    /// The hair object whose stack "Generate" writes.
    void SetHairObject(const BaseObject* hair) { hair_.SetLink(hair); }

    bool CreateLayout() override;
    bool Command(int id, const BaseContainer& message) override;

private:
    void UpdateDialog();
    /// Writes the groom and closes the dialog; otherwise says why and leaves it open.
    void Confirm();
    /// Empty after a message box that says why there is none.
    std::optional<Filename> GetTargetPath();
    std::optional<std::string> ReadThumbnail();

    Filename directory_ = GetDefaultDirectory();
    Filename thumbnail_;
    BaseLink hair_;
};

bool RegisterGenerateGroomDialogCommand();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
