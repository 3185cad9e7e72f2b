#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/Host/Forward.h"

namespace Host {

/// What links hold on to. It outlives its node, and passes to the node's successor when an undo brings that back.
struct NodeIdentity {
    /// A node that is told about one kind of event of this one.
    struct Listener {
        std::weak_ptr<NodeIdentity> receiver;
        int event;

        bool IsFor(const BaseList2D* node, int wantedEvent) const;
    };

    NodeIdentity();

    BaseList2D* node = nullptr;
    const std::uint64_t guid;
    std::vector<Listener> listeners;
};

}  // namespace Host

/// A reference to a node that goes null when the node is freed. A plain value: copy it as you like.
class BaseLink {
public:
    BaseLink() = default;
    explicit BaseLink(const BaseList2D* target) { SetLink(target); }
    explicit BaseLink(std::shared_ptr<Host::NodeIdentity> identity) : identity_(std::move(identity)) {}

    void SetLink(const BaseList2D* target);

    /// The target, when it lives in `doc` and is an instance of `instanceOf` (0: of anything).
    BaseList2D* GetLink(const BaseDocument* doc, int instanceOf = 0) const;
    /// The target, wherever it lives.
    BaseList2D* ForceGetLink() const { return identity_ ? identity_->node : nullptr; }

    const std::shared_ptr<Host::NodeIdentity>& GetIdentity() const { return identity_; }

    friend bool operator==(const BaseLink&, const BaseLink&) = default;

private:
    std::shared_ptr<Host::NodeIdentity> identity_;
};

using BaseLinkArray = std::vector<BaseLink>;

/// Nodes that belong to somebody else.
using AtomArray = std::vector<BaseList2D*>;
