/*
 * Holds the elements of all motion keys in one block of memory and gives out addresses in it.
 * FindElement and FindKey check the range first and the type second, and return null after logging
 * an error, so that the accessors have just a pointer to test. AiArrayAllocate finds the type by
 * its code before it makes an array.
 */
#include "Platform/Arnold/Renderer/AtArray.h"

#include <algorithm>
#include <new>

#include "Platform/Arnold/Renderer/Messages.h"

using Arnold::ElementType;

namespace {

// Counts on each component, integers included, being as wide as a float.
std::size_t GetElementSize(const ElementType& type) {
    return type.componentCount * sizeof(float);
}

}  // namespace

AtArray::AtArray(std::uint32_t elementCount, std::uint8_t keyCount, const ElementType& type)
    : elementCount_(elementCount), keyCount_(keyCount), type_(type) {
    // Unlike a vector, calloc leaves the pages of a large array untouched for the threads that fill them.
    data_.reset(std::calloc(std::max<std::size_t>(std::size_t{elementCount} * keyCount, 1), GetElementSize(type)));
    // Null can only mean a lack of memory, since an empty array asks for one element too: calloc
    // may return null for a size of zero.
    if (!data_) throw std::bad_alloc();
}

void* AtArray::FindElement(std::size_t index, std::uint8_t type) const {
    // Widened first, as the product of the two counts may not fit in 32 bits.
    const std::size_t size = std::size_t{elementCount_} * keyCount_;
    if (index < size) return CheckType(type) ? GetAddress(index) : nullptr;
    AiMsgError("An array of %zu elements has no element %zu", size, index);
    return nullptr;
}

void* AtArray::FindKey(int key, std::uint8_t type) const {
    if (key >= 0 && key < keyCount_) return CheckType(type) ? GetAddress(std::size_t{elementCount_} * key) : nullptr;
    AiMsgError("An array of %d keys has no key %d", keyCount_, key);
    return nullptr;
}

// Does not check the index, which counts elements and not bytes.
void* AtArray::GetAddress(std::size_t index) const {
    return static_cast<std::byte*>(data_.get()) + index * GetElementSize(type_);
}

bool AtArray::CheckType(std::uint8_t type) const {
    if (type != type_.code) AiMsgError("An array of %s was accessed as one of type %d", type_.name, type);
    return type == type_.code;
}

std::unique_ptr<AtArray> AiArrayAllocate(std::uint32_t elementCount, std::uint8_t keyCount, std::uint8_t type) {
    // The array refers to this table entry and does not copy it.
    const ElementType* found = std::ranges::find(Arnold::ElementTypes, type, &ElementType::code);
    if (found != std::end(Arnold::ElementTypes) && keyCount > 0)
        return std::make_unique<AtArray>(elementCount, keyCount, *found);
    AiMsgError("There is no array of type %d with %d keys", type, keyCount);
    return nullptr;
}
