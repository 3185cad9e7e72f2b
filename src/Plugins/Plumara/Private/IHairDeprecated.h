#pragma once

#include <memory>

#include "Plugins/HostMatrix.h"
#include "Plugins/HostMesh.h"
#include "Plugins/Plumara/Private/EngineTypes.h"

namespace Quorvel::Plugins::Plumara {

class IGuides2;

/// A strand's root on the distribution mesh in the host's precision, as older scenes store it.
struct SurfaceDependency {
    std::uint16_t unused = 0;
    std::int32_t faceIndex = -1;
    HostVector barycentricCoordinate;
};
static_assert(sizeof(SurfaceDependency) == 32);

inline MeshSurfacePosition GetCommonValue(const SurfaceDependency& root) {
    return {root.faceIndex, Plugins::GetCommonValue(root.barycentricCoordinate)};
}

using Plugins::GetCommonValue;
using Plugins::GetHostValue;

/// A hair seen one element at a time and in the host's value types. New code uses `IHair`, which works on ranges.
/// Points are in the space that the hair stores them in, unless an operation's name says otherwise.
///
/// Other plug-ins call through the virtual table: never reorder it.
class IHair__deprecated {
public:
    /// Shares the chosen groups of components with `source`, which must be of this family of classes.
    virtual void CopyFrom__deprecated(const IHair__deprecated& source, bool copyGeometry = true,
                                      bool copyTopology = true, bool copySelection = true,
                                      bool copyChannels = true) = 0;
    /// A copy of the same class, which the caller owns.
    virtual IHair__deprecated* Clone(bool copyGeometry = true, bool copyTopology = true, bool copySelection = true,
                                     bool copyChannels = true) const = 0;
    /// Drops the strands; the switches and the channel names stay.
    virtual void Clear() = 0;

    virtual int GetStrandCount__deprecated() const = 0;
    virtual void SetStrandCount__deprecated(int count, bool keep = true) = 0;

    virtual bool UsesStrandTopology() const = 0;
    virtual void UsesStrandTopology(bool use) = 0;
    /// Throws `std::out_of_range` for an unknown strand.
    virtual const StrandTopology& GetStrandTopology(unsigned strandIndex) const = 0;
    virtual void SetStrandTopology(unsigned strandIndex, const StrandTopology& topology) = 0;

    virtual bool UsesPerStrandTransformations() const = 0;
    virtual void UsesPerStrandTransformations(bool use) = 0;
    virtual HostMatrix GetStrandTransform(unsigned strandIndex) const = 0;
    virtual void SetStrandTransform(unsigned strandIndex, const HostMatrix& transform) = 0;
    virtual void SetStrandTransforms(const HostMatrix* transforms, unsigned count, unsigned firstIndex) = 0;
    /// Always throws.
    virtual void UpdateStrandTransformationsFromDistributionMesh__deprecated(int firstStrand, int count) = 0;

    virtual bool IsUsingPerStrandRotationAngles() const = 0;
    virtual void SetUsingPerStrandRotationAngles(bool use) = 0;
    virtual float GetPerStrandRotationAngle(unsigned strandIndex) const = 0;
    virtual void SetPerStrandRotationAngle(unsigned strandIndex, float angle) = 0;

    virtual bool KeepsSurfaceDependency() const = 0;
    virtual void KeepsSurfaceDependency(bool keep) = 0;
    /// Throws `std::out_of_range` for an unknown strand.
    virtual SurfaceDependency GetSurfaceDependency__deprecated(unsigned strandIndex) const = 0;
    virtual void SetSurfaceDependency__deprecated(unsigned strandIndex, const SurfaceDependency& dependency) = 0;
    virtual void SetSurfaceDependencies(const SurfaceDependency* source, unsigned count,
                                        unsigned destinationStartIndex) = 0;
    virtual const HostTriangleMeshAccessHandle& GetDistributionMesh() const = 0;
    virtual void SetDistributionMesh(const HostTriangleMeshAccessHandle& mesh) = 0;

    virtual bool KeepsGuideDependency() const = 0;
    virtual void KeepsGuideDependency(bool keep) = 0;
    /// Throws `std::out_of_range` for an unknown strand.
    virtual GuideDependency GetGuideDependency__deprecated(unsigned strandIndex) const = 0;
    virtual void SetGuideDependency__deprecated(unsigned strandIndex, const GuideDependency& dependency) = 0;
    virtual IHair__deprecated* GetGuidesDeprecated() const = 0;
    /// Takes ownership.
    virtual void SetGuidesDeprecated(IHair__deprecated* guides) = 0;

    virtual bool UsesTopologyOrientation() const = 0;
    virtual void UsesTopologyOrientation(bool use) = 0;
    virtual bool UsesGlobalPerStrandPointCount() const = 0;
    virtual void UsesGlobalPerStrandPointCount(bool use) = 0;
    virtual void SetGlobalStrandPointCount__deprecated(int count) = 0;
    virtual int GetGlobalStrandPointCount__deprecated() const = 0;
    /// -1 when the hair cannot tell.
    virtual int GetStrandPointCount__deprecated(unsigned strandIndex) const = 0;

    virtual int GetVertexCount__deprecated(bool unused = false) const = 0;
    /// Without `keep` all vertices start at zero.
    virtual void SetVertexCount__deprecated(int count, bool keep = true) = 0;
    /// Appends nothing: it refreshes the lookup table and the bounds after the vertices have changed.
    virtual void AppendVerts(const HostVector* vertices, int count) = 0;
    /// Throws `std::out_of_range` for an unknown vertex.
    virtual HostVector GetVertex__deprecated(unsigned vertexIndex) const = 0;
    /// A hair holds one moment, so every time gives the same vertex.
    virtual HostVector GetVertex__deprecated(unsigned vertexIndex, float time) const = 0;
    /// Null: the points are not stored in the host's precision.
    virtual const HostVector* GetStrandPointsDeprecated(unsigned strandIndex) const = 0;
    virtual void SetVertex__deprecated(unsigned vertexIndex, const HostVector& position) = 0;
    virtual HostVector GetStrandPoint__deprecated(unsigned strandIndex, unsigned pointIndex) const = 0;
    virtual void SetStrandPoint__deprecated(unsigned strandIndex, unsigned pointIndex, const HostVector& position) = 0;
    virtual HostVector GetStrandPointInObjectCoordinates(unsigned strandIndex, unsigned pointIndex) const = 0;

    /// Null unless these strands are guides.
    virtual IGuides2* AsGuides() const = 0;

    virtual bool UsesVertexLookupTable() const = 0;
    virtual void UsesVertexLookupTable(bool use) = 0;
    virtual void UpdateVertexLookupTable() = 0;
    /// 0 when the hair cannot tell.
    virtual unsigned GetFirstVertexIndex(unsigned strandIndex) const = 0;

    virtual void UpdateBoundingBox() = 0;
    virtual void GetBoundingBox__deprecated(Box3f& box, bool unused = false) const = 0;

    /// The distribution mesh's texture channels; without a mesh 1 when the hair has coordinates of its own.
    virtual int GetMappingChannelCount() const = 0;
    /// One coordinate for every strand; false, with `result` untouched, when the hair lacks the channel.
    virtual bool GetTextureCoordinates__deprecated2(HostVector* result, int channelIndex) const = 0;
    /// From the first source that there is: the hair's channel, its channel 0, the distribution mesh, the strand's
    /// first guide, the origin of its frame, the point itself.
    virtual HostVector GetTextureCoordinate(unsigned strandIndex, unsigned pointIndex, int channelIndex) const = 0;
    virtual HostVector GetTextureCoordinate(unsigned vertexIndex, int channelIndex) const = 0;

    /// Records an assertion and gives 0; see `HairBaseSA::GetPointData`.
    virtual float GetPointData__deprecated(StrandChannelType type, unsigned strandIndex, unsigned pointIndex,
                                           int channelIndex) const = 0;
    virtual int GetImplementationVersion() const = 0;

    virtual const Xform3f& GetVertexToObjectTransform(int vertexIndex) const = 0;
    virtual void ValidateVertexToObjectTransforms() = 0;
    virtual void InvalidateVertexToObjectTransforms() = 0;

    virtual bool IsUsingCustomTextureCoordinates() const = 0;
    /// Leaves the hair with one texture channel, or with none.
    virtual void SetUsingCustomTextureCoordinates(bool use) = 0;
    /// Writes to channel 0.
    virtual void SetTextureCoordinate(unsigned strandIndex, unsigned pointIndex, const HostVector& coordinate) = 0;

    virtual void InvalidateGeometryCache__deprecated() = 0;
    /// Call when the mesh has moved: marks the strands' frames as stale.
    virtual void InvalidateDistributionSurfaceCache() = 0;
    /// Always throws.
    virtual void ValidateStrandTransforms__deprecated() = 0;

    virtual ~IHair__deprecated() = default;
};

/// What later versions added to `IHair__deprecated`.
class IHair2__deprecated : public IHair__deprecated {
public:
    /// Switches the vertex lookup table on and builds it.
    virtual bool InitVertexLookupTable() { return false; }
    /// A vertex's strand, from the lookup table or else the global point count. False leaves `strandIndex` untouched.
    virtual bool LookupStrandIndex(unsigned /*vertexIndex*/, unsigned& /*strandIndex*/) const { return false; }

    // These count the users of the distribution mesh's handle; false when there is none.
    virtual bool RetainDistributionMesh() { return false; }
    virtual bool ReleaseDistributionMesh() { return false; }

    /// The guides that the hair was grown from, or null.
    virtual std::shared_ptr<IHair__deprecated> GetGuides() const = 0;
    virtual void SetGuides(const std::shared_ptr<IHair__deprecated>& guides) = 0;

    /// A vertex's strand, from the global point count or else the lookup table; -1 when the hair cannot tell.
    virtual int GetVertexStrandIndex(int vertexIndex) const = 0;
};

}  // namespace Quorvel::Plugins::Plumara
