/*
 * Answers the engine's texture queries from a host shader, converting coordinates with
 * GetHostValue for single lookups. A lookup either asks the shader directly or reads tiles that an
 * earlier Evaluate call stored in a context. Without a context, single lookups fall back to the
 * shader.
 */
#include "Plugins/TextureMapSA.h"

namespace Quorvel::Plugins {

using Geometry::Vector3f;

float TextureMapSA::Evaluate(const Vector3f& uvw, const Vector3f* position) const {
    const HostVector point = position ? GetHostValue(*position) : HostVector();
    // The `Plugins::` prefix is needed: inside the class the bare name finds the members and hides
    // the free functions.
    return Plugins::Evaluate(*shader_, GetHostValue(uvw), position ? &point : nullptr);
}

void TextureMapSA::Evaluate3(const Vector3f* uvws, int count, Vector3f* colors, void* context) const {
    Plugins::Evaluate3(*shader_, uvws, count, colors, static_cast<const TextureTiles*>(context));
}

Vector3f TextureMapSA::Evaluate3(const Vector3f& uvw, const Vector3f* position) const {
    const HostVector point = position ? GetHostValue(*position) : HostVector();
    return Plugins::Evaluate3(*shader_, GetHostValue(uvw), position ? &point : nullptr);
}

void TextureMapSA::Evaluate(std::shared_ptr<void>& context) const {
    TextureTiles tiles;
    Plugins::Evaluate(*shader_, tiles);
    // With no tiles the context stays as the caller passed it.
    if (!tiles.empty()) context = std::make_shared<TextureTiles>(std::move(tiles));
}

float TextureMapSA::Evaluate(void* context, const Vector3f& uvw) const {
    return context ? Plugins::Evaluate(*static_cast<const TextureTiles*>(context), GetHostValue(uvw)) : Evaluate(uvw);
}

Vector3f TextureMapSA::Evaluate3(void* context, const Vector3f& uvw) const {
    return context ? Plugins::Evaluate3(*static_cast<const TextureTiles*>(context), GetHostValue(uvw)) : Evaluate3(uvw);
}

}  // namespace Quorvel::Plugins
