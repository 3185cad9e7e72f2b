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

/// Animates a parameter of a node by its keys: between two keys a float or a vector runs linearly from one value to the
/// next, and any other value keeps the earlier one; before the first key and after the last, the value is theirs.
/// No keys end the animation. The keys need not be sorted.
void SetAnimation(BaseList2D& node, const DescID& id, std::vector<AnimationKey> keys);

/// The value of an animated parameter at a time; a value of type `DA_NIL` when it is not animated.
GeData GetAnimatedValue(const BaseList2D& node, const DescID& id, const BaseTime& time);

/// The animation pass: each animated parameter of the document's nodes takes its value at the document's time.
void Animate(BaseDocument& doc);

/// Forgets all animations.
void ResetAnimations();

}  // namespace Host
