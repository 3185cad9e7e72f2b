// The generation methods of `GuideDataGenerator`.

#include <algorithm>
#include <cmath>
#include <numeric>

#include "NativeTools/Assert.h"
#include "NativeTools/ParallelFor.h"
#include "NativeTools/Random.h"
#include "NativeTools/StringTools.h"
#include "Plumara/Private/OperatorType.h"
#include "Plumara/Private/Operators/Data/GuideDataGenerator.h"
#include "Plumara/Private/Operators/Data/PlSeExpr.h"

namespace Quorvel::Plumara {
namespace {

using Method = GuideDataGenerator::GenerationMethod;

/// The sum of the segment lengths.
float GetLength(Span<const Vector3f> points) {
    float length = 0;
    // Fewer than two points leave the loop unentered, so an empty strand or a lone root has length
    // 0.
    for (int i = 1; i < points.size(); ++i) length += Distance(points[i - 1], points[i]);
    return length;
}

/// The sum of the turns at the interior points, in radians. A segment without length turns nothing.
float GetCurviness(Span<const Vector3f> points) {
    float curviness = 0;
    // Needs a point on both sides, so strands of fewer than three points give 0. The points
    // (0,0,0), (1,0,0), (1,1,0) have one right-angle turn and give about 1.571.
    for (int i = 1; i + 1 < points.size(); ++i) {
        const Vector3f a = points[i] - points[i - 1], b = points[i + 1] - points[i];
        const float lengths = a.length() * b.length();
        // Rounding can push the quotient just past 1 for parallel segments, where `acos` would
        // give NaN and spoil the whole sum; hence the clamp.
        if (lengths > 0) curviness += std::acos(std::clamp(Dot(a, b) / lengths, -1.0f, 1.0f));
    }
    return curviness;
}

/// The listed strands, or all of them when the list is empty.
std::vector<int> ListStrands(const IHair& hair, Span<const int> strandIndices) {
    // The caller's order and any duplicates are kept, so position k in the result, not the strand
    // index, is what the sample layout follows.
    if (!strandIndices.empty()) return {strandIndices.begin(), strandIndices.end()};
    std::vector<int> all(hair.GetStrandCount());
    std::iota(all.begin(), all.end(), 0);
    return all;
}

/// Each component of a strand's samples is a number of its own random stream, which the strand's index starts.
void FillRandom(const RandomGeneratorContext& context, Span<const int> strands, const std::vector<int>& starts,
                int componentCount, std::vector<float>& values) {
    const int n = componentCount;
    // The generator is local to a range of strands, and ranges write disjoint parts of `values`,
    // so the threads share nothing that changes.
    ParallelFor(0, static_cast<int>(strands.size()), [&](int firstStrand, int lastStrand) {
        UniformRandomGenerator random(context);
        for (int k = firstStrand; k < lastStrand; ++k) {
            // Restarting for each strand makes its numbers independent of how the range was split
            // between threads and of which other strands are listed.
            random.RestartWithIndex(static_cast<std::uint32_t>(strands[k]));
            for (int i = starts[k] * n; i < starts[k + 1] * n; ++i) values[i] = random.GetNextFloatValue();
        }
    });
}

/// As stored grooms have it: the first entries of a strand's block, one for each sample, hold the index of its first
/// entry.
void FillFirstIndices(Span<const int> strands, const std::vector<int>& starts, int componentCount,
                      std::vector<float>& values) {
    // With three components and a strand whose samples start at 4 and end at 8, `first` is 12:
    // entries 12 to 15 become 12, and the strand's other eight entries keep the 0 they were given
    // before.
    ParallelForEach(0, static_cast<int>(strands.size()), [&](int k) {
        const int first = starts[k] * componentCount;
        const int count = starts[k + 1] - starts[k];
        for (int i = 0; i < count; ++i) values[first + i] = static_cast<float>(first);
    });
}

}  // namespace

// Lays out one block per listed strand, fills it with zeros and lets the chosen method overwrite
// it. Component j of sample s is at `values[s * componentCount + j]`. Whatever a method skips
// therefore reads as 0.
void GuideDataGenerator::GenerateSamples(IHair& hair, Span<const int> strandIndices, std::vector<float>& values,
                                         std::vector<int>& firstSampleIndices, int componentCount,
                                         const Xform3f& hairToWorld, float time) {
    QV_REQUIRE_ARGUMENT(componentCount > 0);
    const IHair::StrandDataType type = GetTargetDataType();
    if (type != IHair::PerStrand && type != IHair::PerVertex) QV_THROW(Logic, "");
    const bool isPerStrand = type == IHair::PerStrand;
    const std::vector<int> strands = ListStrands(hair, strandIndices);
    const StrandLayout layout = hair.GetStrandLayout();
    // An index outside the hair counts as a strand without points: it takes no samples per vertex,
    // but still takes its one sample per strand, so the output stays in step with the list.
    const auto pointCountOf = [&](int strand) {
        return strand >= 0 && strand < layout.GetStrandCount() ? layout[strand].vertexCount : 0;
    };

    // The samples of listed strand k start at sample `starts[k]`.
    std::vector<int> starts(strands.size() + 1);
    // Running sums with one extra entry for the total: strands of 3 and 5 points give 0, 3, 8 per
    // vertex and 0, 1, 2 per strand.
    for (size_t k = 0; k < strands.size(); ++k)
        starts[k + 1] = starts[k] + (isPerStrand ? 1 : pointCountOf(strands[k]));
    firstSampleIndices.clear();
    // These count samples, not floats, and leave out the total. Per strand the list stays empty,
    // as sample k simply belongs to listed strand k.
    if (!isPerStrand) firstSampleIndices.assign(starts.begin(), starts.end() - 1);
    const int n = componentCount;
    // The product is widened to `size_t` before multiplying, since samples times components may
    // not fit an `int`.
    values.assign(size_t(starts.back()) * n, 0.0f);

    const auto method = Get<GenerationMethod>(GenerationMethodParameter);
    // Must come before the parallel pass, in which `IsInside` only reads the grids and inverses
    // built here.
    if (method == Method::IsInsideObject) PrepareInsideTests();

    switch (method) {
        // The zeros assigned above are already the result.
        case Method::Constant: break;
        case Method::Random:
            FillRandom(MakeRandomContext(OperatorType::GenerateStrandData, 0, Get<int>(RandomSeed)), strands, starts, n,
                       values);
            break;
        case Method::Index: FillFirstIndices(strands, starts, n, values); break;
        case Method::StrandLength:
        case Method::StrandCurviness:
        case Method::StrandDistanceToObject:
        case Method::IsInsideObject:
        case Method::WorldSpacePosition:
        case Method::ObjectSpacePosition:
            GenerateFromPoints(hair, method, strands, starts, values, n, hairToWorld);
            break;
        case Method::SeExpr: GenerateBySeExpr(hair, strands, values, n, time); break;
        case Method::TextureMap: GenerateByTextureMap(hair, strands, starts, values, n); break;
    }
}

// Copies each strand's points into a buffer reused within a thread's range, then computes its
// samples from them. A thread writes only between `starts[k]` and `starts[k + 1]` of its own
// strands, so no locking is needed.
void GuideDataGenerator::GenerateFromPoints(const IHair& hair, GenerationMethod method, Span<const int> strands,
                                            const std::vector<int>& starts, std::vector<float>& values,
                                            int componentCount, const Xform3f& hairToWorld) const {
    const int n = componentCount;
    const bool isPerStrand = GetTargetDataType() == IHair::PerStrand;
    // Length and curviness depend only on the strand's own shape; the other methods need positions
    // in object space, which the mesh tests take and `hairToWorld` starts from.
    const IHair::CoordinateSpace space =
        method == Method::StrandLength || method == Method::StrandCurviness ? IHair::Strand : IHair::Object;
    const StrandLayout layout = hair.GetStrandLayout();
    // The result is dropped: the call is made for what it does in the hair, once on this thread
    // before many threads ask for points.
    hair.ReadStrandToObjectTransforms();
    ParallelFor(0, strands.size(), [&](int firstStrand, int lastStrand) {
        std::vector<Vector3f> points;
        for (int k = firstStrand; k < lastStrand; ++k) {
            const int strand = strands[k];
            if (strand < 0 || strand >= layout.GetStrandCount()) continue;
            points.resize(layout[strand].vertexCount);
            // A strand without points, or whose points can't be read, keeps its zeros.
            if (points.empty() || !hair.GetStrandPoints(strand, 0, points.size(), points.data(), space)) continue;
            const int sampleCount = starts[k + 1] - starts[k];
            for (int sample = 0; sample < sampleCount; ++sample) {
                // Per strand, the root stands for the whole strand in the distance, inside and
                // position methods.
                const Vector3f& point = points[isPerStrand ? 0 : sample];
                Vector3f result;
                int resultCount = 1;
                switch (method) {
                    // Length and curviness describe a whole strand, so per-vertex samples get 0.
                    case Method::StrandLength: result[0] = isPerStrand ? GetLength(points) : 0; break;
                    case Method::StrandCurviness: result[0] = isPerStrand ? GetCurviness(points) : 0; break;
                    case Method::StrandDistanceToObject: result[0] = GetDistanceFromObject(point); break;
                    case Method::IsInsideObject: result[0] = IsInside(point) ? 1.0f : 0.0f; break;
                    case Method::WorldSpacePosition: result = hairToWorld * point, resultCount = 3; break;
                    default: result = point, resultCount = 3; break;
                }
                // A scalar fills every component; a position repeats z beyond the third.
                float* out = &values[size_t(starts[k] + sample) * n];
                // With five components a position gives x, y, z, z, z; with two it gives x, y.
                for (int j = 0; j < n; ++j) out[j] = result[std::min(j, resultCount - 1)];
            }
        }
    });
}

void GuideDataGenerator::GenerateBySeExpr(IHair& hair, Span<const int> strands, std::vector<float>& values,
                                          int componentCount, float time) {
    const std::wstring& given = GetText(SeExprValue);
    // An empty text becomes the expression "0", so it yields zeros rather than the ones of an
    // invalid expression.
    std::string text = given.empty() ? std::string(1, '0') : ToAscii(given);
    std::ranges::replace(text, '\r', '\n');

    PlSeExpr expression(text);
    // An empty list would stand for every strand.
    if (strands.empty()) return;
    // Parsing binds the variables for these strands and sets the component count; the frame and
    // the texture map must also be in place before `DoEval`. The expression doesn't own the map,
    // which `textureMap_` holds beyond this call.
    expression.ParseIHair(hair, componentCount, GetTargetDataType() == IHair::PerStrand, strands);
    expression.SetFrame(time);
    expression.AddTexture(textureMap_.GetMap());
    std::vector<double> results;
    // A failed expression shows as 1 in every component, unlike the 0 that other methods leave
    // where they have no value.
    if (!expression.IsValid() || expression.DoEval(results) == 0) {
        std::ranges::fill(values, 1.0f);
        return;
    }
    // Should the two counts differ, only the common part is copied and the rest of `values` stays
    // 0.
    const size_t count = std::min(values.size(), results.size());
    for (size_t i = 0; i < count; ++i) values[i] = static_cast<float>(results[i]);
}

// Looks up one colour per listed strand, at its root's coordinate in channel 0, and repeats it for
// all the strand's samples. A hair without texture coordinates keeps its zeros.
void GuideDataGenerator::GenerateByTextureMap(const IHair& hair, Span<const int> strands,
                                              const std::vector<int>& starts, std::vector<float>& values,
                                              int componentCount) {
    if (hair.GetTextureCoordinateChannelCount() == 0) return;
    const std::vector<Vector3f> roots = hair.GetStrandTextureCoordinates(0);
    std::vector<Vector3f> coordinates;
    // Strands without a root coordinate still add a zero one, because `GetValue3` below is asked
    // by position k in this list.
    for (const int strand : strands)
        coordinates.push_back(strand >= 0 && strand < std::ssize(roots) ? roots[strand] : Vector3f());
    textureMap_.InitializeTiles();
    textureMap_.Initialize(std::move(coordinates));
    for (int k = 0; k < strands.size(); ++k) {
        const Vector3f color = textureMap_.GetValue3(k, 0);
        for (int sample = starts[k]; sample < starts[k + 1]; ++sample) {
            // A colour has three components; any further ones stay 0.
            for (int j = 0; j < std::min(componentCount, 3); ++j)
                values[size_t(sample) * componentCount + j] = color[j];
        }
    }
}

// Caches a grid and an inverse transform for each mesh, so that a test costs no inversion per
// point. Has to run again when the meshes or their transforms change.
void GuideDataGenerator::PrepareInsideTests() {
    insideTestGrids_.resize(meshes_.size());
    insideTestInverses_.resize(meshes_.size());
    for (int m = 0; m < meshes_.size(); ++m) {
        insideTestGrids_[m].Initialize(meshes_[m].mesh, insideTestAxis_, 0);
        insideTestInverses_[m] = Inverse(meshes_[m].transform);
    }
}

bool GuideDataGenerator::IsInside(const Vector3f& objectPoint) const {
    // Bounded by the shortest of the three arrays, so meshes added since the last
    // `PrepareInsideTests` are passed over; before any preparation every point counts as outside.
    const int meshCount = std::min(
        {meshes_.size(), static_cast<int>(insideTestGrids_.size()), static_cast<int>(insideTestInverses_.size())});
    for (int m = 0; m < meshCount; ++m) {
        // The grid is built in the mesh's own space, so the point is taken there first. One
        // containing mesh is enough.
        if (insideTestGrids_[m].IsInside(insideTestInverses_[m] * objectPoint)) return true;
    }
    return false;
}

float GuideDataGenerator::GetDistanceFromObject(const Vector3f& objectPoint) const {
    if (meshes_.empty()) return 0;
    // Measured from the first vertex of the first mesh, as grooms made so far show it.
    const WorldSpacePolygonMesh& first = meshes_[0];
    // Other vertices and meshes play no part. With a vertex at (0,1,0) and a transform that moves
    // by (0,0,2), the point (0,1,5) is at distance 3. A mesh without vertices is represented by
    // its origin.
    const Vector3f reference =
        first.mesh.GetVertexCount() > 0 ? first.transform * first.mesh.GetVertex(0) : first.transform.translation();
    return Distance(objectPoint, reference);
}

// A negative point index means the root. The 0 returned when the point can't be read looks the
// same as a true distance of 0.
float GuideDataGenerator::GetStrandDistanceFromObject(const IHair& hair, int strandIndex, int pointIndex) const {
    Vector3f point;
    if (!hair.GetStrandPoints(strandIndex, std::max(pointIndex, 0), 1, &point, IHair::Object)) return 0;
    return GetDistanceFromObject(point);
}

// Relies on the grids of an earlier `PrepareInsideTests`, which it doesn't call itself. A point
// that can't be read counts as outside.
bool GuideDataGenerator::IsInsideObject(const IHair& hair, int strandIndex, int pointIndex) const {
    Vector3f point;
    return hair.GetStrandPoints(strandIndex, std::max(pointIndex, 0), 1, &point, IHair::Object) && IsInside(point);
}

}  // namespace Quorvel::Plumara
