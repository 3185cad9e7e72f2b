#pragma once

#include "Plumara/Private/Hair/ArrayTools.h"
#include "Plumara/Private/Hair/StrandRoot.h"

namespace Quorvel::Plumara {

/// True when the root names a base strand. One of that form may still have no root at all.
template <class Root>
bool HasBaseStrand(const Root& root) {
    return IsRootedOnStrand(root) && root.faceIndex != NoRootFace;
}

/// Keeps strands on their base strands when those move to `newIndexOf(base)`, which is `NoRootFace` if they are gone.
template <class Root, class NewIndexOf>
void RenumberBaseStrands(Span<Root> roots, NewIndexOf newIndexOf) {
    ForEachElement(roots.size(), [&](int strand) {
        Root& root = roots[strand];
        if (IsRootedOnStrand(root) && root.faceIndex >= 0) root.faceIndex = newIndexOf(root.faceIndex);
    });
}

}  // namespace Quorvel::Plumara
