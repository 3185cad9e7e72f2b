/*
 * Stores entries in a vector and finds ids in one of three ways. Leading entries whose id equals
 * their position are found directly, the rest by a short scan, or through a hash table once there
 * are many. Appending extends this index by one entry; inserting in the middle or removing
 * rebuilds it, because later positions shift. The typed getters all go through this lookup.
 */
#include "Platform/Host/Values/BaseContainer.h"

namespace {

/// Up to this many entries are searched one by one.
constexpr int SearchLimit = 16;

}  // namespace

BaseContainer BaseContainer::GetClone(AliasTrans* trans) const {
    BaseContainer clone(id_);
    clone.entries_.reserve(entries_.size());
    for (const Entry& entry : entries_) clone.entries_.push_back({entry.id, entry.data.GetClone(trans)});
    // The clone has the same ids in the same order, so the index can be copied as it is.
    clone.sequentialCount_ = sequentialCount_;
    clone.positions_ = positions_;
    return clone;
}

int BaseContainer::FindIndex(int id) const {
    // With ids 0, 1, 2, 500 the sequential count is 3: id 1 is answered here, while 500 is scanned
    // for from position 3.
    if (id >= 0 && id < sequentialCount_ && IsIndex(id)) return id;
    if (!positions_.empty()) {
        const auto found = positions_.find(id);
        return found == positions_.end() ? NOTOK : found->second;
    }
    for (int index = sequentialCount_; index < GetCount(); ++index)
        if (entries_[index].id == id) return index;
    return NOTOK;
}

void BaseContainer::IndexEntry(int index) {
    // Moving out of a container empties its entries but leaves this integer, so a first entry
    // starts the count afresh.
    if (index == 0) sequentialCount_ = 0;
    if (index == sequentialCount_ && entries_[index].id == index) {
        ++sequentialCount_;
    } else if (index - sequentialCount_ >= SearchLimit) {
        // With no sequential entries, the one at position 16 builds the table for 0 to 16; later
        // ones add only themselves. `emplace` keeps an existing position, so a duplicate id still
        // leads to its first entry, as in the scan.
        for (int i = positions_.empty() ? sequentialCount_ : index; i <= index; ++i)
            positions_.emplace(entries_[i].id, i);
    }
}

void BaseContainer::RebuildIndex() {
    sequentialCount_ = 0;
    positions_.clear();
    for (int index = 0; index < GetCount(); ++index) IndexEntry(index);
}

GeData* BaseContainer::GetDataPointer(int id) {
    const int index = FindIndex(id);
    return index == NOTOK ? nullptr : &entries_[index].data;
}

const GeData& BaseContainer::GetData(int id) const {
    // Static, so the reference outlives the call. Its type matches no typed getter, which then
    // gives the preset.
    static const GeData nothing;
    const GeData* data = GetDataPointer(id);
    return data ? *data : nothing;
}

GeData& BaseContainer::SetData(int id, GeData data) {
    if (GeData* present = GetDataPointer(id)) return *present = std::move(data);
    return InsData(id, std::move(data));
}

GeData& BaseContainer::InsData(int id, GeData data) {
    entries_.push_back({id, std::move(data)});
    IndexEntry(GetCount() - 1);
    return entries_.back().data;
}

GeData& BaseContainer::InsDataAfter(int id, GeData data, int index) {
    if (!IsIndex(index)) return InsData(id, std::move(data));
    const auto inserted = entries_.insert(entries_.begin() + index + 1, Entry{id, std::move(data)});
    // Rebuilding changes only the index and not the vector, so `inserted` stays valid.
    RebuildIndex();
    return inserted->data;
}

// With duplicate ids only the first entry goes; the next one is then found under that id.
bool BaseContainer::RemoveData(int id) {
    const int index = FindIndex(id);
    if (index == NOTOK) return false;
    entries_.erase(entries_.begin() + index);
    RebuildIndex();
    return true;
}

void BaseContainer::FlushAll() {
    entries_.clear();
    RebuildIndex();
}

int BaseContainer::GetInt32(int id, int preset) const {
    const GeData& data = GetData(id);
    return data.GetType() == DA_LONG ? data.GetInt32() : preset;
}

std::int64_t BaseContainer::GetInt64(int id, std::int64_t preset) const {
    const GeData& data = GetData(id);
    // A 32-bit value is accepted too, whereas `GetInt32` turns a 64-bit one down and gives the
    // preset.
    return data.GetType() == DA_LLONG || data.GetType() == DA_LONG ? data.GetInt64() : preset;
}

double BaseContainer::GetFloat(int id, double preset) const {
    const GeData& data = GetData(id);
    // An integer entry is not converted; it gives the preset.
    return data.GetType() == DA_REAL ? data.GetFloat() : preset;
}

BaseTime BaseContainer::GetTime(int id, const BaseTime& preset) const {
    const GeData& data = GetData(id);
    return data.GetType() == DA_TIME ? data.GetTime() : preset;
}

Vector BaseContainer::GetVector(int id, const Vector& preset) const {
    const GeData& data = GetData(id);
    return data.GetType() == DA_VECTOR ? data.GetVector() : preset;
}

String BaseContainer::GetString(int id, const String& preset) const {
    const GeData& data = GetData(id);
    return data.GetType() == DA_STRING ? data.GetString() : preset;
}

BaseContainer BaseContainer::GetContainer(int id) const {
    const BaseContainer* container = GetContainerInstance(id);
    return container ? *container : BaseContainer();
}

BaseContainer* BaseContainer::GetContainerInstance(int id) {
    GeData* data = GetDataPointer(id);
    return data ? data->GetContainer() : nullptr;
}

BaseContainer& BaseContainer::GetOrMakeContainer(int id) {
    BaseContainer* container = GetContainerInstance(id);
    // An entry that holds no container is overwritten with an empty one, so its former value is
    // lost.
    return container ? *container : *SetData(id, BaseContainer()).GetContainer();
}
