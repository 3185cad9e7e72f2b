/*
 * Builds small solver scenes for collision tests and reads back their contacts. Particles and
 * constraints go in through the solver's Create call, one at a time, and come back as global ids
 * that later calls use to connect them. Detect then runs collision detection on the present state,
 * and Resolve adds one pass of solving contacts. Capsule ends sit in a group of their own, so that
 * contacts come from the capsules.
 */
#pragma once

#include <random>

#include "Ruvo/solver/Collision/CollisionDetection.h"
#include "Ruvo/solver/OpenCL/OpenCLAdapter.h"
#include "Ruvo/solver/SolverManager.h"
#include "Ruvo/solver/SolverTestTools.h"

namespace Quorvel::Testing {

// One adapter is shared by the scenes that name none. It is made on first use and outlives them,
// as a solver is only given a reference.
inline Ruvo::OpenCLAdapter& GetAdapterWithoutDevice() {
    static Ruvo::OpenCLAdapter adapter({}, {}, false);
    return adapter;
}

/// A particle of unit mass with a size; a collider has no mass.
inline Ruvo::ParticleDescription Body(Ruvo::ParticleType type, const Ruvo::Vector3r& position,
                                      const Ruvo::Vector3r& radii = {1, 1, 1}, const Ruvo::Vector3r& velocity = {}) {
    // Relies on the collider types lying next to each other in the enumeration, from sphere to
    // plane.
    const bool isCollider = type >= ParticleType_CollisionSphere && type <= ParticleType_CollisionPlane;
    Ruvo::ParticleDescription body = Particle(position, isCollider ? 0 : 1, type);
    body.radius = radii;
    body.v = velocity;
    return body;
}

/// A solver in which group 0 collides with itself; on the CPU unless it is given an adapter.
class Scene {
public:
    explicit Scene(Ruvo::OpenCLAdapter& adapter = GetAdapterWithoutDevice()) : solver(adapter) {
        solver.AddCollidingGroupPair(0, 0);
    }

    Ruvo::GlobalId Add(const Ruvo::ParticleDescription& particle) {
        Ruvo::GlobalId id;
        // Create writes one id for each record, so a single variable is enough for a list of one.
        solver.Create(std::vector{particle}, ParticleInformation_All, &id);
        return id;
    }

    Ruvo::GlobalId Add(const Ruvo::ConstraintDescription& constraint) {
        Ruvo::GlobalId id;
        solver.Create(std::vector{constraint}, ConstraintInformation_All, &id);
        return id;
    }

    Ruvo::GlobalId AddMesh(const std::shared_ptr<Ruvo::PolygonMesh>& mesh, const Ruvo::Vector3r& position = {},
                           const Ruvo::Quaternionr& rotation = Ruvo::Quaternionr::Identity(), float friction = 0) {
        Ruvo::ParticleDescription collider = Body(ParticleType_CollisionMesh, position);
        // The record carries a plain pointer, which does not itself keep the mesh alive.
        collider.polygonMesh = mesh.get();
        collider.rotation = rotation;
        collider.frictionCoefficient = friction;
        return Add(collider);
    }

    Ruvo::GlobalId AddCapsule(Ruvo::GlobalId from, Ruvo::GlobalId to, float radius, unsigned group = 0) {
        Ruvo::ConstraintDescription capsule = Constraint(ConstraintType_ColliderCapsule, {from, to});
        capsule.radius = radius;
        capsule.collisionGroup = group;
        return Add(capsule);
    }

    /// With two new particles.
    Ruvo::GlobalId AddCapsule(const Ruvo::Vector3r& from, const Ruvo::Vector3r& to, float radius,
                              const Ruvo::Vector3r& velocity = {}) {
        const Ruvo::GlobalId start = AddEnd(from, velocity);
        return AddCapsule(start, AddEnd(to, velocity), radius);
    }

    /// Strands of three capsules in groups 0 to 2, of which some have no length.
    void AddRandomStrands(int count, float extent) {
        for (int strand = 0; strand < count; ++strand) {
            Ruvo::Vector3r point = Random(extent);
            Ruvo::GlobalId previous = AddEnd(point, Random(1));
            for (int segment = 0; segment < 3; ++segment) {
                // In strands 0, 16, 32 and so on the point stays where it is, which gives capsules
                // of zero length.
                if (strand % 16 != 0) point += Random(0.6f);
                const Ruvo::GlobalId next = AddEnd(point, Random(1));
                // The exchange hands over the old end and keeps the new one for the next segment,
                // so neighbouring capsules share a particle. Radii lie between 0.05 and 0.15.
                // Unless more groups are made to collide, only strands in group 0 take part.
                AddCapsule(std::exchange(previous, next), next, 0.1f + Random(0.05f).x(), strand % 3);
            }
        }
    }

    Ruvo::Vector3r Random(float extent) {
        // The generator keeps its default seed, so two scenes filled by the same calls are equal.
        // An additional draw shifts whatever follows it.
        return Ruvo::Vector3r::Generate([&](int) { return std::uniform_real_distribution(-extent, extent)(random_); });
    }

    /// The contacts of the present state.
    std::vector<Ruvo::ContactData> Detect() {
        solver.GetCollisionDetection().DoCollisionDetection();
        // The contacts are copied out, so the result stays valid when a later detection replaces
        // the constraints.
        std::vector<Ruvo::ContactData> contacts;
        for (const auto& constraint : solver.GetCollisionDetection().GetContactConstraints())
            contacts.push_back(constraint->GetContact());
        return contacts;
    }

    /// Detects, and solves each contact once.
    void Resolve() {
        Detect();
        solver.GetCollisionDetection().SolveContactsIteration();
    }

    Ruvo::SolverManager solver;

private:
    /// In a group that collides with nothing.
    Ruvo::GlobalId AddEnd(const Ruvo::Vector3r& position, const Ruvo::Vector3r& velocity) {
        // The end has no radius but unit mass, so contacts can move it.
        Ruvo::ParticleDescription end = Body(ParticleType_PBD_Particle, position, {}, velocity);
        end.collisionGroup = 99;
        return Add(end);
    }

    std::mt19937 random_;
};

}  // namespace Quorvel::Testing
