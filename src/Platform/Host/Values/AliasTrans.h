#pragma once

#include <unordered_map>

#include "Platform/Host/Values/BaseLink.h"

/// Turns links to nodes that are being cloned into links to their clones. All of those are known before the first is
/// copied, so a link can be translated at once, even if its target's clone does not exist yet.
class AliasTrans {
public:
    /// The link to the target's clone; the same link when the target is not being cloned.
    BaseLink Translate(const BaseLink& link) const {
        const auto found = clones_.find(link.GetIdentity().get());
        return found == clones_.end() ? link : found->second;
    }

    void Add(const BaseLink& original, BaseLink clone) { clones_[original.GetIdentity().get()] = std::move(clone); }

private:
    std::unordered_map<const Host::NodeIdentity*, BaseLink> clones_;
};
