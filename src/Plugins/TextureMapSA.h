/*
 * Lets the engine sample a host's shader through its own texture interface. The object holds only
 * the shared shader; tiles belong to a context that the caller keeps and hands back as a plain
 * pointer.
 */
#pragma once

#include "Plugins/HostMaps.h"
#include "Plumara/Private/Hair/ITextureMapSA.h"

namespace Quorvel::Plugins {

/// A host's shader as a texture of the engine. Its context is the shader's `TextureTiles`.
class TextureMapSA final : public Quorvel::Plumara::ITextureMapSA {
public:
    using Vector3f = Geometry::Vector3f;

    /// The shader is not null.
    explicit TextureMapSA(std::shared_ptr<const BaseShaderWrapper> shader) : shader_(std::move(shader)) {}

    using ITextureMapSA::Evaluate;

    // The reference lasts only as long as this object; copy the pointer to keep the shader longer.
    const std::shared_ptr<const BaseShaderWrapper>& GetShaderWrapper() const { return shader_; }

    float Evaluate(const Vector3f& uvw, const Vector3f* position = nullptr) const override;
    void Evaluate3(const Vector3f* uvws, int count, Vector3f* colors, void* context) const override;
    Vector3f Evaluate3(const Vector3f& uvw, const Vector3f* position = nullptr) const override;
    void Evaluate(std::shared_ptr<void>& context) const override;
    // The context is cast back without a check, so it must be null or point to TextureTiles.
    float Evaluate(void* context, const Vector3f& uvw) const override;
    Vector3f Evaluate3(void* context, const Vector3f& uvw) const override;

    bool IsTextureMappingThreadSafe() const override { return Plugins::IsTextureMappingThreadSafe(); }
    bool HasTextureObjectCoordinateSupport() const override { return Plugins::HasTextureObjectCoordinateSupport(); }
    // Depends on the shader, unlike the two answers above, which are the same for every texture of
    // this class.
    bool IsUniform() const override { return Plugins::IsUniform(*shader_); }

private:
    // Dereferenced without a test, hence the constructor's condition.
    std::shared_ptr<const BaseShaderWrapper> shader_;
};

}  // namespace Quorvel::Plugins
