#pragma once

#include <vector>

#include "Platform/Host/Forward.h"
#include "Platform/Host/Values/Vector.h"

namespace Quorvel::Plugins::Maxon::C4D {
class C4DMapUser;
class MaterialChannelSampler;
}  // namespace Quorvel::Plugins::Maxon::C4D

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

class Hair;

/// What a modifier embeds to hand per-strand values to the host's hair renderer: it computes a value for each strand
/// and a square preview, keeps them in a template strand shader, and links copies of that into hair materials.
///
/// The template lives in the modifier's node, which owns it and takes it along when it is copied; the user finds it
/// there by its type. A null hair, or a map without a shader, takes the template away. A null node does nothing.
class StrandShaderUser {
public:
    /// The values of a map at each strand's root.
    void Update(GeListNode* node, const Hair* hair, int shaderType, const C4DMapUser& map);
    /// The values of a material's channel at each strand's root.
    void Update(GeListNode* node, const Hair* hair, int shaderType, const MaterialChannelSampler& sampler);
    /// One value for every strand.
    void Update(GeListNode* node, const Hair* hair, int shaderType, const Vector& value);

    // Only the preview, from the same sources. With a map that has no shader it stays as it was.
    void MakeShaderPreview(BaseDocument* doc, const C4DMapUser& map);
    void MakeShaderPreview(const MaterialChannelSampler& sampler);
    void MakeShaderPreview(const Vector& value);

    /// Writes the values into the template, which is made when there is none of this type.
    void SavePerStrandShaderData(GeListNode* node, int shaderType);

    /// Links a copy of the template into a material's parameter. A linked shader of the same type is updated in
    /// place; one of another type is replaced. Without a template the link is cleared.
    void SetHairMaterialShader(const GeListNode* node, BaseDocument* doc, BaseList2D* material, int parameterId) const;
    /// Takes the link away when it holds a shader of this user's type; one of another type is left alone.
    void ClearHairMaterialShader(BaseDocument* doc, BaseList2D* material, int parameterId) const;

    /// The values; the template comes with the copy of the node.
    void CopyTo(StrandShaderUser& destination) const;

    void FreeStrandShader(GeListNode* node);

    /// Null when the node has none.
    BaseShader* GetTemplate(const GeListNode* node) const;

    const std::vector<Vector>& GetValues() const { return values_; }
    const std::vector<Vector>& GetPreview() const { return preview_; }

private:
    void Clear();

    int shaderType_ = 0;
    std::vector<Vector> values_;
    /// Row by row.
    std::vector<Vector> preview_;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
