#pragma once

#include "NativeTools/Span.h"
#include "Plugins/HostMesh.h"
#include "Plugins/Maxon/C4D/Nodes/DirtyChecker.h"
#include "Plugins/Plumara/Private/HostMapWithPerStrandValues.h"

namespace Quorvel::Plugins::Maxon::C4D {

/// One map parameter of a node: it keeps the linked shader prepared, and notices when that changes.
/// An empty link samples as white.
///
/// `message` is the data of a `MSG_DESCRIPTION_POSTSETPARAMETER`. With it, only the parameter that it names counts as
/// changed; without it, the shader and its vertex map are looked at.
class C4DMapUser {
public:
    /// `invertId` is the switch that inverts the map. Either id may be 0, for none.
    void Initialize(int shaderLinkId, int invertId = 0);
    /// Gives the user of a copied node the ids and what was last seen. It prepares its own shader.
    void CopyTo(C4DMapUser& destination) const;

    /// Prepares the shader afresh if it is dirty. False only the first time that this is broken off, for the caller to
    /// try again. The mesh, on which a vertex map is read, may be null.
    bool Update(const GeListNode* node, BaseDocument* doc, BaseThread* thread,
                const TriangleMeshAccess* mesh = nullptr);
    /// Lets go of the shader.
    void Reset();

    /// Whether the next `Update` prepares the shader afresh, as the first one does.
    bool IsDirty(const GeListNode* node, const void* message, const TriangleMeshAccess* mesh = nullptr);
    /// Whether a prepared map has turned dirty just now, or is due for another try. Unlike `IsDirty` it tells of each
    /// change once, so that a map which is not in use cannot keep its node computing.
    bool NoticeChange(const GeListNode* node, const void* message);
    /// Whether any of the users is dirty. All are asked.
    static bool CheckDirtyMaps(const GeListNode* node, const void* message, Span<C4DMapUser* const> users);

    /// Whether the last preparation was broken off.
    bool ShaderFailedToInitialize() const;
    /// Whether a shader is linked and prepared.
    bool HasShader() const;
    /// Null before the first `Update`.
    std::shared_ptr<const BaseShaderWrapper> GetShaderWrapper() const { return wrapper_; }

    const Plugins::Plumara::HostMapWithPerStrandValues& GetHostMapWithPerStrandValues() const { return map_; }
    /// For an operator of the engine. A copy lasts until the next `Update` or `Reset`.
    const Quorvel::Plumara::TextureMapWithPerStrandValues& GetTextureMapWithPerStrandValues() const {
        return map_.AsTextureMap();
    }

private:
    bool HasChanged(const GeListNode* node, const void* message);

    int retriesLeft_ = 1;
    int invertId_ = 0;
    DirtyChecker checker_;
    bool isDirty_ = true;
    unsigned meshParseTime_ = 0;
    std::shared_ptr<BaseShaderWrapper> wrapper_;
    Plugins::Plumara::HostMapWithPerStrandValues map_;
};

}  // namespace Quorvel::Plugins::Maxon::C4D
