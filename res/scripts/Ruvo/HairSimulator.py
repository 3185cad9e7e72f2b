# The default dynamics script of the hair: each guide becomes a chain of particles held together by distance and
# bending constraints, its root pinned to the moving surface, and the chains fall under gravity and slide over the
# collision meshes.
#
# The dynamics modifier calls Evaluate once a frame. Copy this file to change it: the parameters below become the
# modifier's attributes, and everything else is yours. Stiffnesses, radius, friction, iterations, the speed limit and
# the collision tolerance take effect when the simulation restarts; gravity, damping and substeps on every frame.
#
# The solver is the global _solver, which the modifier makes for the script when the script does not assign one.

import quorvel_ruvo as ruvo

# (name, type, default, further items): floats and ints take a minimum and a maximum, a ramp its knots as position,
# value and interpolation (0 step, 1 linear, 2 smooth, 3 cubic). Damping is the part of the speed lost in a frame; the
# stiffnesses run from 0, slack, to 1, rigid; the ramp scales the bend stiffness from the root, 0, to the tip, 1. The
# solver slows a particle faster than maxSpeed to it, and finds the contacts of particles that come within the
# collision tolerance of a mesh. Gravity (a second squared), the collision radius, maxSpeed (a second) and the
# collision tolerance are in scene units: a scene of another size falls alike with the four scaled by its size.
RuvoDefaultParameters = (
    ("gravity", "float", 981.0, 0.0, 100000.0),
    ("damping", "float", 0.05, 0.0, 1.0),
    ("stretchStiffness", "float", 1.0, 0.0, 1.0),
    ("bendStiffness", "float", 0.5, 0.0, 1.0),
    ("stiffnessRamp", "RampCurve", 0.0, 1.0, 1, 1.0, 1.0, 1),
    ("collisionRadius", "float", 0.2, 0.0, 1000.0),
    ("friction", "float", 0.2, 0.0, 1.0),
    ("substeps", "int", 2, 1, 100),
    ("iterations", "int", 60, 1, 200),
    ("maxSpeed", "float", 600.0, 0.0, 1000000.0),
    ("collisionTolerance", "float", 0.1, 0.0, 1000.0),
)

Position = ruvo.ParticleInformation.Position
Rotation = ruvo.ParticleInformation.Rotation
Velocity = ruvo.ParticleInformation.Velocity
Id = ruvo.ParticleInformation.Id
AllParticleFields = ruvo.ParticleInformation.All
AllConstraintFields = ruvo.ConstraintInformation.All
NoConstraintFields = getattr(ruvo.ConstraintInformation, "None")

# The hair collides with the meshes, not with itself.
HairGroup = 1
MeshGroup = 2

# Gravity pulls down the world's Y axis, which points up, in scene units (centimetres) a second squared.
Down = ruvo.Vector3(0.0, -1.0, 0.0)

# The longest step of a frame, in seconds: a jump further on is simulated as this much time.
LongestFrame = 0.1


class Guides:
    """The particles of the guides and what a frame needs to move them."""

    def __init__(self, simulator, parameters, initialState):
        solver = _solver
        solver.Clear()
        settings = solver.GetParameters()
        settings.positionIterCount = parameters["iterations"]
        settings.maxSpeed = parameters["maxSpeed"]
        settings.collisionTolerance = parameters["collisionTolerance"]
        solver.SetParameters(settings)
        solver.AddCollidingGroupPair(HairGroup, MeshGroup)

        self.strands = list(range(simulator.GetStrandCount()))
        self.counts = [max(simulator.GetStrandPointCount(s), 0) for s in self.strands]
        self.vertexCount = simulator.GetVertexCount()
        self.friction = parameters["friction"]
        points = simulator.GetStrandsPointsInWorldCoordinates(self.strands, 0, max(self.counts, default=0))

        radius = parameters["collisionRadius"]
        descriptions = []
        for count, first in zip(self.counts, self._offsets()):
            for k in range(count):
                # A root has no mass: the surface moves it, the solver does not.
                descriptions.append(ruvo.ParticleDescription(
                    x=points[first + k], mass=0.0 if k == 0 else 1.0, radius=radius, collisionGroup=HairGroup,
                    frictionCoefficient=self.friction, restitutionCoefficient=0.0))
        self.ids = []
        self.particles = solver.CreateParticles(descriptions, AllParticleFields, self.ids)
        self.rootIds = [self.ids[first] for count, first in zip(self.counts, self._offsets()) if count > 0]
        self.roots = solver.SelectParticles(self.particles, lambda p: p.mass == 0, ruvo.ParticleInformation.Mass)
        constraints = self._constraints(parameters)
        solver.CreateConstraints(constraints, AllConstraintFields)
        self.meshes = None
        self.meshPoses = []

        if not initialState.IsEmpty() and self._fits(initialState, len(constraints)):
            # The capture holds the collision particles of its frame too, which the solver would not find: make them
            # first, under the same ids as then. Each frame makes them again where their meshes are, so what the
            # capture gives them is passed by.
            self._makeMeshes(simulator)
            # Only where the particles were and how fast they went: masses, radii, friction and stiffnesses stay those
            # of the parameters.
            solver.UpdateObjectsFromCapture(initialState, Position | Velocity, NoConstraintFields, True, False)
        self.rootPositions = self._roots(simulator)
        self.time = None

    def _fits(self, initialState, constraintCount):
        """Whether the capture was taken of guides such as these. The particles and constraints of the capture are
        those of the guides, in the order in which they are made, and then a particle for each collision mesh of its
        frame, which has no constraint: so the same strand and point counts make the same constraint count and no more
        particles. Guides that do not fit would take other strands' points, or a part of the state: they start as they
        come in, with one warning."""
        particles, held = initialState.GetParticleCount(), initialState.GetConstraintCount()
        if held == constraintCount and particles >= len(self.ids):
            return True
        ruvo.LogWarning("The captured state does not fit the guides: it holds %d particles and %d constraints, and "
                        "the guides make %d and %d; the simulation starts from the guides as they are until the "
                        "state is captured again" % (particles, held, len(self.ids), constraintCount))
        return False

    def _offsets(self):
        first = 0
        for count in self.counts:
            yield first
            first += count

    def _constraints(self, parameters):
        stretch = parameters["stretchStiffness"]
        bend = parameters["bendStiffness"]
        ramp = parameters.get("stiffnessRamp")
        constraints = []
        for count, first in zip(self.counts, self._offsets()):
            ids = self.ids[first:first + count]
            for k in range(count - 1):
                constraints.append(ruvo.ConstraintDescription(
                    type=ruvo.ConstraintType.PBD_Distance, particleIds=[ids[k], ids[k + 1]], stiffness=stretch))
            for k in range(1, count - 1):
                # The ramp runs from the root, 0, to the tip, 1.
                along = ramp.Evaluate(k / (count - 1)) if ramp is not None else 1.0
                constraints.append(ruvo.ConstraintDescription(
                    type=ruvo.ConstraintType.PBD_Bending, particleIds=[ids[k - 1], ids[k], ids[k + 1]],
                    stiffness=min(max(bend * along, 0.0), 1.0)))
        return constraints

    def _roots(self, simulator):
        points = simulator.GetStrandsPointsInWorldCoordinates(self.strands, 0, 1)
        return [tuple(p) for p in points]

    def Fits(self, simulator):
        return (simulator.GetStrandCount() == len(self.strands) and simulator.GetVertexCount() == self.vertexCount)

    def _makeMeshes(self, simulator):
        """A collision particle for each collision mesh; the first mesh of the simulator is the one the hair grows
        on, which the roots touch. They are made again on every frame, as the modifier may have made the meshes
        again, and each starts where its mesh was at the end of the last frame: the solver takes a collider's speed
        from where it was to where a substep puts it."""
        solver = _solver
        if self.meshes is not None:
            solver.RemoveParticles(self.meshes)
        self.meshes, self.meshIds = None, []
        wrappers = [w for w in simulator.GetPolygonMeshes()[1:] if w.handle.GetFaceCount() > 0]
        poses = [_pose(w) for w in wrappers]
        starts = self.meshPoses if len(self.meshPoses) == len(poses) else poses
        self.meshPoses = poses
        if not wrappers:
            return []
        descriptions = [ruvo.ParticleDescription(
            type=ruvo.ParticleType.CollisionMesh, mass=0.0, x=x, rotation=rotation, collisionGroup=MeshGroup,
            frictionCoefficient=self.friction, restitutionCoefficient=0.0, polygonMesh=w.handle)
            for w, (x, rotation) in zip(wrappers, starts)]
        self.meshes = solver.CreateParticles(descriptions, AllParticleFields, self.meshIds)
        return wrappers

    def Step(self, simulator, time, parameters):
        solver = _solver
        elapsed = 0.0 if self.time is None else min(time - self.time, LongestFrame)
        self.time = time
        previousRoots, self.rootPositions = self.rootPositions, self._roots(simulator)
        wrappers = self._makeMeshes(simulator)
        if elapsed <= 0:
            return
        substeps = max(int(parameters["substeps"]), 1)
        h = elapsed / substeps
        # Damping is the part of the speed lost in a frame, whatever the substeps.
        keep = (1.0 - min(max(parameters["damping"], 0.0), 1.0)) ** (1.0 / substeps)
        fall = Down * (parameters["gravity"] * h)
        simulator.SetSubstepCount(substeps)
        for k in range(substeps):
            simulator.SelectSubstep(k)
            t = (k + 1) / substeps
            targets = {}
            for id, before, after in zip(self.rootIds, previousRoots, self.rootPositions):
                targets[id] = (before[0] + (after[0] - before[0]) * t, before[1] + (after[1] - before[1]) * t,
                               before[2] + (after[2] - before[2]) * t)

            def pin(particle):
                particle.x = targets[particle.id]

            solver.UpdateParticles(self.roots, pin, Id | Position)
            if self.meshes is not None:
                poses = {id: _pose(w) for id, w in zip(self.meshIds, wrappers)}

                def place(particle):
                    particle.x, particle.rotation = poses[particle.id]

                solver.UpdateParticles(self.meshes, place, Id | Position | Rotation)
            solver.UpdateParticles_VelocityMulAdd(self.particles, keep, fall)
            solver.Step(h)

    def Write(self, simulator):
        particles = _solver.GetParticleInformation(self.particles, Position)
        for strand, count, first in zip(self.strands, self.counts, self._offsets()):
            if count > 1:
                simulator.SetStrandPointsInWorldCoordinates(
                    strand, 1, count, [particles[first + k].x for k in range(1, count)])


def _pose(wrapper):
    """Where a collision mesh is, as values that outlive the mesh."""
    return (tuple(wrapper.position), ruvo.Quaternion(wrapper.rotationQReal, wrapper.rotationQImag))


guides = None


def Evaluate(simulator, time, restart, reset, parameters, initialState):
    """Advances the guides to `time`, in seconds. A restart, a reset or a change of the guides starts again from the
    guides as they come in, or from the captured initial state."""
    global guides
    if restart or reset or guides is None or not guides.Fits(simulator):
        guides = Guides(simulator, parameters, initialState)
    guides.Step(simulator, time, parameters)
    guides.Write(simulator)
    return True
