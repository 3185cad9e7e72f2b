#pragma once

#include <map>

#include "Platform/Host/Values/DescID.h"
#include "Platform/Host/Values/Flags.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/ParameterArray.h"

namespace Quorvel::Plugins::Maxon::C4D {

/// The settings of a list of items: one array for each setting, all of one length. `ParameterArrayAccess` adds, removes
/// and reorders the items.
class ParameterArrayGroup {
public:
    /// For `Init`, once the members hold their defaults: creates the arrays, with `count` elements each.
    void InitializeArrays(GeListNode* node, unsigned count, const std::vector<ParameterArray::Description>& arrays);
    /// Grows the arrays to at least `count` elements.
    void ValidateArrays(GeListNode* node, unsigned count) const;

    /// By the id of the member.
    const std::map<int, ParameterArray>& GetArrays() const { return arrays_; }

    // For a node's callbacks of these names: read or write a member's element, and say so in the flags.
    // They do nothing for another parameter, or for an element that does not exist.

    void GetDParameter(const GeListNode* node, const DescID& id, GeData& value, DESCFLAGS_GET& flags, int index) const;
    void SetDParameter(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_SET& flags, int index) const;

    // The element whose index another parameter holds.
    void GetDParameterGetIndex(const GeListNode* node, const DescID& id, GeData& value, DESCFLAGS_GET& flags,
                               int indexParameterId) const;
    void SetDParameterGetIndex(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_SET& flags,
                               int indexParameterId) const;

    // All selected elements. Where they differ, they read as the mixed value.
    void GetDParameter(const GeListNode* node, const DescID& id, GeData& value, DESCFLAGS_GET& flags,
                       const std::vector<bool>& selection) const;
    void SetDParameter(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_SET& flags,
                       const std::vector<bool>& selection) const;

private:
    /// Null without a node.
    const ParameterArray* FindMember(const GeListNode* node, const DescID& id) const;

    std::map<int, ParameterArray> arrays_;
};

}  // namespace Quorvel::Plugins::Maxon::C4D
