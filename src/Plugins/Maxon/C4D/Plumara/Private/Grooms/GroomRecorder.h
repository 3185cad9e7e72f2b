// From a hair object in a scene to a groom template: the way back from what `CreateGroom` makes.

#pragma once

#include <string>
#include <vector>

#include "Core/Template.h"
#include "Platform/Host/Documents/BaseDocument.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// A hair object's stack as a template, and what of the scene the template cannot keep.
struct RecordedGroom {
    Core::Template groom;
    /// One line for each thing that the template leaves out: a link to another object, a value or ramp of a
    /// modifier's own, hand edits, baked strands, an operator that is switched off or that templates do not know.
    std::vector<std::string> leftOut;
};

/// The hair object that the active object is, or that an active operator belongs to; null for none.
BaseObject* FindSelectedHairObject(const BaseDocument* doc);

/// Records the object that the stack grows on, as a sphere, a mesh or curves, and then every operator that is switched
/// on with its values, distances in centimetres. `thumbnailPng` is the bytes of a PNG image, or empty. Throws a
/// `std::runtime_error` with the reason when the stack grows on nothing that a template can hold, or an operator's
/// values cannot be recorded.
RecordedGroom RecordGroom(BaseObject& hair, const std::wstring& name, bool isBaseOptional,
                          std::string_view thumbnailPng);

/// Writes the template to a scratch file beside `path` and renames that, so that a failure leaves any file of that
/// name as it was. Throws a `std::runtime_error` with the reason.
void WriteGroom(const Core::Template& groom, const Filename& path);

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
