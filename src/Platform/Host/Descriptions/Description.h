#pragma once

#include <deque>
#include <optional>

#include "Platform/Host/Descriptions/DescriptionKeys.h"
#include "Platform/Host/Values/BaseContainer.h"
#include "Platform/Host/Values/DescID.h"

/// One parameter, group or separator.
struct DescriptionEntry {
    DescID id;
    /// See DescriptionKeys.h.
    BaseContainer settings;
    DescID group;

    /// A `DTYPE_` or the id of a custom type.
    int GetType() const { return id.GetLast().dtype != DTYPE_NONE ? id.GetLast().dtype : settings.GetId(); }
};

/// The parameters of a node as the interface shows them, in order. Iterate over it for its entries.
class Description {
public:
    Description() = default;
    /// A description that is wanted for one parameter only.
    explicit Description(const DescID& singleId) : singleId_(singleId) {}

    /// Adds the entries of the description that was registered under an id or is stored under a name.
    /// False, with the reason on the console, when it is missing or malformed.
    bool LoadDescription(int id);
    bool LoadDescription(const String& name);

    /// The one parameter that is wanted; null when all are.
    const DescID* GetSingleDescID() const { return singleId_ ? &*singleId_ : nullptr; }

    /// The settings of a parameter, to read or change; null when there is none. They stay where they are.
    BaseContainer* GetParameterI(const DescID& id);
    /// Adds a parameter to a group, or replaces it. Entries with the id 0, such as separators, are always added.
    bool SetParameter(const DescID& id, BaseContainer settings, const DescID& group);

    const DescriptionEntry* Find(const DescID& id) const;
    /// The first parameter, groups aside, whose name or short name is this one.
    const DescriptionEntry* FindByName(const String& name) const;

    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    std::deque<DescriptionEntry> entries_;
    std::optional<DescID> singleId_;
};

/// The settings that a parameter of a type starts with; the container's id is the type.
BaseContainer GetCustomDataTypeDefault(int type);
