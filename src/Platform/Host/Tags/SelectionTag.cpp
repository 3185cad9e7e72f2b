/*
 * Remaps and copies the polygon selection held by the tag.
 */
#include "Platform/Host/Tags/SelectionTag.h"

void SelectionTag::Gather(std::span<const int> sources) {
    BaseSelect gathered;
    gathered.Resize(int(sources.size()));
    // Element i takes the state of old element `sources[i]`; indices out of range count as
    // unselected.
    for (int i = 0; i < gathered.GetSize(); ++i)
        if (selection_.IsSelected(sources[i])) gathered.Select(i);
    selection_ = std::move(gathered);
}

void SelectionTag::CopyContents(BaseList2D& destination) const {
    static_cast<SelectionTag&>(destination).selection_ = selection_;
}
