#pragma once

#include <cstddef>
#include <span>
#include <variant>

#include "Platform/Host/Values/BaseLink.h"
#include "Platform/Host/Values/BaseTime.h"
#include "Platform/Host/Values/CustomDataType.h"
#include "Platform/Host/Values/DataTypes.h"
#include "Platform/Host/Values/Filename.h"
#include "Platform/Host/Values/Matrix.h"

class CustomDataTypeClass;

/// A value of any type that a parameter can hold. Copies are independent of each other.
/// Getters convert between the number types, and give zero, empty or null for any other type.
class GeData {
public:
    /// No value: `DA_NIL`.
    GeData();
    GeData(bool value);  ///< Held as the integer 0 or 1.
    GeData(int value);
    GeData(std::int64_t value);
    GeData(double value);
    GeData(const BaseTime& value);
    GeData(const Vector& value);
    GeData(const Matrix& value);
    GeData(String value);
    GeData(const char* value);
    GeData(Filename value);
    GeData(BaseContainer value);
    GeData(BaseLink value);
    /// Keeps other pointers from turning into a bool.
    GeData(const void*) = delete;
    /// A copy of a custom value; no value when the type is not registered.
    GeData(int type, const CustomDataType& value);

    /// The initial value of a `DA_`, `DTYPE_` or custom type; no value for types that have none.
    static GeData Default(int type);
    static GeData FromVoid(void* pointer);
    static GeData FromBytes(std::vector<std::byte> bytes);
    /// What a parameter reads as when several nodes disagree about it.
    static GeData TriState();

    GeData(const GeData& other);
    GeData(GeData&& other) noexcept;
    GeData& operator=(const GeData& other);
    GeData& operator=(GeData&& other) noexcept;
    ~GeData();

    /// A copy whose links have gone through `trans`, when that is given.
    GeData GetClone(AliasTrans* trans) const;

    /// A `DA_` type, or the id of a custom type.
    int GetType() const;

    bool GetBool() const { return GetFloat() != 0; }
    int GetInt32() const;
    std::int64_t GetInt64() const;
    double GetFloat() const;
    void* GetVoid() const;
    BaseTime GetTime() const;
    Vector GetVector() const;
    Matrix GetMatrix() const;
    const String& GetString() const;
    const Filename& GetFilename() const;
    std::span<const std::byte> GetBytes() const;
    const BaseContainer* GetContainer() const;
    BaseContainer* GetContainer();
    const BaseLink* GetBaseLink() const;
    BaseLink* GetBaseLink();
    /// The target of a link, as `BaseLink::GetLink` gives it.
    BaseList2D* GetLink(const BaseDocument* doc, int instanceOf = 0) const;

    /// The custom value, when it has this type. It lives as long as this value keeps it.
    const CustomDataType* GetCustomDataType(int type) const;
    CustomDataType* GetCustomDataType(int type);
    /// The same for a class that names its type in `TypeId`.
    template <class Value>
    const Value* GetCustom() const {
        return static_cast<const Value*>(GetCustomDataType(Value::TypeId));
    }
    template <class Value>
    Value* GetCustom() {
        return static_cast<Value*>(GetCustomDataType(Value::TypeId));
    }
    /// The class of a custom value; null for others.
    const CustomDataTypeClass* GetCustomDataTypeClass() const;

    void SetCustomDataType(int type, const CustomDataType& value) { *this = GeData(type, value); }
    /// Becomes a link to the node.
    void SetBaseList2D(const BaseList2D* node) { *this = BaseLink(node); }

    /// Equal types and contents; custom values are equal when their class's `Compare` gives zero.
    friend bool operator==(const GeData& a, const GeData& b);

private:
    struct Mixed {
        bool operator==(const Mixed&) const = default;
    };
    struct Custom {
        std::shared_ptr<const CustomDataTypeClass> dataClass;
        std::unique_ptr<CustomDataType> value;
    };
    // Blocks and matrices never change in place, so copies share them.
    using SharedBytes = std::shared_ptr<const std::vector<std::byte>>;
    using SharedMatrix = std::shared_ptr<const Matrix>;
    using OwnedContainer = std::unique_ptr<BaseContainer>;

    static Custom CopyCustom(std::shared_ptr<const CustomDataTypeClass> dataClass, const CustomDataType& value,
                             AliasTrans* trans);

    std::variant<std::monostate, void*, int, double, BaseTime, Vector, SharedMatrix, std::int64_t, SharedBytes, String,
                 Filename, OwnedContainer, BaseLink, Mixed, Custom>
        value_;
};
