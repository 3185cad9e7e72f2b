/*
 * Keeps an ordered list of links with their flags and containers, addressed by index. Insertion
 * uses the node search to refuse duplicates, while deleting and moving shift the indices of other
 * entries. `Write` and `Read` must keep the same order: the count, then link, flags and container
 * for each entry.
 */
#include "Platform/Host/Values/InExcludeData.h"

#include "Platform/Host/Values/AliasTrans.h"
#include "Platform/Host/Values/HyperFile.h"

BaseList2D* InExcludeData::ObjectFromIndex(const BaseDocument* doc, int index) const {
    return IsIndex(index) ? entries_[index].link.GetLink(doc) : nullptr;
}

int InExcludeData::GetObjectIndex(const BaseList2D* node) const {
    // A null node is ruled out here, or it would match an entry whose link has no target.
    for (int index = 0; node && index < GetObjectCount(); ++index)
        if (entries_[index].link.ForceGetLink() == node) return index;
    return NOTOK;
}

bool InExcludeData::InsertObject(const BaseList2D* node, int flags) {
    if (!node || GetObjectIndex(node) != NOTOK) return false;
    entries_.push_back({BaseLink(node), flags, {}});
    return true;
}

bool InExcludeData::DeleteObject(int index) {
    if (!IsIndex(index)) return false;
    entries_.erase(entries_.begin() + index);
    return true;
}

// `to` counts in the list after the removal, so it needs no adjustment: moving 0 to 2 turns A, B,
// C into B, C, A.
bool InExcludeData::MoveObject(int from, int to) {
    if (!IsIndex(from) || !IsIndex(to)) return false;
    Entry moved = std::move(entries_[from]);
    entries_.erase(entries_.begin() + from);
    entries_.insert(entries_.begin() + to, std::move(moved));
    return true;
}

void InExcludeData::SetFlags(int index, int flags) {
    if (IsIndex(index)) entries_[index].flags = flags;
}

void InExcludeData::TranslateLinks(const AliasTrans& trans) {
    for (Entry& entry : entries_) entry.link = trans.Translate(entry.link);
}

bool InExcludeData::Write(HyperFile& file) const {
    file.WriteInt32(GetObjectCount());
    for (const Entry& entry : entries_)
        if (!file.WriteLink(entry.link) || !file.WriteInt32(entry.flags) || !file.WriteContainer(entry.data))
            return false;
    return true;
}

// The count only ends the loop and reserves nothing, so an overlarge one fails when the bytes run
// out. Entries read until then stay, the unfinished last one included.
bool InExcludeData::Read(HyperFile& file) {
    int count = 0;
    if (!file.ReadInt32(count)) return false;
    entries_.clear();
    while (GetObjectCount() < count) {
        Entry& entry = entries_.emplace_back();
        if (!file.ReadLink(entry.link) || !file.ReadInt32(entry.flags) || !file.ReadContainer(entry.data)) return false;
    }
    return true;
}
