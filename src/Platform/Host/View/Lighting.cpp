#include "Platform/Host/View/Lighting.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace Host {
namespace {

constexpr Vector32 ToEye(0, 0, -1);
const Vector32 ToKey = Vector32(-0.55f, 0.68f, -0.48f).GetNormalized();
const Vector32 ToFill = Vector32(0.35f, -0.1f, -0.93f).GetNormalized();
constexpr Vector32 KeyColor(0.8f, 0.77f, 0.72f);
constexpr Vector32 FillColor(0.27f, 0.29f, 0.33f);
constexpr float Ambient = 0.14f;

constexpr int GridSize = 128;
/// Empty cells on each side, so that shadows fade out inside the grid.
constexpr int GridBorder = 2;
/// Light gets further into hair than its coverage says, because it is scattered forwards.
constexpr float Extinction = 0.16f;
/// The mean loss from which lines count fully as hair.
constexpr float HairLoss = 0.08f;
/// How far, in cosine, the light wraps round a surface, which softens the edge of the dark side.
constexpr float DiffuseWrap = 0.25f;
/// The highlights of surfaces and of lines: their strength and how tight they are.
constexpr float SurfaceGloss = 0.12f, SurfaceGlossExponent = 32.0f;
constexpr float LineGloss = 0.25f, LineGlossExponent = 60.0f;
/// Keeps the far one of a point's eight cells inside the grid.
constexpr float LastCellMargin = 1.001f;
/// The least extent of a grid, so that a single point still scales to it.
constexpr float SmallestExtent = 1e-6f;

std::size_t GetCellIndex(int x, int y, int z) {
    return (std::size_t(z) * GridSize + y) * GridSize + x;
}

/// Visits the eight cells around a point in grid space, or around the nearest point of the grid, with their weights.
template <class Visit>
void ForEachNeighbour(const Vector32& point, Visit visit) {
    int cell[3];
    Vector32 share;
    for (int axis = 0; axis < 3; ++axis) {
        const float coordinate = point[axis] > 0 ? std::min(point[axis], GridSize - LastCellMargin) : 0;
        cell[axis] = int(coordinate);
        share[axis] = coordinate - cell[axis];
    }
    for (int corner = 0; corner < 8; ++corner) {
        const int x = corner & 1, y = corner >> 1 & 1, z = corner >> 2;
        visit(GetCellIndex(cell[0] + x, cell[1] + y, cell[2] + z),
              (x ? share.x : 1 - share.x) * (y ? share.y : 1 - share.y) * (z ? share.z : 1 - share.z));
    }
}

/// From camera space to a grid of cubic cells that holds all lines.
Matrix32 FitGrid(std::span<const LineSegment> lines, const Vector32& toLight) {
    const Vector32 x = Cross(Vector32(0, 1, 0), toLight).GetNormalized();
    const Matrix32 toLightSpace = Matrix32({}, x, Cross(x, toLight), -toLight).GetInverse();
    Vector32 low(std::numeric_limits<float>::max()), high = -low;
    for (const LineSegment& line : lines) {
        for (const Vector32& point : {toLightSpace * line.a, toLightSpace * line.b}) {
            low = {std::min(low.x, point.x), std::min(low.y, point.y), std::min(low.z, point.z)};
            high = {std::max(high.x, point.x), std::max(high.y, point.y), std::max(high.z, point.z)};
        }
    }
    const Vector32 size = high - low;
    const float scale = (GridSize - 1 - 2 * GridBorder) / std::max({size.x, size.y, size.z, SmallestExtent});
    return Matrix32(Vector32(GridBorder) - low * scale, {scale, 0, 0}, {0, scale, 0}, {0, 0, scale}) * toLightSpace;
}

/// The sine of the angle between two unit vectors.
float Sine(const Vector32& a, const Vector32& b) {
    return std::sqrt(std::max(0.0f, 1 - Dot(a, b) * Dot(a, b)));
}

}  // namespace

Lighting::ShadowGrid::ShadowGrid(std::span<const LineSegment> lines, float pixelSize, const Vector32& toLight) {
    if (lines.empty()) return;
    cameraToGrid_ = FitGrid(lines, toLight);
    cells_.resize(GetCellIndex(0, 0, GridSize));
    const float cellsPerPixel = pixelSize * cameraToGrid_.v1.GetLength();
    for (const LineSegment& line : lines) {
        const Vector32 start = cameraToGrid_ * line.a, along = cameraToGrid_ * line.b - start;
        const float length = along.GetLength();
        const int pieceCount = 1 + int(std::min<float>(2 * GridSize, length / 2));
        const float opticalDepth = Extinction * cellsPerPixel * line.width * length / pieceCount;
        for (int piece = 0; piece < pieceCount; ++piece) {
            ForEachNeighbour(start + along * ((piece + 0.5f) / pieceCount),
                             [&](std::size_t cell, float weight) { cells_[cell] += weight * opticalDepth; });
        }
    }
    Accumulate();
}

void Lighting::ShadowGrid::Accumulate() {
    std::vector<float> transmittances(GridSize * GridSize, 1);
    double total = 0, lost = 0;
    for (std::size_t cell = 0; cell < cells_.size(); ++cell) {
        float& transmittance = transmittances[cell % transmittances.size()];
        const float opticalDepth = std::exchange(cells_[cell], transmittance);
        if (opticalDepth == 0) continue;
        total += opticalDepth;
        lost += opticalDepth * (1 - transmittance);
        transmittance *= std::exp(-opticalDepth);
    }
    if (total > 0) meanLoss_ = float(lost / total);
}

float Lighting::ShadowGrid::GetTransmittance(const Vector32& point) const {
    if (cells_.empty()) return 1;
    float transmittance = 0;
    ForEachNeighbour(cameraToGrid_ * point,
                     [&](std::size_t cell, float weight) { transmittance += weight * cells_[cell]; });
    return transmittance;
}

Lighting::Lighting(std::span<const LineSegment> lines, float pixelSize)
    : key_(lines, pixelSize, ToKey),
      fill_(lines, pixelSize, ToFill),
      hairiness_(std::min(1.0f, key_.GetMeanLoss() / HairLoss)) {}

Vector32 Lighting::ShadeSurface(const Vector32& color, const Vector32& point, const Vector32& normal) const {
    const auto diffuse = [&](const Vector32& toLight) {
        return std::max(0.0f, (Dot(normal, toLight) + DiffuseWrap) / (1 + DiffuseWrap));
    };
    const Vector32 key = KeyColor * key_.GetTransmittance(point), fill = FillColor * fill_.GetTransmittance(point);
    const float gloss =
        SurfaceGloss * std::pow(std::max(0.0f, Dot(normal, (ToKey + ToEye).GetNormalized())), SurfaceGlossExponent);
    return color * (Vector32(Ambient) + key * diffuse(ToKey) + fill * diffuse(ToFill)) + key * gloss;
}

Vector32 Lighting::ShadeLine(const Vector32& color, const Vector32& point, const Vector32& tangent) const {
    // Kajiya and Kay's model.
    const Vector32 key = KeyColor * key_.GetTransmittance(point), fill = FillColor * fill_.GetTransmittance(point);
    const float gloss = LineGloss * std::pow(Sine(tangent, (ToKey + ToEye).GetNormalized()), LineGlossExponent);
    const Vector32 lit =
        color * (Vector32(Ambient) + key * Sine(tangent, ToKey) + fill * Sine(tangent, ToFill)) + key * gloss;
    return color + (lit - color) * hairiness_;
}

}  // namespace Host
