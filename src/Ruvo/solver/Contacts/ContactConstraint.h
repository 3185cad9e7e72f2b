#pragma once

#include <memory>

#include "Ruvo/solver/Collision/ContactData.h"

namespace Quorvel::Ruvo {

class SolverManager;

/// Turns one contact into impulses, and may first move a body out of the other. It lives for one step.
class ContactConstraint {
public:
    virtual ~ContactConstraint() = default;

    /// The initialised constraint for a contact, or null when it could do nothing. Any thread may call it.
    static std::unique_ptr<ContactConstraint> Create(const SolverManager& solver, const ContactData& contact);

    /// Once, before the iterations. By default the bodies stay where they are, and the iterations push apart those
    /// that overlap.
    virtual void solvePositionConstraint(SolverManager& /*solver*/) {}

    /// One iteration. False when no correction, or only the first body's, was applied.
    virtual bool solveVelocityConstraint(SolverManager& solver) = 0;

    const ContactData& GetContact() const { return contact_; }
    ContactType GetType() const { return contact_.contactType; }

    /// Along the normal, over the iterations so far.
    Real GetAccumulatedImpulse() const { return accumulatedImpulse_; }

protected:
    /// Reads the bodies, once the contact and the stiffness are set. False when the contact is of no use.
    virtual bool initConstraint(const SolverManager& solver) = 0;

    /// Sets the tangent and the target from the velocity of the first contact point relative to the second.
    void SetApproach(const Vector3r& relativeVelocity, Real restitution);

    /// The impulse on the first body for this iteration; the second takes the opposite.
    Vector3r GetImpulse(const Vector3r& relativeVelocity);

    /// Whether a correction may be applied; warns when not.
    static bool CheckFinite(const Vector3r& linear, const Vector3r& angular = {});

    ContactData contact_;
    Vector3r tangent_;  ///< The direction of sliding; shorter than 1 when there is next to none.
    Real friction_ = 0;
    Real normalMass_ = 0;          ///< The impulse that changes the normal velocity by 1.
    Real maxFrictionImpulse_ = 0;  ///< The one that stops the sliding.

private:
    Real stiffness_ = 0;
    Real targetVelocity_ = 0;  ///< Along the normal.
    Real accumulatedImpulse_ = 0;
};

}  // namespace Quorvel::Ruvo
