#pragma once

#include <optional>
#include <vector>

#include "Platform/Host/Values/InExcludeData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/ParameterArrayAccess.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// Settings of each object of an in/exclude list, kept in a group of the node's arrays: one element an object.
///
/// Elements are not in list order. Each object carries a hidden integer user-data entry with its id, and one array of
/// the group holds the id of each element, so that an element follows its object through reordering, removal, undo,
/// copy and reload. Ids come from a counter parameter that only grows.
class ObjectListSettings {
public:
    struct Layout {
        /// The in/exclude list.
        int listId;
        /// The member and the array of the group that hold each element's id.
        int idMemberId;
        int idArrayId;
        /// The last id handed out.
        int counterId;
        /// The name of the objects' user-data entry.
        const char* userDataName;
    };

    explicit ObjectListSettings(const Layout& layout) : layout_(layout) {}

    /// For `Init`, once the members hold their defaults: creates the arrays, without elements. They must include the
    /// id array, as an integer array.
    void Initialize(GeListNode* node, const std::vector<ParameterArray::Description>& arrays);

    const ParameterArrayGroup& GetGroup() const { return group_; }
    /// What an element of a member is while it overrides nothing.
    const GeData& GetDefault(int memberId) const { return group_.GetArrays().at(memberId).defaultValue; }

    /// Grows the arrays to `count` elements when they are shorter, giving each new element a new id. True when they
    /// grew.
    bool ValidateArraysSize(GeListNode* node, ParameterArrayAccess& access, unsigned count) const;

    /// Makes list, ids and arrays agree: a new object takes the id of a new element; an object whose id no element has
    /// (after an undo, say) takes an element that no object claims, with its settings; and when every object has its
    /// element, elements that no object claims are deleted.
    void Validate(GeListNode* node, const BaseDocument* doc) const;

    /// For an object that has left the list: deletes its element and its id.
    void Forget(GeListNode* node, BaseList2D* object) const;

    /// Resets every member but the id of the elements of the list's selected entries.
    void ResetSelected(GeListNode* node, const BaseDocument* doc) const;

    /// The object's id; nothing when it has none.
    std::optional<int> GetObjectId(const BaseList2D* object) const;

    /// The id of each element.
    std::vector<int> ReadIds(const GeListNode* node) const;

    /// A bit for each element: whether its object is selected in the list.
    std::vector<bool> GetSelectedElements(const GeListNode* node, const BaseDocument* doc) const;

    // For the node's callbacks of these names: the members show, and set, the elements of the selected entries.
    void GetDParameter(const GeListNode* node, const DescID& id, GeData& value, DESCFLAGS_GET& flags) const;
    void SetDParameter(GeListNode* node, const DescID& id, const GeData& value, DESCFLAGS_SET& flags) const;

    /// Whether a list entry is selected.
    static bool IsSelected(const InExcludeData& list, int index);

private:
    /// The element of each of the list's objects that has one, else -1; in list order.
    std::vector<int> FindElements(const GeListNode* node, const InExcludeData& list, const BaseDocument* doc) const;

    Layout layout_;
    ParameterArrayGroup group_;
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
