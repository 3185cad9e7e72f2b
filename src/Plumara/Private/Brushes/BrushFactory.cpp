/*
 * Builds the brush for a type picked at run time and hands its sole ownership to the caller
 * through a base-class pointer. The base constructor sizes the brush at once, so the parameters
 * are already read during this call and must hold the brush's size by then. Null is a normal
 * answer, and a caller has to test for it.
 */
#include "Plumara/Private/Brushes/BrushFactory.h"

#include "Plumara/Private/Brushes/Elastic/Grab.h"
#include "Plumara/Private/Brushes/Elastic/Move.h"
#include "Plumara/Private/Brushes/Elastic/Rotate.h"
#include "Plumara/Private/Brushes/Elastic/Scale.h"
#include "Plumara/Private/Brushes/Guide/Cut.h"
#include "Plumara/Private/Brushes/Guide/Paint.h"
#include "Plumara/Private/Brushes/Guide/Revert.h"
#include "Plumara/Private/Brushes/Guide/Select.h"
#include "Plumara/Private/Brushes/Shape/GrowShrink.h"
#include "Plumara/Private/Brushes/Shape/Pull.h"
#include "Plumara/Private/Brushes/Shape/Smooth.h"
#include "Plumara/Private/Brushes/UserDefined.h"

namespace Quorvel::Plumara::Brushes {

std::unique_ptr<Base> CreateBrush(Parameters::PlumaraEditGuidesBrushType type, Parameters& parameters) {
    switch (type) {
        case Parameters::Select:
            // Takes its add and remove buttons as arguments of their own, besides the parameters.
            return std::make_unique<Select>(parameters, parameters.SelectAddButtons, parameters.SelectRemoveButtons);
        case Parameters::Move: return std::make_unique<Move>(parameters);
        case Parameters::Rotate: return std::make_unique<Rotate>(parameters);
        case Parameters::Scale: return std::make_unique<Scale>(parameters);
        case Parameters::Cut: return std::make_unique<Cut>(parameters);
        case Parameters::GrowShrink: return std::make_unique<GrowShrink>(parameters);
        case Parameters::Paint: return std::make_unique<Paint>(parameters);
        case Parameters::Grab: return std::make_unique<Grab>(parameters);
        case Parameters::Smooth: return std::make_unique<Smooth>(parameters);
        case Parameters::Revert: return std::make_unique<Revert>(parameters);
        case Parameters::Pull: return std::make_unique<Pull>(parameters);
        case Parameters::UserDefined: return std::make_unique<UserDefined>(parameters);
        // Listed instead of a default, so that a compiler that checks switches over enumerations
        // can point out a type left out.
        case Parameters::NoBrush: break;
    }
    return nullptr;
}

}  // namespace Quorvel::Plumara::Brushes
