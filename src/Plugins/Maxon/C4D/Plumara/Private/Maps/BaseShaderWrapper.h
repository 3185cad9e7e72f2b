#pragma once

#include <mutex>

#include "NativeTools/Noncopyable.h"
#include "Platform/Host/Shaders/Sampling.h"
#include "Platform/Host/Values/BaseLink.h"
#include "Plugins/HostMaps.h"

namespace Quorvel::Plugins {

class TriangleMeshAccess;

/// A shader that is prepared for sampling. Without one, or once it has been deleted, every sample is white.
/// Any thread may sample; they take turns.
class BaseShaderWrapper : Noncopyable {
public:
    BaseShaderWrapper();
    ~BaseShaderWrapper();

    /// False for no shader, and with a console line for one that cannot be prepared. A null document is the active one.
    bool Initialize(BaseShader* shader, BaseDocument* doc, BaseThread* thread);
    INITRENDERRESULT GetInitializeResult() const { return result_; }

    /// Null unless one is prepared.
    BaseShader* GetShader() const;
    bool HasShaderOfType(int type) const;

    /// The mesh whose copy of a vertex map is baked in place of the linked one; null for none.
    void SetMesh(const TriangleMeshAccess* mesh);
    const TriangleMeshAccess* GetMesh() const { return mesh_.get(); }

    /// The colour at a texture coordinate, within 0 to 1.
    HostVector Evaluate(const HostVector& uvw) const;

    /// The image of a gradient or a vertex map, baked on first use; null for other shaders.
    std::shared_ptr<const BaseBitmapWrapper> GetBakedImage() const;

private:
    void Release();

    // An undo may pass the link on to another node, which nobody has prepared: the two must agree.
    BaseShader* shader_ = nullptr;
    BaseLink shaderLink_;
    BaseLink documentLink_;

    std::unique_ptr<TriangleMeshAccess> mesh_;
    INITRENDERRESULT result_ = INITRENDERRESULT::OK;
    COLORSPACETRANSFORMATION colorTransformation_ = COLORSPACETRANSFORMATION::NONE;

    mutable std::mutex mutex_;
    mutable std::shared_ptr<const BaseBitmapWrapper> bakedImage_;
};

}  // namespace Quorvel::Plugins
