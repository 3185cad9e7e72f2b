#pragma once

#include <vector>

#include "Platform/Host/Forward.h"
#include "Platform/Host/Values/BaseTime.h"
#include "Platform/Host/Values/DescID.h"
#include "Platform/Host/Values/GeData.h"

namespace Host {

/// A parameter's value at one time of an animation.
struct AnimationKey {
    BaseTime time;
    GeData value;
};

/// Animates a described parameter of a node by its keys, which take the parameter's type as a typed value does (so a
/// number keyed on an integer is an integer). Between two keys a float, a vector or an integer that is not a choice
/// runs linearly from one value to the next, an integer rounded to the nearest; a choice, a check box and any other
/// value keep the earlier one. Before the first key and after the last, the value is theirs. No keys end the
/// animation. The keys need not be sorted. False, with one line in `error` and nothing changed, when the node has no
/// such parameter or it cannot hold a key's value.
bool SetAnimation(BaseList2D& node, const DescID& id, std::vector<AnimationKey> keys, String* error = nullptr);

/// The value of an animated parameter at a time; a value of type `DA_NIL` when it is not animated.
GeData GetAnimatedValue(const BaseList2D& node, const DescID& id, const BaseTime& time);

/// The animation pass: each animated parameter of the document's nodes takes its value at the document's time. A
/// parameter that its node has corrected since is set again when the time or its keys change, not at every pass.
void Animate(BaseDocument& doc);

/// Forgets all animations.
void ResetAnimations();

}  // namespace Host
