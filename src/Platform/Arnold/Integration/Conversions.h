#pragma once

// The host's space is left-handed and the renderer's is right-handed: z changes its sign.

#include "Platform/Arnold/Renderer/Types.h"
#include "Platform/Host/Values/Matrix.h"

/// Scales a host position into the renderer's units and, with `mirror`, negates its z.
inline void C4DVector2Ai(const Vector& vector, AtVector& result, double scale, bool mirror) {
    const Vector scaled = vector * scale;
    result = {float(scaled.x), float(scaled.y), float(mirror ? -scaled.z : scaled.z)};
}

/// The matrix that moves converted positions as `matrix` moves the host's.
inline AtMatrix C4DMatrix2Ai(const Matrix& matrix, double scale) {
    AtVector x, y, z, origin;
    C4DVector2Ai(matrix.v1, x, 1, true);
    C4DVector2Ai(matrix.v2, y, 1, true);
    C4DVector2Ai(matrix.v3, z, -1, true);
    C4DVector2Ai(matrix.off, origin, scale, true);
    return {{{x.x, x.y, x.z, 0}, {y.x, y.y, y.z, 0}, {z.x, z.y, z.z, 0}, {origin.x, origin.y, origin.z, 1}}};
}
