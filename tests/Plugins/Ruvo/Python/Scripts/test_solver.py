# Particle and constraint sets, callables, queries and the native updates of quorvel_ruvo's Solver.

import gc
import sys

from quorvel_ruvo import (ConstraintDescription, ConstraintInformation, ConstraintType, ParticleDescription,
                          ParticleInformation, ParticleType, Solver, Vector3)
from scripttest import raises

Position, Velocity, Mass, All = (ParticleInformation.Position, ParticleInformation.Velocity, ParticleInformation.Mass,
                                 ParticleInformation.All)


def row(solver, count, mass=1.0):
    """Particles at x = 0, 1, 2 and so on."""
    ids = []
    particles = solver.CreateParticles([ParticleDescription(x=[k, 0, 0], mass=mass) for k in range(count)], All, ids)
    return particles, ids


def positions(solver, particles):
    return [tuple(p.x) for p in solver.GetParticleInformation(particles, Position)]


def velocities(solver, particles):
    return [tuple(p.v) for p in solver.GetParticleInformation(particles, Velocity)]


def test_creation_appends_ids_in_order():
    solver = Solver()
    ids = ["kept"]
    first = solver.CreateParticles([ParticleDescription(x=[k, 0, 0]) for k in range(3)], All, ids)
    solver.CreateParticles([ParticleDescription() for k in range(3)], All, ids)
    assert len(first) == 3 and ids[0] == "kept" and len(set(ids[1:])) == 6
    assert [p.id for p in solver.GetParticleInformation(first, ParticleInformation.Id)] == ids[1:4]
    assert len(solver.CreateParticles([], All, ids)) == 0 and len(ids) == 7
    raises(TypeError, solver.CreateParticles, [ParticleDescription()], All, ())
    raises(TypeError, solver.CreateParticles, [ParticleDescription()], 2)
    constraintIds = []
    springs = solver.CreateConstraints([ConstraintDescription(particleIds=ids[1:3])], ConstraintInformation.All,
                                       constraintIds)
    assert len(springs) == 1 and len(constraintIds) == 1
    error = raises(RuntimeError, solver.RemoveParticles, first)
    assert "constrained particle" in str(error)


def test_update_writes_back_the_masked_fields_only():
    solver = Solver()
    particles, _ = row(solver, 3)

    def move(p):
        p.x[0] += 1
        p.v = [0, 0, 9]
        return "ignored"

    solver.UpdateParticles(particles, move, Position)
    assert positions(solver, particles) == [(1, 0, 0), (2, 0, 0), (3, 0, 0)]
    assert velocities(solver, particles) == [(0, 0, 0)] * 3
    solver.UpdateParticles(particles, move, Velocity)
    assert positions(solver, particles) == [(1, 0, 0), (2, 0, 0), (3, 0, 0)]
    assert velocities(solver, particles) == [(0, 0, 9)] * 3


def test_a_kept_description_is_the_scripts_own():
    solver = Solver()
    particles, _ = row(solver, 2)
    kept = []
    solver.UpdateParticles(particles, lambda p: kept.append((p, p.x)), Position)
    solver.Step(0.1)
    gc.collect()
    assert [tuple(x) for _, x in kept] == [(0, 0, 0), (1, 0, 0)]
    kept[0][0].x[0] = 42  # Changes the copy only.
    assert positions(solver, particles)[0] == (0, 0, 0)


class Refusal(Exception):
    pass


def test_an_exception_of_a_callable_passes_through_with_its_type():
    solver = Solver()
    particles, ids = row(solver, 3)

    def refuse(p):
        if p.id == ids[1]:
            raise Refusal(p.id)
        p.x[1] = 5

    error = raises(Refusal, solver.UpdateParticles, particles, refuse, Position | ParticleInformation.Id)
    assert error.args == (ids[1],)
    assert positions(solver, particles) == [(0, 5, 0), (1, 0, 0), (2, 0, 0)]
    raises(Refusal, solver.SelectParticles, particles, refuse, ParticleInformation.Id)
    raises(TypeError, solver.UpdateParticles, particles, 5, Position)
    solver.UpdateParticles(solver.CreateParticles([], All), 5, Position)  # Never called.


def test_selection_takes_the_truth_of_the_result():
    solver = Solver()
    particles, _ = row(solver, 4)
    assert len(solver.SelectParticles(particles, lambda p: p.x[0] > 1.5, Position)) == 2
    assert len(solver.SelectParticles(particles, lambda p: True, Position)) == 4
    assert len(solver.SelectParticles(particles, lambda p: None, Position)) == 0
    assert len(solver.SelectParticles(particles, lambda p: p.x[0], Position)) == 3
    raises(RuntimeError, solver.SelectParticles, particles, lambda p: "yes", Position)

    def change(p):
        p.x[0] = 100
        return True

    solver.SelectParticles(particles, change, Position)
    assert positions(solver, particles)[3] == (3, 0, 0)


def test_constraint_callables():
    solver = Solver()
    _, ids = row(solver, 3)
    springs = solver.CreateConstraints([ConstraintDescription(particleIds=ids[0:2]),
                                        ConstraintDescription(particleIds=ids[1:3])], ConstraintInformation.All)

    def soften(c):
        c.stiffness[0] = 0.5

    solver.UpdateConstraints(springs, soften, ConstraintInformation.Stiffness)
    assert [c.stiffness[0] for c in solver.GetConstraintInformation(springs, ConstraintInformation.All)] == [0.5, 0.5]
    first = solver.SelectConstraints(springs, lambda c: c.particleIds[0] == ids[0], ConstraintInformation.ParticleIds)
    assert len(first) == 1 and len(solver.JoinConstraintSets([first, springs])) == 2


def test_sets_live_no_longer_than_their_solver():
    solver = Solver()
    particles, _ = row(solver, 2)
    everything = solver.GetAllParticles()
    del everything
    assert len(solver.GetAllParticles()) == 2 and len(solver.JoinParticleSets([particles, particles])) == 2
    solver.Clear()
    assert len(particles) == 0
    particles, _ = row(solver, 2)
    del solver
    gc.collect()
    assert len(particles) == 0
    del particles  # Released without its solver.


def test_queries_step_and_groups():
    solver = Solver()
    falling, _ = row(solver, 2)
    solver.UpdateParticles_VelocityMulAdd(falling, 0.0, [0, -1, 0])
    solver.Step(0.5)
    assert all(y < 0 for _, y, _ in positions(solver, falling))
    bare = solver.GetParticleInformation(falling, getattr(ParticleInformation, "None"))
    assert [(p.id, p.mass, tuple(p.x)) for p in bare] == [(0, 0, (0, 0, 0))] * 2
    assert solver.GetParticleInformation(solver.CreateParticles([], All), All) == []
    solver.AddCollidingGroupPair(1, 2)
    solver.RemoveCollidingGroupPair(1, 2)
    params = solver.GetParameters()
    params.positionIterCount = 9
    assert solver.GetParameters().positionIterCount == 5
    solver.SetParameters(params)
    assert solver.GetParameters().positionIterCount == 9
    solver.SetParameters(None)
    assert solver.GetParameters().positionIterCount == 5


def test_native_updates():
    solver = Solver()
    particles, ids = row(solver, 2, mass=2.0)
    still = solver.CreateParticles([ParticleDescription(mass=0.0), ParticleDescription(mass=-0.0)], All)
    solver.UpdateParticles_Displacement(particles, [0, 1, 0])
    assert positions(solver, particles) == [(0, 1, 0), (1, 1, 0)]
    solver.UpdateParticles_Acceleration(particles, Vector3(1, 0, 0), 0.5)
    assert velocities(solver, particles) == [(0.5, 0, 0)] * 2
    solver.UpdateParticles_Force(particles, [2, 0, 0], 0.5)
    solver.UpdateParticles_Force(still, [2, 0, 0], 0.5)
    assert velocities(solver, particles) == [(1, 0, 0)] * 2 and velocities(solver, still) == [(0, 0, 0)] * 2
    solver.UpdateParticles_ForceField(particles, {ids[0]: [4, 0, 0], ids[1]: Vector3(0, 4, 0)}, 1.0)
    solver.UpdateParticles_ForceField(still, {}, 1.0)
    assert velocities(solver, particles) == [(3, 0, 0), (1, 2, 0)]
    solver.UpdateParticles_ElasticForceField(particles, {ids[0]: [0, 3, 0], ids[1]: [1, 1, 4]}, 2.0, 0.5)
    assert velocities(solver, particles) == [(3, 1, 0), (1, 2, 2)]
    solver.UpdateParticles_VelocityMulAdd(particles, 1.0, [0, 0, 0])
    assert velocities(solver, particles) == [(3, 1, 0), (1, 2, 2)]
    solver.UpdateParticles_VelocityMulAdd(particles, 0.0, [7, 0, 0])
    assert velocities(solver, particles) == [(7, 0, 0)] * 2


def test_a_missing_force_stops_the_update_at_its_particle():
    solver = Solver()
    particles, ids = row(solver, 3)
    error = raises(KeyError, solver.UpdateParticles_ForceField, particles, {ids[0]: [1, 0, 0]}, 1.0)
    assert error.args == (ids[1],)
    assert velocities(solver, particles) == [(1, 0, 0), (0, 0, 0), (0, 0, 0)]
    raises(RuntimeError, solver.UpdateParticles_ForceField, particles, {i: "x" for i in ids}, 1.0)
    raises(TypeError, solver.UpdateParticles_ForceField, particles, [], 1.0)


def test_native_updates_call_no_python():
    solver = Solver()
    particles, ids = row(solver, 50)
    calls = []

    def profile(frame, event, argument):
        calls.append(event)

    def run(update):
        calls.clear()
        sys.setprofile(profile)
        try:
            update()
        finally:
            sys.setprofile(None)
        return calls.count("call")

    assert run(lambda: solver.UpdateParticles_Force(particles, [1, 0, 0], 1.0)) == 1  # The lambda itself.
    assert run(lambda: solver.UpdateParticles_VelocityMulAdd(particles, 0.5, [0, 0, 0])) == 1
    assert run(lambda: solver.UpdateParticles_ForceField(particles, {i: [0, 1, 0] for i in ids}, 1.0)) == 2
    assert run(lambda: solver.UpdateParticles(particles, lambda p: None, Velocity)) == 51


def test_a_contact_coefficient_that_is_not_a_number_is_refused():
    # A collider or the solver's parameters given a restitution or a friction that is not a number would stop nothing;
    # an infinite friction sticks, and is taken.
    nan, infinity = float("nan"), float("inf")
    solver = Solver()
    plane = dict(type=ParticleType.CollisionPlane, mass=0.0)
    for name, given in (("restitution", dict(restitutionCoefficient=nan)), ("friction", dict(frictionCoefficient=nan))):
        error = raises(RuntimeError, solver.CreateParticles, [ParticleDescription(**plane, **given)], All)
        assert str(error) == f"Requested creation of collider with a {name} coefficient that is not a number", name
        params = solver.GetParameters()
        setattr(params, "pbdParticleRestitutionCoefficient" if name == "restitution" else "pbdParticleFrictionCoefficient",
                nan)
        error = raises(RuntimeError, solver.SetParameters, params)
        assert str(error) == f"Solver parameters have a particle {name} coefficient that is not a number", name
    assert len(solver.GetAllParticles()) == 0
    held = solver.CreateParticles([ParticleDescription(**plane, frictionCoefficient=infinity)], All)
    assert [p.frictionCoefficient for p in solver.GetParticleInformation(held, All)] == [infinity]
    params = solver.GetParameters()
    params.pbdParticleFrictionCoefficient = -infinity
    solver.SetParameters(params)
    assert solver.GetParameters().pbdParticleFrictionCoefficient == -infinity
