/*
 * Stores a hair as separate arrays, some with a value per strand and others with a value per
 * vertex, and serves them through the interface of HairBaseSA. Callers either copy a range in or
 * out with the Get and Set methods, or work on a whole array through the spans of the Read and
 * Write methods. Optional components sit behind a use flag or test, and their spans are empty
 * while it is off. The strand layout ties the two kinds of array together, since it gives a
 * strand's first vertex and point count. Data derived from the topology, such as the strand of a
 * vertex, is cached and has to be invalidated when its source changes.
 */
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "Plumara/Private/Hair/HairBaseSA.h"
#include "Plumara/Private/Hair/StrandChannelInformation.h"
#include "Plumara/Private/Hair/StrandIdMap.h"

namespace Quorvel::Plumara {

/// The storage of a hair: one copy-on-write array a component. A concrete class adds `Instantiate`.
class CommonHairSA : public HairBaseSA {
public:
    using HairBaseSA::GetTextureCoordinates;
    using IHair::GetStrandChannelData;
    using IHair::GetStrandChannelNames;
    using IHair::GetStrandIds;
    using IHair::SetStrandChannelData;

    // The mutex and atomic members rule out an implicit copy constructor and assignment, so the
    // contents of another hair are taken over through this method.
    void CopyFrom(const IHair& source, bool copyGeometry = true, bool copyTopology = true, bool copySelection = true,
                  bool copyTextureCoordinates = true, bool copyStrandData = true) override;

    int GetStrandCount() const override;
    void SetStrandCount(int count) override;
    // There is no separate counter: the length of vertices_ is the vertex count. A direct resize
    // of that array therefore also changes the size that the frame cache is built to.
    int GetVertexCount() const override { return static_cast<int>(vertices_.Read().size()); }
    void SetVertexCount(int count) override;
    bool DeleteStrandsByIndicesImpl(const int* strandIndices, int count) override;

    bool GetVertices(int firstIndex, int count, Vector3f* result, CoordinateSpace space) const override;
    bool SetVertices(int firstIndex, int count, const Vector3f* values, CoordinateSpace space) override;
    // Gives the points in the space they are stored in, without conversion; GetVertices takes the
    // space that is wanted.
    Span<const Vector3f> ReadVertices() const override { return vertices_.Read(); }
    // The span cannot change the number of points, so the strand of each vertex stays right.
    // Vertex frames computed from the old points are not touched here; they stay as they were
    // until they are updated or reset.
    Span<Vector3f> WriteVertices() override { return vertices_.Write(); }

    bool GetStrandTopologies(int firstIndex, int count, StrandTopology* result) const override;
    bool SetStrandTopologies(int firstIndex, int count, const StrandTopology* values) override;
    bool GetStrandPointCounts(int firstIndex, int count, int* result) const override;
    bool GetStrandFirstVertexIndices(int firstIndex, int count, int* result) const override;
    bool GetVertexStrandIndices(int firstIndex, int count, int* result) const override;
    bool ValidateVertexStrandIndices() override;
    StrandLayout GetStrandLayout() const override;
    Span<StrandTopology> WriteStrandTopologies() override;

    void SetUseStrandIds(bool use) override;
    bool GetStrandIds(int firstIndex, int count, StrandId* result) const override;
    bool SetStrandIds(int firstIndex, int count, const StrandId* values) override;
    /// Takes the ids of a hair with as many strands, without copying them or building their map again.
    void ShareStrandIds(const CommonHairSA& source);
    bool GetStrandIndices(const StrandId* ids, int count, int* result) const override;
    Span<const StrandId> ReadStrandIds() const override { return ReadIf(usesStrandIds_, strandIds_); }

    bool GetSurfaceDependencies(int firstIndex, int count, MeshSurfacePosition* result) const override;
    bool SetSurfaceDependencies(int firstIndex, int count, const MeshSurfacePosition* values) override;
    Span<const MeshSurfacePosition> ReadSurfaceDependencies() const override;
    Span<MeshSurfacePosition> WriteSurfaceDependencies() override;

    void SetUseSurfaceDependency2Impl(bool use) override;
    bool GetSurfaceDependencies2Impl(int firstIndex, int count, SurfacePosition* result) const override;
    bool SetSurfaceDependencies2Impl(int firstIndex, int count, const SurfacePosition* values) override;
    Span<const SurfacePosition> ReadSurfaceDependencies2() const override;
    Span<SurfacePosition> WriteSurfaceDependencies2() override;

    bool GetGuideDependencies(int firstIndex, int count, GuideDependency* result) const override;
    bool SetGuideDependencies(int firstIndex, int count, const GuideDependency* values) override;
    // Gives the number of records in a range of strands, from which a caller can size the buffer
    // whose capacity GetGuideDependencies2Impl takes.
    bool GetGuideDependencies2TotalCountImpl(int firstIndex, int count, unsigned& result) const override;
    bool GetGuideDependencies2Impl(int firstIndex, int count, unsigned* firstGuideIndices, int guideCapacity,
                                   GuideDependency2* result) const override;
    bool SetGuideDependencies2Impl(int firstIndex, int count, const unsigned* firstGuideIndices, int guideCount,
                                   const GuideDependency2* values) override;
    GuideLists ReadGuideLists() const override { return usesGuideDependency_ ? GetStoredGuideLists() : GuideLists(); }

    bool GetStrandToObjectTransforms(int firstIndex, int count, Xform3f* result) const override;
    bool SetStrandToObjectTransforms(int firstIndex, int count, const Xform3f* values) override;
    Span<Xform3f> WriteStrandToObjectTransforms() override;

    void SetUseStrandRotations(bool use) override;
    bool GetStrandRotations(int firstIndex, int count, float* result) const override;
    bool SetStrandRotations(int firstIndex, int count, const float* values) override;
    bool GetStrandRotationsImpl(int firstIndex, int count, float* result, StrandDataType type) const override;
    bool SetStrandRotationsImpl(int firstIndex, int count, const float* values, StrandDataType type) override;
    Span<const float> ReadStrandRotations() const override { return ReadIf(HasStrandRotations(), strandRotations_); }
    // KeepRotationsOfStoredFrames has to come before the span is handed out, while the rotations
    // still have their old values. It runs even when the hair has no rotations and the span is
    // empty.
    Span<float> WriteStrandRotations() override {
        KeepRotationsOfStoredFrames();
        return WriteIf(HasStrandRotations(), strandRotations_);
    }

    void SetUseWidths(bool use) override;
    bool GetWidths(int firstIndex, int count, float* result) const override;
    bool SetWidths(int firstIndex, int count, const float* values) override;
    Span<const float> ReadWidths() const override { return ReadIf(usesWidths_, widths_); }
    // Empty until SetUseWidths(true) has been called, which is why ApplyWidths makes that call
    // before it asks for the span.
    Span<float> WriteWidths() override { return WriteIf(usesWidths_, widths_); }

    void SetUsesStrandGroups(bool use) override;
    bool GetStrandGroups(int firstIndex, int count, int* result) const override;
    bool SetStrandGroups(int firstIndex, int count, const int* values) override;
    Span<const int> ReadStrandGroups() const override { return ReadIf(usesStrandGroups_, strandGroups_); }
    Span<int> WriteStrandGroups() override { return WriteIf(usesStrandGroups_, strandGroups_); }

    int GetTextureCoordinateChannelCount() const override;
    void SetTextureCoordinateChannelCount(int count) override;
    StrandDataType GetTextureCoordinateDataType(int channelIndex) const override;
    // ApplyWidths fills its buffer with zeros before this call, because it goes on to evaluate the
    // radius map even after a false result.
    bool GetTextureCoordinates(int channelIndex, int firstIndex, int count, Vector3f* result,
                               StrandDataType type) const override;
    bool SetTextureCoordinates(int channelIndex, int firstIndex, int count, const Vector3f* values,
                               StrandDataType type) override;
    Span<const Vector3f> ReadTextureCoordinates(int channelIndex) const override;
    Span<Vector3f> WriteTextureCoordinates(int channelIndex, StrandDataType type) override;

    int GetStrandChannelCount(StrandDataType type) const override;
    void SetStrandChannelCount(StrandDataType type, int count) override;
    bool GetStrandChannelNames(StrandDataType type, int firstChannel, int count,
                               StrandChannelName* result) const override;
    bool SetStrandChannelNames(StrandDataType type, int firstChannel, int count,
                               const StrandChannelName* names) override;
    bool GetStrandChannelData(StrandDataType type, int channelIndex, int firstElement, int count,
                              float* result) const override;
    bool SetStrandChannelData(StrandDataType type, int channelIndex, int firstElement, int count,
                              const float* values) override;
    bool DeleteStrandChannels(StrandDataType type, const int* channelIndices, int count) override;
    Span<const float> ReadStrandChannel(StrandDataType type, int channelIndex) const override;
    Span<float> WriteStrandChannel(StrandDataType type, int channelIndex) override;

    /// Points at a channel value, or at the end of all channels; null beyond that.
    const float* GetStrandChannelDataRaw(StrandDataType type, int channelIndex, int element) const;

    // Selected, hidden and frozen strands are listed by id rather than by index, so a change in
    // the order of the strands does not alter what the lists refer to.
    int GetSelectedStrandCount() const override { return static_cast<int>(selectedStrandIds_.Read().size()); }
    bool GetSelectedStrandIds(int firstIndex, int count, StrandId* result) const override;
    bool SetSelectedStrandIds(const StrandId* ids, int count) override;
    int GetHiddenStrandCount() const override { return static_cast<int>(hiddenStrandIds_.Read().size()); }
    bool GetHiddenStrandIds(int firstIndex, int count, StrandId* result) const override;
    bool SetHiddenStrandIds(const StrandId* ids, int count) override;
    int GetFrozenStrandCount() const override { return static_cast<int>(frozenStrandIds_.Read().size()); }
    bool GetFrozenStrandIds(int firstIndex, int count, StrandId* result) const override;
    bool SetFrozenStrandIds(const StrandId* ids, int count) override;

    /// Checksums of the points, in the high half, and of the topology, in the low half.
    /// For a hair with ids they do not depend on the order of the strands.
    std::uint64_t GetTopologyAndGeometryCrc() const;

protected:
    Span<const Xform3f> ReadStoredTransforms() const override;
    Span<const StrandTopology> ReadStrandTopologies() const override;

    /// The strand of every vertex, built on first use; empty without topology.
    Span<const int> ReadVertexStrandIndices() const;
    /// Call after changing `strandTopologies_` or the size of `vertices_` directly.
    void InvalidateVertexStrandIndices();

    // Root positions come as two record types, each with an array of its own. GetUpOnRoot asks for
    // this type, whose faceIndex picks the triangle that sets the first frame's up direction.
    SharedArray<MeshSurfacePosition> surfaceDependencies_;
    SharedArray<SurfacePosition> surfaceDependencies2_;
    /// The records last given to `SetGuideDependencies`. Reading goes through the lists.
    SharedArray<GuideDependency> guideDependencies_;
    // Mutable, so that const methods can lock it.
    mutable std::mutex guideDependencies2Mutex_;
    /// Where each strand's list starts in `guideDependencies2_`.
    SharedArray<unsigned> guideDependency2Indices_;
    // The lists of all strands share this one array, so it has to change together with
    // guideDependency2Indices_. Starts left over from an earlier set would point at another
    // strand's guides.
    SharedArray<GuideDependency2> guideDependencies2_;
    // The list of channels is shared as one object, not channel by channel.
    Core::Shared_ThreadSafe<std::vector<TextureCoordinatesChannel>> textureCoordinates_;
    // Holds values per strand or per vertex, as strandRotationsDataType_ tells.
    // ComputeVertexFrames uses them as twists in the per-vertex case alone.
    SharedArray<float> strandRotations_;
    std::vector<StrandChannelInformation> vertexChannelInformation_;
    // The channels of one type lie in a single array, so offsets into it are 64-bit: 300 channels
    // of 10,000,000 values make 3,000,000,000 floats, more than an int can count.
    SharedArray<float> vertexChannelData_;
    std::vector<StrandChannelInformation> strandChannelInformation_;
    SharedArray<float> strandChannelData_;
    // One full width per vertex, not a radius. ApplyWidthProperties starts from twice the strand
    // radius, so a radius of 0.05 with a ramp value of 0.5 is stored as 0.05.
    SharedArray<float> widths_;
    SharedArray<StrandId> strandIds_;
    // Derived from strandIds_ and has to describe the same ids in the same order, or a lookup
    // would lead to the wrong strand.
    Core::Shared_ThreadSafe<StrandIdMap> strandIdsToIndices_;
    SharedArray<StrandId> selectedStrandIds_;
    SharedArray<StrandId> hiddenStrandIds_;
    SharedArray<StrandId> frozenStrandIds_;
    SharedArray<int> strandGroups_;
    // Mutable, so that const methods may change the stored points, for instance to convert them to
    // another space in place.
    mutable SharedArray<Vector3f> vertices_;
    SharedArray<StrandTopology> strandTopologies_;
    // Mutable because const paths can bring the transforms up to date: BuildVertexFrames is const
    // and validates them before it reads points in strand space.
    mutable SharedArray<Xform3f> strandToObjectTransforms_;

private:
    // Being nested, it has access to the private and protected members of a hair.
    class Deletion;

    // Tests the flag rather than the array: an unused component reads as empty whatever its array
    // still holds.
    template <class T>
    static Span<const T> ReadIf(bool used, const SharedArray<T>& array) {
        return used ? Span<const T>(array.Read()) : Span<const T>();
    }

    // Write is not called for an unused component, so an array shared with another hair is not
    // copied for nothing.
    template <class T>
    static Span<T> WriteIf(bool used, SharedArray<T>& array) {
        return used ? Span<T>(array.Write()) : Span<T>();
    }

    // Self is deduced as const or non-const, so one body serves readers and writers, and a const
    // hair gives a const reference. A type other than PerStrand selects the vertex channels.
    template <class Self>
    static auto& ChannelInformationOf(Self& self, StrandDataType type) {
        return type == PerStrand ? self.strandChannelInformation_ : self.vertexChannelInformation_;
    }

    // Has to choose by the same test as ChannelInformationOf, so that a channel index means the
    // same channel in both.
    template <class Self>
    static auto& ChannelDataOf(Self& self, StrandDataType type) {
        return type == PerStrand ? self.strandChannelData_ : self.vertexChannelData_;
    }

    /// Where a channel value lies in the data of its type; -1 for a negative channel or element.
    std::int64_t GetChannelOffset(StrandDataType type, int channelIndex, int element) const;
    /// The number of values that each channel of a type holds.
    int GetStoredChannelSize(StrandDataType type) const;
    /// Resizes the rotations, the float channels and the texture channels that are of one type.
    void ResizeTypedComponents(StrandDataType type, int count);
    bool HasTextureCoordinateChannel(int channelIndex) const;

    // Leaves out the test of usesGuideDependency_ that ReadGuideLists makes, so it gives the
    // stored lists even while guides are switched off.
    GuideLists GetStoredGuideLists() const { return {guideDependency2Indices_.Read(), guideDependencies2_.Read()}; }
    void ResizeGuideLists(int strandCount);

    /// Converts vertices from `firstIndex` on, in place, from the other space into `space`.
    void ConvertPoints(int firstIndex, Span<Vector3f> points, Span<const Xform3f> transforms,
                       CoordinateSpace space) const;

    // The strand index of each vertex: strands of 3 and 2 points give 0, 0, 0, 1, 1. Mutable
    // because the const ReadVertexStrandIndices builds it on first use.
    mutable SharedArray<int> vertexStrandIndices_;
    // Atomic, so it can be tested without the mutex. It may turn true only once the array is
    // complete, or a reader that skips the lock could see a partly filled one.
    mutable std::atomic<bool> vertexStrandIndicesValid_ = false;
    mutable std::mutex vertexStrandIndicesMutex_;
};

}  // namespace Quorvel::Plumara
