#pragma once

#include "Plugins/Plumara/Private/IHairDeprecated.h"
#include "Plumara/Private/Hair/CommonHairSA.h"
#include "Plumara/Python/Dynamics/IDistributionMeshSource.h"

namespace Quorvel {
class IChunkInputStream;
class IChunkOutputStream;
class IInputChunk;
}  // namespace Quorvel

namespace Quorvel::Plugins::Plumara {

/// The engine's container as a host holds it: with its distribution mesh, the older interface and a stored form.
/// This class has the switches and the algorithms; `CommonHair` adds what touches the arrays.
class HairBase : public Quorvel::Plumara::CommonHairSA,
                 public IHair2__deprecated,
                 public Quorvel::Plumara::IDistributionMeshSource {
public:
    using CommonHairSA::GetPointData3;
    using CommonHairSA::GetStrandTransform;
    using CommonHairSA::GetSubset;
    using CommonHairSA::SetSurfaceDependencies;
    using IHair2__deprecated::GetStrandTransform;
    using IHair2__deprecated::SetSurfaceDependencies;

    // Copies. Each also hands on the distribution mesh and the guides, and throws `std::bad_cast` for a foreign class.

    void CopyFrom(const IHair& source, bool copyGeometry = true, bool copyTopology = true, bool copySelection = true,
                  bool copyTextureCoordinates = true, bool copyStrandData = true) override;
    void GetSubset(IHair& target, const int* strandIndices, int count, const IPolygonMeshSA* mesh) const override;
    /// `CopyFrom` without the texture coordinates.
    void CopyFrom__deprecated(const IHair__deprecated& source, bool copyGeometry = true, bool copyTopology = true,
                              bool copySelection = true, bool copyChannels = true) override;
    IHair__deprecated* Clone(bool copyGeometry = true, bool copyTopology = true, bool copySelection = true,
                             bool copyChannels = true) const override;

    // Switches

    bool UsesStrandTopology() const override { return HasStrandTopology(); }
    void UsesStrandTopology(bool use) override { SetUsesStrandTopology(use); }
    bool UsesPerStrandTransformations() const override { return HasStrandToObjectTransforms(); }
    void UsesPerStrandTransformations(bool use) override { SetUseStrandToObjectTransforms(use); }
    bool KeepsSurfaceDependency() const override { return HasSurfaceDependency(); }
    void KeepsSurfaceDependency(bool keep) override { SetUseSurfaceDependency(keep); }
    bool KeepsGuideDependency() const override { return usesGuideDependency_; }
    void KeepsGuideDependency(bool keep) override { usesGuideDependency_ = keep; }
    bool UsesTopologyOrientation() const override { return usesTopologyOrientation_; }
    void UsesTopologyOrientation(bool use) override { usesTopologyOrientation_ = use; }
    bool UsesGlobalPerStrandPointCount() const override { return usesGlobalPerStrandPointCount_; }
    void UsesGlobalPerStrandPointCount(bool use) override { usesGlobalPerStrandPointCount_ = use; }
    int GetGlobalStrandPointCount__deprecated() const override { return GetGlobalStrandPointCount(); }
    void SetGlobalStrandPointCount__deprecated(int count) override { SetGlobalStrandPointCount(count); }
    bool IsUsingPerStrandRotationAngles() const override { return HasStrandRotations(); }
    void SetUsingPerStrandRotationAngles(bool use) override;
    bool UsesVertexLookupTable() const override { return usesVertexLookupTable_; }
    void UsesVertexLookupTable(bool use) override;
    bool IsUsingCustomTextureCoordinates() const override { return GetTextureCoordinateChannelCount() != 0; }
    void SetUsingCustomTextureCoordinates(bool use) override { SetTextureCoordinateChannelCount(use ? 1 : 0); }

    // The distribution mesh

    const HostTriangleMeshAccessHandle& GetDistributionMesh() const override { return distributionMeshHandle_; }
    /// Borrows the handle.
    void SetDistributionMesh(const HostTriangleMeshAccessHandle& mesh) override { distributionMeshHandle_ = mesh; }
    /// The mesh as the engine reads it; null when the handle is. It may be empty: see `HasDistributionMesh`.
    std::shared_ptr<IPolygonMeshSA> GetDistributionMeshSA() const override = 0;
    /// False also for an empty mesh, which is what a hair has once it was given none.
    bool HasDistributionMesh() const { return GetNonEmptyMesh() != nullptr; }

    /// Sets the displacement map and shares its ownership; null for none.
    void ShareDisplacementMap(std::shared_ptr<const Quorvel::Plumara::ITextureMapSA> map);

    // The guides

    std::shared_ptr<IHair__deprecated> GetGuides() const override { return guides_; }
    void SetGuides(const std::shared_ptr<IHair__deprecated>& guides) override { guides_ = guides; }
    IHair__deprecated* GetGuidesDeprecated() const override;
    void SetGuidesDeprecated(IHair__deprecated* guides) override;
    IGuides2* AsGuides() const override { return nullptr; }

    /// Makes every strand follow the guide that has its index, with the weight 0.
    void GenerateDirectGuideDependencies();
    /// Adds the guides' channels that the hair lacks, except their first, with the values of each strand's first guide.
    /// Throws for per-vertex channels unless the hair is empty.
    void MergeGuideStrandChannelsIntoThisHair(StrandDataType dataType);

    // Caches

    void ValidateVertexLookupTable();
    void UpdateBoundingBox() override { UpdateBoundingBoxInternal(nullptr); }
    const Xform3f& GetVertexToObjectTransform(int vertexIndex) const override {
        return HairBaseSA::GetVertexToObjectTransform(vertexIndex);
    }
    void ValidateVertexToObjectTransforms() override { ValidateVertexToObjectTransformsSA(GetNonEmptyMesh().get()); }
    void InvalidateVertexToObjectTransforms() override { ResetVertexToObjectTransforms(); }
    void InvalidateGeometryCache__deprecated() override { InvalidateGeometryCache(); }
    void InvalidateDistributionSurfaceCache() override;
    void UpdateStrandTransformationsFromDistributionMesh__deprecated(int firstStrand, int count) override;
    void ValidateStrandTransforms__deprecated() override;

    // Texture coordinates and channels

    HostVector GetTextureCoordinate(unsigned strandIndex, unsigned pointIndex, int channelIndex) const override;
    HostVector GetTextureCoordinate(unsigned vertexIndex, int channelIndex) const override;
    bool GetTextureCoordinates__deprecated2(HostVector* result, int channelIndex) const override;
    void SetTextureCoordinate(unsigned strandIndex, unsigned pointIndex, const HostVector& coordinate) override;
    /// A vertex's coordinate in channel 0.
    HostVector GetCustomTextureCoordinate(unsigned vertexIndex) const;
    int GetMappingChannelCount() const override;

    float GetPointData__deprecated(StrandChannelType type, unsigned strandIndex, unsigned pointIndex,
                                   int channelIndex) const override;
    /// `HairBaseSA::GetPointData3` on the hair's own distribution mesh.
    Vector3f GetPointData3(StrandChannelType type, int channelIndex, int strandIndex, int pointIndex) const;

    /// Replaces the contents of `result`.
    static bool SetStrandIdsVector(std::vector<StrandId>& result, const StrandId* ids, int count);

    // The stored form; see HairChunks.h

    /// False when a chunk cannot be written.
    virtual bool Save(IChunkOutputStream& stream) const;
    /// False for an unknown or damaged chunk and for arrays that do not fit each other. The hair is then partly loaded.
    bool Load(IChunkInputStream& stream);
    virtual bool LoadChunk(IInputChunk& chunk, int version);

protected:
    /// Forgets what an earlier, failed load left pending.
    virtual void BeginLoading() {}
    /// Derives what the chunks do not hold, and checks the arrays against each other.
    virtual bool FinishLoading() = 0;

    std::shared_ptr<const Quorvel::Plumara::ITextureMapSA> displacementMapOwner_;

private:
    std::shared_ptr<IPolygonMeshSA> GetNonEmptyMesh() const;
    /// The index among the guides of a strand's first guide, or -1.
    int GetFirstGuideIndex(const IHair& guides, unsigned strandIndex) const;
    /// A coordinate of one of the hair's own channels; zero when there is none.
    HostVector ReadTextureCoordinate(int channelIndex, std::int64_t index, StrandDataType type) const;
    HostVector GetMeshTextureCoordinate(const IPolygonMeshSA& mesh, unsigned strandIndex, unsigned pointIndex,
                                        int channelIndex) const;

    HostTriangleMeshAccessHandle distributionMeshHandle_{};
    std::shared_ptr<IHair__deprecated> guides_;
    bool usesVertexLookupTable_ = false;
};

}  // namespace Quorvel::Plugins::Plumara
