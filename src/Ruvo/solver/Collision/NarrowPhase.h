#pragma once

#include <optional>

#include "Ruvo/solver/Collision/CollisionObject.h"
#include "Ruvo/solver/Collision/ContactData.h"

namespace Quorvel::Ruvo {

/// The contact tests between two updated collision objects. They only read, so they may run on any thread.
struct NarrowPhase {
    const SolverManager& solver;
    Real tolerance;  ///< Bodies that are no further apart are in contact.

    /// Whether there is a test for the two types.
    static bool CanCollide(CollisionObjectType a, CollisionObjectType b);

    /// The first body of the contact is the object of the lower type, or `a` when their types are the same.
    std::optional<ContactData> CollisionDetectionPair(const CollisionObject& a, const CollisionObject& b) const;
};

}  // namespace Quorvel::Ruvo
