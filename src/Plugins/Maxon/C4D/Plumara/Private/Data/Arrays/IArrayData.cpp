#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/IArrayData.h"

#include <algorithm>

namespace Quorvel::Plugins::Maxon::C4D {

void IArrayData::SetElement(unsigned index, GeData value) {
    std::vector<GeData>& elements = GetArrayRef();
    if (index >= elements.size()) elements.resize(std::size_t{index} + 1, default_);
    elements[index] = std::move(value);
}

bool IArrayData::ResetElement(unsigned index) {
    if (index >= GetSize()) return false;
    SetElement(index, default_);
    return true;
}

bool IArrayData::DeleteElement(unsigned index) {
    if (index >= GetSize()) return false;
    std::vector<GeData>& elements = GetArrayRef();
    elements.erase(elements.begin() + index);
    return true;
}

bool IArrayData::MoveElement(unsigned from, unsigned to) {
    if (from >= GetSize() || to >= GetSize()) return false;
    const auto first = GetArrayRef().begin();
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else
        std::rotate(first + to, first + from, first + from + 1);
    return true;
}

bool IArrayData::SortByIndices(const std::vector<int>& order) {
    const auto isIndex = [&](int index) { return static_cast<unsigned>(index) < GetSize(); };
    if (order.size() != GetSize() || !std::ranges::all_of(order, isIndex)) return false;
    Assign(order, [&](int index) { return GetArray()[index]; });
    return true;
}

void IArrayData::SetArray(std::vector<GeData> elements) {
    elements_.Replace(std::move(elements));
}

void IArrayData::CopyFrom(const IArrayData* other) {
    if (other && other != this) elements_ = other->elements_;
}

}  // namespace Quorvel::Plugins::Maxon::C4D
