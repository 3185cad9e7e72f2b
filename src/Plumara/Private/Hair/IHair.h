#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "NativeTools/Span.h"
#include "Plumara/Private/Hair/GeometryTypes.h"
#include "Plumara/Private/Hair/GuideLists.h"
#include "Plumara/Private/Hair/StrandChannelName.h"
#include "Plumara/Private/Hair/StrandId.h"
#include "Plumara/Private/Hair/StrandLayout.h"

namespace Quorvel::Plumara {

/// A set of strands, hair or guides: polylines in one vertex array, with optional per-strand and per-vertex components.
///
/// To build one, switch its components on, set the strand count and the vertex count, and write the values. Range
/// operations take (first index, count); they answer false and change nothing when the range is not stored, and a
/// count of 0 always succeeds. Loops over all strands are better served by the `Read...` and `Write...` spans.
///
/// Any number of threads may read a hair. Copies share their arrays until one of them writes, so threads may write
/// disjoint ranges of an array only once it is private: call its `Write...` operation before the loop.
///
/// The renderer's translator is a separate module that calls through the virtual table: never reorder it.
class IHair {
public:
    enum StrandDataType : std::int32_t {
        PerStrand = 0,
        PerVertex = 1,
        /// One value for the whole hair.
        PerHair = 2,
        None = 3,
    };

    enum CoordinateSpace : std::int32_t {
        /// Relative to the strand's own frame. The same as `Object` for a hair without transforms.
        Strand = 0,
        Object = 1,
    };

    /// The ids of the property operations, each with the operations that know it and the value that they take.
    enum Property : std::int32_t {
        /// Has: vertex frames are set up against the Y axis, not carried along the strand.
        FixedUpAxisProperty = 0,
        /// Get: an `unsigned`, the number of guide entries of the range.
        GuideCountProperty = 1,
        /// Get: a `GuideListsResult`.
        GetGuideListsProperty = 2,
        /// Set: a `GuideListsValues`.
        SetGuideListsProperty = 3,
        /// Get: a `Vector3f` a strand, its first point in object space.
        RootPositionsProperty = 4,
        /// Get: one `StrandDataType`.
        RotationsDataTypeProperty = 5,
        /// Get: a `RotationsResult`. Set: a `RotationsValues`.
        RotationsProperty = 6,
        /// Set: see `ValidateStrandToObjectTransforms`. The value is the mesh, and the first index its flag.
        ValidateTransformsProperty = 7,
        /// Set: an `int` for each strand to delete.
        DeleteStrandsProperty = 8,
        /// Has, SetUses (on), Get and Set: a `SurfacePosition` a strand.
        SurfaceDependency2Property = 9,
        /// SetUses: switches polygon surface dependencies off.
        NoSurfaceDependency2Property = 10,
    };

    struct GuideListsResult {
        unsigned* firstGuideIndices;
        int guideCapacity;
        GuideDependency2* guides;
    };

    struct GuideListsValues {
        const unsigned* firstGuideIndices;
        int guideCount;
        const GuideDependency2* guides;
    };

    struct RotationsResult {
        float* values;
        StrandDataType type;
    };

    struct RotationsValues {
        const float* values;
        StrandDataType type;
    };

    /// Shares the chosen groups of components with `source`, which must have the same storage class. Geometry is
    /// vertices, rotations and widths; topology also holds transforms, dependencies and ids; strand data is channels
    /// and groups.
    virtual void CopyFrom(const IHair& source, bool copyGeometry = true, bool copyTopology = true,
                          bool copySelection = true, bool copyTextureCoordinates = true,
                          bool copyStrandData = true) = 0;

    // Counts and vertices

    /// The number of topologies, else of roots, else the vertex count over the global point count.
    virtual int GetStrandCount() const = 0;
    /// Resizes every per-strand component that is on.
    virtual void SetStrandCount(int count) = 0;
    virtual int GetVertexCount() const = 0;
    /// Resizes every per-vertex component that is on. New vertices are not initialised.
    virtual void SetVertexCount(int count) = 0;
    virtual bool GetVertices(int firstIndex, int count, Vector3f* result, CoordinateSpace space) const = 0;
    virtual bool SetVertices(int firstIndex, int count, const Vector3f* values, CoordinateSpace space) = 0;
    /// The strand of each vertex, or -1 for a vertex that no strand owns.
    virtual bool GetVertexStrandIndices(int firstIndex, int count, int* result) const = 0;
    /// Builds the table behind `GetVertexStrandIndices` now instead of on first use.
    virtual bool ValidateVertexStrandIndices() = 0;
    /// A range beyond the stored topologies gives the global point count.
    virtual bool GetStrandPointCounts(int firstIndex, int count, int* result) const = 0;
    virtual bool GetStrandFirstVertexIndices(int firstIndex, int count, int* result) const = 0;
    virtual bool GetStrandPoints(int strandIndex, int firstPoint, int count, Vector3f* result,
                                 CoordinateSpace space) const = 0;
    virtual bool SetStrandPoints(int strandIndex, int firstPoint, int count, const Vector3f* values,
                                 CoordinateSpace space) = 0;

    // Strand ids

    virtual bool HasStrandIds() const = 0;
    virtual void SetUseStrandIds(bool use) = 0;
    virtual bool GetStrandIds(int firstIndex, int count, StrandId* result) const = 0;
    /// Ids stay unique: one that another strand keeps is rehashed until it is free.
    virtual bool SetStrandIds(int firstIndex, int count, const StrandId* values) = 0;
    /// The index of each id, or -1. True when all were found.
    virtual bool GetStrandIndices(const StrandId* ids, int count, int* result) const = 0;
    virtual bool ValidateStrandIdsToIndices__obsolete() = 0;

    // Roots on the triangles of the distribution mesh; see also StrandRoot.h

    virtual bool HasSurfaceDependency() const = 0;
    /// Only sets the flag; `SetStrandCount` sizes the array.
    virtual void SetUseSurfaceDependency(bool use) = 0;
    virtual bool GetSurfaceDependencies(int firstIndex, int count, MeshSurfacePosition* result) const = 0;
    virtual bool SetSurfaceDependencies(int firstIndex, int count, const MeshSurfacePosition* values) = 0;

    /// The bounds in object space as `HairBaseSA::ValidateBoundingBox` last found them.
    virtual Box3f GetBoundingBox() const = 0;

    // Guide dependencies

    virtual bool HasGuideDependency() const = 0;
    /// Only sets the flag; `SetStrandCount` sizes the arrays.
    virtual void SetUsesGuideDependency(bool use) = 0;
    virtual bool GetGuideDependencies(int firstIndex, int count, GuideDependency* result) const = 0;
    /// Moves the lists of all later strands, so write many strands in one call.
    virtual bool SetGuideDependencies(int firstIndex, int count, const GuideDependency* values) = 0;

    // Topology

    virtual bool HasStrandTopology() const = 0;
    /// Only sets the flag; `SetStrandCount` sizes the array.
    virtual void SetUsesStrandTopology(bool use) = 0;
    /// Derived from the global point count when none are stored.
    virtual bool GetStrandTopologies(int firstIndex, int count, StrandTopology* result) const = 0;
    /// Throws `std::logic_error` past the last stored topology.
    virtual bool SetStrandTopologies(int firstIndex, int count, const StrandTopology* values) = 0;
    /// The points a strand has when no topology is stored.
    virtual int GetGlobalStrandPointCount() const = 0;
    virtual void SetGlobalStrandPointCount(int count) = 0;

    // Strand-to-object transforms

    virtual bool HasStrandToObjectTransforms() const = 0;
    /// Only sets the flag; `SetStrandCount` sizes the array.
    virtual void SetUseStrandToObjectTransforms(bool use) = 0;
    /// Validates them first, without a mesh. Identities when they are off; throws `std::out_of_range` past the end.
    virtual bool GetStrandToObjectTransforms(int firstIndex, int count, Xform3f* result) const = 0;
    /// Throws `std::out_of_range` past the end, or when they are off.
    virtual bool SetStrandToObjectTransforms(int firstIndex, int count, const Xform3f* values) = 0;
    /// Always throws.
    virtual void ValidateStrandToObjectTransforms__deprecated(bool force) = 0;

    // Rotations about the strand's Z axis, in radians

    virtual bool HasStrandRotations() const = 0;
    /// Switches on one rotation a strand, or switches them off.
    virtual void SetUseStrandRotations(bool use) = 0;
    /// The values as they are stored, whatever their data type; zeros when they are off.
    virtual bool GetStrandRotations(int firstIndex, int count, float* result) const = 0;
    virtual bool SetStrandRotations(int firstIndex, int count, const float* values) = 0;

    // Widths, one a vertex

    virtual bool HasWidths() const = 0;
    /// Widths are 1 when switched on; those of vertices added later are 0.
    virtual void SetUseWidths(bool use) = 0;
    /// Ones when there are none.
    virtual bool GetWidths(int firstIndex, int count, float* result) const = 0;
    virtual bool SetWidths(int firstIndex, int count, const float* values) = 0;

    /// The space in which the vertices are stored.
    virtual CoordinateSpace GetCoordinateSpace() const = 0;
    /// Converts the stored vertices, so it counts as writing. Does nothing to strands without transforms.
    virtual void SetCoordinateSpace(CoordinateSpace space) const = 0;

    // Texture coordinates

    virtual int GetTextureCoordinateChannelCount() const = 0;
    /// A new channel is per strand and has no coordinates.
    virtual void SetTextureCoordinateChannelCount(int count) = 0;
    /// `None` when there is no such channel.
    virtual StrandDataType GetTextureCoordinateDataType(int channelIndex) const = 0;
    /// Converts to `type`. A vertex takes its strand's u and v, and its position along the strand as w.
    virtual bool GetTextureCoordinates(int channelIndex, int firstIndex, int count, Vector3f* result,
                                       StrandDataType type) const = 0;
    /// Makes the channel one of `type`, without converting the coordinates outside the range.
    virtual bool SetTextureCoordinates(int channelIndex, int firstIndex, int count, const Vector3f* values,
                                       StrandDataType type) = 0;

    // Float channels. Those of a type lie back to back, and a range may run on from one into the next.

    virtual int GetStrandChannelCount(StrandDataType type) const = 0;
    virtual bool GetStrandChannelNames(StrandDataType type, int firstChannel, int count,
                                       StrandChannelName* result) const = 0;
    virtual bool GetStrandChannelData(StrandDataType type, int channelIndex, int firstElement, int count,
                                      float* result) const = 0;
    virtual void SetStrandChannelCount(StrandDataType type, int count) = 0;
    virtual bool SetStrandChannelData(StrandDataType type, int channelIndex, int firstElement, int count,
                                      const float* values) = 0;
    virtual bool SetStrandChannelNames(StrandDataType type, int firstChannel, int count,
                                       const StrandChannelName* names) = 0;
    virtual bool DeleteStrandChannels(StrandDataType type, const int* channelIndices, int count) = 0;

    // Selected, hidden and frozen strands. A hair without ids names them by index.

    virtual int GetSelectedStrandCount() const = 0;
    virtual bool GetSelectedStrandIds(int firstIndex, int count, StrandId* result) const = 0;
    virtual bool SetSelectedStrandIds(const StrandId* ids, int count) = 0;
    virtual int GetHiddenStrandCount() const = 0;
    virtual bool GetHiddenStrandIds(int firstIndex, int count, StrandId* result) const = 0;
    virtual bool SetHiddenStrandIds(const StrandId* ids, int count) = 0;
    virtual int GetFrozenStrandCount() const = 0;
    virtual bool GetFrozenStrandIds(int firstIndex, int count, StrandId* result) const = 0;
    virtual bool SetFrozenStrandIds(const StrandId* ids, int count) = 0;

    /// Call after moving points: marks the bounds and the frames of strands rooted on other strands as stale.
    virtual void InvalidateGeometryCache() = 0;
    /// Changes when strands are added, removed or reordered.
    virtual std::uint64_t GetTopologyHash() const = 0;
    /// A hook for commands of derived classes; the container answers 0.
    virtual int Execute(int command) = 0;

    // Properties; see `Property`. An id that an operation does not know answers false, or makes `SetUsesProperty`
    // throw.

    virtual bool HasProperty(int id) const = 0;
    virtual void SetUsesProperty(int id) = 0;
    virtual bool GetPropertyValues(int id, int firstIndex, int count, void* result) const = 0;
    virtual bool SetPropertyValues(int id, int firstIndex, int count, const void* values) = 0;

    // Strand groups

    virtual bool HasStrandGroups() const = 0;
    virtual void SetUsesStrandGroups(bool use) = 0;
    /// Zeros when there are none.
    virtual bool GetStrandGroups(int firstIndex, int count, int* result) const = 0;
    virtual bool SetStrandGroups(int firstIndex, int count, const int* values) = 0;

    /// Deletes strands by id, or by index when the hair has no ids. An unknown id answers false and deletes nothing.
    virtual bool DeleteStrands(const StrandId* ids, int count) = 0;

    virtual ~IHair() = default;

    /// A new, empty hair of the same class, which the caller owns.
    virtual IHair* Instantiate() const = 0;

    /// Fills `target` with the listed strands, in list order. Groups, the id sets, polygon roots and all but three
    /// guides of a strand are left behind. The mesh, which may be null, serves to validate the transforms.
    virtual void GetSubset(IHair& target, const int* strandIndices, int count, const IPolygonMeshSA* mesh) const = 0;

    // What the properties stand for

    /// Indices may come in any order and may repeat. Those that name no strand are passed over with a warning.
    virtual bool DeleteStrandsByIndicesImpl(const int* strandIndices, int count) = 0;
    /// The mesh's texture channel that becomes the hair's first.
    virtual int GetTextureChannelStartingIndex() const = 0;
    /// Records the space without converting the vertices.
    virtual void SetCoordinateSpaceInternal(CoordinateSpace space) const = 0;
    virtual bool GetGuideDependencies2TotalCountImpl(int firstIndex, int count, unsigned& result) const = 0;
    /// The lists of a range back to back, and where each starts in `result`.
    virtual bool GetGuideDependencies2Impl(int firstIndex, int count, unsigned* firstGuideIndices, int guideCapacity,
                                           GuideDependency2* result) const = 0;
    /// The starts must begin at 0 and never decrease.
    virtual bool SetGuideDependencies2Impl(int firstIndex, int count, const unsigned* firstGuideIndices, int guideCount,
                                           const GuideDependency2* values) = 0;
    virtual bool GetRootPositionsInObjectSpace(int firstIndex, int count, Vector3f* result) const = 0;
    /// The rotations converted to `type`; false when they are off.
    virtual bool GetStrandRotationsImpl(int firstIndex, int count, float* result, StrandDataType type) const = 0;
    /// Converts the stored rotations to `type`, then writes.
    virtual bool SetStrandRotationsImpl(int firstIndex, int count, const float* values, StrandDataType type) = 0;
    virtual bool GetSurfaceDependencies2Impl(int firstIndex, int count, SurfacePosition* result) const = 0;
    virtual bool SetSurfaceDependencies2Impl(int firstIndex, int count, const SurfacePosition* values) = 0;
    /// Switches roots on polygons, which take precedence over roots on triangles, and sizes their array.
    virtual void SetUseSurfaceDependency2Impl(bool use) = 0;
    virtual StrandDataType GetStrandRotationsDataTypeImpl() const = 0;
    /// Records the type without converting the values.
    virtual void SetStrandRotationsDataTypeImpl(StrandDataType type) const = 0;

    // Whole arrays, as they are stored; empty for a component that is off.
    //
    // `Write...` makes its array private first, which may move it: take a writable span before any read-only span of
    // the same array. A span lasts until its array is resized, or the hair is copied to or from.

    virtual StrandLayout GetStrandLayout() const = 0;
    /// In the space that `GetCoordinateSpace` names.
    virtual Span<const Vector3f> ReadVertices() const = 0;
    virtual Span<Vector3f> WriteVertices() = 0;
    virtual Span<StrandTopology> WriteStrandTopologies() = 0;
    /// Validates them first, without a mesh.
    virtual Span<const Xform3f> ReadStrandToObjectTransforms() const = 0;
    virtual Span<Xform3f> WriteStrandToObjectTransforms() = 0;
    virtual Span<const MeshSurfacePosition> ReadSurfaceDependencies() const = 0;
    virtual Span<MeshSurfacePosition> WriteSurfaceDependencies() = 0;
    virtual Span<const SurfacePosition> ReadSurfaceDependencies2() const = 0;
    virtual Span<SurfacePosition> WriteSurfaceDependencies2() = 0;
    virtual GuideLists ReadGuideLists() const = 0;
    virtual Span<const StrandId> ReadStrandIds() const = 0;
    virtual Span<const int> ReadStrandGroups() const = 0;
    virtual Span<int> WriteStrandGroups() = 0;
    /// Of the type that `GetStrandRotationsDataTypeImpl` names.
    virtual Span<const float> ReadStrandRotations() const = 0;
    virtual Span<float> WriteStrandRotations() = 0;
    virtual Span<const float> ReadWidths() const = 0;
    virtual Span<float> WriteWidths() = 0;
    /// Of the type that `GetTextureCoordinateDataType` names.
    virtual Span<const Vector3f> ReadTextureCoordinates(int channelIndex) const = 0;
    /// Makes an existing channel one of `type`, padded with zeros to a coordinate a strand or a vertex.
    virtual Span<Vector3f> WriteTextureCoordinates(int channelIndex, StrandDataType type) = 0;
    /// The values of one float channel.
    virtual Span<const float> ReadStrandChannel(StrandDataType type, int channelIndex) const = 0;
    virtual Span<float> WriteStrandChannel(StrandDataType type, int channelIndex) = 0;

    // Conveniences

    /// The strand count for `PerStrand`, otherwise the vertex count.
    int GetElementCount(StrandDataType type) const { return type == PerStrand ? GetStrandCount() : GetVertexCount(); }
    /// -1 when the hair cannot tell.
    int GetStrandPointCount(int strandIndex) const;
    /// -1 when the hair cannot tell.
    int GetStrandFirstVertexIndex(int strandIndex) const;
    std::vector<Vector3f> GetStrandPoints(int strandIndex, CoordinateSpace space) const;
    /// One for every strand; zeros when the hair has no ids.
    std::vector<StrandId> GetStrandIds() const;
    /// One for every strand; zeros when the channel cannot be read.
    std::vector<Vector3f> GetStrandTextureCoordinates(int channelIndex) const;

    bool HasSurfaceDependency2() const { return HasProperty(SurfaceDependency2Property); }

    /// Recomputes the transforms that are stale. Without a mesh those of strands rooted on the mesh stay as they are,
    /// and count as valid from then on. With `keepStrandSpace` the points move along with their frames.
    bool ValidateStrandToObjectTransforms(const IPolygonMeshSA* mesh, bool keepStrandSpace = false) const;

    bool DeleteStrandsByIndices(Span<const int> strandIndices) {
        return DeleteStrandsByIndicesImpl(strandIndices.data(), strandIndices.size());
    }

    /// The first channel of exactly that name, or -1.
    int GetChannelIndex(StrandDataType type, std::wstring_view name) const;
    /// The names of all channels of a type.
    std::vector<StrandChannelName> GetStrandChannelNames(StrandDataType type) const;
    /// A strand's value of a per-strand channel, or 0.
    float GetStrandChannelData(int channelIndex, int strandIndex) const;
    /// A strand point's value of a per-vertex channel, or 0.
    float GetStrandChannelData(int channelIndex, int strandIndex, int pointIndex) const;
    /// A vertex's value of a per-vertex channel, or 0.
    float GetVertexChannelData(int channelIndex, int vertexIndex) const;
    bool SetStrandChannelData(int channelIndex, int strandIndex, float value);
    bool SetStrandChannelData(int channelIndex, int strandIndex, int pointIndex, float value);
    /// Fills whole channels. A count of -1 means up to the last channel.
    void SetStrandChannelAllData(StrandDataType type, int firstChannel, int channelCount, float value);
    /// `baseName`, followed by the lowest number from 1 on that makes it unique if it is not.
    std::wstring GetUniqueStrandChannelName(StrandDataType type, std::wstring_view baseName) const;
    /// Names a channel uniquely; its own present name counts as taken.
    void SetUniqueStrandChannelName(StrandDataType type, int channelIndex, std::wstring_view name);

    /// Replaces the contents of a set or vector of ids.
    template <class Set>
    void GetSelectedStrandIdSet(Set& ids) const {
        CollectIds(&IHair::GetSelectedStrandIds, GetSelectedStrandCount(), ids, true);
    }
    template <class Set>
    void GetHiddenStrandIdSet(Set& ids, bool clear = true) const {
        CollectIds(&IHair::GetHiddenStrandIds, GetHiddenStrandCount(), ids, clear);
    }
    template <class Set>
    void GetFrozenStrandIdSet(Set& ids, bool clear = true) const {
        CollectIds(&IHair::GetFrozenStrandIds, GetFrozenStrandCount(), ids, clear);
    }

    /// Stores the ids of a vector in their order, and those of a set in ascending order.
    template <class Container>
    void SetSelectedStrandIdSet(const Container& ids) {
        StoreIds(&IHair::SetSelectedStrandIds, ids);
    }
    template <class Container>
    void SetHiddenStrandIdSet(const Container& ids) {
        StoreIds(&IHair::SetHiddenStrandIds, ids);
    }
    template <class Container>
    void SetFrozenStrandIdSet(const Container& ids) {
        StoreIds(&IHair::SetFrozenStrandIds, ids);
    }

private:
    template <class Set>
    void CollectIds(bool (IHair::*get)(int, int, StrandId*) const, int count, Set& ids, bool clear) const {
        std::vector<StrandId> stored(count);
        (this->*get)(0, count, stored.data());
        if (clear) ids.clear();
        for (const StrandId id : stored) ids.insert(ids.end(), id);
    }

    template <class Container>
    void StoreIds(bool (IHair::*set)(const StrandId*, int), const Container& ids) {
        std::vector<StrandId> stored(ids.begin(), ids.end());
        // The order of a hash set must not reach a saved scene.
        if constexpr (requires { ids.hash_function(); }) std::sort(stored.begin(), stored.end());
        (this->*set)(stored.data(), static_cast<int>(stored.size()));
    }
};

}  // namespace Quorvel::Plumara
