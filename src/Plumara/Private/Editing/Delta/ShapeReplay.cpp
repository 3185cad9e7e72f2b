// Adds the recorded shape changes to guides, scaled by the amount.

#include "Plumara/Private/Editing/Delta/AddRemoveRotationContext.h"
#include "Plumara/Private/Editing/Delta/GuidesDelta.h"
#include "Plumara/Private/Hair/ArrayTools.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/Strands/StrandLoop.h"

namespace Quorvel::Plumara {
namespace {

using namespace Delta;

/// The frame that the offsets of each change are in; only changes that can reach a strand get one.
std::vector<Xform3f> GetSurfaceFrames(Span<const ShapeChange> changes, const HairBaseSA& hair,
                                      const IPolygonMeshSA& mesh) {
    // The frames are built on several threads, so the normals of the mesh are brought up to date
    // once beforehand.
    mesh.ValidateTriangleVertexNormals();
    std::vector<Xform3f> frames(changes.size());
    // The list has its full size from the start and each call writes just its own element, so the
    // calls need no lock. Skipped changes keep an element too, because ApplyShapeChangesByPosition
    // looks frames up by the index of the change.
    ParallelForEach(0, changes.size(), [&](int index) {
        const auto& [position, change] = changes[index];
        if (!IsEmpty(change) && IsOnMesh(position, mesh)) frames[index] = hair.GetSurfaceTransformation(mesh, position);
    });
    return frames;
}

}  // namespace

// Returns one factor for the whole strand: the overall amount, times the map's value at the
// strand, times the value of a per-strand or vertex colour channel, so 0.8 with 0.5 and 0.5 gives
// 0.2. The values of a per-vertex channel are left in the context instead, one for each point. A
// negative pointCount stands for the strand's own vertex count.
float GuidesDelta::GetAmount(const IHair& guides, const IPolygonMeshSA* mesh, int strandIndex, int pointCount,
                             GetAmountContext& context) const {
    const auto [type, channel] = deltaAmountChannel_;
    // Setup runs on the first call with a context, so one context must stay with the same guides
    // and mesh. The loops below make one for each range of strands they are handed.
    if (!std::exchange(context.isInitialized, true)) {
        context.isMapUsed = deltaAmountMap_.HasMap() && guides.GetTextureCoordinateChannelCount() > 0;
        if (context.isMapUsed) deltaAmountMap_.InitializeTiles();
        if (mesh) deltaAmountChannel_.PrepareVertexColors(*mesh);
        context.isPerStrandChannel = type == StrandChannelType::PerStrand || type == StrandChannelType::VertexColor;
        context.isPerVertexChannel = type == StrandChannelType::PerVertex;
    }

    float amount = deltaAmount_;
    // If the coordinate can't be read, the map is left out for this strand and the amount stays as
    // it was.
    if (Vector3f coordinate;
        context.isMapUsed &&
        guides.GetTextureCoordinates(deltaAmountMap_.channelIndex, strandIndex, 1, &coordinate, IHair::PerStrand)) {
        amount *= deltaAmountMap_.GetValue(coordinate);
    }
    if (context.isPerStrandChannel) {
        // The cast is to a reference, so guides that are not a HairBaseSA throw here, though only
        // when such a channel is in use.
        amount *= dynamic_cast<const HairBaseSA&>(guides).GetPointData(type, channel, strandIndex, 0, mesh);
    }

    // The context passes from strand to strand; without the clearing, a strand would inherit the
    // values of the one before. For the other channel types the list stays empty.
    context.perPointAmounts.clear();
    if (context.isPerVertexChannel) {
        const StrandTopology topology = guides.GetStrandLayout()[strandIndex];
        const Span<const float> values = SliceOrEmpty(guides.ReadStrandChannel(IHair::PerVertex, channel), topology);
        context.perPointAmounts.assign(values.begin(), values.end());
        // Brings the list to the number of points: surplus values are cut off and missing ones
        // become 0, so a strand without values in the channel is not reshaped.
        context.perPointAmounts.resize(std::max(pointCount < 0 ? topology.vertexCount : pointCount, 0));
    }
    return amount;
}

// Decides whether the loops below may run on several threads. GetAmount sets up the map's tiles
// and the vertex colours from inside those loops, once for each context, so either of them keeps
// the work on one thread.
bool GuidesDelta::IsAmountThreadSafe() const {
    return !deltaAmountMap_.HasMap() && deltaAmountChannel_.type != StrandChannelType::VertexColor;
}

void GuidesDelta::ApplyGuideShapeChanges(IHair& guides, const IPolygonMeshSA* mesh) const {
    if (!guideShapeChanges_.empty()) {
        if (!isMultiResolution_) {
            ApplyShapeChangesById(guides, mesh);
        } else if (mesh) {
            // Changes that are found by place need a surface; without a mesh the guides keep their
            // shape.
            ApplyShapeChangesByPosition(guides, *mesh);
        }
    }
    // The points are written straight through a span, so what was cached from the old ones has to
    // be dropped.
    guides.InvalidateGeometryCache();
}

void GuidesDelta::ApplyShapeChangesById(IHair& guides, const IPolygonMeshSA* mesh) const {
    // Several changes may name one strand, so each strand gets a chain of them, in recorded order.
    constexpr int End = -1;
    std::vector<int> firstChange(guides.GetStrandCount(), End), nextChange(guideShapeChanges_.size(), End);
    // Each change is put at the head of its strand's chain, so walking backwards leaves the chain
    // in recorded order. For changes 0 and 2 on one strand, 2 becomes the head first, then 0 takes
    // its place and points to 2. Changes of deleted strands, or of strands that are not in the
    // guides, join no chain.
    for (int index = static_cast<int>(guideShapeChanges_.size()) - 1; index >= 0; --index) {
        const StrandId id = guideShapeChanges_[index].data.strandId;
        const int strand = FindStrandByKey(guides, id);
        if (strand >= 0 && !deletedStrands_.contains(id)) nextChange[index] = std::exchange(firstChange[strand], index);
    }

    const Span<Vector3f> vertices = guides.WriteVertices();
    const StrandLayout layout = guides.GetStrandLayout();
    const auto reshape = [&](int first, int last) {
        GetAmountContext context;
        for (int strand = first; strand < last; ++strand) {
            if (firstChange[strand] == End) continue;
            const Span<Vector3f> points = SliceOrEmpty(vertices, layout[strand]);
            const float amount = GetAmount(guides, mesh, strand, points.size(), context);
            const AddRemoveRotationContext rotation(guides, strand);

            // The offsets are in the frame without the strand's rotation, so the points are taken
            // into it once, get the whole chain, and are turned back by AddRotation.
            rotation.RemoveRotation(points);
            float rootTurn = 0;
            for (int index = firstChange[strand]; index != End; index = nextChange[index]) {
                const auto& [position, change] = guideShapeChanges_[index];
                change.Apply(points, context.perPointAmounts, amount, deltaAmountFunction_);
                // Offsets that were recorded with or after a root edit hold its turn, which must not act twice.
                const RootModification* root =
                    position.faceIndex == NoRootFace ? nullptr : FindRootModification(change.strandId);
                // Assigned, not added: the changes of a strand all find the same root record, and
                // its turn counts once however long the chain is.
                if (root) rootTurn = root->rotationAngleDelta;
            }
            rotation.AddRotation(points, rootTurn);
        }
    };
    ParallelFor(0, layout.GetStrandCount(), reshape, IsAmountThreadSafe());
}

// A strand need not have been edited itself. It blends the changes its dependency names, each by
// its weight, and turns each from the frame at that change's root into its own. Strands without a
// dependency are left as they are.
void GuidesDelta::ApplyShapeChangesByPosition(IHair& guides, const IPolygonMeshSA& mesh) const {
    // Must come before the loop, which looks the dependencies up from several threads.
    ValidateHairGuideShapeChangeDependencies(guides, &mesh);
    const std::vector<Xform3f> surfaceToObject =
        GetSurfaceFrames(guideShapeChanges_, dynamic_cast<HairBaseSA&>(guides), mesh);
    const Span<const Xform3f> strandToObject = guides.ReadStrandToObjectTransforms();
    const Span<Vector3f> vertices = guides.WriteVertices();
    const StrandLayout layout = guides.GetStrandLayout();
    const StrandKeys keys(guides);

    const auto reshape = [&](int first, int last) {
        GetAmountContext context;
        std::vector<Vector3f> offsets;
        for (int strand = first; strand < last; ++strand) {
            const GuideDependency* dependency = guideShapeChangeDependencies_.Find(keys[strand]);
            if (!dependency) continue;
            const Span<Vector3f> points = SliceOrEmpty(vertices, layout[strand]);
            const float amount = GetAmount(guides, &mesh, strand, points.size(), context);
            const Xform3f objectToStrand =
                strandToObject.empty() ? Xform3f::Identity() : Inverse(strandToObject[strand]);

            for (int slot = 0; slot < GuideDependency::SlotCount; ++slot) {
                const int index = dependency->guideIndices[slot];
                if (index == GuideDependency::NoGuide) continue;
                // Each change has a surface frame of its own, so its offsets are gathered from
                // zero and turned separately; a sum over the slots would mix frames.
                offsets.assign(points.size(), Vector3f());
                guideShapeChanges_[index].data.Apply(offsets, context.perPointAmounts,
                                                     dependency->guideWeights[slot] * amount, deltaAmountFunction_);
                // Read from right to left: from the surface to object space, then into the
                // strand's space.
                const Xform3f surfaceToStrand = objectToStrand * surfaceToObject[index];
                // Point 0 is the root and stays where it is. The offsets are turned as directions,
                // so the position of the frame does not enter.
                for (int point = 1; point < points.size(); ++point) {
                    points[point] += TransformVector(surfaceToStrand, offsets[point]);
                }
            }
        }
    };
    ParallelFor(0, layout.GetStrandCount(), reshape, IsAmountThreadSafe());
}

// Without a mesh the dependencies stay as they were.
void GuidesDelta::ValidateHairGuideShapeChangeDependencies(const IHair& guides, const IPolygonMeshSA* mesh) const {
    if (mesh) guideShapeChangeDependencies_.ValidateHairFeatureDependencies(guideShapeChanges_, guides, *mesh);
}

bool GuidesDelta::ValidateGuideShapeChangesMesh(const IPolygonMeshSA* mesh) const {
    return mesh && guideShapeChangeDependencies_.ValidateSpatialInterpolator(guideShapeChanges_, *mesh);
}

}  // namespace Quorvel::Plumara
