#pragma once

#include <gmock/gmock.h>

#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

#include "Ruvo/RuvoTypes.h"
#include "Ruvo/solver/Mesh/PolygonMesh.h"
#include "Support/Geometry/VectorMatchers.h"

namespace Quorvel::Testing {

/// The rotation by an angle about an axis of any length.
inline Ruvo::Quaternionr Turn(float angle, const Ruvo::Vector3r& axis) {
    return {std::cos(angle / 2), std::sin(angle / 2) * axis.normalized()};
}

/// Matches a function that throws a runtime error with exactly this text.
inline auto Raises(const char* text) {
    return testing::ThrowsMessage<std::runtime_error>(testing::StrEq(text));
}

/// A valid description under any mask: unrotated, of unit inertia.
inline Ruvo::ParticleDescription Particle(const Ruvo::Vector3r& position, float mass = 1,
                                          Ruvo::ParticleType type = ParticleType_PBD_Particle) {
    return {.x = position,
            .v = {},
            .mass = mass,
            .type = type,
            .radius = {},
            .rotation = Ruvo::Quaternionr::Identity(),
            .angularVelocity = {},
            .inertiaMoment = {1, 1, 1}};
}

inline Ruvo::ConstraintDescription Constraint(Ruvo::ConstraintType type, const Ruvo::IdArray& particles,
                                              const Ruvo::Vector3r& stiffness = {1, 1, 1}) {
    return {.type = type, .particleIds = particles, .stiffness = stiffness};
}

/// The cube from -1 to 1, wound outwards. Corner i has bits 0, 1 and 2 for x, y and z.
inline const std::vector<Ruvo::Vector3r> CubeVertices = {{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1},
                                                         {-1, -1, 1},  {1, -1, 1},  {-1, 1, 1},  {1, 1, 1}};
inline const std::vector<unsigned> CubeIndices = {0, 2, 1, 1, 2, 3, 0, 1, 4, 1, 5, 4, 1, 3, 5, 3, 7, 5,
                                                  3, 2, 7, 2, 6, 7, 2, 0, 6, 0, 4, 6, 4, 5, 6, 5, 7, 6};

/// A mesh's place: turned off the axes, scaled and moved, with its points rounded to floats only at the end.
struct Placement {
    double scale = 1;
    Geometry::Vector3d offset;

    static constexpr Geometry::Vector3d U{0.36, 0.48, 0.8}, V{0.48, 0.64, -0.6}, W{-0.8, 0.6, 0};

    Ruvo::Vector3r At(const Geometry::Vector3d& local) const {
        return Ruvo::Vector3r(scale * (offset + U * local.x() + V * local.y() + W * local.z()));
    }

    /// A point of the world, in the placement's axes and units.
    Geometry::Vector3d ToLocal(const Ruvo::Vector3r& point) const {
        const Geometry::Vector3d moved = Geometry::Vector3d(point) / scale - offset;
        return {Dot(moved, U), Dot(moved, V), Dot(moved, W)};
    }

    Geometry::Vector3d DirectionToLocal(const Ruvo::Vector3r& direction) const {
        const Geometry::Vector3d turned(direction);
        return {Dot(turned, U), Dot(turned, V), Dot(turned, W)};
    }

    /// How far rounding of the coordinates may move a point, in the placement's units.
    double Rounding() const { return 1e-5 + 32 * std::numeric_limits<float>::epsilon() * offset.length(); }

    /// How far that may turn the normal of a thin face.
    double NormalRounding() const { return 1e-3 + 10 * Rounding(); }
};

/// The cube from -1 to 1 with a vertex halfway along its top edge at +Y, which the top's faces share and the side's do
/// not: a face without area between them closes it.
inline const std::vector<Geometry::Vector3d> NotchedCubeVertices = {
    {-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {-1, 1, 1}, {1, 1, 1}, {0, 1, 1}};
inline const std::vector<unsigned> NotchedCubeIndices = {0, 2, 1, 1, 2, 3, 0, 1, 4, 1, 5, 4, 1, 3, 5, 3, 7, 5, 3, 2, 7,
                                                         2, 6, 7, 2, 0, 6, 0, 4, 6, 4, 5, 6, 5, 7, 8, 5, 8, 6, 6, 8, 7};

inline std::shared_ptr<Ruvo::PolygonMesh> MakeSolverMesh(
    const std::vector<Ruvo::Vector3r>& vertices, const std::vector<unsigned>& indices,
    std::shared_ptr<Ruvo::PolygonMesh> mesh = std::make_shared<Ruvo::PolygonMesh>()) {
    mesh->SetVertices(vertices.data(), int(vertices.size()));
    mesh->SetTriangles(int(indices.size() / 3), indices.data(), false);
    return mesh;
}

}  // namespace Quorvel::Testing
