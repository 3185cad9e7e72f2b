/*
 * Detects changes by remembering counts from the last check and replacing them at each new one. A
 * shader check also follows a vertex map shader to its tag, remembers that tag through a link and
 * compares both its count and the sum of its values.
 */
#include "Plugins/Maxon/C4D/Nodes/DirtyChecker.h"

#include <bit>
#include <utility>

#include "Platform/Host/Nodes/BaseShader.h"
#include "Platform/Host/Shaders/VertexMapShader.h"
#include "Platform/Host/Tags/VertexColorTag.h"
#include "Platform/Host/Tags/VertexMapTag.h"
#include "Plugins/Maxon/C4D/Nodes/NodeParameters.h"
#include "Plugins/Maxon/C4D/Scene/Links.h"

namespace Quorvel::Plugins::Maxon::C4D {

namespace {

// Stores before it compares, so each change is reported once: 3 to 5 gives true, and 5 again gives
// false.
template <class T>
bool Update(T& stored, T value) {
    return std::exchange(stored, value) != value;
}

float SumValues(const BaseList2D& tag) {
    float sum = 0;
    if (const auto* weights = tag.As<VertexMapTag>())
        for (const float weight : weights->GetDataAddressR()) sum += weight;
    if (const auto* colors = tag.As<VertexColorTag>())
        for (const Vector4d32& color : colors->GetDataAddressR()) sum += color.x + color.y + color.z;
    return sum;
}

}  // namespace

bool DirtyChecker::IsDirty(const GeListNode* node, DIRTYFLAGS flags) {
    // `lastDirty_` is shared with `IsShaderLinkDirty`, so one checker should keep to one kind of
    // check, one node and one set of flags.
    return node && Update(lastDirty_, int(node->GetDirty(flags)));
}

bool DirtyChecker::IsShaderLinkDirty(const GeListNode* node, const BaseDocument* doc) {
    if (!node || parameterId_ <= 0) return false;
    GeData data;
    const BaseShader* shader = GetNodeLinkShader(node, parameterId_, data, doc);
    if (!shader) return Update(lastDirty_, NoShader);

    const bool isShaderDirty = Update(lastDirty_, int(shader->GetHDirty(HDIRTYFLAGS::SHADER)));
    const BaseList2D* tag =
        shader->IsInstanceOf(Xvertexmap) ? GetNodeLink(shader, SLA_DIRTY_VMAP_OBJECT, data, doc) : nullptr;
    // The old tag's count and sum say nothing about another tag, so both start from 0 again.
    if (GetBaseLinkLink(doc, &dependentLink_) != tag) {
        dependentLink_.SetLink(tag);
        dependentDirty_ = 0;
        dependentSum_ = 0;
    }
    // The call comes first so that `||` cannot skip it; otherwise a tag change arriving together
    // with a shader change would be reported again next time.
    return IsDependentDirty(doc) || isShaderDirty;
}

bool DirtyChecker::IsDependentDirty(const BaseDocument* doc) {
    const BaseList2D* tag = GetBaseLinkLink(doc, &dependentLink_);
    if (!tag) return false;
    // Taken before the sum is compared, so that the count and the sum are both renewed on every
    // check.
    const bool isCounted = Update(dependentDirty_, tag->GetDirty(DIRTYFLAGS::DATA));
    // By their bits, so that a map with a NaN in it is not dirty for ever.
    const float sum = SumValues(*tag);
    return std::bit_cast<unsigned>(std::exchange(dependentSum_, sum)) != std::bit_cast<unsigned>(sum) || isCounted;
}

}  // namespace Quorvel::Plugins::Maxon::C4D
