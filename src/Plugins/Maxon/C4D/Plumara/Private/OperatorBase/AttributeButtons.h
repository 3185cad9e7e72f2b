#pragma once

#include <string>
#include <vector>

#include "Platform/Host/Forward.h"
#include "Platform/Host/Values/Flags.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// An icon button that stands for one value of an integer parameter.
struct ButtonDescription {
    int modeParameterId;
    int buttonId;
    int value;
    /// What pressing the button sets while the parameter already has its value; nothing when it is negative.
    int toggleValue;
    std::string iconName;
};

/// The icon buttons of a node. The node passes the callbacks of the same names on, and then goes on with its own.
class AttributeButtons {
public:
    void Initialize(std::vector<ButtonDescription> buttons) { buttons_ = std::move(buttons); }

    const ButtonDescription* FindButton(int buttonId) const;

    bool GetDParameter(const GeListNode* node, const DescID& id, GeData& value, DESCFLAGS_GET& flags) const;
    /// Gives each button the name of its value as a tooltip.
    bool GetDDescription(Description* description) const;
    /// Presses buttons, and gives the host their pictures.
    bool Message(GeListNode* node, int type, void* data);

private:
    std::vector<ButtonDescription> buttons_;
    /// The host asks for the pictures again when this changes.
    int refreshCount_ = 0;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
