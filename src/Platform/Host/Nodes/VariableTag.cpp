/*
 * Narrows the general allocation to variable tags before sizing, so null passes through.
 */
#include "Platform/Host/Nodes/VariableTag.h"

std::unique_ptr<VariableTag> VariableTag::Alloc(int type, int count) {
    std::unique_ptr<VariableTag> tag = NodeCast<VariableTag>(BaseList2D::Alloc(type));
    if (tag) tag->Resize(count);
    return tag;
}
