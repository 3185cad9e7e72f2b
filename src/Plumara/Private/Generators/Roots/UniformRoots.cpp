// The `Uniform` method: the points of a square grid in texture space, found by scanning each triangle.

#include "Geometry/Native/IPolygonMeshSA.h"
#include "Geometry/Native/MatrixFormat.h"
#include "NativeTools/Assert.h"
#include "NativeTools/Log.h"
#include "Plumara/Private/Generators/Roots/FacePlanter.h"
#include "Plumara/Private/Generators/Roots/TextureTriangle.h"

namespace Quorvel::Plumara {
namespace {

constexpr std::uint16_t UniformStream = 1;

/// How far the weights of a point may sum from 1 before the point counts as placed wrongly.
constexpr float WeightSumTolerance = 0.01f;

/// A side of a triangle, as v over u.
struct Side {
    /// The line through `anchor` and `other`.
    Side(const Vector3f& anchor, const Vector3f& other)
        : anchor(anchor), slope(other.x() == anchor.x() ? 0 : (other.y() - anchor.y()) / (other.x() - anchor.x())) {}

    float operator()(float u) const { return anchor.y() + slope * (u - anchor.x()); }

    Vector3f anchor;
    float slope;
};

/// The first grid line at or after `x`.
float Snap(float x, float step) {
    const float lines = x / step;
    return lines == std::trunc(lines) ? x : std::ceil(lines) * step;
}

/// Calls `visit(u, v)` for the grid points between two sides, from `firstU` up to `lastU`.
template <class Visit>
void ScanFace(float firstU, float lastU, const Side& a, const Side& b, float step, const Visit& visit) {
    for (float u = Snap(firstU, step); u < lastU; u += step) {
        const float lastV = std::max(a(u), b(u));
        for (float v = Snap(std::min(a(u), b(u)), step); v < lastV; v += step) visit(u, v);
    }
}

/// False for a triangle so far out that a step no longer moves a float, or so large that its roots would not fit.
bool CanScan(const TextureTriangle& corners, float step) {
    constexpr float MostGridLines = 1 << 22;
    constexpr float MostGridPoints = 1 << 26;
    for (const Vector3f& corner : corners) {
        if (!(std::abs(corner.x()) < MostGridLines * step && std::abs(corner.y()) < MostGridLines * step)) return false;
    }
    return GetAreaInUv(corners) < MostGridPoints * step * step;
}

Vector3f GetWeightsInUv(const TextureTriangle& corners, const Vector3f& point) {
    constexpr float SmallestArea = 1e-5f;
    const auto& [a, b, c] = corners;
    if (GetAreaInUv(corners) > SmallestArea) {
        const Vector3f areas(GetAreaInUv({point, b, c}), GetAreaInUv({a, point, c}), GetAreaInUv({a, b, point}));
        const float sum = areas.x() + areas.y() + areas.z();
        if (sum > SmallestArea) return areas / sum;
    }
    const float toA = std::hypot(point.x() - a.x(), point.y() - a.y());
    const float toB = std::hypot(point.x() - b.x(), point.y() - b.y());
    return toA + toB > 0 ? Vector3f(toA, toB, 0) / (toA + toB) : Vector3f(1, 0, 0);
}

}  // namespace

void RootGenerator::GenRootsUniform(Roots& roots) const {
    if (!QV_VERIFY(distributionMesh_ != nullptr)) return;
    if (rootCount_ <= 0 || !distributionMesh_->HasTextureChannel(mappingChannel_)) return;
    const float step = 1 / std::sqrt(static_cast<float>(rootCount_));
    const size_t first = roots.size();
    std::vector<int> offered;
    PlantOnFaces(
        roots, UniformStream, [&](FacePlanter& face) { GenerateUniformRootsFromTextureCoordinates(face, step); },
        &offered);
    NameRoots(roots, first, offered);
}

void RootGenerator::GenerateUniformRootsFromTextureCoordinates(FacePlanter& face, float step) const {
    const TextureTriangle corners = distributionMesh_->GetTriangleTextureCoordinates(mappingChannel_, face.triangle);
    if (!CanScan(corners, step)) {
        QV_LOG_WARNING("UVW tri area is too big. Not generating...");
        return;
    }

    int low = corners[1].x() <= corners[0].x() ? 1 : 0;
    int high = 1 - low;
    if (corners[2].x() <= corners[low].x()) {
        low = 2;
    } else if (corners[2].x() > corners[high].x()) {
        high = 2;
    }
    const Vector3f &left = corners[low], &middle = corners[3 - low - high], &right = corners[high];

    const auto offer = [&](float u, float v) {
        const Vector3f point(u, v, 0);
        const Vector3f weights = GetWeightsInUv(corners, point);
        if (std::abs(weights.x() + weights.y() + weights.z() - 1) > WeightSumTolerance)
            QV_LOG_ERROR("Invalid barycentric coordinate: {}", weights);
        const float jitter = face.random.GetNextSignedFloatValue() * uniformJitter_;
        face.Offer(point, weights + Vector3f(jitter, -jitter, 0));
    };
    const Side longSide(left, right);
    ScanFace(left.x(), middle.x(), Side(left, middle), longSide, step, offer);
    ScanFace(middle.x(), right.x(), Side(right, middle), longSide, step, offer);
}

}  // namespace Quorvel::Plumara
