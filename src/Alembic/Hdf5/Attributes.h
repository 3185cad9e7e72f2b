#pragma once

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "Alembic/Hdf5/Layout.h"

namespace Quorvel::Alembic::Hdf5 {

/// A dataspace for one value, which is not the same as a list of one.
Handle MakeScalarSpace();

/// A dataspace for a list of values; the null dataspace for none.
Handle MakeListSpace(size_t count);

/// The bytes of the values in a dataspace; throws when their type is not that of `pod`, or they exceed `limit`.
uint64_t MeasureValues(const Handle& type, const Handle& space, Pod pod, uint64_t limit);

bool HasAttribute(hid_t owner, const std::string& name);

/// The bytes of an attribute's values; throws when it is missing or of another type.
std::vector<std::byte> ReadAttribute(hid_t owner, const std::string& name, Pod pod);

/// An attribute's numbers; none when it is missing.
template <class T>
std::vector<T> ReadNumbers(hid_t owner, const std::string& name) {
    if (!HasAttribute(owner, name)) return {};
    const std::vector<std::byte> bytes = ReadAttribute(owner, name, DataTypeOf<T>.pod);
    std::vector<T> numbers(bytes.size() / sizeof(T));
    std::ranges::copy(bytes, reinterpret_cast<std::byte*>(numbers.data()));
    return numbers;
}

/// The text of a fixed-length string attribute.
std::string ReadText(hid_t owner, const std::string& name);

void WriteAttribute(hid_t owner, const std::string& name, const Handle& type, const Handle& space, const void* values);

template <class T>
void WriteNumber(hid_t owner, const std::string& name, T number) {
    WriteAttribute(owner, name, MakeType(DataTypeOf<T>.pod), MakeScalarSpace(), &number);
}

template <class T>
void WriteList(hid_t owner, const std::string& name, const std::vector<T>& numbers) {
    WriteAttribute(owner, name, MakeType(DataTypeOf<T>.pod), MakeListSpace(numbers.size()), numbers.data());
}

void WriteText(hid_t owner, const std::string& name, const std::string& text);

}  // namespace Quorvel::Alembic::Hdf5
