/*
 * Decides whether two objects touch and describes the contact. A table maps unordered pairs of
 * object types to tests; the entry point reads the two types, orders the objects to suit the test
 * and calls it. The tests rely on what the objects copied in their last update, and return either
 * nothing or a contact directed from its second body to its first. Except between capsules, the
 * contact's distance has the tolerance already taken off.
 */
#include "Ruvo/solver/Collision/NarrowPhase.h"

#include "Geometry/Native/SegmentDistance.h"
#include "Ruvo/solver/Collision/Ellipsoid.h"
#include "Ruvo/solver/Collision/TriangularIndex.h"
#include "Ruvo/solver/Mesh/PolygonMesh.h"
#include "Ruvo/solver/SolverManager.h"

namespace Quorvel::Ruvo {
namespace {

using Contact = std::optional<ContactData>;
using Particle = CollisionObjectParticle;
using Sphere = CollisionObjectSphere;
using Plane = CollisionObjectPlane;
using Mesh = CollisionObjectCollisionMesh;
using Capsule = CollisionObjectColliderCapsule;
using Elaston = CollisionObjectElaston;

/// Whether the line between two centres has a direction: whether they lie farther apart than rounding of their
/// coordinates could set them.
bool HaveDirection(const Vector3r& a, const Vector3r& b, Real distance) {
    return distance > GetRoundingAt(std::max(GetFarthestCoordinate(a), GetFarthestCoordinate(b)));
}

// Serves particles against each other and against spheres. Centres that coincide give no contact,
// since they leave the normal undefined.
Contact TestSpheres(const NarrowPhase& pass, const Particle& a, const Particle& b, ContactType type) {
    const Real d = Distance(a.position, b.position);
    // Radii of 0.5 each, centres 1.005 apart and a tolerance of 0.01 give -0.005: a contact,
    // though a gap of 0.005 remains.
    const Real s = d - a.radius - b.radius - pass.tolerance;
    // Written as a negation so that a distance that is not a number is refused as well.
    if (!HaveDirection(a.position, b.position, d) || !(s <= 0)) return {};
    const Vector3r n = (a.position - b.position) / d;
    return ContactData{type, a.GetId(), b.GetId(), a.position - n * a.radius, b.position + n * b.radius, {}, n, s};
}

Contact CollisionDetectionParticleParticle(const NarrowPhase& pass, const Particle& a, const Particle& b) {
    return TestSpheres(pass, a, b, ContactType::ParticleParticle);
}

Contact CollisionDetectionParticleSphere(const NarrowPhase& pass, const Particle& particle, const Sphere& sphere) {
    return TestSpheres(pass, particle, sphere, ContactType::ParticleCollisionMesh);
}

Contact CollisionDetectionParticlePlane(const NarrowPhase& pass, const Particle& particle, const Plane& plane) {
    const Vector3r &p = particle.position, &n = plane.normal;
    // The height is signed, so a particle behind the plane is in contact however deep it lies:
    // radius 0.1, height -2 and no tolerance give -2.1.
    const Real height = Dot(n, p - plane.position);
    const Real s = height - particle.radius - pass.tolerance;
    if (!(s <= 0)) return {};
    return ContactData{ContactType::ParticleCollisionMesh,
                       particle.GetId(),
                       plane.GetId(),
                       p - n * particle.radius,
                       p - n * height,
                       {},
                       n,
                       s};
}

/// Tests the sphere about a particle in the mesh's frame, and gives a hit in world space.
std::optional<CollisionTestResult> TestMesh(const NarrowPhase& pass, const Mesh& mesh, GlobalId particle,
                                            const Vector3r& position, Real radius) {
    // Each position is taken into the mesh's frame of its own time. The way from x0 to x is thus
    // the motion relative to the mesh, so a mesh that sweeps over a resting particle is treated
    // like the reverse.
    const Vector3r x = mesh.rotation.Conjugate().Rotate(position - mesh.position);
    const Vector3r x0 = mesh.oldRotation.Conjugate().Rotate(pass.solver.GetOldPosition(particle) - mesh.oldPosition);
    if (!Overlap(GetSegmentBox(x, x0, radius), mesh.mesh->GetBoundingBox())) return {};

    CollisionTestResult hit = mesh.mesh->CollisionTest(x, x0, radius);
    if (!hit.isColliding) return {};
    hit.point = mesh.rotation.Rotate(hit.point) + mesh.position;
    hit.velocity = mesh.rotation.Rotate(hit.velocity);
    hit.normal = mesh.rotation.Rotate(hit.normal);
    return hit;
}

Contact CollisionDetectionParticleCollisionMesh(const NarrowPhase& pass, const Particle& particle, const Mesh& mesh) {
    const Real reach = particle.radius + pass.tolerance;
    const auto hit = TestMesh(pass, mesh, particle.GetId(), particle.position, reach);
    if (!hit) return {};
    // The hit's distance counts from the particle's centre: 0.12 with radius 0.1 and tolerance
    // 0.05 gives -0.03.
    return ContactData{ContactType::ParticleCollisionMesh,
                       particle.GetId(),
                       mesh.GetId(),
                       particle.position - hit->normal * particle.radius,
                       hit->point,
                       hit->velocity,
                       hit->normal,
                       hit->distance - reach};
}

/// Unlike the others, it leaves the tolerance out of the contact's distance.
Contact CollisionDetectionCapsuleCapsule(const NarrowPhase& pass, const Capsule& a, const Capsule& b) {
    if (!Overlap(a.boundingBox, b.boundingBox)) return {};
    const auto closest =
        Geometry::GetClosestSegmentPoints(a.positions[0], a.positions[1], b.positions[0], b.positions[1]);
    // Axes 0.205 apart with radii of 0.1 give 0.005, which passes a tolerance of 0.01 and stays
    // positive in the contact.
    const Real s = closest.distance - a.radius - b.radius;
    if (!(s <= pass.tolerance)) return {};
    const auto& [onA, onB] = closest.points;
    // Axes that cross have no direction between them. The normal is then zero and both contact
    // points stay on the axes, but the contact is still reported.
    const Vector3r n = NormalizedOrZero(onA - onB);
    return ContactData{ContactType::CapsuleCapsule, a.GetId(), b.GetId(), onA - n * a.radius,
                       onB + n * b.radius,          {},        n,         s};
}

Ellipsoid GetEllipsoid(const Elaston& elaston) {
    return {elaston.position, elaston.rotation, elaston.radii};
}

std::optional<EllipsoidContact> TestEllipsoids(const NarrowPhase& pass, const Ellipsoid& a, const Ellipsoid& b,
                                               Real reach) {
    const Real d = Distance(a.centre, b.centre);
    // The first check spares the costlier test for distant pairs; the second is needed because
    // that test divides by the distance of the centres.
    if (d > reach || !HaveDirection(a.centre, b.centre, d)) return {};
    return EllipsoidPairCollisionTest(a, b, pass.tolerance);
}

Contact CollisionDetectionElastonElaston(const NarrowPhase& pass, const Elaston& a, const Elaston& b) {
    const auto hit = TestEllipsoids(pass, GetEllipsoid(a), GetEllipsoid(b), a.boundingRadius + b.boundingRadius);
    if (!hit) return {};
    // The hit points from a to b while a contact's normal runs from the second body to the first,
    // hence the minus sign.
    return ContactData{ContactType::ElastonElaston, a.GetId(), b.GetId(),       hit->point,
                       hit->GetOtherPoint(),        {},        -hit->direction, hit->separation - pass.tolerance};
}

// The hit was found from the elaston, but the collider is the contact's first body. So the two
// points trade places, and the direction, from elaston to collider, already is the normal.
Contact MakeColliderContact(const NarrowPhase& pass, const CollisionObject& collider, const Elaston& elaston,
                            const std::optional<EllipsoidContact>& hit) {
    if (!hit) return {};
    return ContactData{ContactType::CollisionMeshElaston,
                       collider.GetId(),
                       elaston.GetId(),
                       hit->GetOtherPoint(),
                       hit->point,
                       {},
                       hit->direction,
                       hit->separation - pass.tolerance};
}

Contact CollisionDetectionSphereElaston(const NarrowPhase& pass, const Sphere& sphere, const Elaston& elaston) {
    const Ellipsoid ball{sphere.position, Quaternionr::Identity(), Vector3r::Filled(sphere.radius)};
    const auto hit = TestEllipsoids(pass, GetEllipsoid(elaston), ball, sphere.radius + elaston.boundingRadius);
    return MakeColliderContact(pass, sphere, elaston, hit);
}

Contact CollisionDetectionPlaneElaston(const NarrowPhase& pass, const Plane& plane, const Elaston& elaston) {
    // The signed distance lets only centres far in front leave early; those behind the plane go on
    // to the full test.
    if (Dot(elaston.position - plane.position, plane.normal) > elaston.boundingRadius) return {};
    const auto hit = EllipsoidPlaneCollisionTest(GetEllipsoid(elaston), plane.position, plane.normal, pass.tolerance);
    return MakeColliderContact(pass, plane, elaston, hit);
}

/// The mesh acts as its tangent plane at the point nearest to the elaston's centre.
Contact CollisionDetectionMeshElaston(const NarrowPhase& pass, const Mesh& mesh, const Elaston& elaston) {
    const auto nearest =
        TestMesh(pass, mesh, elaston.GetId(), elaston.position, elaston.boundingRadius + pass.tolerance);
    if (!nearest) return {};
    // A zero normal gives the ellipsoid no extent along it, which the plane test answers with no
    // contact.
    const auto hit = EllipsoidPlaneCollisionTest(GetEllipsoid(elaston), nearest->point,
                                                 NormalizedOrZero(nearest->normal), pass.tolerance);
    return MakeColliderContact(pass, mesh, elaston, hit);
}

using PairTest = Contact (*)(const NarrowPhase&, const CollisionObject&, const CollisionObject&);

/// The test for each unordered pair of types, where there is one.
class CollisionPairsTables {
public:
    // In each entry the type that comes first in the enumeration has to be named first, because
    // the caller swaps its objects into that order. An entry the other way round would have its
    // objects cast to the wrong classes.
    constexpr CollisionPairsTables() {
        using Type = CollisionObjectType;
        Register<Particle, Particle, CollisionDetectionParticleParticle>(Type::Particle, Type::Particle);
        Register<Particle, Sphere, CollisionDetectionParticleSphere>(Type::Particle, Type::Sphere);
        Register<Particle, Plane, CollisionDetectionParticlePlane>(Type::Particle, Type::Plane);
        Register<Particle, Mesh, CollisionDetectionParticleCollisionMesh>(Type::Particle, Type::CollisionMesh);
        Register<Capsule, Capsule, CollisionDetectionCapsuleCapsule>(Type::ColliderCapsule, Type::ColliderCapsule);
        Register<Elaston, Elaston, CollisionDetectionElastonElaston>(Type::Elaston, Type::Elaston);
        Register<Sphere, Elaston, CollisionDetectionSphereElaston>(Type::Sphere, Type::Elaston);
        Register<Plane, Elaston, CollisionDetectionPlaneElaston>(Type::Plane, Type::Elaston);
        Register<Mesh, Elaston, CollisionDetectionMeshElaston>(Type::CollisionMesh, Type::Elaston);
    }

    constexpr PairTest GetPairDetectionFunction(CollisionObjectType a, CollisionObjectType b) const {
        return tests_[GetIndex(a, b)];
    }

private:
    static constexpr std::size_t GetIndex(CollisionObjectType a, CollisionObjectType b) {
        return GetTriangularIndex(static_cast<std::size_t>(a), static_cast<std::size_t>(b));
    }

    // Wraps a typed test in a lambda without captures, which converts to the common function
    // pointer. The casts are unchecked, so the classes must match the two type values.
    template <class First, class Second, auto Test>
    constexpr void Register(CollisionObjectType first, CollisionObjectType second) {
        tests_[GetIndex(first, second)] = [](const NarrowPhase& pass, const CollisionObject& a,
                                             const CollisionObject& b) {
            return Test(pass, static_cast<const First&>(a), static_cast<const Second&>(b));
        };
    }

    // Six types make 21 unordered pairs, same-type pairs included; those not registered stay null.
    std::array<PairTest, GetTriangularIndex(CollisionObjectTypeCount, 0)> tests_{};
};

// Made at start-up: clang 14 cannot evaluate the member templates of the constructor as constants.
const CollisionPairsTables Tables;

}  // namespace

bool NarrowPhase::CanCollide(CollisionObjectType a, CollisionObjectType b) {
    return Tables.GetPairDetectionFunction(a, b) != nullptr;
}

std::optional<ContactData> NarrowPhase::CollisionDetectionPair(const CollisionObject& a,
                                                               const CollisionObject& b) const {
    const CollisionObjectType typeA = a.GetType(), typeB = b.GetType();
    const PairTest test = Tables.GetPairDetectionFunction(typeA, typeB);
    if (!test) return {};
    // An elaston (5) given with a plane (2) is swapped to plane, elaston. The contact's first body
    // therefore follows the order of types, and the caller's order counts only between equal
    // types.
    return typeA <= typeB ? test(*this, a, b) : test(*this, b, a);
}

}  // namespace Quorvel::Ruvo
