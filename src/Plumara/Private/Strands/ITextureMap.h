#pragma once

#include <memory>

#include "NativeTools/Span.h"
#include "Plumara/Private/Hair/GeometryTypes.h"

namespace Quorvel::Plumara {

class ITextureMap;

/// A map's values at a list of coordinates, by their index.
class IMapSampler {
public:
    virtual ~IMapSampler() = default;

    virtual float GetValue(int index, float defaultValue) const = 0;
    virtual Vector3f GetValue3(int index, const Vector3f& defaultValue) const = 0;
    virtual const ITextureMap& GetMap() const = 0;
};

/// A texture that is sampled at all coordinates at once.
class ITextureMap {
public:
    virtual ~ITextureMap() = default;

    /// Null when there is nothing to sample. The map must outlive the sampler.
    virtual std::shared_ptr<IMapSampler> CreateSampler(Span<const Vector3f> coordinates, bool invert) const = 0;
};

}  // namespace Quorvel::Plumara
