// Groom templates in the host: from a file to a base object and a hair object with its stack.

#pragma once

#include "Core/IParameterContainer.h"
#include "Core/OperatorDefinition.h"
#include "Platform/Host/Bitmaps/BaseBitmap.h"
#include "Platform/Host/Documents/BaseDocument.h"

#include <string>
#include <string_view>
#include <vector>

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// What a groom would grow on: the active tag if it is a polygon selection, else the active objects.
AtomArray GetGroomBaseObjects(const BaseDocument* doc);

/// Whether a template can be applied to the selection. Every template that can be read suits an empty one; for one
/// that cannot, `why` is given the reason when it is not null.
bool CreateGroomFileFilter(const Filename& path, const AtomArray& selection, std::string* why = nullptr);

/// Builds a template's objects as one undo step, with distances times `scale` and point counts times `detail`.
/// False, with one console line that names the file and says why, when a value of it is none that its parameter
/// takes; then it has made nothing. So it is too for a stack that does not begin with an operator that makes strands,
/// where `mustMakeStrands` asks for one, as the picker does: a stack of shaping operators alone is a part of a groom.
bool CreateGroom(const Filename& path, BaseDocument* doc, const AtomArray& selection, double scale, double detail,
                 bool mustMakeStrands = false);

/// Why a groom's ramp, as a list of positions and values, is none that the host's ramp takes: pairs of a position
/// and a value, each within the ramp's range of 0 to 1, no more knots than its editor takes. Null when it is one. The
/// numbers are known to read.
const char* FindRampFault(const std::wstring& text);

/// Why a name holds a character that hides what it reads as: a control character, which a one-line name never means,
/// one that shows nothing, or one that turns the direction of the text. A joiner or non-joiner between two letters of
/// a script that needs it, or a joiner between two pictographs of an emoji, spells what it stands between and is the
/// name's own. Empty when it holds none.
std::string FindHiddenCharacterFault(std::wstring_view name);

/// Why a groom's name cannot be the name of its file in its folder and nowhere else, as "is blank": it is blank, is a
/// folder of its own, holds a / or a character that hides what it reads as. Empty when it can be.
std::string FindGroomNameFault(std::wstring_view name);

/// The factor by which `CreateGroom` at `scale` multiplies a template's distances, which are in centimetres.
float GetGroomDistanceScale(double scale);

/// The mean scale at which an object is seen, which its hair takes on: the mean size of its own scale, whatever its
/// sign, times the mean length of the axes of its parents' matrix. 1 for none, and where that mean is 0. The picker
/// divides a groom's lengths by it, and Generate Groom multiplies them by it, so that a groom is kept and grown at the
/// size that it is seen.
double GetSeenScale(const BaseObject* object);

/// The parameters of an operator whose lengths lie in the world, where the scale at which the hair's object is seen
/// holds already: the stored values and the source range of Generate Strand Data while it measures world positions.
/// The picker scales them by its own scale and Generate Groom keeps them as they are, whatever that object's scale.
/// Empty for any other operator.
std::vector<const char*> GetWorldSpaceParameters(Core::OperatorTypeId type, const Core::IParameterContainer& container);

/// The mean length of the axes of an object's parents' matrix: exactly 1 for an object at the top of the scene.
double GetParentsScale(const BaseObject& object);

/// Null when the template has no thumbnail, or a damaged one.
std::unique_ptr<BaseBitmap> LoadThumbnail(const Filename& path);
std::unique_ptr<BaseBitmap> CreateBitmapFromPngData(std::string_view base64, double pixelRatio);

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
