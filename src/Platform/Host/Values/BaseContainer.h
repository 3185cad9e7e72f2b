#pragma once

#include <unordered_map>

#include "Platform/Host/Values/GeData.h"

/// Values under integer ids, in the order in which they were added. Finding an id takes constant time.
/// Adding or removing an entry moves the others, but not the sub-containers and custom values inside them.
class BaseContainer {
public:
    struct Entry {
        int id;
        GeData data;

        bool operator==(const Entry&) const = default;
    };

    BaseContainer() = default;
    explicit BaseContainer(int id) : id_(id) {}

    /// The container's own id, which tells what it is for.
    int GetId() const { return id_; }
    void SetId(int id) { id_ = id; }

    /// A copy whose links have gone through `trans`, when that is given.
    BaseContainer GetClone(AliasTrans* trans) const;

    int GetCount() const { return int(entries_.size()); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    /// The id at a position; `NOTOK` past the end.
    int GetIndexId(int index) const { return IsIndex(index) ? entries_[index].id : NOTOK; }
    const GeData* GetIndexData(int index) const { return IsIndex(index) ? &entries_[index].data : nullptr; }
    /// The position of the first entry with the id; `NOTOK` when there is none.
    int FindIndex(int id) const;
    bool Contains(int id) const { return FindIndex(id) != NOTOK; }

    /// Null for a missing entry.
    const GeData* GetDataPointer(int id) const { return GetIndexData(FindIndex(id)); }
    GeData* GetDataPointer(int id);
    /// No value for a missing entry.
    const GeData& GetData(int id) const;

    /// Replaces the entry, or adds it at the end.
    GeData& SetData(int id, GeData data);
    /// Adds an entry at the end, even when the id is in use, as menus need.
    GeData& InsData(int id, GeData data);
    /// The same after the entry at a position, or at the end when that is `NOTOK`.
    GeData& InsDataAfter(int id, GeData data, int index);
    bool RemoveData(int id);
    void FlushAll();

    // The typed getters give `preset` when the entry is missing or has another type. A bool is an integer.
    bool GetBool(int id, bool preset = false) const { return GetInt32(id, preset) != 0; }
    int GetInt32(int id, int preset = 0) const;
    std::int64_t GetInt64(int id, std::int64_t preset = 0) const;
    double GetFloat(int id, double preset = 0) const;
    void* GetVoid(int id) const { return GetData(id).GetVoid(); }
    BaseTime GetTime(int id, const BaseTime& preset = {}) const;
    Vector GetVector(int id, const Vector& preset = {}) const;
    Matrix GetMatrix(int id) const { return GetData(id).GetMatrix(); }
    String GetString(int id, const String& preset = {}) const;
    Filename GetFilename(int id) const { return GetData(id).GetFilename(); }
    std::span<const std::byte> GetMemory(int id) const { return GetData(id).GetBytes(); }
    BaseList2D* GetLink(int id, const BaseDocument* doc, int instanceOf = 0) const {
        return GetData(id).GetLink(doc, instanceOf);
    }
    const BaseLink* GetBaseLink(int id) const { return GetData(id).GetBaseLink(); }
    const CustomDataType* GetCustomDataType(int id, int type) const { return GetData(id).GetCustomDataType(type); }
    /// A copy of a sub-container; empty when there is none.
    BaseContainer GetContainer(int id) const;
    /// The sub-container itself; null when there is none.
    const BaseContainer* GetContainerInstance(int id) const { return GetData(id).GetContainer(); }
    BaseContainer* GetContainerInstance(int id);
    BaseContainer& GetOrMakeContainer(int id);

    void SetBool(int id, bool value) { SetData(id, value); }
    void SetInt32(int id, int value) { SetData(id, value); }
    void SetInt64(int id, std::int64_t value) { SetData(id, value); }
    void SetFloat(int id, double value) { SetData(id, value); }
    void SetVoid(int id, void* value) { SetData(id, GeData::FromVoid(value)); }
    void SetTime(int id, const BaseTime& value) { SetData(id, value); }
    void SetVector(int id, const Vector& value) { SetData(id, value); }
    void SetMatrix(int id, const Matrix& value) { SetData(id, value); }
    void SetString(int id, String value) { SetData(id, std::move(value)); }
    void SetFilename(int id, Filename value) { SetData(id, std::move(value)); }
    void SetMemory(int id, std::vector<std::byte> bytes) { SetData(id, GeData::FromBytes(std::move(bytes))); }
    void SetLink(int id, const BaseList2D* target) { SetData(id, BaseLink(target)); }
    void SetContainer(int id, BaseContainer value) { SetData(id, std::move(value)); }

    friend bool operator==(const BaseContainer& a, const BaseContainer& b) {
        return a.id_ == b.id_ && a.entries_ == b.entries_;
    }

private:
    bool IsIndex(int index) const { return index >= 0 && index < GetCount(); }
    void IndexEntry(int index);
    void RebuildIndex();

    int id_ = NOTOK;
    std::vector<Entry> entries_;
    /// How many leading entries have their position as id. Lists stay that way, and need no table.
    int sequentialCount_ = 0;
    /// The positions of the entries after those, once there are too many to search.
    std::unordered_map<int, int> positions_;
};
