/*
 * Holds one parameter value of any supported type in a variant and hands it out by type. Copying
 * goes through `GetClone`, which duplicates containers and custom values but shares matrices and
 * byte arrays, as those are never changed in place. Reading a value as the wrong type gives an
 * empty result instead of an error, and only the numeric getters convert. Custom values are
 * allocated, copied and compared by their registered class, which each of them keeps alive.
 */
#include "Platform/Host/Values/GeData.h"

#include <algorithm>
#include <limits>

#include "Platform/Host/Values/AliasTrans.h"
#include "Platform/Host/Values/BaseContainer.h"
#include "Platform/Host/Values/CustomDataTypeClass.h"

namespace {

// The fallback is one static object per type, so getters can return references to it that stay
// valid.
template <class T, class Variant>
const T& ValueOrEmpty(const Variant& variant) {
    static const T empty{};
    const T* value = std::get_if<T>(&variant);
    return value ? *value : empty;
}

}  // namespace

GeData::GeData() = default;
// A bool is kept as an int, so it reports `DA_LONG`, and true equals the integer 1.
GeData::GeData(bool value) : value_(int(value)) {}
GeData::GeData(int value) : value_(value) {}
GeData::GeData(std::int64_t value) : value_(value) {}
GeData::GeData(double value) : value_(value) {}
GeData::GeData(const BaseTime& value) : value_(value) {}
GeData::GeData(const Vector& value) : value_(value) {}
GeData::GeData(const Matrix& value) : value_(std::make_shared<const Matrix>(value)) {}
GeData::GeData(String value) : value_(std::in_place_type<String>, std::move(value)) {}
GeData::GeData(const char* value) : GeData(String(value)) {}
GeData::GeData(Filename value) : value_(std::move(value)) {}
GeData::GeData(BaseContainer value) : value_(std::make_unique<BaseContainer>(std::move(value))) {}
GeData::GeData(BaseLink value) : value_(std::move(value)) {}

GeData::GeData(int type, const CustomDataType& value) {
    // With no class registered for `type`, the value stays nil. `value` must really be of that
    // class's type, since nothing here checks it.
    if (auto dataClass = CustomDataTypeClass::Find(type)) value_ = CopyCustom(std::move(dataClass), value, nullptr);
}

GeData::GeData(const GeData& other) : GeData(other.GetClone(nullptr)) {}

GeData::GeData(GeData&& other) noexcept : value_(std::move(other.value_)) {
    // A moved-from variant keeps its alternative, with null pointers inside. Resetting it to nil
    // keeps `GetType` from following a null class pointer.
    other.value_.emplace<std::monostate>();
}

GeData& GeData::operator=(const GeData& other) {
    // The copy is finished before the old value is released, so `other` may be this value or lie
    // inside it.
    return *this = GeData(other);
}

GeData& GeData::operator=(GeData&& other) noexcept {
    // Taken out first, because `other` may lie inside this value.
    GeData taken(std::move(other));
    value_ = std::move(taken.value_);
    return *this;
}

GeData::~GeData() = default;

// Several description types share a storage type: a bool starts as the integer 0, a colour as a
// vector and a static text as a string.
GeData GeData::Default(int type) {
    switch (type) {
        case DA_VOID: return FromVoid(nullptr);
        case DTYPE_BOOL:
        case DA_LONG: return 0;
        case DA_REAL: return 0.0;
        case DA_TIME: return BaseTime();
        case DTYPE_COLOR:
        case DA_VECTOR: return Vector();
        case DA_MATRIX: return Matrix();
        case DA_LLONG: return std::int64_t(0);
        case DA_BYTEARRAY: return FromBytes({});
        case DTYPE_STATICTEXT:
        case DA_STRING: return String();
        case DA_FILENAME: return Filename();
        case DTYPE_SUBCONTAINER:
        case DA_CONTAINER: return BaseContainer();
        case DA_ALIASLINK: return BaseLink();
        case DA_TRISTATE: return TriState();
    }
    GeData data;
    // Reached by custom ids and by types without a case above; if no class is found, the result is
    // nil.
    if (const auto dataClass = CustomDataTypeClass::Find(type)) data.value_ = Custom{dataClass, dataClass->AllocData()};
    return data;
}

GeData GeData::FromVoid(void* pointer) {
    GeData data;
    data.value_.emplace<void*>(pointer);
    return data;
}

GeData GeData::FromBytes(std::vector<std::byte> bytes) {
    GeData data;
    data.value_ = std::make_shared<const std::vector<std::byte>>(std::move(bytes));
    return data;
}

GeData GeData::TriState() {
    GeData data;
    data.value_ = Mixed();
    return data;
}

GeData::Custom GeData::CopyCustom(std::shared_ptr<const CustomDataTypeClass> dataClass, const CustomDataType& value,
                                  AliasTrans* trans) {
    // Only the class knows the concrete type, so it creates the object first and then fills it.
    std::unique_ptr<CustomDataType> copy = dataClass->AllocData();
    dataClass->CopyData(&value, copy.get(), trans);
    return {std::move(dataClass), std::move(copy)};
}

// Without `trans`, links in the copy keep their targets; with it, they are translated, also inside
// containers and custom values, which get it passed on.
GeData GeData::GetClone(AliasTrans* trans) const {
    GeData clone;
    const auto copy = [&]<class T>(const T& value) {
        if constexpr (std::is_same_v<T, Custom>)
            clone.value_ = CopyCustom(value.dataClass, *value.value, trans);
        else if constexpr (std::is_same_v<T, OwnedContainer>)
            clone.value_ = std::make_unique<BaseContainer>(value->GetClone(trans));
        else if constexpr (std::is_same_v<T, BaseLink>)
            clone.value_ = trans ? trans->Translate(value) : value;
        else
            clone.value_.emplace<T>(value);
    };
    std::visit(copy, value_);
    return clone;
}

int GeData::GetType() const {
    // Custom values take their id from their class and have no entry in the table below, so they
    // must be handled first.
    if (const Custom* custom = std::get_if<Custom>(&value_)) return custom->dataClass->GetId();
    // In the order of the variant's alternatives.
    constexpr int Types[] = {DA_NIL,   DA_VOID,      DA_LONG,   DA_REAL,     DA_TIME,      DA_VECTOR,    DA_MATRIX,
                             DA_LLONG, DA_BYTEARRAY, DA_STRING, DA_FILENAME, DA_CONTAINER, DA_ALIASLINK, DA_TRISTATE};
    // The table must change together with the variant: nil has index 0 and an int has index 2,
    // which gives `DA_LONG`.
    return Types[value_.index()];
}

int GeData::GetInt32() const {
    using Limits = std::numeric_limits<int>;
    // Saturates instead of wrapping: 3000000000 becomes 2147483647.
    return int(std::clamp<std::int64_t>(GetInt64(), Limits::min(), Limits::max()));
}

std::int64_t GeData::GetInt64() const {
    // Lies just below the 64-bit limit of about 9.22e18, so that the clamped double can be
    // converted. The limit itself would round up to a double that is out of range.
    constexpr double Largest = 9e18;
    if (const int* value = std::get_if<int>(&value_)) return *value;
    // The fraction is cut off towards zero, so -2.7 gives -2.
    if (const double* value = std::get_if<double>(&value_))
        return std::isnan(*value) ? 0 : std::int64_t(std::clamp(*value, -Largest, Largest));
    return ValueOrEmpty<std::int64_t>(value_);
}

double GeData::GetFloat() const {
    const double* value = std::get_if<double>(&value_);
    // Integers are converted, and values that are not numbers give 0.
    return value ? *value : double(GetInt64());
}

void* GeData::GetVoid() const {
    return ValueOrEmpty<void*>(value_);
}

BaseTime GeData::GetTime() const {
    return ValueOrEmpty<BaseTime>(value_);
}

Vector GeData::GetVector() const {
    return ValueOrEmpty<Vector>(value_);
}

Matrix GeData::GetMatrix() const {
    const SharedMatrix& matrix = ValueOrEmpty<SharedMatrix>(value_);
    // The pointer is null when the value is of another type.
    return matrix ? *matrix : Matrix();
}

const String& GeData::GetString() const {
    return ValueOrEmpty<String>(value_);
}

const Filename& GeData::GetFilename() const {
    return ValueOrEmpty<Filename>(value_);
}

// The span does not own the bytes; it is valid only while some `GeData` still holds the array.
std::span<const std::byte> GeData::GetBytes() const {
    const SharedBytes& bytes = ValueOrEmpty<SharedBytes>(value_);
    return bytes ? std::span(*bytes) : std::span<const std::byte>();
}

// Null for other types; the container stays owned by this value, and assigning a new value frees
// it.
const BaseContainer* GeData::GetContainer() const {
    return ValueOrEmpty<OwnedContainer>(value_).get();
}

BaseContainer* GeData::GetContainer() {
    // A const `unique_ptr` still gives a mutable pointer, so the shared helper serves this
    // overload too.
    return ValueOrEmpty<OwnedContainer>(value_).get();
}

const BaseLink* GeData::GetBaseLink() const {
    // Null means that this is no link at all, whereas `GetLink` also gives null for a link without
    // a matching target.
    return std::get_if<BaseLink>(&value_);
}

BaseLink* GeData::GetBaseLink() {
    return std::get_if<BaseLink>(&value_);
}

BaseList2D* GeData::GetLink(const BaseDocument* doc, int instanceOf) const {
    return ValueOrEmpty<BaseLink>(value_).GetLink(doc, instanceOf);
}

const CustomDataType* GeData::GetCustomDataType(int type) const {
    // Asking for a built-in type such as `DA_LONG` also gives null, even when it matches, because
    // the fallback holds no object.
    return GetType() == type ? ValueOrEmpty<Custom>(value_).value.get() : nullptr;
}

CustomDataType* GeData::GetCustomDataType(int type) {
    return GetType() == type ? ValueOrEmpty<Custom>(value_).value.get() : nullptr;
}

const CustomDataTypeClass* GeData::GetCustomDataTypeClass() const {
    return ValueOrEmpty<Custom>(value_).dataClass.get();
}

bool operator==(const GeData& a, const GeData& b) {
    // Nothing is converted for the comparison, so the integer 1 and the float 1.0 differ. Equal
    // types also mean the same alternative, which the `std::get` below relies on.
    if (a.GetType() != b.GetType()) return false;
    const auto equalsB = [&]<class T>(const T& value) {
        const T& other = std::get<T>(b.value_);
        // Values held by pointer are compared by content, so two separately built matrices can be
        // equal.
        if constexpr (std::is_same_v<T, GeData::Custom>)
            return value.dataClass->Compare(value.value.get(), other.value.get()) == 0;
        else if constexpr (requires { value.get(); })
            return *value == *other;
        else
            return value == other;
    };
    return std::visit(equalsB, a.value_);
}
