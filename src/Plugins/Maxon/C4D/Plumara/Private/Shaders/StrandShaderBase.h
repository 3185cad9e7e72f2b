#pragma once

#include <vector>

#include "NativeTools/Span.h"
#include "Platform/Host/Bitmaps/BaseBitmap.h"
#include "Platform/Host/Shaders/HairMaterial.h"
#include "Platform/Host/Shaders/ShaderData.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// A shader that hands the host's hair renderer one value a strand, which a modifier has stored in it through a
/// `StrandShaderUser`. Sampled by texture coordinates, as in a material preview, it shows a square preview image.
///
/// The root shader carries root colours, the width shader widths; they differ only in their ids. Each shader keeps
/// the values of its own node while it renders, so that two hair objects in one render never see each other's.
class StrandShaderBase : public ShaderData {
public:
    enum Parameter {
        /// The modifier that feeds the shader.
        Source = 1001,
        /// A vector array of one value a strand.
        StrandValues = 1002,
        /// A vector array of `PreviewWidth` squared values, in rows.
        PreviewValues = 1003,
    };

    static constexpr int PreviewWidth = 100;
    /// What a strand gets that has no value.
    static constexpr Vector InvalidColor{0, 1, 1};

    /// Stores the values in a shader of either kind, and names the node that feeds it.
    static void SetColors(BaseShader* shader, GeListNode* source, Span<const Vector> values,
                          Span<const Vector> preview);

    /// The value of a strand: an index past the end wraps around, and one before the start, or no values, gives
    /// `InvalidColor`.
    static Vector SampleFunction(Span<const Vector> values, int strand);

    bool Init(GeListNode* node) override;
    /// Answers the hair renderer's request for the sampling record.
    bool Message(GeListNode* node, int type, void* data) override;
    bool GetDEnabling(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_ENABLE flags,
                      const BaseContainer* settings) override;
    INITRENDERRESULT InitRender(BaseShader* shader, const InitRenderStruct& settings) override;
    void FreeRender(BaseShader* shader) override;
    /// The preview at the texture coordinate, or without one the logo; each is read within its bounds.
    Vector Output(BaseShader* shader, const ChannelData* where) override;

private:
    static Vector SampleStrand(BaseShader* shader, NodeData* data, ChannelData* where, HairGuides* guides, int strand,
                               double t);

    HairPluginObjectData record_{HAIR_PLUGIN_VERSION, HAIR_PLUGIN_TYPE_SHADER, &SampleStrand};
    /// The logo over dark grey, for a shader that has no preview.
    BaseBitmap fallback_;
    // Filled while the shader renders.
    std::vector<Vector> strandValues_, preview_;
};

bool RegisterStrandsShaderBase();
bool RegisterStrandRootShader();
bool RegisterStrandWidthShader();

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
