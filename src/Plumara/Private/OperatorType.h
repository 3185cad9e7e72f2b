#pragma once

#include <cstdint>

#include "NativeTools/Random.h"

namespace Quorvel::Plumara {

/// The type id of each operator. They key the random streams, so changing one changes every groom that uses it.
enum class OperatorType : std::uint16_t {
    Curl = 0,
    Detail = 1,
    EditGuides = 2,
    Frizz = 3,
    GroundStrands = 4,
    GuideCluster = 5,
    GuidesFromMesh = 6,
    GuidesFromCurves = 7,
    HairFromGuides = 8,
    GuidesFromHair = 9,
    Length = 10,
    MeshFromStrands = 11,
    RenderSettings = 12,
    HairCluster = 13,
    SurfaceComb = 14,
    RotateStrands = 15,
    Gravity = 16,
    Shells = 17,
    Symmetry = 18,
    PushAwayFromSurface = 19,
    Multiplier = 20,
    Propagation = 21,
    Cache = 23,
    HairAnimationCache = 25,
    Clump = 26,
    GenerateStrandData = 27,
    ResolveCollisions = 31,
    NormalizeStrands = 32,
    AdoptExternalGuides = 33,
    Weaver = 34,
    Oscillator = 35,
    ChangeWidth = 36,
    HairFromMeshStrips = 37,
    Scatter = 38,
    Noise = 39,
};

/// The random streams of one use, `subId`, within an operator.
inline RandomGeneratorContext MakeRandomContext(OperatorType type, std::uint16_t subId, int seed) {
    return {ProjectId::Operators, static_cast<AlgorithmId>(type), subId, static_cast<std::uint32_t>(seed)};
}

}  // namespace Quorvel::Plumara
