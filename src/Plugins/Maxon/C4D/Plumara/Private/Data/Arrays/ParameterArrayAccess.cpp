/*
 * Applies one change to several arrays of a node in step, so that element k of each goes on
 * belonging to the same item. `LoadArray` copies an array into `loaded_` on first use,
 * `EditArrays` changes the copies there, and `Save` writes them back. The edits load the whole
 * group first, because `EditArrays` sees just what is in `loaded_`.
 */
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/ParameterArrayAccess.h"

#include <algorithm>

#include "Plugins/Maxon/C4D/Console.h"

namespace Quorvel::Plugins::Maxon::C4D {

namespace {

void ReportMissingArray(const char* function) {
    PlPrintf("ParameterArrayAccess::%s() Null Array!", function);
}

}  // namespace

IArrayData* ParameterArrayAccess::LoadArray(const ParameterArray& member) {
    // The entry is made even if the node turns out to have no array, so the lookup is not
    // repeated. `array` lives in `holder`, and entries of a `std::map` do not move.
    const auto [position, isNew] = loaded_.try_emplace(member.description.arrayParameterId);
    auto& [id, loaded] = *position;
    if (isNew) {
        loaded.typeId = member.description.arrayTypeId;
        loaded.array = GetNodeArray(node_, loaded.typeId, id, loaded.holder);
        if (loaded.array) loaded.array->SetDefaultData(member.defaultValue);
    }
    return loaded.array;
}

bool ParameterArrayAccess::LoadArrays() {
    return std::ranges::all_of(group_.GetArrays(), [&](const auto& entry) { return LoadArray(entry.second); });
}

IArrayData* ParameterArrayAccess::GetArray(int id) {
    for (const auto& [memberId, member] : group_.GetArrays())
        if (member.description.arrayParameterId == id) return LoadArray(member);
    return nullptr;
}

template <class Edit>
bool ParameterArrayAccess::EditArrays(const char* function, Edit edit) {
    bool succeeded = true;
    // `&=` does not short-circuit: after one array refuses the edit, the others still get it.
    for (auto& [id, loaded] : loaded_) {
        if (loaded.array)
            succeeded &= edit(*loaded.array);
        else
            ReportMissingArray(function);
    }
    return succeeded;
}

unsigned ParameterArrayAccess::GetElementCount() {
    // The array with the lowest id speaks for all, as they share one length. A missing array gives
    // 0, and then the range checks of the edits below fail for every index.
    const IArrayData* first = LoadArrays() && !loaded_.empty() ? loaded_.begin()->second.array : nullptr;
    return first ? first->GetSize() : 0;
}

void ParameterArrayAccess::ResizeArrays(unsigned count) {
    if (!LoadArrays()) return;
    EditArrays(__func__, [&](IArrayData& array) {
        array.Resize(count);
        return true;
    });
}

int ParameterArrayAccess::InsertNewElement() {
    if (!LoadArrays()) return -1;
    if (std::ranges::any_of(loaded_, [](const auto& entry) { return !entry.second.array; })) {
        PlPrintf("ParameterArrayAccess::InsertNewElement() Nuill array!");
        return -1;
    }
    // The old count is the new item's index: with 3 elements the arrays grow to 4 and the answer
    // is 3.
    const unsigned index = GetElementCount();
    ResizeArrays(index + 1);
    return static_cast<int>(index);
}

bool ParameterArrayAccess::DeleteElement(unsigned index) {
    return index < GetElementCount() &&
           EditArrays(__func__, [&](IArrayData& array) { return array.DeleteElement(index); });
}

bool ParameterArrayAccess::ResetElement(unsigned index) {
    return index < GetElementCount() &&
           EditArrays(__func__, [&](IArrayData& array) { return array.ResetElement(index); });
}

bool ParameterArrayAccess::MoveElement(unsigned from, unsigned to) {
    return std::max(from, to) < GetElementCount() &&
           EditArrays(__func__, [&](IArrayData& array) { return array.MoveElement(from, to); });
}

bool ParameterArrayAccess::SortByIndices(const std::vector<int>& order) {
    // `LoadArrays` is asked separately because a missing array counts as 0 elements, which an
    // empty `order` would match.
    return LoadArrays() && order.size() == GetElementCount() &&
           EditArrays(__func__, [&](IArrayData& array) { return array.SortByIndices(order); });
}

void ParameterArrayAccess::Save() {
    for (const auto& [id, loaded] : loaded_) {
        if (loaded.array)
            SetNodeArray(node_, loaded.typeId, id, *loaded.array);
        else
            ReportMissingArray(__func__);
    }
}

}  // namespace Quorvel::Plugins::Maxon::C4D
