/*
 * Computes face normals and, from them, smoothed normals for each polygon corner.
 * `CreateCornerNormals` first fills all face normals in parallel, then lists the polygons around
 * each point, and finally sums, per corner, the neighbouring normals that lie within the angle
 * limit. Polygons with invalid corners are passed over at each stage, and faces too thin to have a
 * reliable direction get a zero normal, which adds nothing to a sum.
 */
#include "Platform/Host/Modeling/Normals.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>

#include "NativeTools/ParallelFor.h"

namespace {

/// How many steps of rounding at its coordinates a face's area may be and still be none: a face as thin as that has
/// only rounding for a normal, and another one when its points are scaled or turned by a little.
constexpr double RoundingSteps = 4096;

/// The polygons around each point, in ascending order.
class PointNeighbours {
public:
    // Counts first, then turns the counts into offsets. Triangles (0, 1, 2) and (0, 2, 3) give
    // `starts_` 0, 2, 3, 5, 6 and `polygons_` 0, 1, 0, 0, 1, 1, so point 2 finds polygons 0 and 1
    // at offsets 3 and 4.
    explicit PointNeighbours(const PolygonObject& object) : starts_(object.GetPointCount() + 1) {
        ForEachCorner(object, [&](int point, int) { ++starts_[point + 1]; });
        std::partial_sum(starts_.begin(), starts_.end(), starts_.begin());
        polygons_.resize(starts_.back());
        // A separate write position per point, so that `starts_` keeps the offsets.
        std::vector<int> next = starts_;
        ForEachCorner(object, [&](int point, int polygon) { polygons_[next[point]++] = polygon; });
    }

    std::span<const int> operator[](int point) const {
        return std::span(polygons_).subspan(starts_[point], starts_[point + 1] - starts_[point]);
    }

private:
    // Both passes go through here, so they count and fill exactly the same corners.
    template <class Visit>
    static void ForEachCorner(const PolygonObject& object, Visit visit) {
        for (int i = 0; i < object.GetPolygonCount(); ++i) {
            const CPolygon& polygon = object.GetPolygonR()[i];
            if (!Host::HasValidCorners(polygon, object.GetPointCount())) continue;
            for (int corner = 0; corner < polygon.GetCornerCount(); ++corner) visit(polygon[corner], i);
        }
    }

    std::vector<int> starts_;
    std::vector<int> polygons_;
};

}  // namespace

Vector CalcFaceNormal(std::span<const Vector> points, const CPolygon& polygon) {
    if (!Host::HasValidCorners(polygon, int(points.size()))) return {};
    const Vector &a = points[polygon.a], &b = points[polygon.b], &c = points[polygon.c], &d = points[polygon.d];
    // A quadrangle uses its diagonals, which takes all four corners into account even when they
    // are not in one plane. For a unit square the cross product has length 2, twice the area, as
    // it is for a triangle.
    const Vector u = polygon.IsTriangle() ? b - a : c - a, v = polygon.IsTriangle() ? c - a : d - b;
    const Vector normal = Cross(u, v);
    const double farthest = std::max({Host::GetFarthestCoordinate(a), Host::GetFarthestCoordinate(b),
                                      Host::GetFarthestCoordinate(c), Host::GetFarthestCoordinate(d)});
    // With `<=`, a polygon whose corners all lie at the origin counts as having no area too.
    return normal.GetLength() <= Host::GetRoundingArea(u, v, farthest) ? Vector() : normal.GetNormalized();
}

std::vector<Vector32> CreatePhongNormals(const PolygonObject& object) {
    const BaseTag* phong = object.GetTag(Tphong);
    if (!phong) return {};
    const BaseContainer& data = *phong->GetDataInstance();
    return Host::CreateCornerNormals(
        object, data.GetBool(PHONGTAG_PHONG_ANGLELIMIT) ? data.GetFloat(PHONGTAG_PHONG_ANGLE) : std::numbers::pi);
}

namespace Host {

double GetFarthestCoordinate(const Vector& point) {
    return std::max({std::abs(point.x), std::abs(point.y), std::abs(point.z)});
}

double GetRoundingArea(const Vector& u, const Vector& v, double farthestCoordinate) {
    // The factor is about 9.1e-13: with a farthest coordinate of 1000 and two vectors of length 1,
    // the bound is about 1.8e-9.
    return RoundingSteps * std::numeric_limits<double>::epsilon() * farthestCoordinate *
           (u.GetLength() + v.GetLength());
}

bool HasValidCorners(const CPolygon& polygon, int pointCount) {
    const auto [lowest, highest] = std::minmax({polygon.a, polygon.b, polygon.c, polygon.d});
    return lowest >= 0 && highest < pointCount;
}

std::vector<Vector32> CreateCornerNormals(const PolygonObject& object, double angleLimit) {
    const std::span<const CPolygon> polygons = object.GetPolygonR();
    std::vector<Vector> faceNormals(polygons.size());
    Quorvel::ParallelForEach(0, object.GetPolygonCount(),
                             [&](int i) { faceNormals[i] = CalcFaceNormal(object.GetPointR(), polygons[i]); });

    const PointNeighbours neighbours(object);
    // At a limit of pi every neighbour should count, and -2 stays below any cosine even after
    // rounding. A limit of 60 degrees gives 0.5.
    const double leastCosine = angleLimit >= std::numbers::pi ? -2 : std::cos(angleLimit);
    // Triangles take four entries as well, so a corner is found at 4 * polygon + corner.
    std::vector<Vector32> normals(4 * polygons.size());
    Quorvel::ParallelForEach(0, object.GetPolygonCount(), [&](int i) {
        if (!HasValidCorners(polygons[i], object.GetPointCount())) return;
        for (int corner = 0; corner < 4; ++corner) {
            Vector sum;
            // A face counts for its own corners even if rounding puts its product with itself just
            // below the limit.
            for (const int other : neighbours[polygons[i][corner]])
                if (other == i || Dot(faceNormals[i], faceNormals[other]) >= leastCosine) sum += faceNormals[other];
            normals[4 * std::size_t(i) + corner] = Vector32(sum.GetNormalized());
        }
    });
    return normals;
}

}  // namespace Host
