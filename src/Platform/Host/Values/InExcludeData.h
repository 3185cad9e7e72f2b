#pragma once

#include "Platform/Host/Values/BaseContainer.h"

/// The flag of an entry that is switched on.
inline constexpr int IN_EXCLUDE_ENABLED = 1;
/// The key of an entry's container that tells whether the entry is selected in the list.
inline constexpr int IN_EXCLUDE_DATA_SELECTION = 10;

/// A list of links, each with flags and a container of its own. An index outside the list reads as null or zero.
class InExcludeData : public CustomDataType {
public:
    static constexpr int TypeId = CUSTOMDATATYPE_INEXCLUDE_LIST;

    int GetObjectCount() const { return int(entries_.size()); }
    /// The entry's node, when it lives in `doc`.
    BaseList2D* ObjectFromIndex(const BaseDocument* doc, int index) const;
    /// `NOTOK` for a node that is not in the list.
    int GetObjectIndex(const BaseList2D* node) const;

    /// Appends a node; false for null and for one that is in the list already.
    bool InsertObject(const BaseList2D* node, int flags = IN_EXCLUDE_ENABLED);
    bool DeleteObject(int index);
    /// Takes an entry out and puts it back so that it has the index `to`.
    bool MoveObject(int from, int to);

    int GetFlags(int index) const { return IsIndex(index) ? entries_[index].flags : 0; }
    void SetFlags(int index, int flags);
    const BaseContainer* GetData(int index) const { return IsIndex(index) ? &entries_[index].data : nullptr; }
    BaseContainer* GetData(int index) { return IsIndex(index) ? &entries_[index].data : nullptr; }

    friend bool operator==(const InExcludeData& a, const InExcludeData& b) { return a.entries_ == b.entries_; }

    void TranslateLinks(const AliasTrans& trans);
    bool Write(HyperFile& file) const;
    bool Read(HyperFile& file);

private:
    struct Entry {
        BaseLink link;
        int flags = 0;
        BaseContainer data;

        bool operator==(const Entry&) const = default;
    };

    bool IsIndex(int index) const { return index >= 0 && index < GetObjectCount(); }

    std::vector<Entry> entries_;
};
