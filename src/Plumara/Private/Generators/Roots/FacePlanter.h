#pragma once

#include "Plumara/Private/Generators/Roots/RootGenerator.h"

#include <cstdint>

namespace Quorvel::Plumara {

/// Offers the candidates of one triangle to the generator, and collects those that it accepts.
///
/// A root's id is that of its candidate at first: triangle t numbers its candidates from t × 10000 on, in 32 bits.
/// That is the order in which `Even` takes them; `NameRoots` then gives each its own id, where ids must be unique.
class RootGenerator::FacePlanter {
public:
    FacePlanter(const RootGenerator& generator, const RandomGeneratorContext& context, int triangle,
                std::vector<Root>& roots)
        : triangle(triangle), random(context, triangle), generator_(generator), roots_(roots) {}

    /// A candidate that is turned down uses up its id too, so the density does not rename the others.
    void Offer(const Vector3f& textureCoordinate, const Vector3f& weights) {
        Root root{nextId_++, {triangle, weights}, 0};
        if (generator_.CanPlantRoot(textureCoordinate, root.position, root.value, random.GetNextFloatValue()))
            roots_.push_back(root);
    }

    const int triangle;
    UniformRandomGenerator random;

    /// The id of the root of a triangle's candidate, from the candidate's id. A triangle numbers its first 10,000
    /// candidates in a block of ids of its own, from t × 10000 on, as it always has. Past those, the r-th further
    /// 10,000 take the block of triangle t + r × `triangleCount`, beyond the blocks of all the mesh's triangles: no
    /// two roots share an id while the triangle count times the blocks of the triangle of most candidates is at most
    /// 429,496, past which ids wrap in 32 bits, as those of more triangles than that do.
    static StrandId GetRootId(int triangle, StrandId candidateId, int triangleCount) {
        // The candidate's number, whole: its id is that number past t × 10000, both in 32 bits.
        const StrandId candidate = candidateId - static_cast<StrandId>(triangle) * IdsPerTriangle;
        if (candidate < IdsPerTriangle) return candidateId;
        const std::uint64_t block =
            static_cast<std::uint64_t>(triangle) +
            std::uint64_t{candidate / IdsPerTriangle} * static_cast<std::uint64_t>(triangleCount);
        return static_cast<StrandId>(block * IdsPerTriangle + candidate % IdsPerTriangle);
    }

private:
    static constexpr StrandId IdsPerTriangle = 10000;

    const RootGenerator& generator_;
    std::vector<Root>& roots_;
    StrandId nextId_ = static_cast<StrandId>(triangle) * IdsPerTriangle;
};

}  // namespace Quorvel::Plumara
