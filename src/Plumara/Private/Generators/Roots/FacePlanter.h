#pragma once

#include "Plumara/Private/Generators/Roots/RootGenerator.h"
#include "Plumara/Private/Generators/Roots/RootIds.h"

#include <cstdint>

namespace Quorvel::Plumara {

/// Offers the candidates of one triangle to the generator, and collects those that it accepts.
///
/// A root's id is that of its candidate at first: triangle t numbers its candidates from t × 10000 on, in 32 bits.
/// That is the order in which `Even` takes them; `NameRoots` then gives each its own id (`RootIds`), where ids must be
/// unique.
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

    /// How many candidates the triangle has offered, planted or not.
    int GetOfferedCount() const { return static_cast<int>(nextId_ - static_cast<StrandId>(triangle) * IdsPerTriangle); }

private:
    static constexpr StrandId IdsPerTriangle = RootIds::PerTriangle;

    const RootGenerator& generator_;
    std::vector<Root>& roots_;
    StrandId nextId_ = static_cast<StrandId>(triangle) * IdsPerTriangle;
};

}  // namespace Quorvel::Plumara
