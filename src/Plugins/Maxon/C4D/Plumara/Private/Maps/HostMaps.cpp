/*
 * Answers the host-generic layer's questions about maps, either by sampling the shader or by
 * reading an image baked from it. The image sits in the tile set under `FirstTile`; when it is
 * there, the bulk functions read it and leave the shader alone. Single and bulk calls share the
 * same conversions, so they agree on the colour.
 */
#include "Plugins/HostMaps.h"

#include <algorithm>

#include "NativeTools/ParallelFor.h"
#include "Platform/Host/Nodes/NodeTypes.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Maps/BaseBitmapWrapper.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Maps/BaseShaderWrapper.h"
#include "Plumara/Private/Hair/ITextureMapSA.h"

namespace Quorvel::Plugins {

using Geometry::Vector3f;

namespace {

/// The only one that this host bakes.
constexpr unsigned FirstTile = 0;

const BaseBitmap* FindImage(const TextureTiles& tiles) {
    const auto found = tiles.find(FirstTile);
    return found == tiles.end() ? nullptr : found->second.get();
}

/// The first pixel for NaN.
int ToPixel(double coordinate, int size) {
    // Coordinates outside 0 to 1 are clamped, not repeated. For 4 pixels, 0.5 gives pixel 2, and
    // 1.0 gives min(4, 3), the last pixel.
    return coordinate > 0 ? static_cast<int>(std::min(coordinate * size, size - 1.0)) : 0;
}

Vector3f ReadImage(const BaseBitmap& image, const HostVector& uvw) {
    return GetCommonValue(image.GetColor(ToPixel(uvw.x, image.GetBw()), ToPixel(uvw.y, image.GetBh())));
}

template <class GetCoordinate>
void EvaluateMany(const BaseShaderWrapper& shader, int count, Vector3f* colors, const TextureTiles* tiles,
                  GetCoordinate coordinate) {
    if (const BaseBitmap* image = tiles ? FindImage(*tiles) : nullptr) {
        // Each index only reads the image and writes its own colour, so this can run in parallel.
        ParallelForEach(0, count, [&](int i) { colors[i] = ReadImage(*image, coordinate(i)); });
    } else if (count > 0 && IsUniform(shader)) {
        // One sample serves for all, as the colour does not depend on the coordinate.
        std::fill_n(colors, count, Evaluate3(shader, HostVector()));
    } else {
        // Stays on one thread, since the wrapper lets samplers in one at a time anyway.
        for (int i = 0; i < count; ++i) colors[i] = Evaluate3(shader, coordinate(i));
    }
}

}  // namespace

float Evaluate(const BaseShaderWrapper& shader, const HostVector& uvw, const HostVector* position) {
    return Quorvel::Plumara::GetGreyValue(Evaluate3(shader, uvw, position));
}

Vector3f Evaluate3(const BaseShaderWrapper& shader, const HostVector& uvw, const HostVector*) {
    return GetCommonValue(shader.Evaluate(uvw));
}

void Evaluate3(const BaseShaderWrapper& shader, const Vector3f* uvws, int count, Vector3f* colors,
               const TextureTiles* tiles) {
    EvaluateMany(shader, count, colors, tiles, [uvws](int i) { return GetHostValue(uvws[i]); });
}

void Evaluate3(const BaseShaderWrapper& shader, const HostVector* uvws, int count, Vector3f* colors,
               const TextureTiles* tiles) {
    EvaluateMany(shader, count, colors, tiles, [uvws](int i) { return uvws[i]; });
}

void Evaluate(const BaseShaderWrapper& shader, TextureTiles& tiles) {
    // A shader without a baked image leaves the tiles as they were; given an empty set, the bulk
    // functions then fall back to sampling.
    if (auto image = shader.GetBakedImage()) tiles[FirstTile] = std::move(image);
}

float Evaluate(const TextureTiles& tiles, const HostVector& uvw) {
    return Quorvel::Plumara::GetGreyValue(Evaluate3(tiles, uvw));
}

Vector3f Evaluate3(const TextureTiles& tiles, const HostVector& uvw) {
    const BaseBitmap* image = FindImage(tiles);
    // White without an image, the same as a wrapper without a shader.
    return image ? ReadImage(*image, uvw) : Vector3f::Filled(1);
}

bool IsUniform(const BaseShaderWrapper& shader) {
    // A missing shader counts as uniform because its samples are all white.
    return !shader.GetShader() || shader.HasShaderOfType(Xcolor);
}

bool IsTextureMappingThreadSafe() {
    return false;
}

bool HasTextureObjectCoordinateSupport() {
    return false;
}

}  // namespace Quorvel::Plugins
