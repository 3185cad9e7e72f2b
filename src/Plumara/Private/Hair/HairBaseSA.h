#pragma once

#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

#include "Geometry/Native/IPolygonMeshSA.h"
#include "Plumara/Private/Hair/IHair.h"
#include "Plumara/Private/Hair/ITextureMapSA.h"
#include "Plumara/Private/Hair/SharedArray.h"
#include "Plumara/Private/Hair/StrandChannelType.h"

namespace Quorvel::Plumara {

class IHairRenderingProperties2;
class IHairRenderingPropertiesContainer;
template <class T>
class TimeSamples;

/// The switches, caches and algorithms of a hair; `CommonHairSA` adds the arrays.
/// Every hair of the system is one, and `dynamic_cast<HairBaseSA&>` is the way to it.
class HairBaseSA : public IHair {
public:
    static constexpr float DefaultWidth = 1;

    struct TextureCoordinatesChannel {
        StrandDataType dataType = PerStrand;
        SharedArray<Vector3f> coordinates;
    };

    /// The corner coordinates of the triangle that `GetStrandTextureCoordinate` last looked up.
    struct TriangleCornerCache {
        int triangleIndex = -1;
        Vector3f corners[3];
    };

    /// What to read from a file.
    struct HairComponentSelection {
        bool vertices = true;
        bool widths = true;  ///< Alembic files give their widths regardless.
        bool textureCoordinates = true;
        bool strandChannels = true;
        bool vertexChannels = true;
        bool strandGroups = true;
    };

    using IHair::GetStrandPoints;
    using IHair::GetTextureCoordinates;

    void CopyFrom(const IHair& source, bool copyGeometry = true, bool copyTopology = true, bool copySelection = true,
                  bool copyTextureCoordinates = true, bool copyStrandData = true) override;

    // Switches

    bool HasStrandIds() const override { return usesStrandIds_; }
    void SetUseStrandIds(bool use) override { usesStrandIds_ = use; }
    bool HasSurfaceDependency() const override { return usesSurfaceDependency_; }
    void SetUseSurfaceDependency(bool use) override { usesSurfaceDependency_ = use; }
    void SetUseSurfaceDependency2Impl(bool use) override { usesSurfaceDependency2_ = use; }
    bool HasGuideDependency() const override { return usesGuideDependency_; }
    void SetUsesGuideDependency(bool use) override { usesGuideDependency_ = use; }
    bool HasStrandTopology() const override { return usesStrandTopology_; }
    void SetUsesStrandTopology(bool use) override;
    int GetGlobalStrandPointCount() const override { return globalStrandPointCount_; }
    void SetGlobalStrandPointCount(int count) override { globalStrandPointCount_ = count; }
    bool HasStrandToObjectTransforms() const override { return usesStrandToObjectTransforms_; }
    void SetUseStrandToObjectTransforms(bool use) override { usesStrandToObjectTransforms_ = use; }
    bool HasStrandRotations() const override { return strandRotationsDataType_ != None; }
    void SetUseStrandRotations(bool use) override { SetStrandRotationsDataTypeImpl(use ? PerStrand : None); }
    StrandDataType GetStrandRotationsDataTypeImpl() const override { return strandRotationsDataType_; }
    void SetStrandRotationsDataTypeImpl(StrandDataType type) const override { strandRotationsDataType_ = type; }
    bool HasWidths() const override { return usesWidths_; }
    void SetUseWidths(bool use) override { usesWidths_ = use; }
    bool HasStrandGroups() const override { return usesStrandGroups_; }
    void SetUsesStrandGroups(bool use) override { usesStrandGroups_ = use; }

    /// Whether surface frames take their reference direction from the face's first edge instead of the X axis.
    bool HasTopologyOrientation() const { return usesTopologyOrientation_; }
    void SetUseTopologyOrientation(bool use) { usesTopologyOrientation_ = use; }

    // Properties and commands

    bool HasProperty(int id) const override;
    void SetUsesProperty(int id) override;
    bool GetPropertyValues(int id, int firstIndex, int count, void* result) const override;
    bool SetPropertyValues(int id, int firstIndex, int count, const void* values) override;
    int Execute(int) override { return 0; }
    bool ValidateStrandIdsToIndices__obsolete() override { return true; }
    void ValidateStrandToObjectTransforms__deprecated(bool force) override;
    bool DeleteStrands(const StrandId* ids, int count) override;

    // Coordinate spaces, points and bounds

    CoordinateSpace GetCoordinateSpace() const override { return coordinateSpace_; }
    void SetCoordinateSpace(CoordinateSpace space) const override;
    void SetCoordinateSpaceInternal(CoordinateSpace space) const override { coordinateSpace_ = space; }
    bool GetStrandPoints(int strandIndex, int firstPoint, int count, Vector3f* result,
                         CoordinateSpace space) const override;
    bool SetStrandPoints(int strandIndex, int firstPoint, int count, const Vector3f* values,
                         CoordinateSpace space) override;
    bool GetRootPositionsInObjectSpace(int firstIndex, int count, Vector3f* result) const override;
    Box3f GetBoundingBox() const override { return boundingBox_; }
    void InvalidateGeometryCache() override;

    /// Recomputes the bounds when they are stale, which switches the hair to object space. The mesh may be null.
    void ValidateBoundingBox(const IPolygonMeshSA* distributionMesh) const;
    void UpdateBoundingBoxInternal(const IPolygonMeshSA* distributionMesh) const;

    // Strand-to-object transforms

    Span<const Xform3f> ReadStrandToObjectTransforms() const override;

    /// Recomputes the frames of a range of strands (a count of -1: to the end) from their roots, whether stale or not.
    /// Without `recomputeSurface` or a mesh only those rooted on other strands change. With `keepStrandSpace` the
    /// points move along with their frames. False when a chain of strands is too deep, loops or leaves the range.
    bool UpdateStrandTransformationsFromDistributionMesh(const IPolygonMeshSA* mesh, int firstStrand = 0,
                                                         int count = -1, bool recomputeSurface = true,
                                                         bool keepStrandSpace = true);

    /// The same for the frames that are stale, and nothing when none are.
    bool ValidateStrandToObjectTransformsImpl(const IPolygonMeshSA* mesh, bool keepStrandSpace) const;

    /// Call after changing roots or rotations, or when the mesh has moved: marks its frames and the bounds as stale.
    void InvalidateSurfaceTransforms();

    /// After the frames were turned by the present rotations, or were copied with their rotations from strands whose
    /// frames were current: only a later change of the rotations turns them again.
    void ForgetRotationsOfStoredFrames() const;
    /// Turns the frames now by as much as the rotations have changed since they were turned, even where the frames
    /// are not yet marked stale: what is saved then holds the rotations that are saved with it.
    void TurnFramesByChangedRotations() const;

    /// The frame turned about its own Z axis; the frame itself for angles of at most 1e-5.
    static Xform3f GetTransformWithZRotation(const Xform3f& transform, float angle);

    /// The frame of a root on the mesh, moved along the normal by an optional displacement.
    Xform3f GetSurfaceTransformation(const IPolygonMeshSA& mesh, const MeshSurfacePosition& position,
                                     const float* displacement = nullptr) const;
    Xform3f GetSurfaceTransformation(const IPolygonMeshSA& mesh, const SurfacePosition& position,
                                     IPolygonMeshSA::GetSurfaceTransformationContext& context,
                                     const float* displacement = nullptr) const;

    /// The frame of a root on a triangle, from the normals of its vertices instead of those of its corners.
    Xform3f GetStrandTransform(const IPolygonMeshSA& mesh, int triangleIndex, const Vector3f& barycentric) const;

    // The length that each strand's share is taken of, where operators act less on shorter strands

    /// The longest strand of the whole hair that this hair stands for, such as the hair at the render count that a
    /// viewport shows a share of, or the longest guide that it grows from: so that those operators shape each strand
    /// alike in every share. 0 when the hair stands for itself, and its own longest strand is that length.
    float GetReferenceLength() const { return referenceLength_; }
    void SetReferenceLength(float length) { referenceLength_ = std::isfinite(length) && length > 0 ? length : 0; }
    /// The reference length, or for hair that stands for itself the length of its own longest strand.
    float GetLengthOfLongestInWhole() const;

    // Displacement of the roots along the normal, by (map value + minimum value) * offset

    float GetDisplacementOffset() const { return displacementOffset_; }
    /// 0 switches displacement off. Marks the surface frames as stale when it changes.
    void SetDisplacementOffset(float offset);
    const ITextureMapSA* GetDisplacementMap() const { return displacementMap_; }
    /// The map is not owned; without one every root moves by the offset.
    void SetDisplacementMap(const ITextureMapSA* map) { displacementMap_ = map; }
    int GetDisplacementTextureChannel() const { return displacementTextureChannel_; }
    void SetDisplacementTextureChannel(int channelIndex) { displacementTextureChannel_ = channelIndex; }
    bool IsDisplacementMapInverted() const { return invertDisplacementMap_; }
    void SetInvertDisplacementMap(bool invert) { invertDisplacementMap_ = invert; }
    float GetDisplacementMapMinimumValue() const { return displacementMapMinimumValue_; }
    void SetDisplacementMapMinimumValue(float value) { displacementMapMinimumValue_ = value; }

    // Vertex frames: at each point, in strand space, with the Z axis along the strand. The mesh may be null.

    /// The frames of one strand from its points in strand space. It bypasses the cache, which is four times the size of
    /// the vertices, so prefer it in a loop that needs each strand's frames once.
    void ComputeVertexFrames(int strandIndex, Span<const Vector3f> points, Span<Xform3f> frames,
                             const IPolygonMeshSA* mesh) const;

    /// The up direction of a strand's first frame.
    Vector3f GetStrandTransformUpDirection(int strandIndex, const IPolygonMeshSA* mesh) const;

    /// Sizes the cache and makes it private, after which threads may update the frames of different strands.
    void ValidateVertexToObjectTransformsSize() const;
    /// Rebuilds the cached frames of all strands. Nothing records that they are stale.
    void ValidateVertexToObjectTransformsSA(const IPolygonMeshSA* mesh) const;
    void UpdateVertexToObjectTransformsForStrand(int strandIndex, const IPolygonMeshSA* mesh) const;
    void UpdateVertexToObjectTransformsForStrand(int strandIndex, std::vector<Vector3f>& scratch,
                                                 const IPolygonMeshSA* mesh) const;
    /// Frees the cache.
    void ResetVertexToObjectTransforms();

    /// The whole cache, which is built without a mesh if it was never sized.
    Span<const Xform3f> ReadVertexToObjectTransforms() const;
    /// One cached frame. Throws `std::out_of_range` for an unknown vertex.
    const Xform3f& GetVertexToObjectTransform(int vertexIndex) const;
    /// A strand's cached frames. `strandToObject` may replace the strand's own transform on the way to object space.
    void GetStrandVertexTransforms(int strandIndex, std::vector<Xform3f>& result, const Xform3f* strandToObject,
                                   CoordinateSpace space) const;

    // Texture coordinates at the roots. A strand rooted on another takes the coordinate of that strand.

    int GetTextureChannelStartingIndex() const override { return 0; }

    /// False when the mesh lacks the channel or the hair has no roots.
    bool GetDistributionMeshTextureCoordinates(const IPolygonMeshSA& mesh, int meshChannel, int firstStrand, int count,
                                               Vector3f* result) const;
    /// The coordinate of one root on a triangle; zero when it is not on the mesh.
    Vector3f GetStrandTextureCoordinate(const IPolygonMeshSA& mesh, int meshChannel, int strandIndex,
                                        TriangleCornerCache& cache) const;
    /// Replaces the hair's texture channels by those of the mesh.
    bool SetAllTextureCoordinatesFromDistributionMesh(const IPolygonMeshSA& mesh);
    /// Fills one channel, adding it if need be. Needs roots on triangles.
    bool SetTextureCoordinatesFromDistributionMesh(const IPolygonMeshSA* mesh, int meshChannel, int hairChannel);
    bool SetTextureCoordinatesFromDistributionMesh(const IPolygonMeshSA* mesh, int meshChannel, int hairChannel,
                                                   std::vector<Vector3f>& scratch);
    /// A coordinate for each of `count` strands (-1: to the end), from the first source that has the channel: the hair,
    /// the mesh, each strand's first guide; failing all, the root position. The mesh and the guides may be null.
    bool GetTextureCoordinates(const IPolygonMeshSA* mesh, const IHair* guides, Vector3f* result, int channelIndex,
                               int firstStrand, int count) const;

    // Queries

    /// A channel's value at a strand point, or 0. Vertex colours need the mesh and give their grey value.
    float GetPointData(StrandChannelType type, int channelIndex, int strandIndex, int pointIndex,
                       const IPolygonMeshSA* distributionMesh) const;
    /// The values of three consecutive channels, or a vertex colour.
    Vector3f GetPointData3(StrandChannelType type, int channelIndex, int strandIndex, int pointIndex,
                           const IPolygonMeshSA* distributionMesh) const;

    /// The length of a strand in the space that it is stored in, and optionally that of each segment.
    float GetStrandLength(int strandIndex, float* segmentLengths = nullptr) const;

    /// The `count` strands whose roots are nearest to a point in object space, among `ids` or, when that is empty,
    /// among all. The distances, which may be null, are squared; spare entries get -1. False for an unknown id.
    bool GetClosestRoots(const Vector3f& point, int* strandIndices, float* distances, int count,
                         Span<const StrandId> ids = {}) const;

    /// Takes the strand groups from the per-strand channel "Groups"; false when there is none.
    bool ConvertGuideRootChannelToStrandGroups();

    /// False, with an assertion, when a strand lies outside the vertex array.
    bool CheckTopologyIntegrity() const;

    /// Replaces roots on triangles by the same places on polygons, which do not depend on how those are triangulated.
    /// False without roots on triangles. Throws for a root on a polygon of more than four corners.
    bool ConvertToNgonSurfaceDependency(const IPolygonMeshSA& distributionMesh);

    // Widths from rendering properties. The mesh, which only a vertex-colour channel needs, may be null.

    /// Sets the widths of the strands in the properties' groups.
    void ApplyWidthProperties(const IHairRenderingProperties2& properties, const IPolygonMeshSA* distributionMesh);

    /// Sets each strand's widths from the properties of its group.
    void ApplyWidthProperties(const IHairRenderingPropertiesContainer& container,
                              const IPolygonMeshSA* distributionMesh);

    // Hashes

    std::uint64_t GetTopologyHash() const override;
    /// The ids and the topologies may be null.
    static std::uint64_t GetStrandTopologyHash(int strandCount, const StrandId* strandIds,
                                               const StrandTopology* topologies, int globalStrandPointCount);
    /// The sum of the roots' triangle indices.
    std::uint64_t GetSurfaceDependencyHash() const;

    // Subsets and mixtures

    void GetSubset(IHair& target, const int* strandIndices, int count, const IPolygonMeshSA* mesh) const override;
    /// A random share of the strands, the same on every call. A fraction of 0 leaves the target as it is.
    void GetSubset(IHair& target, float fraction, const IPolygonMeshSA* mesh) const;
    /// The indices of the strands that `GetSubset` takes for a fraction, in order.
    std::vector<int> ChooseSubset(float fraction) const;

    /// Appends the strands of `other`, which is switched to this hair's space, with ids rehashed by the seed. Their
    /// channels, groups, rotations, polygon roots and all but three of their guides are left behind.
    void CombineWith(const IHair& other, int idSeed);
    /// Moves each strand towards the strand of `other` that has its id. Both hairs are switched to object space.
    void BlendWith(const IHair& other, float amount);

    // Files

    /// Whether the name is that of an Alembic file.
    static bool CanLoadFromFile(const wchar_t* path);
    /// Replaces the strands by the curves of a file or a sequence at their earliest time, in object space and without
    /// roots. False, with the hair unchanged, when there are none. Points stored mirrored in Z are mirrored back;
    /// `assumeMirroredInZ` is taken for an archive that does not say whether they are.
    bool LoadFromFile(const wchar_t* path, const HairComponentSelection& selection, bool assumeMirroredInZ = false);
    /// Switches ids on and gives each strand its index.
    void SetIncrementingStrandIds();
    /// Replaces the channels of a type by the earliest sample, unless that does not hold one whole channel a name.
    void SetLoadedStrandChannelData(StrandDataType type, Span<const std::wstring> names,
                                    const TimeSamples<float>& samples);

protected:
    /// The transforms as they are stored, stale or not.
    virtual Span<const Xform3f> ReadStoredTransforms() const = 0;
    /// Empty when the hair stores none.
    virtual Span<const StrandTopology> ReadStrandTopologies() const = 0;

    /// True when points in `space` differ from those stored.
    bool NeedsConversion(CoordinateSpace space) const {
        return space != coordinateSpace_ && usesStrandToObjectTransforms_;
    }

    /// The transform that takes a strand's points from the other space into `space`; the identity if it has none.
    static Xform3f GetConversion(Span<const Xform3f> transforms, int strandIndex, CoordinateSpace space);

    /// Keeps other readers from validating the transforms, which may replace their array.
    std::unique_lock<std::mutex> LockTransforms() const { return std::unique_lock(transformsMutex_); }

    /// Call before the rotations change: without roots to make them again, the frames are then turned by as much as
    /// the rotations have changed.
    void KeepRotationsOfStoredFrames();

    const ITextureMapSA* displacementMap_ = nullptr;
    bool invertDisplacementMap_ = false;
    float displacementOffset_ = 0;
    float referenceLength_ = 0;
    int displacementTextureChannel_ = 0;
    float displacementMapMinimumValue_ = 0;
    bool useFixedUpAxis_ = false;
    bool usesTopologyOrientation_ = false;

    /// The frames of strands rooted on other strands are current.
    mutable std::atomic<bool> strandTransformsValid_ = false;
    /// The frames of strands rooted on the mesh are current.
    mutable std::atomic<bool> surfaceTransformsValid_ = false;
    mutable std::atomic<bool> boundingBoxValid_ = false;

    bool usesWidths_ = false;
    bool usesStrandIds_ = false;
    bool usesStrandGroups_ = false;
    bool usesStrandTopology_ = false;
    /// For derived classes that keep a vertex lookup table.
    bool vertexLookupTableValid_ = false;
    bool usesStrandToObjectTransforms_ = false;
    bool usesSurfaceDependency_ = false;
    bool usesSurfaceDependency2_ = false;
    bool usesGuideDependency_ = false;
    bool usesGlobalPerStrandPointCount_ = true;
    int globalStrandPointCount_ = 0;
    mutable CoordinateSpace coordinateSpace_ = Strand;
    mutable StrandDataType strandRotationsDataType_ = None;
    mutable Box3f boundingBox_;
    /// For a hair without roots whose rotations have changed since its frames were turned, the rotation of each strand
    /// that its frame is turned by. Empty while the frames are turned by the present rotations, as they are when they
    /// were made from roots, loaded or copied from turned ones.
    mutable SharedArray<float> rotationsOfStoredFrames_;
    mutable std::atomic<bool> hasRotationsOfStoredFrames_ = false;

private:
    class TransformUpdate;

    /// For the const operations that change only how the hair is stored, in members that are mutable.
    HairBaseSA& Mutable() const { return const_cast<HairBaseSA&>(*this); }

    /// `SetCoordinateSpace` with the transforms as they are stored.
    void ConvertVertices(CoordinateSpace space) const;
    /// The index of the first of some points of a strand among all vertices; -1 when the strand does not have them.
    int FindStrandPoints(int strandIndex, int firstPoint, int count) const;
    Vector3f GetUpDirection(int strandIndex, Span<const Vector3f> points, const IPolygonMeshSA* mesh) const;
    /// A strand's points in strand space, converted into `scratch` if need be. Validates nothing.
    Span<const Vector3f> ReadStrandSpacePoints(int strandIndex, std::vector<Vector3f>& scratch) const;
    /// Sizes the cache without keeping its frames, and builds them all. The caller holds the cache's mutex.
    void BuildVertexFrames(const IPolygonMeshSA* mesh) const;
    bool HasVertexFrames() const { return vertexFrameCount_.load(std::memory_order_acquire) == GetVertexCount(); }

    mutable std::mutex transformsMutex_;
    mutable SharedArray<Xform3f> vertexToObjectTransforms_;
    /// The size of the cache, published once it may be used.
    mutable std::atomic<int> vertexFrameCount_ = 0;
    mutable std::mutex vertexFramesMutex_;
};

/// Throws `std::logic_error` for a null pointer or a barycentric coordinate that is NaN or positive infinity.
void CheckValidSurfaceDependencies(const MeshSurfacePosition* values, int count);

/// The bits of a number less the lowest three, so that nearly equal numbers hash alike.
std::uint32_t Hash(float value);

}  // namespace Quorvel::Plumara
