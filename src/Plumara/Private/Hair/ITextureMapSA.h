#pragma once

#include <memory>

#include "Plumara/Private/Hair/GeometryTypes.h"

namespace Quorvel::Plumara {

/// A texture that the engine samples. Its creator owns it and keeps it alive while it is in use.
class ITextureMapSA {
public:
    /// The grey value at a texture coordinate. The position, in object space, may be null.
    virtual float Evaluate(const Vector3f& textureCoordinate, const Vector3f* position = nullptr) const = 0;

    /// The colours at many coordinates. The context may be null.
    virtual void Evaluate3(const Vector3f* textureCoordinates, int count, Vector3f* colors, void* context) const = 0;

    /// The colour at a texture coordinate. The position, in object space, may be null.
    virtual Vector3f Evaluate3(const Vector3f& textureCoordinate, const Vector3f* position = nullptr) const = 0;

    /// Prepares a context for the calls that take one. A map that needs none leaves the pointer as it is.
    virtual void Evaluate(std::shared_ptr<void>& context) const = 0;

    virtual float Evaluate(void* context, const Vector3f& textureCoordinate) const = 0;
    virtual Vector3f Evaluate3(void* context, const Vector3f& textureCoordinate) const = 0;

    /// When false, sample in batches from one thread.
    virtual bool IsTextureMappingThreadSafe() const = 0;

    /// True when the map uses the object-space position.
    virtual bool HasTextureObjectCoordinateSupport() const = 0;

    /// True when the map has one colour everywhere, so that one sample serves for all.
    virtual bool IsUniform() const { return false; }

    /// The grey values, the means of red, green and blue, at many coordinates in one batch.
    void Evaluate(const Vector3f* textureCoordinates, int count, float* values, void* context) const;

protected:
    ~ITextureMapSA() = default;
};

/// The mean of red, green and blue.
inline float GetGreyValue(const Vector3f& color) {
    return (color.x() + color.y() + color.z()) / 3;
}

}  // namespace Quorvel::Plumara
