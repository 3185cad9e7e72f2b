#pragma once

#include <vector>

#include "Plugins/Plumara/Private/HairBase.h"

namespace Quorvel::Plugins::Plumara {

/// A hair that is complete but for its host's mesh: it adds the older interface's accessors and stores the arrays.
class CommonHair : public HairBase {
public:
    using HairBase::GetStrandTransform;
    using HairBase::SetSurfaceDependencies;

    void Clear() override;
    int GetImplementationVersion() const override { return 270; }

    // Strands

    int GetStrandCount__deprecated() const override { return GetStrandCount(); }
    void SetStrandCount__deprecated(int count, bool /*keep*/ = true) override { SetStrandCount(count); }
    const StrandTopology& GetStrandTopology(unsigned strandIndex) const override;
    void SetStrandTopology(unsigned strandIndex, const StrandTopology& topology) override;
    int GetStrandPointCount__deprecated(unsigned strandIndex) const override;

    HostMatrix GetStrandTransform(unsigned strandIndex) const override;
    void SetStrandTransform(unsigned strandIndex, const HostMatrix& transform) override;
    void SetStrandTransforms(const HostMatrix* transforms, unsigned count, unsigned firstIndex) override;
    float GetPerStrandRotationAngle(unsigned strandIndex) const override;
    void SetPerStrandRotationAngle(unsigned strandIndex, float angle) override;

    SurfaceDependency GetSurfaceDependency__deprecated(unsigned strandIndex) const override;
    void SetSurfaceDependency__deprecated(unsigned strandIndex, const SurfaceDependency& dependency) override;
    void SetSurfaceDependencies(const SurfaceDependency* source, unsigned count,
                                unsigned destinationStartIndex) override;
    GuideDependency GetGuideDependency__deprecated(unsigned strandIndex) const override;
    void SetGuideDependency__deprecated(unsigned strandIndex, const GuideDependency& dependency) override;

    // Vertices

    int GetVertexCount__deprecated(bool /*unused*/ = false) const override { return GetVertexCount(); }
    void SetVertexCount__deprecated(int count, bool keep = true) override;
    void AppendVerts(const HostVector* vertices, int count) override;
    HostVector GetVertex__deprecated(unsigned vertexIndex) const override;
    HostVector GetVertex__deprecated(unsigned vertexIndex, float /*time*/) const override {
        return GetVertex__deprecated(vertexIndex);
    }
    void SetVertex__deprecated(unsigned vertexIndex, const HostVector& position) override;
    void GetBoundingBox__deprecated(Box3f& box, bool unused = false) const override;

    /// The index of a strand's point among all vertices; that of no vertex for an unknown strand.
    unsigned GetStrandPointVertexIndex(unsigned strandIndex, unsigned pointIndex) const;
    /// The stored point itself. Throws `std::out_of_range` when there is none.
    const Vector3f& GetStrandPointReference(unsigned strandIndex, unsigned pointIndex) const;
    const HostVector* GetStrandPointsDeprecated(unsigned /*strandIndex*/) const override { return nullptr; }
    HostVector GetStrandPoint__deprecated(unsigned strandIndex, unsigned pointIndex) const override;
    void SetStrandPoint__deprecated(unsigned strandIndex, unsigned pointIndex, const HostVector& position) override;
    HostVector GetStrandPointInObjectCoordinates(unsigned strandIndex, unsigned pointIndex) const override;

    // From vertices to strands

    void UpdateVertexLookupTable() override;
    bool InitVertexLookupTable() override;
    bool LookupStrandIndex(unsigned vertexIndex, unsigned& strandIndex) const override;
    int GetVertexStrandIndex(int vertexIndex) const override;
    unsigned GetFirstVertexIndex(unsigned strandIndex) const override;

    // Flags by strand index. Where the hair has no ids, a strand's index stands for its id.

    /// Selects exactly the strands whose flag is set.
    void SetStrandSelection(const std::vector<bool>& selection);
    /// Appends the id of each strand whose flag equals `selected`.
    void GetStrandIdsOfSelection(const std::vector<bool>& selection, std::vector<StrandId>& ids, bool selected) const;

    bool Save(IChunkOutputStream& stream) const override;
    bool LoadChunk(IInputChunk& chunk, int version) override;

protected:
    void BeginLoading() override;
    bool FinishLoading() override;

private:
    const Vector3f& GetStoredVertex(unsigned vertexIndex) const;
    /// A vertex's strand according to the lookup table, or -1.
    int ReadLookupTable(int vertexIndex) const;

    bool LoadStrandIds(IInputChunk& chunk);
    bool LoadLegacySurfaceDependencies(IInputChunk& chunk);
    bool LoadLegacyGuideDependencies(IInputChunk& chunk);
    bool AreStrandsInsideVertices() const;
    bool AreGuideListsInsideEntries() const;
    bool DoComponentsCoverStrands() const;
    /// The first component whose values are not finite, or so large that what is made of them would not be; null
    /// when there is none.
    const char* FindImmoderateComponent() const;
    /// Gives each texture channel a coordinate for each of its elements.
    void SizeTextureCoordinates();

    /// Older scenes may store guide lists before the vertices that give the strand count, so they wait for the end.
    std::vector<GuideDependency> legacyGuideDependencies_;
};

}  // namespace Quorvel::Plugins::Plumara
