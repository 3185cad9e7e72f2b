/*
 * Builds basic transforms from an offset and the images of the three axes, and converts between
 * rotations and heading, pitch and bank. Both conversions depend on the signs in the rotation
 * functions.
 */
#include "Platform/Host/Values/Matrix.h"

Matrix MatrixMove(const Vector& offset) {
    return {offset, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
}

Matrix MatrixScale(const Vector& factors) {
    return {{}, {factors.x, 0, 0}, {0, factors.y, 0}, {0, 0, factors.z}};
}

Matrix MatrixRotX(double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return {{}, {1, 0, 0}, {0, c, s}, {0, -s, c}};
}

Matrix MatrixRotY(double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return {{}, {c, 0, -s}, {0, 1, 0}, {s, 0, c}};
}

Matrix MatrixRotZ(double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return {{}, {c, s, 0}, {-s, c, 0}, {0, 0, 1}};
}

Matrix HPBToMatrix(const Vector& hpb, ROTATIONORDER) {
    return MatrixRotY(hpb.x) * MatrixRotX(hpb.y) * MatrixRotZ(hpb.z);
}

Vector MatrixToHPB(const Matrix& matrix, ROTATIONORDER) {
    constexpr double GimbalLock = 1e-12;
    const Vector x = matrix.v1.GetNormalized(), y = matrix.v2.GetNormalized(), z = matrix.v3.GetNormalized();
    const double cosinePitch = std::hypot(z.x, z.z);
    const double pitch = std::atan2(-z.y, cosinePitch);
    // Looking straight up or down, heading and bank turn about the same axis: the heading takes all of it.
    if (cosinePitch < GimbalLock) return {std::atan2(-x.z, x.x), pitch, 0};
    // The Z axis is (sin h cos p, -sin p, cos h cos p), while `x.y` and `y.y` are cos p times the
    // sine and cosine of the bank. The common factor cancels in `atan2`, unless it is nearly zero,
    // as handled above.
    return {std::atan2(z.x, z.z), pitch, std::atan2(x.y, y.y)};
}
