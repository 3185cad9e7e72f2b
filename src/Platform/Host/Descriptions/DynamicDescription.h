#pragma once

#include "Platform/Host/Values/BaseContainer.h"
#include "Platform/Host/Values/DescID.h"

/// The parameters that were added to one node at run time: its user data. Iterate over it for its entries.
class DynamicDescription {
public:
    struct Entry {
        DescID id;
        /// The container's id is the entry's type.
        BaseContainer settings;
    };

    explicit DynamicDescription(BaseList2D& node) : node_(node) {}

    /// Adds an entry under the lowest id that no entry and no stored value has. Its value is the settings'
    /// `DESC_DEFAULT`, or else the initial value of its type.
    DescID Alloc(const BaseContainer& settings);
    /// The settings of an entry; null when there is none.
    const BaseContainer* Find(const DescID& id) const;
    /// Replaces the settings of an entry.
    bool Set(const DescID& id, const BaseContainer& settings);
    /// Removes an entry and its value.
    bool Remove(const DescID& id);

    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

    // The entries alone: their values are among the node's parameters.
    void CopyFrom(const DynamicDescription& source) { entries_ = source.entries_; }
    bool Write(HyperFile& file) const;
    bool Read(HyperFile& file);

private:
    BaseList2D& node_;
    std::vector<Entry> entries_;
};
