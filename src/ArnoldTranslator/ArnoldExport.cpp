#include "ArnoldTranslator/ArnoldExport.h"

#include "NativeTools/ParallelFor.h"
#include "Platform/Arnold/Renderer/Messages.h"
#include "Plumara/Private/Hair/FirstFrameUp.h"
#include "Plumara/Private/Hair/SegmentDirections.h"
#include "Plumara/Private/Hair/StrandFrames.h"

#include <fmt/core.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace Quorvel::Plumara {
namespace {

constexpr const char* BasisNames[] = {"linear", "catmull-rom"};
constexpr const char* ModeNames[] = {"ribbon", "thick", "oriented"};
constexpr float DefaultWidth = 0.5f;

/// A curve of either basis needs two points of its own: the spline basis repeats both ends, so that its shortest curve
/// has the four points that the basis takes.
constexpr int MinimumPointCount = 2;

/// The strands that become curves, and where each lies in the node's arrays.
struct CurveLayout {
    struct Curve {
        int strand;
        StrandTopology source;
        /// In the arrays that have an entry for each real point.
        int firstRadius;
    };

    /// Throws for a strand that cannot be a curve: a render without it would pass for the whole hair.
    CurveLayout(const AtNode* node, const IHair& hair)
        : padding(AiNodeGetStr(node, "basis") == BasisNames[ArnoldExport::Linear] ? 0 : 1) {
        const StrandLayout strands = hair.GetStrandLayout();
        const int vertexCount = hair.GetVertexCount();
        curves.reserve(strands.GetStrandCount());
        for (int strand = 0; strand < strands.GetStrandCount(); ++strand) {
            const StrandTopology source = strands[strand];
            if (source.startingVertexIndex < 0 || source.vertexCount > vertexCount - source.startingVertexIndex)
                throw std::runtime_error(fmt::format("strand {} lies outside the hair's points", strand));
            if (source.vertexCount < MinimumPointCount)
                throw std::runtime_error(fmt::format("strand {} has {} point(s), and a curve needs at least {}", strand,
                                                     source.vertexCount, MinimumPointCount));
            curves.push_back({strand, source, radiusCount});
            radiusCount += source.vertexCount;
        }
    }

    int GetCurveCount() const { return static_cast<int>(curves.size()); }
    std::uint32_t GetPointCount() const { return radiusCount + 2u * padding * GetCurveCount(); }
    size_t GetFirstPoint(int curve) const { return curves[curve].firstRadius + size_t{2} * padding * curve; }

    /// A spline basis needs each end point once more.
    int padding;
    std::vector<Curve> curves;
    int radiusCount = 0;
};

void ExportTextureCoordinates(AtNode* node, const IHair& hair, const CurveLayout& layout) {
    if (hair.GetTextureCoordinateChannelCount() < 1) return AiNodeSetArray(node, "uvs", nullptr);
    const bool isPerStrand = hair.GetTextureCoordinateDataType(0) == IHair::PerStrand;
    const Span<const Vector3f> source = hair.ReadTextureCoordinates(0);
    const std::span<AtVector2> uvs =
        AiNodeMakeArray<AtVector2>(node, "uvs", isPerStrand ? layout.GetCurveCount() : layout.radiusCount);

    const auto copy = [&](int from, int to) {
        if (from < source.size()) uvs[to] = {source[from].x(), source[from].y()};
    };
    ParallelForEach(0, layout.GetCurveCount(), [&](int i) {
        const CurveLayout::Curve& curve = layout.curves[i];
        if (isPerStrand) return copy(curve.strand, i);
        for (int point = 0; point < curve.source.vertexCount; ++point)
            copy(curve.source.startingVertexIndex + point, curve.firstRadius + point);
    });
}

void ExportTopology(AtNode* node, const IHair& hair, const CurveLayout& layout) {
    const std::span<int> pointCounts = AiNodeMakeArray<int>(node, "num_points", layout.GetCurveCount());
    AiNodeMakeArray<AtVector>(node, "points", layout.GetPointCount());
    AiNodeMakeArray<float>(node, "radius", layout.radiusCount);
    const std::span<unsigned> ids = AiNodeMakeArray<unsigned>(node, "curve_id", layout.GetCurveCount());
    for (int i = 0; i < layout.GetCurveCount(); ++i) {
        pointCounts[i] = layout.curves[i].source.vertexCount + 2 * layout.padding;
        ids[i] = layout.curves[i].strand;
    }
    ExportTextureCoordinates(node, hair, layout);

    AiNodeSetArray(node, "orientations", nullptr);
    if (layout.padding && AiNodeGetStr(node, "mode") == ModeNames[ArnoldExport::Oriented])
        AiNodeMakeArray<AtVector>(node, "orientations", layout.GetPointCount());
}

bool HasTopology(const AtNode* node, const CurveLayout& layout) {
    const auto getPointCount = [&](const CurveLayout::Curve& curve) {
        return curve.source.vertexCount + 2 * layout.padding;
    };
    const auto getStrand = [](const CurveLayout::Curve& curve) { return static_cast<unsigned>(curve.strand); };
    return std::ranges::equal(AiArrayMapKey<int>(AiNodeGetArray(node, "num_points")), layout.curves, {}, {},
                              getPointCount) &&
           std::ranges::equal(AiArrayMapKey<unsigned>(AiNodeGetArray(node, "curve_id")), layout.curves, {}, {},
                              getStrand);
}

/// What a strand's first frame is set up against, in object space. Without rotations, what the hair's own frames are
/// set up against, so that the ribbon faces as they and the ribbons of Mesh from Strands do. With rotations the ribbon
/// faces along the Y axis of the strand's turned frame, a quarter turn from theirs; that frame holds the rotation
/// already, so only a strand without a frame of its own is turned by it here.
Vector3f GetUpVector(const IHair& hair, int strand, const IPolygonMeshSA* mesh) {
    Xform3f frame = Xform3f::Identity();
    const bool hasOwnFrame = hair.HasStrandToObjectTransforms() && hair.GetStrandToObjectTransforms(strand, 1, &frame);
    if (!hair.HasStrandRotations()) {
        const Vector3f up = GetFirstFrameUp(hair, strand, mesh);
        // In its own frame a strand is set up against one of the frame's axes.
        if (!hasOwnFrame) return up;
        return up == Vector3f(0, 0, 1) ? frame.column(2) : frame.column(1);
    }

    float rotation = 0;
    if (!hasOwnFrame) hair.GetStrandRotationsImpl(strand, 1, &rotation, IHair::PerStrand);
    return Geometry::GetVectorRotatedAroundAnother(frame.column(1), frame.column(2),
                                                   rotation - std::numbers::pi_v<float> / 2);
}

/// The twist of each point of a strand about its frame's Z axis, as the hair's frames take it: the per-vertex rotations
/// of a hair that has them, else none.
Span<const float> GetTwists(const IHair& hair, Span<const float> rotations, const StrandTopology& strand) {
    if (rotations.size() < hair.GetVertexCount() || strand.vertexCount < 1) return {};
    return rotations.subspan(strand.startingVertexIndex, strand.vertexCount);
}

/// A direction in the renderer's space, as the positions that it goes with. Their conversion scales and mirrors
/// axes, and a direction keeps its length, so each axis keeps its sign or changes it.
class DirectionConversion {
public:
    explicit DirectionConversion(const AtVector& convertedOnes)
        : signs_(std::copysign(1.0f, convertedOnes.x), std::copysign(1.0f, convertedOnes.y),
                 std::copysign(1.0f, convertedOnes.z)) {}

    AtVector operator()(const Vector3f& direction) const {
        return {direction.x() * signs_.x(), direction.y() * signs_.y(), direction.z() * signs_.z()};
    }

private:
    Vector3f signs_;
};

/// The X axes of frames that are carried along the strand, for its points and the two repeated ones, as the hair's
/// own frames are: each looks along the direction that they take, past a repeated point too, and each after the
/// first turns by its point's twist, which the frames carried from it keep. The X axis is carried and the Y axis
/// follows from it, as in the hair's frames, so that a ribbon turns as they do past a fold too: near a half turn the
/// two axes are handed over otherwise than a rotation.
void WriteOrientations(Span<const Vector3f> points, const Vector3f& up, Span<const float> twists,
                       const DirectionConversion& convert, std::vector<Vector3f>& directions, AtVector* orientations) {
    directions.resize(points.size());
    GetFrameDirections(points, directions);
    Vector3f direction = directions[0];
    Xform3f frame = Xform3f::LookAt({}, direction, up);
    orientations[0] = convert(frame.column(0));
    for (int point = 0; point < points.size(); ++point) {
        const Vector3f next = directions[point];
        frame = Xform3f::LookAt({}, next, Cross(next, TurnWithStrand(frame.column(0), direction, next)));
        if (point > 0 && !twists.empty()) frame = GetTransformWithZRotation(frame, twists[point]);
        direction = next;
        orientations[point + 1] = convert(frame.column(0));
    }
    orientations[points.size() + 1] = orientations[points.size()];
}

}  // namespace

void ArnoldExport::Export(AtNode* node, const IHair& hair, Basis basis, float minimumPixelWidth, int mode) const {
    AiMsgInfo("[Plumara] Export Hair Shape");
    AiNodeDeclare(node, "curve_id", "uniform UINT");
    AiNodeSetStr(node, "basis", BasisNames[basis]);
    AiNodeSetFlt(node, "min_pixel_width", minimumPixelWidth);
    AiNodeSetStr(node, "mode", ModeNames[mode >= 0 && mode < std::ssize(ModeNames) ? mode : Ribbon]);
    ExportTopology(node, hair, CurveLayout(node, hair));
}

void ArnoldExport::ExportMotionData(AtNode* node, const IHair& hair, const IPolygonMeshSA* mesh, int step,
                                    float scale) const {
    if (step != 0 || !AiNodeGetArray(node, "points")) return;
    // Only caches change.
    const_cast<IHair&>(hair).SetPropertyValues(IHair::ValidateTransformsProperty, true, 0, mesh);

    // The hair may have been computed again since the arrays were made.
    const CurveLayout layout(node, hair);
    if (!HasTopology(node, layout)) ExportTopology(node, hair, layout);

    const std::span<AtVector> positions = AiArrayMapKey<AtVector>(AiNodeGetArray(node, "points"));
    const std::span<float> radii = AiArrayMapKey<float>(AiNodeGetArray(node, "radius"));
    const std::span<AtVector> orientations = AiArrayMapKey<AtVector>(AiNodeGetArray(node, "orientations"));
    const Span<const float> widths = hair.ReadWidths();
    const bool hasWidths = widths.size() >= hair.GetVertexCount();
    const Span<const float> rotations =
        hair.GetStrandRotationsDataTypeImpl() == IHair::PerVertex ? hair.ReadStrandRotations() : Span<const float>();

    // The orientations lie in the points' space, lest a ribbon face otherwise across them than across the hair's.
    const DirectionConversion convertDirection(PlumaraVector2Ai({1, 1, 1}, 1));

    ParallelFor(0, layout.GetCurveCount(), [&](int first, int last) {
        std::vector<Vector3f> points, directions;
        for (int i = first; i < last; ++i) {
            const auto& [strand, source, firstRadius] = layout.curves[i];
            points.resize(source.vertexCount);
            hair.GetStrandPoints(strand, 0, source.vertexCount, points.data(), IHair::Object);

            AtVector* const curve = &positions[layout.GetFirstPoint(i)];
            for (int entry = 0; entry < source.vertexCount + 2 * layout.padding; ++entry)
                curve[entry] =
                    PlumaraVector2Ai(points[std::clamp(entry - layout.padding, 0, source.vertexCount - 1)], scale);
            for (int point = 0; point < source.vertexCount; ++point)
                radii[firstRadius + point] =
                    (hasWidths ? widths[source.startingVertexIndex + point] : DefaultWidth) * scale;
            if (!orientations.empty())
                WriteOrientations(points, GetUpVector(hair, strand, mesh), GetTwists(hair, rotations, source),
                                  convertDirection, directions, &orientations[layout.GetFirstPoint(i)]);
        }
    });
}

}  // namespace Quorvel::Plumara
