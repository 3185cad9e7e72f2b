#pragma once

// What the host-generic layer asks of the host's shaders. Each host integration defines these.
// `Evaluate3` gives a colour and `Evaluate` its grey value. A position is in object space, and may be null.

#include <map>
#include <memory>

#include "Plugins/HostVector.h"

namespace Quorvel::Plugins {

class BaseBitmapWrapper;
class BaseShaderWrapper;

/// The images that a shader was baked into, by tile number. They never change, so any thread may read them.
using TextureTiles = std::map<unsigned, std::shared_ptr<const BaseBitmapWrapper>>;

float Evaluate(const BaseShaderWrapper& shader, const HostVector& uvw, const HostVector* position = nullptr);
Geometry::Vector3f Evaluate3(const BaseShaderWrapper& shader, const HostVector& uvw,
                             const HostVector* position = nullptr);

// Many colours at once: from the tiles when there are any, else from the shader.
void Evaluate3(const BaseShaderWrapper& shader, const Geometry::Vector3f* uvws, int count, Geometry::Vector3f* colors,
               const TextureTiles* tiles = nullptr);
void Evaluate3(const BaseShaderWrapper& shader, const HostVector* uvws, int count, Geometry::Vector3f* colors,
               const TextureTiles* tiles = nullptr);

/// Adds the shader's baked image to the tiles; nothing for a shader that is sampled directly.
void Evaluate(const BaseShaderWrapper& shader, TextureTiles& tiles);

// White without a tile. A coordinate outside the image reads its nearest pixel.
float Evaluate(const TextureTiles& tiles, const HostVector& uvw);
Geometry::Vector3f Evaluate3(const TextureTiles& tiles, const HostVector& uvw);

/// Whether the shader has one colour everywhere.
bool IsUniform(const BaseShaderWrapper& shader);

bool IsTextureMappingThreadSafe();
bool HasTextureObjectCoordinateSupport();

}  // namespace Quorvel::Plugins
