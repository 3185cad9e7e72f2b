#pragma once

#include "Platform/Host/Forward.h"
#include "Platform/Host/Values/DescID.h"
#include "Platform/Host/Values/GeData.h"

struct DescriptionEntry;

/// What the artist does by hand in the attribute manager. Each asks the main loop for an evaluation when it succeeds,
/// and gives one line in `error` when it does not.
namespace Host {

/// Changes a described, enabled parameter as one undo step. A number is converted to the parameter's type and kept
/// within its limits; a value of another type, outside the cycle, or linking a refused node is an error.
/// The node is told of entries that an in/exclude list gains, loses or selects.
bool EditParameter(BaseList2D& node, const DescID& id, GeData value, String* error = nullptr);

/// Gives a value the type of a described parameter, as typing it into the parameter's field would: a number is
/// converted and kept within the parameter's limits. False, with one line in `error`, when the parameter cannot hold
/// the value: another type, a choice outside the cycle, or a link to a refused node.
bool ConvertToParameterType(const BaseList2D& node, const DescriptionEntry& entry, GeData& value,
                            String* error = nullptr);

/// Presses a described, enabled button.
bool PressButton(BaseList2D& node, const DescID& id, String* error = nullptr);

}  // namespace Host
