/*
 * Keeps a node's shader parameter ready for sampling and rebuilds it when something has changed.
 * `IsDirty` gathers the reasons in `isDirty_`, which stays set until `Update` has built a new
 * wrapper and noted the state that it was built from. `Initialize` has to supply the parameter ids
 * before `Update` can link anything.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Maps/C4DMapUser.h"

#include "Platform/Host/Nodes/Messages.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Maps/BaseShaderWrapper.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Meshes/TriangleMeshAccess.h"

namespace Quorvel::Plugins::Maxon::C4D {

void C4DMapUser::Initialize(int shaderLinkId, int invertId) {
    checker_ = DirtyChecker(shaderLinkId);
    invertId_ = invertId;
}

void C4DMapUser::CopyTo(C4DMapUser& destination) const {
    // The reset leaves the destination dirty, so its first `Update` builds a wrapper of its own
    // instead of sharing this one.
    destination.Reset();
    destination.checker_ = checker_;
    destination.invertId_ = invertId_;
}

bool C4DMapUser::Update(const GeListNode* node, BaseDocument* doc, BaseThread* thread, const TriangleMeshAccess* mesh) {
    if (IsDirty(node, nullptr, mesh)) {
        Reset();
        // Without a parameter there is no wrapper, so this must return before the `SetMesh` call
        // below.
        if (checker_.GetParameterId() <= 0) return true;

        GeData holder;
        wrapper_ = std::make_shared<BaseShaderWrapper>();
        wrapper_->Initialize(GetNodeLinkShader(node, checker_.GetParameterId(), holder, doc), doc, thread);
        map_.Set(wrapper_, invertId_ > 0 && GetNodeBool(node, invertId_));
        // `isDirty_` is still set here, so the next call starts over. With one retry, a first
        // break gives false, and a second goes on with a map that samples as white.
        if (ShaderFailedToInitialize() && retriesLeft_ > 0) {
            --retriesLeft_;
            return false;
        }

        // Changes count from here.
        checker_.IsShaderLinkDirty(node, doc);
        meshParseTime_ = mesh ? mesh->GetParseTime() : 0;
        isDirty_ = false;
    }
    // Done on clean updates too, so that the wrapper follows the mesh of this call.
    wrapper_->SetMesh(wrapper_->HasShaderOfType(Xvertexmap) ? mesh : nullptr);
    return true;
}

void C4DMapUser::Reset() {
    map_ = Plugins::Plumara::HostMapWithPerStrandValues();
    wrapper_.reset();
    isDirty_ = true;
}

bool C4DMapUser::IsDirty(const GeListNode* node, const void* message, const TriangleMeshAccess* mesh) {
    if (!wrapper_ || ShaderFailedToInitialize()) return true;
    const bool isOtherMesh = mesh && wrapper_->HasShaderOfType(Xvertexmap) && mesh->GetParseTime() != meshParseTime_;
    // Once the flag is set, `HasChanged` is no longer asked, and the checker's record stays as it
    // was until `Update`.
    isDirty_ = isDirty_ || isOtherMesh || HasChanged(node, message);
    return isDirty_;
}

bool C4DMapUser::NoticeChange(const GeListNode* node, const void* message) {
    // An interrupted shader is reported when the node is polled, not for each parameter message.
    if (ShaderFailedToInitialize()) return !message;
    return !isDirty_ && IsDirty(node, message);
}

bool C4DMapUser::HasChanged(const GeListNode* node, const void* message) {
    if (!message) return node && checker_.IsShaderLinkDirty(node, node->GetDocument());
    const DescID* changed = static_cast<const DescriptionPostSetValue*>(message)->descid;
    const int id = changed ? GetDescriptionId(*changed) : 0;
    // The test for a positive id keeps an unknown parameter, 0, from matching an `invertId_` of 0,
    // which stands for none.
    return id > 0 && (id == checker_.GetParameterId() || id == invertId_);
}

bool C4DMapUser::CheckDirtyMaps(const GeListNode* node, const void* message, Span<C4DMapUser* const> users) {
    bool isAnyDirty = false;
    // `|=` does not stop at the first dirty user; one that was skipped would miss the change that
    // the message names.
    for (C4DMapUser* user : users) isAnyDirty |= user->IsDirty(node, message);
    return isAnyDirty;
}

bool C4DMapUser::ShaderFailedToInitialize() const {
    return wrapper_ && wrapper_->GetInitializeResult() == INITRENDERRESULT::USERBREAK;
}

bool C4DMapUser::HasShader() const {
    return wrapper_ && wrapper_->GetShader();
}

}  // namespace Quorvel::Plugins::Maxon::C4D
