#pragma once

#include <cstdlib>
#include <memory>
#include <span>

#include "Platform/Arnold/Renderer/Types.h"

/// Elements of one type, once for each motion key. Key k of e elements has the flat indices from k * e on.
///
/// An access with the wrong type or outside the array logs an error and touches nothing.
class AtArray {
public:
    /// Filled with zeros. Throws `std::bad_alloc`.
    AtArray(std::uint32_t elementCount, std::uint8_t keyCount, const Arnold::ElementType& type);

    std::uint32_t GetElementCount() const { return elementCount_; }
    std::uint8_t GetKeyCount() const { return keyCount_; }
    const Arnold::ElementType& GetType() const { return type_; }
    const void* GetData() const { return data_.get(); }

    /// The address of an element, or of a key's first; null unless the array has it, and in that type.
    void* FindElement(std::size_t index, std::uint8_t type) const;
    void* FindKey(int key, std::uint8_t type) const;

private:
    void* GetAddress(std::size_t index) const;
    bool CheckType(std::uint8_t type) const;

    std::uint32_t elementCount_;
    std::uint8_t keyCount_;
    const Arnold::ElementType& type_;
    std::unique_ptr<void, void (*)(void*)> data_{nullptr, std::free};
};

/// Null, with an error, for an unknown type or no keys.
std::unique_ptr<AtArray> AiArrayAllocate(std::uint32_t elementCount, std::uint8_t keyCount, std::uint8_t type);

// These take null as an empty array.

inline std::uint32_t AiArrayGetNumElements(const AtArray* array) {
    return array ? array->GetElementCount() : 0;
}

inline std::uint8_t AiArrayGetNumKeys(const AtArray* array) {
    return array ? array->GetKeyCount() : 0;
}

/// The elements of one key, to read or write in bulk; empty on failure.
template <class T>
std::span<T> AiArrayMapKey(AtArray* array, int key = 0) {
    T* const first = array ? static_cast<T*>(array->FindKey(key, Arnold::TypeCode<T>)) : nullptr;
    return {first, first ? array->GetElementCount() : 0};
}

/// An element by its flat index; zero on failure.
template <class T>
T AiArrayGet(const AtArray* array, std::size_t index) {
    const void* const element = array ? array->FindElement(index, Arnold::TypeCode<T>) : nullptr;
    return element ? *static_cast<const T*>(element) : T();
}

template <class T>
bool AiArraySet(AtArray* array, std::size_t index, const T& value) {
    void* const element = array ? array->FindElement(index, Arnold::TypeCode<T>) : nullptr;
    if (element) *static_cast<T*>(element) = value;
    return element != nullptr;
}
