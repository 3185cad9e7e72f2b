/*
 * Turns a colour source (a shader map, a material channel sampler or one constant) into one value
 * a strand and a square preview, and stores both in a strand shader that hangs on the given node.
 * Each update clears the old data, fills the values and the preview, and saves them; without hair
 * it removes the node's strand shader instead. The material functions then put a copy of that
 * shader into a hair material, so an update has to come first. The shader type kept by the last
 * save links these steps: it finds the node's shader again and recognises the material's copy.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Shaders/StrandShaderUser.h"

#include "Platform/Host/Bitmaps/BaseBitmap.h"
#include "Platform/Host/Nodes/BaseShader.h"
#include "Platform/Host/Nodes/Messages.h"
#include "Plugins/HostVector.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Hair.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Maps/BaseShaderWrapper.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Maps/C4DMapUser.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Shaders/StrandShaderBase.h"
#include "Plugins/Maxon/C4D/Scene/MaterialChannelSampler.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

constexpr int PreviewWidth = StrandShaderBase::PreviewWidth;
/// Bits a pixel of the preview: colour, without alpha.
constexpr int PreviewDepth = 24;

/// The texture coordinate of each strand's root, in the first channel.
std::vector<Geometry::Vector3f> GetRootCoordinates(const Hair& hair) {
    return hair.GetStrandTextureCoordinates(0);
}

// Destroys the shader, as the pointer that takes it over dies with the statement. The caller's
// pointer dangles afterwards and must not be used again.
void RemoveShader(BaseShader* shader) {
    if (shader) std::unique_ptr<BaseList2D> removed = shader->Remove();
}

}  // namespace

void StrandShaderUser::Clear() {
    values_.clear();
    preview_.clear();
}

BaseShader* StrandShaderUser::GetTemplate(const GeListNode* node) const {
    // Type 0 means that nothing has been saved yet, so no shader can match.
    if (!node || shaderType_ == 0) return nullptr;
    for (BaseShader* shader = node->GetFirstShader(); shader; shader = shader->GetNext())
        if (shader->GetType() == shaderType_) return shader;
    return nullptr;
}

void StrandShaderUser::Update(GeListNode* node, const Hair* hair, int shaderType, const C4DMapUser& map) {
    if (!node) return;
    Clear();
    // The type of the last save is kept here, so `ClearHairMaterialShader` can still recognise the
    // material's copy once the node's shader is gone.
    if (!map.HasShader() || !hair) return FreeStrandShader(node);
    // Hair without strands still gets a shader, but with no values, for which `SampleFunction`
    // gives `InvalidColor`.
    if (const int count = hair->GetStrandCount(); count > 0) {
        Plugins::Plumara::HostMapWithPerStrandValues values = map.GetHostMapWithPerStrandValues();
        values.Initialize(GetRootCoordinates(*hair));
        values_.resize(count);
        for (int strand = 0; strand < count; ++strand) values_[strand] = GetHostValue(values.GetValue3(strand, 0));
    }
    MakeShaderPreview(node->GetDocument(), map);
    SavePerStrandShaderData(node, shaderType);
}

void StrandShaderUser::Update(GeListNode* node, const Hair* hair, int shaderType,
                              const MaterialChannelSampler& sampler) {
    if (!node) return;
    Clear();
    if (!hair) return FreeStrandShader(node);
    for (const Geometry::Vector3f& root : GetRootCoordinates(*hair))
        values_.push_back(sampler.Sample(GetHostValue(root)));
    MakeShaderPreview(sampler);
    SavePerStrandShaderData(node, shaderType);
}

void StrandShaderUser::Update(GeListNode* node, const Hair* hair, int shaderType, const Vector& value) {
    if (!node) return;
    Clear();
    if (!hair) return FreeStrandShader(node);
    values_.assign(hair->GetStrandCount(), value);
    MakeShaderPreview(value);
    SavePerStrandShaderData(node, shaderType);
}

void StrandShaderUser::MakeShaderPreview(BaseDocument*, const C4DMapUser& map) {
    const std::shared_ptr<const BaseShaderWrapper> wrapper = map.GetShaderWrapper();
    const BaseShader* shader = wrapper ? wrapper->GetShader() : nullptr;
    // Each early return leaves the preview empty, the case in which `StrandShaderBase::Output`
    // shows the logo.
    if (!shader) return;
    BaseBitmap bitmap;
    const std::unique_ptr<BaseShader> clone = shader->GetClone();
    if (!clone || !bitmap.Init(PreviewWidth, PreviewWidth, PreviewDepth)) return;
    RenderShaderPreview(clone.get(), shader, &bitmap);
    preview_.resize(std::size_t(PreviewWidth) * PreviewWidth);
    for (int y = 0; y < PreviewWidth; ++y)
        for (int x = 0; x < PreviewWidth; ++x) preview_[std::size_t(y) * PreviewWidth + x] = bitmap.GetColor(x, y);
}

void StrandShaderUser::MakeShaderPreview(const MaterialChannelSampler& sampler) {
    // Rows of 100 values, in the order that `GetPreviewIndex` reads. Pixel x = 50, y = 25 is
    // sampled at (0.5, 0.25) and stored at 25 * 100 + 50 = 2550, where a lookup at (0.5, 0.25)
    // lands too. The coordinates run from 0 to 0.99 and never reach 1.
    preview_.resize(std::size_t(PreviewWidth) * PreviewWidth);
    for (int y = 0; y < PreviewWidth; ++y)
        for (int x = 0; x < PreviewWidth; ++x)
            preview_[std::size_t(y) * PreviewWidth + x] =
                sampler.Sample(Vector(double(x) / PreviewWidth, double(y) / PreviewWidth, 0));
}

void StrandShaderUser::MakeShaderPreview(const Vector& value) {
    preview_.assign(std::size_t(PreviewWidth) * PreviewWidth, value);
}

void StrandShaderUser::SavePerStrandShaderData(GeListNode* node, int shaderType) {
    if (!node) return;
    // This must come before the new type is stored: `FreeStrandShader` searches by the old one,
    // and the old shader would otherwise stay on the node.
    if (shaderType != shaderType_) FreeStrandShader(node);
    shaderType_ = shaderType;
    BaseShader* shader = GetTemplate(node);
    if (!shader) {
        std::unique_ptr<BaseShader> made = BaseShader::Alloc(shaderType);
        if (!made) return;
        shader = node->InsertShader(std::move(made));
    }
    StrandShaderBase::SetColors(shader, node, values_, preview_);
    node->Message(MSG_CHANGE);
}

void StrandShaderUser::SetHairMaterialShader(const GeListNode* node, BaseDocument* doc, BaseList2D* material,
                                             int parameterId) const {
    if (!material) return;
    const BaseShader* source = GetTemplate(node);
    GeData holder;
    BaseShader* linked = GetNodeLinkShader(material, parameterId, holder, doc);
    // Without a source, or with one of another type, the linked shader cannot be refilled and is
    // removed.
    if (linked && (!source || linked->GetType() != source->GetType())) {
        RemoveShader(linked);
        linked = nullptr;
    }
    // A shader that is linked already keeps its place, so that the material's other users see the new values.
    if (source && linked) {
        source->CopyTo(linked);
    } else if (source) {
        linked = material->InsertShader(source->GetClone());
    }
    // Also reached with null, which clears the link to a shader removed above.
    SetNodeLinkShader(material, parameterId, linked);
}

void StrandShaderUser::ClearHairMaterialShader(BaseDocument* doc, BaseList2D* material, int parameterId) const {
    if (!material) return;
    GeData holder;
    BaseShader* linked = GetNodeLinkShader(material, parameterId, holder, doc);
    // A shader of another type is not one of ours and stays linked.
    if (!linked || linked->GetType() != shaderType_) return;
    RemoveShader(linked);
    SetNodeLinkShader(material, parameterId, nullptr);
}

void StrandShaderUser::CopyTo(StrandShaderUser& destination) const {
    if (&destination != this) destination = *this;
}

void StrandShaderUser::FreeStrandShader(GeListNode* node) {
    RemoveShader(GetTemplate(node));
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
