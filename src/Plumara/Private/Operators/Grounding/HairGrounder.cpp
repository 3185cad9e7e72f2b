#include "Plumara/Private/Operators/Grounding/HairGrounder.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <chrono>
#include <climits>
#include <optional>

#include "Core/Array.h"
#include "Geometry/Native/Rounding.h"
#include "NativeTools/Log.h"
#include "NativeTools/ParallelFor.h"
#include "NativeTools/Profile/Scope.h"
#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/Hair/SegmentDirections.h"
#include "Plumara/Private/Hair/StrandFrames.h"
#include "Plumara/Private/Hair/StrandRoot.h"
#include "Plumara/Private/OperatorType.h"
#include "Plumara/Private/Strands/Searches/NearestTriangleFinder.h"

namespace Quorvel::Plumara {
namespace {

/// How many float steps of the largest coordinate two ends' distances to the mesh may differ by and still tie.
constexpr float EndRoundingSteps = 16;

/// The points of a hair in object space, whatever space it stores them in.
class ObjectSpacePoints {
public:
    explicit ObjectSpacePoints(const IHair& hair)
        : vertices_(hair.ReadVertices()),
          layout_(hair.GetStrandLayout()),
          transforms_(hair.GetCoordinateSpace() == IHair::Strand ? hair.ReadStrandToObjectTransforms()
                                                                 : Span<const Xform3f>()) {}

    int GetPointCount(int strand) const { return layout_[strand].vertexCount; }

    Vector3f operator()(int strand, int point) const {
        const Vector3f& stored = vertices_[layout_[strand].startingVertexIndex + point];
        return strand < transforms_.size() ? transforms_[strand] * stored : stored;
    }

private:
    Span<const Vector3f> vertices_;
    StrandLayout layout_;
    Span<const Xform3f> transforms_;
};

/// The turn of a transform, without its scale. A strand's shape is turned by the hair's world rotation, but a hair
/// object scaled with its mesh keeps its lengths in its own space; a turn that holds lengths to its rounding is kept
/// as it is.
Xform3f GetTurnOf(const Xform3f& transform) {
    constexpr float TurnRounding = 1e-5f;
    Xform3f turn = transform;
    turn.setTranslation({});
    for (int axis = 0; axis < 3; ++axis) {
        const float length = transform.column(axis).length();
        if (length > 0 && std::abs(length - 1) > TurnRounding)
            turn.setColumn(axis, transform.column(axis) * (1 / length));
    }
    return turn;
}

/// The unit direction in which a strand leaves its root, as its frames take it: along its first segment, or past a
/// repeated root along the first that has a length. The first segment has no direction only when it has no length.
Vector3f GetFirstDirection(Span<const Vector3f> points) {
    return SegmentDirections<true>(points.data(), points.size()).Next();
}

/// The nearest point of the mesh to a point in world space. A point that finds none lies on triangle 0.
struct Nearest {
    MeshSurfacePosition position{0, {}};
    float distanceSquared = 0;
};

/// Only a point strictly nearer than the bound is found; else the result has no triangle.
std::optional<Nearest> FindNearest(const NearestTriangleFinder& finder, const Vector3f& worldPoint,
                                   float boundSquared = FLT_MAX) {
    Nearest nearest;
    if (!finder.FindNearestTriangleWithin(worldPoint, boundSquared, nearest.position.barycentricCoordinate,
                                          nearest.distanceSquared, nearest.position.faceIndex)) {
        return std::nullopt;
    }
    return nearest;
}

}  // namespace

/// The record as it was before a grounding of new strands, and the entry that each strand of the hair keeps.
struct HairGrounder::KeptRecord {
    std::vector<int> faces;
    std::vector<Vector3f> barycentrics;
    std::vector<Vector3f> directions;
    std::vector<Vector3f> offsets;
    std::vector<bool> flips;
    /// For each strand of the hair, its entry in the old record, or -1 to ground it.
    std::vector<int> entryOfStrand;
};

/// One recording of a hair against a mesh. Each strand writes only its own slots of the arrays, which are sized first.
class HairGrounder::Grounding {
public:
    Grounding(HairGrounder& grounder, const IHair& hair, const Xform3f& hairToWorld, const IPolygonMeshSA& mesh,
              const Xform3f& meshToWorld, bool groundByCloserEnd, const KeptRecord* kept = nullptr)
        : points_(hair),
          finder_(mesh, meshToWorld),
          mesh_(mesh),
          normalContext_(mesh.CreateVertexNormalContext()),
          hairToWorld_(hairToWorld),
          meshToWorld_(meshToWorld),
          hairToMesh_(Inverse(meshToWorld) * hairToWorld),
          groundByCloserEnd_(groundByCloserEnd),
          strandCount_(hair.GetStrandCount()),
          ids_(hair.ReadStrandIds()),
          faces_(grounder.EditArray<int>(StrandFaceIndices)),
          barycentrics_(grounder.EditArray<Vector3f>(StrandFaceBarycentricCoordinates)),
          directions_(grounder.EditArray<Vector3f>(FirstSegmentDirections)),
          offsets_(grounder.EditArray<Vector3f>(InitialRootOffsetsInFaceSpace)),
          recordedIds_(grounder.EditArray<int>(StrandIds)),
          flips_(grounder.EditArray<bool>(FlipStrands)),
          isFlipped_(strandCount_),
          kept_(kept) {
        faces_.resize(strandCount_);
        barycentrics_.resize(strandCount_);
        directions_.resize(2 * size_t(strandCount_));
        offsets_.resize(strandCount_);
        recordedIds_.resize(strandCount_);
        mesh_.ValidateTriangleVertexNormals();
    }

    void Run() {
        ParallelForEach(0, strandCount_, [&](int strand) { GroundStrand(strand); });
        // Neighbouring bits share a word, so they are packed on one thread.
        flips_.assign(isFlipped_.begin(), isFlipped_.end());
    }

private:
    void GroundStrand(int strand) {
        const StrandId id = strand < ids_.size() ? ids_[strand] : static_cast<StrandId>(strand);
        recordedIds_[strand] = static_cast<int>(id);
        if (kept_ && kept_->entryOfStrand[strand] >= 0) return Keep(strand, kept_->entryOfStrand[strand]);
        const int pointCount = points_.GetPointCount(strand);
        if (pointCount == 0) {
            // There is no root to record; a face of -1 keeps the strand as it is when applied.
            faces_[strand] = -1;
            directions_[2 * strand] = directions_[2 * strand + 1] = {1, 0, 0};
            return;
        }

        const Vector3f first = points_(strand, 0), last = points_(strand, pointCount - 1);
        const Vector3f worldFirst = hairToWorld_ * first;
        Nearest nearest = FindNearest(finder_, worldFirst).value_or(Nearest());
        if (groundByCloserEnd_ && pointCount > 1) {
            // Only a tip strictly nearer than the root wins, so the search from the tip stops at the root's distance.
            const Vector3f worldLast = hairToWorld_ * last;
            if (const auto atLast = FindNearest(finder_, worldLast, nearest.distanceSquared);
                atLast && IsNearerBeyondRounding(*atLast, worldLast, nearest, worldFirst)) {
                nearest = *atLast;
                isFlipped_[strand] = true;
            }
        }
        const bool flipped = isFlipped_[strand];
        const Vector3f root = flipped ? last : first;
        const Vector3f second = pointCount < 2 ? root : points_(strand, flipped ? pointCount - 2 : 1);

        Vector3f along = second - root;
        if (along == Vector3f() && pointCount > 2) along = FindPastRepeatedRoot(strand, pointCount, flipped);

        const MeshSurfacePosition& position = nearest.position;
        Vector3f edge;
        const Xform3f objectToFace = Inverse(GetFaceToObjectTransform(
            mesh_, position.faceIndex, position.barycentricCoordinate, &edge, normalContext_.get()));
        directions_[2 * strand] = GetDirectionOrXAxis(TransformVector(objectToFace, along));
        directions_[2 * strand + 1] = edge;
        faces_[strand] = position.faceIndex;
        barycentrics_[strand] = position.barycentricCoordinate;
        offsets_[strand] = objectToFace * (hairToMesh_ * root);
    }

    /// Whether the tip lies nearer to the mesh than the root by more than rounding of the points and of the faces
    /// that they are measured to. A strand that lies along the surface has its ends at one distance from it, where the
    /// rounding of the measures, and so the scale, would choose the end.
    bool IsNearerBeyondRounding(const Nearest& tip, const Vector3f& tipPoint, const Nearest& root,
                                const Vector3f& rootPoint) const {
        float farthest =
            std::max(Geometry::GetFarthestCoordinate(tipPoint), Geometry::GetFarthestCoordinate(rootPoint));
        for (const int face : {tip.position.faceIndex, root.position.faceIndex})
            for (const Vector3f& corner : mesh_.GetTriangleVertices(face))
                farthest = std::max(farthest, Geometry::GetFarthestCoordinate(meshToWorld_ * corner));
        const float tie = Geometry::GetRoundingAt(farthest, EndRoundingSteps);
        return std::sqrt(tip.distanceSquared) + tie < std::sqrt(root.distanceSquared);
    }

    /// The direction of `GetFirstDirection` from the root that the strand is grounded by. Rare, and so it may allocate.
    [[gnu::noinline]] Vector3f FindPastRepeatedRoot(int strand, int pointCount, bool flipped) const {
        std::vector<Vector3f> points(pointCount);
        for (int k = 0; k < pointCount; ++k) points[k] = points_(strand, flipped ? pointCount - 1 - k : k);
        return GetFirstDirection(points);
    }

    void Keep(int strand, int entry) {
        const KeptRecord& kept = *kept_;
        faces_[strand] = kept.faces[entry];
        barycentrics_[strand] = kept.barycentrics[entry];
        directions_[2 * strand] = kept.directions[2 * entry];
        directions_[2 * strand + 1] = kept.directions[2 * entry + 1];
        // A record without offsets added none.
        offsets_[strand] = entry < std::ssize(kept.offsets) ? kept.offsets[entry] : Vector3f();
        isFlipped_[strand] = kept.flips[entry];
    }

    const ObjectSpacePoints points_;
    const NearestTriangleFinder finder_;
    const IPolygonMeshSA& mesh_;
    const std::shared_ptr<void> normalContext_;
    const Xform3f hairToWorld_;
    const Xform3f meshToWorld_;
    const Xform3f hairToMesh_;
    const bool groundByCloserEnd_;
    const int strandCount_;
    const Span<const StrandId> ids_;

    std::vector<int>& faces_;
    std::vector<Vector3f>& barycentrics_;
    std::vector<Vector3f>& directions_;
    std::vector<Vector3f>& offsets_;
    std::vector<int>& recordedIds_;
    std::vector<bool>& flips_;
    std::vector<std::uint8_t> isFlipped_;
    const KeptRecord* const kept_;
};

/// One re-attachment of a hair to a mesh.
///
/// The new roots are set first, then all frames are recomputed in one parallel pass of the hair's own, and last each
/// strand is rebuilt in its new frame from the object-space points it had before.
class HairGrounder::Attachment {
public:
    Attachment(const HairGrounder& grounder, const IHair& groundingHair, IHair& hair, const Xform3f& hairToWorld,
               const IPolygonMeshSA& mesh)
        : grounder_(grounder),
          groundingRoots_(groundingHair.ReadSurfaceDependencies()),
          hair_(dynamic_cast<HairBaseSA&>(hair)),
          hairTurn_(GetTurnOf(hairToWorld)),
          mesh_(mesh),
          directions_(grounder.GetArray<Vector3f>(FirstSegmentDirections)),
          offsets_(grounder.GetArray<Vector3f>(InitialRootOffsetsInFaceSpace)),
          flips_(grounder.GetArray<bool>(FlipStrands)),
          isSettingPositions_(grounder.Get<bool>(IsSettingPositions)),
          isSettingRotations_(grounder.Get<bool>(IsSettingRotations)),
          triangleCount_(mesh.GetTriangleCount()),
          // Only the ones that every array has can be used.
          recordedCount_(std::min({groundingRoots_.size(), static_cast<int>(flips_.size()),
                                   static_cast<int>(directions_.size() / 2),
                                   offsets_.empty() ? INT_MAX : static_cast<int>(offsets_.size())})) {}

    void Run() {
        PrepareHair();
        const int strandCount = hair_.GetStrandCount();
        groundedStrands_ = Core::Array<GroundedStrand>::Uninitialized(strandCount);
        const Span<MeshSurfacePosition> roots = hair_.WriteSurfaceDependencies();
        ParallelForEach(0, strandCount, [&](int strand) { groundedStrands_[strand] = SetRoot(strand, roots); });
        if (const int strand = firstStrandOffMesh_.load(); strand != INT_MAX) {
            QV_LOG_ERROR("Face {} from surface dependency is bigger than {} faces in the mesh, cannot ground.",
                         groundingRoots_[FindGroundedStrand(strand).index].faceIndex, triangleCount_);
        }

        hair_.UpdateStrandTransformationsFromDistributionMesh(&mesh_, 0, strandCount, true, true);
        const Span<Vector3f> vertices = hair_.WriteVertices();
        const Span<const Xform3f> framesAfter = hair_.ReadStrandToObjectTransforms();
        ParallelFor(0, strandCount, [&](int first, int last) {
            std::vector<Vector3f> objectPoints;
            for (int strand = first; strand < last; ++strand) {
                RebuildStrand(strand, layout_.Slice(vertices, strand), framesAfter[strand], objectPoints);
            }
        });
    }

private:
    /// The grounded strand that a strand of the hair follows, and how.
    struct GroundedStrand {
        int index = -1;  ///< -1 leaves the strand as it is.
        bool isFoundById = false;
    };

    void PrepareHair() {
        hair_.SetCoordinateSpace(IHair::Strand);
        const int strandCount = hair_.GetStrandCount();
        const Span<const Xform3f> frames = hair_.ReadStrandToObjectTransforms();
        framesBefore_ = Core::Array<Xform3f>::Uninitialized(frames.size());
        std::copy(frames.begin(), frames.end(), framesBefore_.begin());

        // Without frames of its own, a strand's points are in object space, which the identity frames keep.
        hair_.SetUseStrandToObjectTransforms(true);
        const bool hadRoots = hair_.HasSurfaceDependency();
        hair_.SetUseSurfaceDependency(true);
        // Roots on polygons would take the place of the new ones.
        if (hair_.HasSurfaceDependency2()) hair_.SetUsesProperty(IHair::NoSurfaceDependency2Property);
        hair_.SetStrandCount(strandCount);
        if (!hadRoots) std::ranges::fill(hair_.WriteSurfaceDependencies(), MeshSurfacePosition{NoRootFace, {}});
        hair_.SetUseTopologyOrientation(true);
        layout_ = hair_.GetStrandLayout();
        grounder_.ValidateStrandIdToGroundedStrandIndex();
        ids_ = hair_.ReadStrandIds();
        normalContext_ = mesh_.CreateVertexNormalContext();
        mesh_.ValidateTriangleVertexNormals();
    }

    GroundedStrand FindGroundedStrand(int strand) const {
        if (!grounder_.strandIdToGroundedStrandIndex_.empty()) {
            const StrandId id = strand < ids_.size() ? ids_[strand] : static_cast<StrandId>(strand);
            return {grounder_.FindGroundedStrand(id), true};
        }
        return {strand < groundingRoots_.size() ? strand : -1, false};
    }

    GroundedStrand SetRoot(int strand, Span<MeshSurfacePosition> roots) {
        GroundedStrand grounded = FindGroundedStrand(strand);
        if (grounded.index >= recordedCount_ || layout_[strand].vertexCount < 2) grounded.index = -1;
        if (grounded.index < 0) return grounded;

        const MeshSurfacePosition& root = groundingRoots_[grounded.index];
        if (root.faceIndex < 0 || root.faceIndex >= triangleCount_) {
            if (root.faceIndex >= triangleCount_) NoteStrandOffMesh(strand);
            return {};
        }
        roots[strand] = root;
        return grounded;
    }

    void NoteStrandOffMesh(int strand) {
        int first = firstStrandOffMesh_.load(std::memory_order_relaxed);
        while (strand < first && !firstStrandOffMesh_.compare_exchange_weak(first, strand)) {
        }
    }

    void RebuildStrand(int strand, Span<Vector3f> points, const Xform3f& frameAfter,
                       std::vector<Vector3f>& objectPoints) const {
        const Xform3f frameBefore = strand < std::ssize(framesBefore_) ? framesBefore_[strand] : Xform3f::Identity();
        objectPoints.resize(points.size());
        for (int k = 0; k < points.size(); ++k) objectPoints[k] = frameBefore * points[k];
        const Xform3f objectToStrand = Inverse(frameAfter);

        const GroundedStrand grounded = groundedStrands_[strand];
        if (grounded.index < 0) {
            for (int k = 0; k < points.size(); ++k) points[k] = objectToStrand * objectPoints[k];
            return;
        }
        if (flips_[grounded.index]) std::ranges::reverse(objectPoints);

        const Vector3f offset = offsets_.empty() ? Vector3f() : offsets_[grounded.index];
        const auto offsetAt = [&](int k) { return GetOffsetWeight(k, points.size()) * offset; };
        const Vector3f root = objectPoints[0];
        if (isSettingRotations_ && grounded.isFoundById) {
            const Xform3f turn =
                objectToStrand * GetTurn(grounded.index, groundingRoots_[grounded.index], objectPoints);
            for (int k = 0; k < points.size(); ++k) {
                points[k] = turn * (TransformVector(hairTurn_, objectPoints[k] - root) + root) + offsetAt(k);
            }
        } else if (isSettingPositions_) {
            for (int k = 0; k < points.size(); ++k) {
                points[k] = TransformVector(objectToStrand, objectPoints[k] - root) + offsetAt(k);
            }
        } else {
            for (int k = 0; k < points.size(); ++k) points[k] = objectToStrand * objectPoints[k];
        }
    }

    /// The transform in object space that takes the strand's first segment, about its root, to its recorded direction
    /// from the surface point; past a repeated root, the first segment that has a length, as when it was recorded.
    Xform3f GetTurn(int grounded, const MeshSurfacePosition& root, Span<const Vector3f> points) const {
        Vector3f edge;
        const Xform3f faceToObject =
            GetFaceToObjectTransform(mesh_, root.faceIndex, root.barycentricCoordinate, &edge, normalContext_.get());
        const Vector3f backwards = -GetFirstDirection(points);
        const Xform3f strandStart = Xform3f::LookAt(points[0], backwards, directions_[2 * grounded + 1]);
        const Xform3f onFace = Xform3f::LookAt({}, GetDirectionOrXAxis(-directions_[2 * grounded]),
                                               TransformVector(Inverse(faceToObject), edge));
        return faceToObject * onFace * Inverse(strandStart);
    }

    float GetOffsetWeight(int point, int pointCount) const {
        const RampFunction* ramp = grounder_.rootOffsetFunction_;
        return ramp ? 1 - ramp->Evaluate(static_cast<float>(point) / static_cast<float>(pointCount - 1)) : 0;
    }

    const HairGrounder& grounder_;
    const Span<const MeshSurfacePosition> groundingRoots_;
    HairBaseSA& hair_;
    const Xform3f hairTurn_;
    const IPolygonMeshSA& mesh_;
    const std::vector<Vector3f>& directions_;
    const std::vector<Vector3f>& offsets_;
    const std::vector<bool>& flips_;
    const bool isSettingPositions_;
    const bool isSettingRotations_;
    const int triangleCount_;
    const int recordedCount_;

    Span<const StrandId> ids_;
    StrandLayout layout_;
    std::shared_ptr<void> normalContext_;
    Core::Array<Xform3f> framesBefore_;
    Core::Array<GroundedStrand> groundedStrands_;
    std::atomic<int> firstStrandOffMesh_ = INT_MAX;
};

const Core::OperatorDefinition& HairGrounder::GetOperatorDefinition() {
    using Type = Core::ParameterType;
    static const Core::OperatorDefinition definition(
        OperatorName, OperatorType::GroundStrands,
        {{IsSettingPositionsParameterName, Type::Bool, true},
         {IsSettingRotationsParameterName, Type::Bool, true},
         {StrandFaceIndicesParameterName, Type::IntArray},
         {StrandFaceBarycentricCoordinatesParameterName, Type::Vector3Array},
         {FirstSegmentDirectionsParameterName, Type::Vector3Array},
         {InitialRootOffsetsInFaceSpaceParameterName, Type::Vector3Array, {}, Core::ParameterUnits::Distance},
         {FlipStrandsParameterName, Type::BoolArray},
         {StrandIdsParameterName, Type::IntArray},
         {IsSettingTextureCoordinatesParameterName, Type::Bool, true}});
    return definition;
}

HairGrounder::HairGrounder() : ParameterContainer(GetOperatorDefinition()) {}

void HairGrounder::ClearGroundedData() {
    for (const Parameter array : {StrandFaceIndices, StrandFaceBarycentricCoordinates, FirstSegmentDirections,
                                  InitialRootOffsetsInFaceSpace, FlipStrands, StrandIds}) {
        ResizeParameterArray(array, 0);
    }
    InvalidateLookupTables();
}

void HairGrounder::GroundHair(const IHair& hair, const Xform3f& hairToWorld, const IPolygonMeshSA& mesh,
                              const Xform3f& meshToWorld, bool groundByCloserEnd) {
    QV_PROFILE_FUNCTION();
    if (mesh.GetTriangleCount() == 0) return;
    [[maybe_unused]] const auto& base = dynamic_cast<const HairBaseSA&>(hair);
    const auto start = std::chrono::steady_clock::now();

    InvalidateLookupTables();
    Grounding(*this, hair, hairToWorld, mesh, meshToWorld, groundByCloserEnd).Run();

    const auto elapsed = std::chrono::steady_clock::now() - start;
    QV_LOG_VERBOSE("Grounded {} strands in {} ms", hair.GetStrandCount(),
                   std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

bool HairGrounder::GroundNewStrands(const IHair& hair, const Xform3f& hairToWorld, const IPolygonMeshSA& mesh,
                                    const Xform3f& meshToWorld, bool groundByCloserEnd) {
    QV_PROFILE_FUNCTION();
    if (mesh.GetTriangleCount() == 0) return false;
    KeptRecord kept{GetArray<int>(StrandFaceIndices),
                    GetArray<Vector3f>(StrandFaceBarycentricCoordinates),
                    GetArray<Vector3f>(FirstSegmentDirections),
                    GetArray<Vector3f>(InitialRootOffsetsInFaceSpace),
                    GetArray<bool>(FlipStrands),
                    {}};
    const int recordedCount = static_cast<int>(kept.faces.size());
    const bool isWhole = std::ssize(kept.barycentrics) >= recordedCount &&
                         std::ssize(kept.directions) >= 2 * recordedCount && std::ssize(kept.flips) >= recordedCount;
    const Span<const StrandId> ids = hair.ReadStrandIds();
    const int strandCount = hair.GetStrandCount();
    if (!isWhole || GetArray<int>(StrandIds).size() != kept.faces.size() || ids.size() < strandCount) {
        GroundHair(hair, hairToWorld, mesh, meshToWorld, groundByCloserEnd);
        return true;
    }

    ValidateStrandIdToGroundedStrandIndex();
    const StrandLayout layout = hair.GetStrandLayout();
    kept.entryOfStrand.resize(strandCount);
    bool isUnchanged = strandCount == recordedCount;
    for (int strand = 0; strand < strandCount; ++strand) {
        int entry = FindGroundedStrand(ids[strand]);
        // A strand that had no root when it was recorded is grounded once it has one.
        if (entry >= 0 && kept.faces[entry] < 0 && layout[strand].vertexCount > 0) entry = -1;
        kept.entryOfStrand[strand] = entry;
        isUnchanged = isUnchanged && entry == strand;
    }
    if (isUnchanged) return false;

    InvalidateLookupTables();
    Grounding(*this, hair, hairToWorld, mesh, meshToWorld, groundByCloserEnd, &kept).Run();
    return true;
}

bool HairGrounder::GenerateSurfaceDependencies(IHair& groundingHair) const {
    const std::vector<int>& faces = GetArray<int>(StrandFaceIndices);
    const std::vector<Vector3f>& barycentrics = GetArray<Vector3f>(StrandFaceBarycentricCoordinates);
    if (faces.empty()) return false;

    const int count = static_cast<int>(faces.size());
    groundingHair.SetUseSurfaceDependency(true);
    groundingHair.SetStrandCount(count);
    const Span<MeshSurfacePosition> roots = groundingHair.WriteSurfaceDependencies();
    for (int g = 0; g < count; ++g) {
        // A record with too few coordinates has no root for the rest.
        roots[g] =
            g < std::ssize(barycentrics) ? MeshSurfacePosition{faces[g], barycentrics[g]} : MeshSurfacePosition{-1, {}};
    }
    return true;
}

void HairGrounder::ValidateStrandIdToGroundedStrandIndex() const {
    if (!strandIdToGroundedStrandIndex_.empty()) return;
    const std::vector<int>& ids = GetArray<int>(StrandIds);
    strandIdToGroundedStrandIndex_.Reserve(static_cast<int>(ids.size()));
    for (int g = 0; g < std::ssize(ids); ++g) {
        const auto id = static_cast<StrandId>(ids[g]);
        if (id != StrandIdInvalid && strandIdToGroundedStrandIndex_.Find(id) == StrandIdMap::NotFound) {
            strandIdToGroundedStrandIndex_.Set(id, g);
        }
    }
}

int HairGrounder::FindGroundedStrand(StrandId id) const {
    return id == StrandIdInvalid ? -1 : strandIdToGroundedStrandIndex_.Find(id);
}

bool HairGrounder::Apply(const IHair& groundingHair, IHair& hair, const Xform3f& hairToWorld,
                         const IPolygonMeshSA& mesh) const {
    QV_PROFILE_FUNCTION();
    if (GetArray<int>(StrandFaceIndices).empty() || GetArray<Vector3f>(StrandFaceBarycentricCoordinates).empty() ||
        GetArray<bool>(FlipStrands).empty()) {
        return true;
    }
    Attachment(*this, groundingHair, hair, hairToWorld, mesh).Run();
    if (Get<bool>(IsSettingTextureCoordinates)) {
        dynamic_cast<HairBaseSA&>(hair).SetTextureCoordinatesFromDistributionMesh(&mesh, 0, 0);
    }
    hair.InvalidateGeometryCache();
    return true;
}

}  // namespace Quorvel::Plumara
