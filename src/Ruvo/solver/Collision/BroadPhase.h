#pragma once

#include <vector>

#include "Ruvo/solver/Collision/CollisionConstraints.h"
#include "Ruvo/solver/Collision/CollisionObjects.h"

namespace Quorvel::Ruvo {

class CollisionDetectionCL;

/// Capsules collide with nothing but capsules, so their pairs are found apart from the rest.
enum class PairKind { Capsules, Others };

/// The pairs of objects that may touch: their groups collide, their types have a test, their reaches overlap, and they
/// are not connected capsules. They come by group pair, then by the member of the lower group, then by that of the
/// higher one, which is the first of the pair. Takes time n log n, plus that for the pairs.
std::vector<ObjectPair> ComputeCollisionPairs_ByGroup(const CollisionObjects& objects,
                                                      const CollisionConstraints& groups, PairKind kind);

/// Every pair that groups and types allow, however far apart, in quadratic time. The smaller index comes first.
std::vector<ObjectPair> ComputeCollisionPairs(const CollisionObjects& objects, const CollisionConstraints& groups,
                                              PairKind kind);

/// The same for `PairKind::Others`, on the device.
std::vector<ObjectPair> ComputeCollisionPairs_OpenCL(const CollisionObjects& objects,
                                                     const CollisionConstraints& groups, CollisionDetectionCL& device);

}  // namespace Quorvel::Ruvo
