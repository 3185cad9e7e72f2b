/*
 * Samples a batch of colours through the map's own `Evaluate3`, then reduces each to grey.
 */
#include "Plumara/Private/Hair/ITextureMapSA.h"

#include <algorithm>

#include "Core/Array.h"

namespace Quorvel::Plumara {

void ITextureMapSA::Evaluate(const Vector3f* textureCoordinates, int count, float* values, void* context) const {
    // A negative count must not reach the array's size.
    if (count <= 0) return;
    Core::Array<Vector3f> colors(count);
    Evaluate3(textureCoordinates, count, colors.data(), context);
    std::transform(colors.begin(), colors.end(), values, GetGreyValue);
}

}  // namespace Quorvel::Plumara
