#pragma once

#include "Plumara/Private/Generators/Roots/RootGenerator.h"

namespace Quorvel::Plumara {

/// Offers the candidates of one triangle to the generator, and collects those that it accepts.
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

private:
    static constexpr StrandId IdsPerTriangle = 10000;

    const RootGenerator& generator_;
    std::vector<Root>& roots_;
    StrandId nextId_ = static_cast<StrandId>(triangle) * IdsPerTriangle;
};

}  // namespace Quorvel::Plumara
