/*
 * Holds one host shader in a state where it can be sampled, and turns samples into clamped
 * colours. `Initialize` prepares the shader and records it twice, as a raw pointer and as a link,
 * and everything else reaches it through `GetShader`, which trusts the pointer only while the link
 * still agrees. One mutex covers sampling, the mesh and the baked image.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Maps/BaseShaderWrapper.h"

#include <algorithm>

#include "Platform/Host/Application/Application.h"
#include "Platform/Host/Application/Console.h"
#include "Platform/Host/Documents/BaseDocument.h"
#include "Platform/Host/Nodes/BaseShader.h"
#include "Plugins/Maxon/C4D/Diagnostics/ConstantNames.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Maps/BakeShader.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Maps/BaseBitmapWrapper.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/TriangleMeshAccess.h"

namespace Quorvel::Plugins {

namespace {

constexpr HostVector NoShaderColor{1, 1, 1};

/// 0 for NaN.
double Saturate(double value) {
    // The comparison is false for NaN as well as for negatives, so both give 0; 1.7 gives 1 and
    // 0.3 stays 0.3.
    return value > 0 ? std::min(value, 1.0) : 0;
}

}  // namespace

BaseShaderWrapper::BaseShaderWrapper() = default;

BaseShaderWrapper::~BaseShaderWrapper() {
    Release();
}

void BaseShaderWrapper::Release() {
    // The order matters: `GetShader` needs `shader_` to tell whether there is still something to
    // free, so the pointer is cleared last. A shader that has been deleted is not touched.
    bakedImage_.reset();
    if (BaseShader* shader = GetShader()) shader->FreeRender();
    shader_ = nullptr;
}

bool BaseShaderWrapper::Initialize(BaseShader* shader, BaseDocument* doc, BaseThread* thread) {
    Release();
    // Reset before the null check, so that an empty link reads as OK and is not taken for a failed
    // preparation.
    result_ = INITRENDERRESULT::OK;
    if (!shader) return false;

    InitRenderStruct settings(doc ? doc : GetActiveDocument());
    settings.thread = thread;
    documentLink_.SetLink(settings.doc);
    colorTransformation_ =
        settings.linear_workflow ? COLORSPACETRANSFORMATION::LINEAR_TO_SRGB : COLORSPACETRANSFORMATION::NONE;

    result_ = shader->InitRender(settings);
    if (result_ != INITRENDERRESULT::OK) {
        GePrint("BaseShaderWrapper:: InitRender() " + Maxon::C4D::C4DRenderResultToString(result_));
        return false;
    }
    // Set only after `InitRender` has succeeded, which keeps `Release` from calling `FreeRender`
    // on a shader that was never prepared.
    shader_ = shader;
    shaderLink_.SetLink(shader);
    return true;
}

BaseShader* BaseShaderWrapper::GetShader() const {
    const BaseList2D* linked = shaderLink_.ForceGetLink();
    return linked && linked == shader_ ? shader_ : nullptr;
}

bool BaseShaderWrapper::HasShaderOfType(int type) const {
    const BaseShader* shader = GetShader();
    return shader && shader->GetType() == type;
}

void BaseShaderWrapper::SetMesh(const TriangleMeshAccess* mesh) {
    // An access of its own, since a hair may keep the wrapper long after the caller has closed this one.
    auto access = mesh ? std::make_unique<TriangleMeshAccess>(mesh->GetMesh(), true) : nullptr;
    // The access is built before the lock is taken, so samplers do not wait for it. An image that
    // is already baked stays as it is, so the mesh has to be set before the first `GetBakedImage`.
    const std::lock_guard lock(mutex_);
    mesh_ = std::move(access);
}

HostVector BaseShaderWrapper::Evaluate(const HostVector& uvw) const {
    BaseShader* shader = GetShader();
    if (!shader) return NoShaderColor;

    const auto* doc = static_cast<const BaseDocument*>(documentLink_.ForceGetLink());
    const ChannelData where{.p = uvw, .t = doc ? doc->GetTime().Get() : 0};
    // Only the host's `Sample` needs the turn; the colour conversion works on a local copy after
    // the unlock.
    std::unique_lock lock(mutex_);
    const Vector sample = shader->Sample(&where);
    lock.unlock();

    const Vector color = TransformColor(sample, colorTransformation_);
    return {Saturate(color.x), Saturate(color.y), Saturate(color.z)};
}

std::shared_ptr<const BaseBitmapWrapper> BaseShaderWrapper::GetBakedImage() const {
    const std::lock_guard lock(mutex_);
    // The lock is held through the bake, so `BakeShader` must not call `Evaluate` or `SetMesh` on
    // this wrapper: the mutex is not recursive.
    if (!bakedImage_ && (HasShaderOfType(Xgradient) || HasShaderOfType(Xvertexmap))) {
        const auto image = std::make_shared<BaseBitmapWrapper>();
        // A failed bake still yields an image, of one pixel, so it is kept and not tried again on
        // each call.
        if (!BakeShader(*this, *image)) image->Init(1, 1);
        bakedImage_ = image;
    }
    return bakedImage_;
}

}  // namespace Quorvel::Plugins
