#include "Plumara/Private/Exchange/Export/UpDirection.h"

#include "NativeTools/Assert.h"

namespace Quorvel::Plumara {

Xform3f GetUpDirectionXform(UpDirection from, UpDirection to) {
    // In single precision it is not quite zero, and exported points have always carried that.
    constexpr float QuarterTurnCosine = -4.371139e-08f;

    const auto isAxis = [](UpDirection axis) { return axis >= UpDirection::X && axis <= UpDirection::Z; };
    if (!isAxis(from) || !isAxis(to)) QV_THROW(Logic, nullptr);

    Xform3f turn = Xform3f::Identity();
    if (from == to) return turn;
    const int third = 3 - static_cast<int>(from) - static_cast<int>(to);
    const int u = (third + 1) % 3;
    const int v = (third + 2) % 3;
    const float sine = from < to ? 1 : -1;
    turn(u, u) = turn(v, v) = QuarterTurnCosine;
    turn(v, u) = sine;
    turn(u, v) = -sine;
    return turn;
}

}  // namespace Quorvel::Plumara
