#pragma once

#include <memory>

#include "Plumara/Private/Brushes/BrushesParameters.h"

namespace Quorvel::Plumara::Brushes {

/// The brush of a type, reading its settings from `parameters`; null for a type that names none.
std::unique_ptr<Base> CreateBrush(Parameters::PlumaraEditGuidesBrushType type, Parameters& parameters);

}  // namespace Quorvel::Plumara::Brushes
