/*
 * Turns the state of a solver into contact constraints and then resolves them. A pass updates the
 * objects, finds the pairs that may touch, tests each pair and appends the constraints of the
 * contacts to one shared list. Capsules take a path of their own, on the device when it is
 * available and on the CPU otherwise. The solve and draw calls read the list that the last pass
 * left, so detection has to come first.
 */
#include "Ruvo/solver/Collision/CollisionDetection.h"

#include <algorithm>

#include "NativeTools/Profile/Scope.h"
#include "Ruvo/solver/Collision/NarrowPhase.h"
#include "Ruvo/solver/Drawing.h"
#include "Ruvo/solver/OpenCL/CollisionDetectionCL.h"
#include "Ruvo/solver/ParallelGather.h"
#include "Ruvo/solver/SolverManager.h"

namespace Quorvel::Ruvo {
namespace {

using Constraints = std::vector<std::unique_ptr<ContactConstraint>>;

// A contact for which no constraint can be made is dropped, so the list holds no null entries.
void AddContactConstraint(const SolverManager& solver, const ContactData& contact, Constraints& constraints) {
    if (auto constraint = ContactConstraint::Create(solver, contact)) constraints.push_back(std::move(constraint));
}

/// The capsules of a solver as the device takes them.
struct DeviceCapsules {
    // Requires updated objects, since the reach is read unchecked. The three lists run in step,
    // and pairs from the device refer to places in them, not to object indices.
    explicit DeviceCapsules(const CollisionObjects& objects) {
        for (std::uint32_t index = 0; index < objects.size(); ++index) {
            // A capsule with positions that are not finite has an empty reach; one such end would
            // spoil the common box and the maxima.
            if (objects[index].IsParticle() || objects[index].GetReach()->isEmpty()) continue;
            const auto& capsule = static_cast<const CollisionObjectColliderCapsule&>(objects[index]);
            const auto& [start, end] = capsule.positions;
            records.push_back({{{start}, {end}}, capsule.particleIds, capsule.radius});
            ids.push_back(capsule.GetId());
            groups.push_back(objects.GetObjectCollisionGroup(index));
            (box += start) += end;
            maxRadius = std::max(maxRadius, capsule.radius);
            maxLength = std::max(maxLength, Distance(start, end));
        }
    }

    std::vector<CapsuleCLData> records;
    std::vector<GlobalId> ids;
    std::vector<Ruvo_CollisionGroup> groups;
    Geometry::Box3f box;
    Real maxRadius = 0;
    Real maxLength = 0;
};

}  // namespace

CollisionDetection::CollisionDetection(SolverManager& solver, OpenCLAdapter& adapter)
    : solverManager_(solver), adapter_(adapter), objects_(solver) {}

// Defined here because the header only declares the device class, which must be complete to be
// deleted.
CollisionDetection::~CollisionDetection() = default;

void CollisionDetection::Clear() {
    contactConstraints_.clear();
    objects_.Clear();
    collisionConstraints_.Clear();
}

void CollisionDetection::DoCollisionDetection() {
    QV_PROFILE_FUNCTION();
    contactConstraints_.clear();
    if (collisionConstraints_.GetPairs().empty()) return;

    // Has to precede both searches and the capsule check, which read the reaches or the group
    // index.
    objects_.Update(solverManager_.GetParams().collisionTolerance);
    DoCollisionDetection_CPU(PairKind::Others);
    if (!CanCapsulesCollide()) return;
    if (IsOpenCLEnabled())
        DoCollisionDetection_OpenCL();
    else
        DoCollisionDetection_CPU(PairKind::Capsules);
}

void CollisionDetection::DoCollisionDetection_CPU(PairKind kind) {
    const std::vector<ObjectPair> pairs = ComputeCollisionPairs_ByGroup(objects_, collisionConstraints_, kind);
    const NarrowPhase tests{solverManager_, solverManager_.GetParams().collisionTolerance};
    ParallelGather(pairs.size(), contactConstraints_, [&](std::size_t k, Constraints& output) {
        const auto contact = tests.CollisionDetectionPair(objects_[pairs[k].first], objects_[pairs[k].second]);
        if (contact) AddContactConstraint(solverManager_, *contact, output);
    });
}

void CollisionDetection::DoCollisionDetection_OpenCL() {
    const Real tolerance = solverManager_.GetParams().collisionTolerance;
    DeviceCapsules capsules(objects_);
    // A negative tolerance must not shrink the box, or end points would fall outside it.
    capsules.box.enlarge(std::max(tolerance, Real(0)));

    std::vector<IndexPair> pairs = collisionDetectionCL_->ComputeCollisionPairsCapsules_Grid(
        capsules.records, capsules.box, capsules.maxRadius, capsules.maxLength, tolerance);
    // The grid search is not given the groups. Filtering has to come before the contact test,
    // because the pair numbers it returns count places in the filtered list.
    std::erase_if(pairs, [&](const IndexPair& pair) {
        return !collisionConstraints_.ShouldCollide(capsules.groups[pair.first], capsules.groups[pair.second]);
    });

    std::vector<std::uint32_t> pairNumbers;
    std::vector<ContactCLData> contacts;
    collisionDetectionCL_->DoCollisionDetection(capsules.records, pairs, pairNumbers, contacts, tolerance);
    ParallelGather(contacts.size(), contactConstraints_, [&](std::size_t k, Constraints& output) {
        const auto [a, b] = pairs[pairNumbers[k]];
        const ContactCLData& found = contacts[k];
        const ContactData contact{ContactType::CapsuleCapsule,
                                  capsules.ids[a],
                                  capsules.ids[b],
                                  found.contactPoint1.value,
                                  found.contactPoint2.value,
                                  {},
                                  found.normal.value,
                                  found.distance};
        AddContactConstraint(solverManager_, contact, output);
    });
}

// Needs the group index of the last update. A group paired with itself passes with a single
// capsule, so true means only that a search is worthwhile.
bool CollisionDetection::CanCapsulesCollide() const {
    const auto hasCapsules = [&](Ruvo_CollisionGroup group) {
        return std::ranges::any_of(objects_.GetGroupMembers(group),
                                   [&](std::uint32_t index) { return !objects_[index].IsParticle(); });
    };
    return std::ranges::any_of(collisionConstraints_.GetPairs(), [&](const CollisionConstraints::GroupPair& pair) {
        return hasCapsules(pair.first) && hasCapsules(pair.second);
    });
}

bool CollisionDetection::IsOpenCLEnabled() {
    // The object stays even when its setup fails, so a failure is remembered and later passes go
    // to the CPU without another try.
    if (!collisionDetectionCL_) {
        collisionDetectionCL_ = std::make_unique<CollisionDetectionCL>(adapter_);
        openCLEnabled_ = collisionDetectionCL_->Init();
    }
    return openCLEnabled_;
}

void CollisionDetection::SolveContactPositions() {
    for (const auto& constraint : contactConstraints_) constraint->solvePositionConstraint(solverManager_);
}

void CollisionDetection::SolveContactsIteration() {
    for (const auto& constraint : contactConstraints_) constraint->solveVelocityConstraint(solverManager_);
}

void CollisionDetection::Visualize(IVisualizer& visualizer, const Ruvo_VisualizerSettings& settings) const {
    if (!(settings.mode & VisualizerMode_ShowContacts)) return;
    visualizer.SetLineColor(settings.contactColor);
    for (const auto& constraint : contactConstraints_) {
        const ContactData& contact = constraint->GetContact();
        // An impulse of 2 at a scale of 0.5 gives a line of length 1 for a unit normal, starting
        // on the first body.
        const Real length = constraint->GetAccumulatedImpulse() * settings.contactScale;
        DrawSegment(visualizer, contact.contactPoint1, contact.contactPoint1 + contact.normal * length);
    }
}

}  // namespace Quorvel::Ruvo
