// The vertices and faces of tubes and ribbons.

#include "NativeTools/Profile/Scope.h"
#include "Plumara/Private/Generators/Meshes/MeshFromHairGenerator.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/Hair/SegmentDirections.h"
#include "Plumara/Private/Hair/StrandFrames.h"
#include "Plumara/Private/Hair/StrandRoot.h"
#include "Plumara/Private/OperatorType.h"
#include "Plumara/Private/Strands/Ramps/SampledRamp.h"
#include "Plumara/Private/Strands/StrandLoop.h"

namespace Quorvel::Plumara {
namespace {

constexpr int QuadCornerCount = 4;

/// Frames along the strand whose Y axis, which a ribbon spans, lies across the line of sight. They look along the
/// strand as the hair's own frames do, past a repeated point too.
void ComputeFacingFrames(Span<const Vector3f> points, const Vector3f& viewPoint, Span<Vector3f> tangents,
                         Span<Xform3f> frames) {
    // The tangents must be filled first, as each frame below reads its own.
    GetFrameDirections(points, tangents);
    for (int i = 0; i < points.size(); ++i) {
        const Xform3f frame = Xform3f::LookAt(points[i], tangents[i], GetDirectionOrXAxis(points[i] - viewPoint));
        // Swapping the first two axes and negating one is a quarter turn about the tangent, which
        // keeps the handedness. The axis across the line of sight becomes Y, where a ribbon's
        // profile has its width.
        frames[i] = Xform3f::FromColumns(frame.column(1), -frame.column(0), tangents[i], points[i]);
    }
}

}  // namespace

/// Builds the rings of one strand after another, in object space. Each thread needs its own.
class MeshFromHairGenerator::RingBuilder {
public:
    // Reads what all strands share once, so that copies need not. The view point is kept for
    // ribbons alone; for other mesh types it is dropped, and they take the hair's own frames.
    RingBuilder(const MeshFromHairGenerator& generator, const IPolygonMeshSA* mesh, const Vector3f* viewPoint)
        : hair_(*generator.hair_),
          mesh_(mesh),
          viewPoint_(generator.meshType_ == Ribbon ? viewPoint : nullptr),
          shape_(generator.crossSectionShape_),
          widths_(hair_.ReadWidths()),
          strandToObject_(hair_.ReadStrandToObjectTransforms()) {
        // Leaving here keeps conformingRoots_ empty, which is how ConformRoot knows to do nothing.
        // It also means that mesh_ is not null wherever conformingRoots_ has entries.
        if (!mesh || generator.conformToSurface_ != SurfaceNormal) return;
        conformingRoots_ = hair_.ReadSurfaceDependencies();
        triangleCount_ = mesh->GetTriangleCount();
    }

    // Writes only the strand's own stretch of `vertices`, so several builders can fill one array
    // at once. With a ring of 4, a strand of 3 points whose firstPoint is 5 fills vertices 20 to
    // 31.
    void Build(const StrandMeshLayout::Strand& strand, Span<Vector3f> vertices) {
        // ConformRoot reads the first frame, which an empty strand does not have.
        if (strand.pointCount == 0) return;
        ComputeFrames(strand);
        ConformRoot(strand.index);
        Vector3f* vertex =
            vertices.subspan(strand.firstPoint * shape_.size(), strand.pointCount * shape_.size()).data();
        for (int point = 0; point < strand.pointCount; ++point) {
            // Widths are looked up by the strand's place in the whole hair, while the output goes
            // by its place among the included strands; the two differ as soon as a strand is left
            // out.
            const float width = widths_.empty() ? HairBaseSA::DefaultWidth : widths_[strand.firstHairVertex + point];
            // The width is a diameter and the tube's shape has radius 1, hence the half. Corners
            // have z = 0, so the ring lies in the plane of its frame's X and Y axes.
            for (const Vector3f& corner : shape_) *vertex++ = frames_[point] * (corner * (width / 2));
        }
    }

private:
    // Leaves points_ and frames_ holding exactly this strand, with the frames in object space on
    // either path.
    void ComputeFrames(const StrandMeshLayout::Strand& strand) {
        points_.resize(strand.pointCount);
        frames_.resize(strand.pointCount);
        // Facing frames compare the points with the view point, so they start from object space.
        // The hair's own frames are made in strand space and moved to object space afterwards.
        hair_.GetStrandPoints(strand.index, 0, strand.pointCount, points_.data(),
                              viewPoint_ ? IHair::Object : IHair::Strand);
        if (viewPoint_) {
            tangents_.resize(strand.pointCount);
            return ComputeFacingFrames(points_, *viewPoint_, tangents_, frames_);
        }

        hair_.ComputeVertexFrames(strand.index, points_, frames_, mesh_);
        if (strandToObject_.empty()) return;
        // The strand's transform stands on the left because it applies after the frame has placed
        // the corner.
        for (Xform3f& frame : frames_) frame = strandToObject_[strand.index] * frame;
    }

    // Turns the first ring to the surface by looking along the triangle's normal instead of along
    // the strand, with the position kept and the old Y axis as the guide for the turn about it. It
    // must follow ComputeFrames, which would overwrite the change.
    void ConformRoot(int strand) {
        if (conformingRoots_.empty() || !IsRootedOnMesh(conformingRoots_[strand], triangleCount_)) return;
        const Vector3f normal =
            GetDirectionOrXAxis(mesh_->GetTriangleNormalDirection(conformingRoots_[strand].faceIndex));
        frames_[0] = Xform3f::LookAt(frames_[0].translation(), normal, frames_[0].column(1));
    }

    const HairBaseSA& hair_;
    const IPolygonMeshSA* mesh_;
    const Vector3f* viewPoint_;
    // A view of the generator's own shape, which must not be rebuilt while a builder is in use.
    Span<const Vector3f> shape_;
    Span<const float> widths_;
    Span<const Xform3f> strandToObject_;
    Span<const MeshSurfacePosition> conformingRoots_;
    int triangleCount_ = 0;
    // Scratch space resized for each strand and kept between strands, so that a builder seldom
    // allocates.
    std::vector<Vector3f> points_, tangents_;
    std::vector<Xform3f> frames_;
};

// Rebuilds the shape only when its size differs from the ring's. A change that keeps the corner
// count, such as another profile curve, takes effect only if the shape was cleared first.
void MeshFromHairGenerator::ValidateCylindricalCrossSection() {
    const int ringSize = GetCrossSectionVertexCount();
    if (std::ssize(crossSectionShape_) == ringSize) return;
    crossSectionShape_.clear();
    for (int k = 0; k < ringSize; ++k) {
        if (ribbonProfileCurve_) {
            const float t = GetPointPosition(k, ringSize);
            // Y goes from 1 at t = 0 to -1 at t = 1, and the curve bends the profile along X, with
            // 0.5 as flat: at t = 0.25 a curve value of 1 gives the corner (-0.25, 0.5).
            crossSectionShape_.emplace_back((0.5f - ribbonProfileCurve_->Evaluate(t)) * 0.5f, (0.5f - t) * 2, 0);
        } else {
            // The angle falls from a full turn as the position grows: position 0 gives the corner
            // (0, 1) and 0.25 gives (-1, 0). k never reaches the last of the ringSize + 1
            // positions.
            const float angle = (1 - GetPointPosition(k, ringSize + 1)) * 2 * Geometry::Pi;
            crossSectionShape_.emplace_back(std::sin(angle), std::cos(angle), 0);
        }
    }
}

void MeshFromHairGenerator::GenerateMesh(IPolygonMeshSA& result, const IPolygonMeshSA* distributionMesh,
                                         const Vector3f* viewPoint, const HiddenStrands* hidden) {
    QV_PROFILE_FUNCTION();
    if (!CanGenerate()) return;
    HiddenStrands ownHidden;
    const StrandMeshLayout layout =
        PreComputeGeometryInformation(distributionMesh, ChooseHiddenStrands(hidden, ownHidden));
    // Strands of single points make no face, so the result is left untouched.
    if (layout.GetSegmentCount() == 0) return;

    resultVertexCount_ = GetMeshElementCount(layout.GetPointCount(), GetCrossSectionVertexCount());
    // The count has to be set before WriteVertices, which writes nothing when it differs from the
    // number of vertices computed.
    result.SetVertexCount(resultVertexCount_);
    WriteVertices(result, layout, distributionMesh, viewPoint);
    CalculateFaces(result, layout, distributionMesh);
    result.SetTextureChannelCount(mappingChannelCount_);
    for (int channel = 0; channel < mappingChannelCount_; ++channel) WriteMappingChannel(result, layout, channel);
    if (setStrandTangentNormals_) WriteTangentNormals(result, layout);
}

// Gives plain arrays without faces. `hidden` is used just as passed, not put through
// ChooseHiddenStrands as in GenerateMesh and UpdateVertices.
void MeshFromHairGenerator::GenerateGeometry(std::vector<Vector3f>& vertices, std::vector<Vector3f>& mappingCoordinates,
                                             const IPolygonMeshSA* distributionMesh, const Vector3f* viewPoint,
                                             const HiddenStrands* hidden) {
    if (!CanGenerate()) return;
    const StrandMeshLayout layout = PreComputeGeometryInformation(distributionMesh, hidden);
    const Core::Array<Vector3f> rings = CalculateVertices(layout, distributionMesh, viewPoint);
    vertices.assign(rings.begin(), rings.end());
    resultVertexCount_ = static_cast<int>(rings.size());

    if (mappingChannelCount_ == 0) return;
    // Only the last channel is returned: with 3 channels, that is channel 2.
    const Core::Array<Vector3f> coordinates = ComputeMappingCoords(layout, mappingChannelCount_ - 1);
    mappingCoordinates.assign(coordinates.begin(), coordinates.end());
}

// Moves the vertices of a mesh that GenerateMesh has filled, keeping its faces and mapping. The
// strands included must give the same vertex count as then, or nothing is written.
void MeshFromHairGenerator::UpdateVertices(IPolygonMeshSA& result, const IPolygonMeshSA* distributionMesh,
                                           const Vector3f* viewPoint, const HiddenStrands* hidden) {
    if (!CanGenerate()) return;
    HiddenStrands ownHidden;
    const StrandMeshLayout layout =
        PreComputeGeometryInformation(distributionMesh, ChooseHiddenStrands(hidden, ownHidden));
    WriteVertices(result, layout, distributionMesh, viewPoint);
}

Core::Array<Vector3f> MeshFromHairGenerator::CalculateVertices(const StrandMeshLayout& layout,
                                                               const IPolygonMeshSA* distributionMesh,
                                                               const Vector3f* viewPoint) const {
    // The array is sized by the ring's count but RingBuilder steps by the shape's size, so the two
    // must agree for the strands to fit.
    QV_REQUIRE(std::ssize(crossSectionShape_) == GetCrossSectionVertexCount());
    // Needs no initial values: the strands' stretches follow one another without gaps, and
    // together they cover the whole array.
    auto vertices =
        Core::Array<Vector3f>::Uninitialized(GetMeshElementCount(layout.GetPointCount(), GetCrossSectionVertexCount()));
    const RingBuilder prototype(*this, distributionMesh, viewPoint);
    const auto buildRange = [&](int first, int last) {
        // Each range works on its own copy, since Build overwrites the scratch buffers for each
        // strand.
        RingBuilder builder = prototype;
        for (int slot = first; slot < last; ++slot) builder.Build(layout.GetStrands()[slot], vertices);
    };
    ParallelFor(0, layout.GetStrands().size(), buildRange, isParallel_);
    return vertices;
}

void MeshFromHairGenerator::WriteVertices(IPolygonMeshSA& result, const StrandMeshLayout& layout,
                                          const IPolygonMeshSA* distributionMesh, const Vector3f* viewPoint) const {
    const Core::Array<Vector3f> vertices = CalculateVertices(layout, distributionMesh, viewPoint);
    if (!QV_VERIFY(result.GetVertexCount() == std::ssize(vertices))) return;
    result.SetVertices(0, result.GetVertexCount(), vertices.data());

    if (!isStripMode_) return;
    const int ringSize = GetCrossSectionVertexCount();
    // Selects the first ring of each strand that has faces: with a ring of 4 and firstPoint 5,
    // vertices 20 to 23.
    for (const StrandMeshLayout::Strand& strand : layout.GetStrands())
        for (int k = 0; k < ringSize && strand.pointCount > 1; ++k)
            result.SelectVertex(strand.firstPoint * ringSize + k, true);
}

void MeshFromHairGenerator::CalculateFaces(IPolygonMeshSA& result, const StrandMeshLayout& layout,
                                           const IPolygonMeshSA* distributionMesh) {
    const int sideCount = GetCrossSectionFaceCount();
    result.SetPolygonCount(GetMeshElementCount(layout.GetSegmentCount(), sideCount), QuadCornerCount);
    ForEachQuad(layout, [&](const StrandMeshLayout::Strand&, int face, int, const Geometry::Vector4i& vertices) {
        result.SetPolygonVertexIndices(face, 0, QuadCornerCount, vertices.data());
    });

    faceMaterialIds_.clear();
    const StrandKeys ids(*hair_);
    // One generator passes through the strands in layout order, so what a strand draws can depend
    // on those before it; the loop has to stay serial and in order.
    UniformRandomGenerator random(MakeRandomContext(OperatorType::MeshFromStrands, MaterialStream, 1));
    for (const StrandMeshLayout::Strand& strand : layout.GetStrands()) {
        const auto material = GetFaceMaterialId(strand.index, ids[strand.index], random, distributionMesh);
        // A strand's faces are consecutive: with 6 sides, firstSegment 2 and 4 points, they are
        // the 18 faces from 12 on.
        SetFaceMaterialIds(result, strand.firstSegment * sideCount, std::max(strand.pointCount - 1, 0) * sideCount,
                           material.value_or(DefaultMaterialId));
    }
}

void MeshFromHairGenerator::WriteTangentNormals(IPolygonMeshSA& result, const StrandMeshLayout& layout) const {
    const int ringSize = GetCrossSectionVertexCount();
    std::vector<Vector3f> points, tangents;
    for (const StrandMeshLayout::Strand& strand : layout.GetStrands()) {
        points.resize(strand.pointCount);
        tangents.resize(strand.pointCount);
        hair_->GetStrandPoints(strand.index, 0, strand.pointCount, points.data(), IHair::Object);
        // As the strand's frames look, past a repeated point too.
        GetFrameDirections(points, tangents);
        // Every corner of a ring gets its point's tangent, in object space like the vertices. The
        // last ring is not set: a strand of 4 points sets the normals of its first 3.
        for (int point = 0; point + 1 < strand.pointCount; ++point) {
            for (int k = 0; k < ringSize; ++k)
                result.SetVertexNormal((strand.firstPoint + point) * ringSize + k, tangents[point]);
        }
    }
}

}  // namespace Quorvel::Plumara
