#pragma once

#include <vector>

#include "Core/Shared.h"
#include "Platform/Host/Values/GeData.h"

namespace Quorvel::Plugins::Maxon::C4D {

/// A list of host values that one parameter can hold. Copies share their elements until one of them is changed.
/// An index out of range reads as the default element, and makes an edit answer false.
class IArrayData : public CustomDataType {
public:
    unsigned GetSize() const { return static_cast<unsigned>(GetArray().size()); }
    bool IsEmpty() const { return GetArray().empty(); }

    /// What new and reset elements are.
    const GeData& GetDefaultData() const { return default_; }
    void SetDefaultData(GeData value) { default_ = std::move(value); }

    void Resize(unsigned count) { Resize(count, default_); }
    void Resize(unsigned count, const GeData& fill) { GetArrayRef().resize(count, fill); }

    const GeData& GetElement(unsigned index) const { return index < GetSize() ? GetArray()[index] : default_; }
    GeData GetElement(unsigned index, const GeData& fallback) const {
        return index < GetSize() ? GetArray()[index] : fallback;
    }
    /// Grows the list to reach the index.
    void SetElement(unsigned index, GeData value);
    bool ResetElement(unsigned index);
    bool DeleteElement(unsigned index);
    /// Takes an element out and puts it back so that it has the index `to`.
    bool MoveElement(unsigned from, unsigned to);
    /// Makes element k the one that had the index `order[k]`. The order has one entry an element, and may repeat.
    bool SortByIndices(const std::vector<int>& order);

    const std::vector<GeData>& GetArray() const { return elements_.Read(); }
    /// For changing the elements in place; it lasts until the list is copied.
    std::vector<GeData>& GetArrayRef() { return elements_.Write(); }
    void SetArray(std::vector<GeData> elements);
    /// Takes the other's elements, but not its default.
    void CopyFrom(const IArrayData* other);

    /// Reads an element as disk level 0 stored it.
    virtual bool ReadElement(HyperFile& file, unsigned index) = 0;
    /// An element as text.
    virtual String ToString(const GeData& element) const = 0;

protected:
    explicit IArrayData(GeData defaultElement) : default_(std::move(defaultElement)) {}

    template <class Values, class Convert>
    void Assign(const Values& values, Convert convert) {
        std::vector<GeData> elements;
        elements.reserve(values.size());
        for (const auto& value : values) elements.emplace_back(convert(value));
        SetArray(std::move(elements));
    }

    template <class Value, class Convert>
    void Extract(std::vector<Value>& values, Convert convert) const {
        values.clear();
        values.reserve(GetSize());
        for (const GeData& element : GetArray()) values.push_back(static_cast<Value>(convert(element)));
    }

private:
    GeData default_;
    Core::Shared_ThreadSafe<std::vector<GeData>> elements_;
};

}  // namespace Quorvel::Plugins::Maxon::C4D
