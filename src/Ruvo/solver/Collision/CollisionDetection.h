#pragma once

#include <memory>
#include <vector>

#include "Ruvo/solver/Collision/BroadPhase.h"
#include "Ruvo/solver/Contacts/ContactConstraint.h"

namespace Quorvel::Ruvo {

class IVisualizer;
class OpenCLAdapter;

/// The collision stage of one solver: finds the contacts of a step, and resolves them.
class CollisionDetection {
public:
    /// Capsules are tested on the adapter's device, if it has one.
    CollisionDetection(SolverManager& solver, OpenCLAdapter& adapter);
    ~CollisionDetection();

    CollisionObjects& GetObjects() { return objects_; }
    CollisionConstraints& GetCollidingGroups() { return collisionConstraints_; }

    /// Drops the objects, the contacts and the colliding group pairs.
    void Clear();

    /// Replaces the contacts with those of the present state. Those of capsules come last.
    void DoCollisionDetection();

    /// Moves the particles that entered a collider out of it, in the order of the contacts. Each moves with where it
    /// started the step, so that the move adds no speed.
    void SolveContactPositions();

    /// Solves each contact once, in order.
    void SolveContactsIteration();

    const std::vector<std::unique_ptr<ContactConstraint>>& GetContactConstraints() const { return contactConstraints_; }

    /// Draws the impulse of each contact.
    void Visualize(IVisualizer& visualizer, const Ruvo_VisualizerSettings& settings) const;

private:
    void DoCollisionDetection_CPU(PairKind kind);
    void DoCollisionDetection_OpenCL();
    bool CanCapsulesCollide() const;

    /// Builds the device programs the first time, which takes long enough to spare a solver that has no use for them.
    bool IsOpenCLEnabled();

    SolverManager& solverManager_;
    OpenCLAdapter& adapter_;
    CollisionObjects objects_;
    CollisionConstraints collisionConstraints_;
    std::vector<std::unique_ptr<ContactConstraint>> contactConstraints_;
    std::unique_ptr<CollisionDetectionCL> collisionDetectionCL_;
    bool openCLEnabled_ = false;
};

}  // namespace Quorvel::Ruvo
