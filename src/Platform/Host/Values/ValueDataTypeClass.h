/*
 * Carries out a data type's class by handing the work to `Value` itself: allocation, copying,
 * comparison and file access become its constructor, operators and members. The static casts check
 * nothing, so the data passed in must be a `Value`, as what `AllocData` makes is.
 */
#pragma once

#include "Platform/Host/Values/CustomDataTypeClass.h"

/// The class of a custom data type that can look after itself: `Value` has `TypeId`, assignment, `==`,
/// `Write(HyperFile&)`, `Read(HyperFile&)` and, when it holds links, `TranslateLinks(const AliasTrans&)`.
template <class Value>
class ValueDataTypeClass : public CustomDataTypeClass {
public:
    // Keeps the pointer, not the text, so the string must outlive this object.
    explicit ValueDataTypeClass(const char* resourceSym) : resourceSym_(resourceSym) {}

    int GetId() const override { return Value::TypeId; }
    const char* GetResourceSym() const override { return resourceSym_; }
    std::unique_ptr<CustomDataType> AllocData() const override { return std::make_unique<Value>(); }

    bool CopyData(const CustomDataType* source, CustomDataType* destination, AliasTrans* trans) const override {
        Value& copy = static_cast<Value&>(*destination) = static_cast<const Value&>(*source);
        // Decided at compile time, so a `Value` without links needs no `TranslateLinks`.
        if constexpr (requires { copy.TranslateLinks(*trans); }) {
            if (trans) copy.TranslateLinks(*trans);
        }
        return true;
    }

    // Tells only equal, 0, from different, 1; the result gives no order to sort by.
    int Compare(const CustomDataType* a, const CustomDataType* b) const override {
        return static_cast<const Value&>(*a) == static_cast<const Value&>(*b) ? 0 : 1;
    }

    bool WriteData(const CustomDataType* data, HyperFile* file) const override {
        return static_cast<const Value*>(data)->Write(*file);
    }

    bool ReadData(CustomDataType* data, HyperFile* file, int) const override {
        return static_cast<Value*>(data)->Read(*file);
    }

private:
    const char* resourceSym_;
};
