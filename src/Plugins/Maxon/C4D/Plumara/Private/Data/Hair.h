#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/Host/Forward.h"
#include "Plugins/HostMaps.h"
#include "Plugins/Plumara/Private/CommonHair.h"
#include "Plumara/Private/Hair/NewStrandIds.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

using Quorvel::Plugins::Plumara::IHair2__deprecated;
using Quorvel::Plugins::Plumara::IHair__deprecated;
using Quorvel::Plumara::IHair;
using Quorvel::Plumara::StrandId;

/// The hair that operators pass on and that scenes store. It keeps its distribution mesh alive, and carries a stamp by
/// which the host tells hair values apart.
class Hair : public Plugins::Plumara::CommonHair {
public:
    ~Hair() override;

    IHair* Instantiate() const override { return new Hair; }

    /// With all four groups this is a whole copy, which has the source's stamp, displacement and texture coordinates.
    /// No array is copied until one of the two writes it.
    void CopyFrom__deprecated(const IHair__deprecated& source, bool copyGeometry = true, bool copyTopology = true,
                              bool copySelection = true, bool copyChannels = true) override;
    /// Also drops the distribution mesh and the stamp.
    void Clear() override;

    /// 0 for a new or a cleared hair.
    std::uint32_t GetDirty() const { return dirty_; }
    /// Call after changing the strands: gives the hair a stamp that no other change has.
    void SetDirty();

    /// Opens a handle of the hair's own on the same mesh, or for null on an empty one.
    void SetDistributionMesh(const HostTriangleMeshAccessHandle& mesh) override;
    /// Makes a copy of a polygon object that lies in world space the distribution mesh, in the space of `source`.
    void SetMesh(const PolygonObject* polygon, const BaseObject* source);
    /// The mesh stays readable for as long as the result lives, whatever becomes of the hair.
    std::shared_ptr<Geometry::IPolygonMeshSA> GetDistributionMeshSA() const override;
    /// Takes one more reference to the handle, for a caller that keeps it.
    bool RetainDistributionMesh() override;
    /// Gives back a reference that `RetainDistributionMesh` took, else the hair's own, which leaves it without a
    /// handle (adapters that still read the mesh hold references of their own).
    bool ReleaseDistributionMesh() override;

    /// Makes a shader the displacement map, which the hair and its copies keep alive; null for none.
    void SetDisplacementMapShader(std::shared_ptr<const BaseShaderWrapper> shader);
    /// The host's shader of the displacement map; null when the map is none or no shader.
    BaseShader* GetDisplacementMapShader() const;

    // The share of the strands that the viewport shows

    /// The ids of the strands that the viewport's share of the strands leaves out, sorted: strands grown as a render
    /// grows them, for an operator below that needs every strand, carry them until the share is taken. Empty when the
    /// hair is all that the viewport shows. Whole copies keep them.
    const std::vector<StrandId>& GetLeftOutOfShare() const;
    void SetLeftOutOfShare(std::vector<StrandId> ids);
    /// Deletes the strands that the share leaves out, and keeps their ids as those of the render alone.
    void KeepShare();
    /// The strands that a render grows and that the viewport's share does not, by their ids, in the render's order.
    /// New strands are named as though they were present, as in the render: otherwise a share's new strand could take
    /// the id of another strand of the render. Empty outside a share. Whole copies keep them.
    const Quorvel::Plumara::AbsentStrands& GetStrandsOfRenderAlone() const;
    /// The same, shared; null for none.
    std::shared_ptr<const Quorvel::Plumara::AbsentStrands> ShareStrandsOfRenderAlone() const {
        return strandsOfRenderAlone_;
    }
    /// Takes strands shared rather than copied: a generator that computes again without planting again passes on
    /// those that it planted with.
    void SetStrandsOfRenderAlone(std::shared_ptr<const Quorvel::Plumara::AbsentStrands> strands);
    void SetStrandsOfRenderAlone(Quorvel::Plumara::AbsentStrands strands);

    /// `HairBaseSA::LoadFromFile`.
    bool LoadFromFile(const wchar_t* path, const HairComponentSelection& components, bool assumeMirroredInZ = false);

    // As the operations of `IGuides`, for guides that travel as plain hair.

    unsigned guides_GetVertexDataCount() const { return GetStrandChannelCount(PerVertex); }
    void guides_SetVertexDataCount(unsigned count, bool keep = true);
    void guides_SetVertexChanName(unsigned channelIndex, const wchar_t* name);
    unsigned guides_GetRootDataCount() const { return GetStrandChannelCount(PerStrand); }
    void guides_SetRootDataCount(unsigned count, bool keep = true);
    void guides_SetRootChannelName(unsigned channelIndex, const wchar_t* name);

private:
    /// Takes over a handle, which may be null, and gives up the former one.
    void ReplaceHandle(HostTriangleMeshAccessHandle handle);
    void OpenMesh(const PolygonObjectWrapper& mesh);
    void SetChannelName(StrandDataType type, unsigned channelIndex, const wchar_t* name);

    std::uint32_t dirty_ = 0;
    /// Shared by copies; null for none.
    std::shared_ptr<const std::vector<StrandId>> leftOutOfShare_;
    /// Shared by copies; null for none.
    std::shared_ptr<const Quorvel::Plumara::AbsentStrands> strandsOfRenderAlone_;
    /// The references that `RetainDistributionMesh` took on the current handle and that are not given back.
    int retainedMeshReferences_ = 0;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
