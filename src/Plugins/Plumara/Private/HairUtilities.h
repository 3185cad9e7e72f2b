#pragma once

// Between a hair and polylines in object space, one for each strand of the chosen groups.
// A null or empty pattern chooses all groups, and a null tester stands for the usual one.

#include "Plugins/Plumara/Private/IHairDeprecated.h"

namespace Quorvel::Geometry {
class IPolylineMesh;
}

namespace Quorvel::Plumara {
class IStrandGroupApplicationTester;
}

namespace Quorvel::Plugins::Plumara {

inline constexpr int NoPointLimit = -1;

/// The points after the one with the index `pointLimit` repeat it, so that a polyline keeps its strand's point count.
/// With transforms, each polyline's root orientation is its strand's Y axis.
void GetCommonValue(const IHair__deprecated& hair, Geometry::IPolylineMesh& polylines, int pointLimit = NoPointLimit,
                    const char* groupPattern = nullptr,
                    Quorvel::Plumara::IStrandGroupApplicationTester* tester = nullptr);

/// Moves the points from `startFraction` of each strand on to those of its polyline. A strand whose polyline has
/// another point count stays as it is, and so does the hair when there are more polylines than strands.
void GetHostValue(const Geometry::IPolylineMesh& polylines, IHair__deprecated& hair, const char* groupPattern = nullptr,
                  float startFraction = 0, Quorvel::Plumara::IStrandGroupApplicationTester* tester = nullptr);

}  // namespace Quorvel::Plugins::Plumara
