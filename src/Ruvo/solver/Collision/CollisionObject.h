#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "Geometry/Native/Box.h"
#include "Ruvo/RuvoTypes.h"

namespace Quorvel::Ruvo {

class PolygonMesh;
class SolverManager;

enum class CollisionObjectType : std::uint32_t { Particle, Sphere, Plane, CollisionMesh, ColliderCapsule, Elaston };
inline constexpr std::uint32_t CollisionObjectTypeCount = 6;

/// Whether two boxes overlap or touch on all three axes.
constexpr bool Overlap(const Geometry::Box3f& a, const Geometry::Box3f& b) {
    for (int k = 0; k < 3; ++k)
        if (!(a.pmin()[k] <= b.pmax()[k] && b.pmin()[k] <= a.pmax()[k])) return false;
    return true;
}

/// The box of a segment, widened on every side.
constexpr Geometry::Box3f GetSegmentBox(const Vector3r& from, const Vector3r& to, Real margin) {
    Geometry::Box3f box(MinElements(from, to), MaxElements(from, to));
    box.enlarge(margin);
    return box;
}

/// Stands for a particle or a capsule in collision detection, and holds what the tests need of it for one pass.
class CollisionObject {
public:
    explicit CollisionObject(GlobalId id) : id_(id) {}
    virtual ~CollisionObject() = default;

    /// The object for a particle or a constraint of a type; null for a type that does not collide.
    static std::unique_ptr<CollisionObject> Create(GlobalId id, ParticleType type);
    static std::unique_ptr<CollisionObject> Create(GlobalId id, ConstraintType type);

    GlobalId GetId() const { return id_; }
    virtual CollisionObjectType GetType() const = 0;
    bool IsParticle() const { return GetType() != CollisionObjectType::ColliderCapsule; }

    /// Reads the state of the solver. All but meshes, which may be shared, can do so in parallel.
    virtual void Update(Real collisionTolerance, const SolverManager& solver) = 0;

    /// Objects whose reaches do not overlap are not in contact. Planes and meshes have none: they may touch anything.
    const std::optional<Geometry::Box3f>& GetReach() const { return reach_; }

protected:
    /// Sets the reach to all within `distance` of a segment; it is empty where that is not finite.
    void SetReach(const Vector3r& from, const Vector3r& to, Real distance);

private:
    GlobalId id_;
    std::optional<Geometry::Box3f> reach_;
};

/// A position-based particle or a spherical elaston.
class CollisionObjectParticle : public CollisionObject {
public:
    using CollisionObject::CollisionObject;
    CollisionObjectType GetType() const override { return CollisionObjectType::Particle; }
    void Update(Real collisionTolerance, const SolverManager& solver) override;

    Vector3r position;
    Real radius = 0;
};

class CollisionObjectSphere final : public CollisionObjectParticle {
public:
    using CollisionObjectParticle::CollisionObjectParticle;
    CollisionObjectType GetType() const override { return CollisionObjectType::Sphere; }
};

class CollisionObjectPlane final : public CollisionObject {
public:
    using CollisionObject::CollisionObject;
    CollisionObjectType GetType() const override { return CollisionObjectType::Plane; }
    void Update(Real collisionTolerance, const SolverManager& solver) override;

    Vector3r position;
    Vector3r normal;
};

class CollisionObjectCollisionMesh final : public CollisionObject {
public:
    using CollisionObject::CollisionObject;
    CollisionObjectType GetType() const override { return CollisionObjectType::CollisionMesh; }
    void Update(Real collisionTolerance, const SolverManager& solver) override;

    std::shared_ptr<PolygonMesh> mesh;

    // The mesh's frame, now and at the start of the step.
    Vector3r position, oldPosition;
    Quaternionr rotation, oldRotation;
};

class CollisionObjectColliderCapsule final : public CollisionObject {
public:
    using CollisionObject::CollisionObject;
    CollisionObjectType GetType() const override { return CollisionObjectType::ColliderCapsule; }
    void Update(Real collisionTolerance, const SolverManager& solver) override;

    /// Whether the two share a particle, as consecutive segments of a strand do.
    bool IsConnectedTo(const CollisionObjectColliderCapsule& other) const {
        const auto isEnd = [&](GlobalId id) { return id == particleIds[0] || id == particleIds[1]; };
        return isEnd(other.particleIds[0]) || isEnd(other.particleIds[1]);
    }

    std::array<GlobalId, 2> particleIds{};
    std::array<Vector3r, 2> positions;
    Real radius = 0;
    Geometry::Box3f boundingBox;  ///< Includes the tolerance.
};

/// An ellipsoidal elaston.
class CollisionObjectElaston final : public CollisionObject {
public:
    using CollisionObject::CollisionObject;
    CollisionObjectType GetType() const override { return CollisionObjectType::Elaston; }
    void Update(Real collisionTolerance, const SolverManager& solver) override;

    Vector3r position;
    Quaternionr rotation;
    Vector3r radii;
    Real boundingRadius = 0;  ///< Includes the tolerance.
};

}  // namespace Quorvel::Ruvo
