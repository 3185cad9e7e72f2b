/*
 * Keeps the process-wide table that maps a custom type's id to the class handling its values. The
 * table starts with the built-in classes, grows through `Add`, and is searched by id or by
 * resource name. Lookups hand out shared ownership, so a class stays alive for its holders after
 * it has left the table. The optional virtual methods get defaults here that do nothing.
 */
#include "Platform/Host/Values/CustomDataTypeClass.h"

#include <map>

#include "Platform/Host/Shaders/Gradient.h"
#include "Platform/Host/Values/BitmapButtonStruct.h"
#include "Platform/Host/Values/DateTimeData.h"
#include "Platform/Host/Values/DescID.h"
#include "Platform/Host/Values/InExcludeData.h"
#include "Platform/Host/Values/SplineData.h"
#include "Platform/Host/Values/ValueDataTypeClass.h"

namespace {

using ClassTable = std::map<int, std::shared_ptr<const CustomDataTypeClass>>;

template <class Value>
ClassTable::value_type BuiltIn(const char* resourceSym) {
    return {Value::TypeId, std::make_shared<ValueDataTypeClass<Value>>(resourceSym)};
}

ClassTable BuiltInClasses() {
    return {BuiltIn<DescID>("descid"),      BuiltIn<BitmapButtonStruct>("icon"), BuiltIn<SplineData>("ramp"),
            BuiltIn<InExcludeData>("list"), BuiltIn<DateTimeData>("date"),       BuiltIn<Gradient>("gradient")};
}

/// Written only while plug-ins start, so it is read without a lock.
ClassTable& Classes() {
    static ClassTable classes = BuiltInClasses();
    return classes;
}

}  // namespace

CustomDataTypeClass::~CustomDataTypeClass() = default;

// Succeeds without adding `PARAM_GET`, which tells the caller that no part was read. The setter
// below does the same with `PARAM_SET`.
bool CustomDataTypeClass::GetParameter(const CustomDataType*, const DescID&, GeData&, DESCFLAGS_GET&) const {
    return true;
}

bool CustomDataTypeClass::SetDParameter(CustomDataType*, const DescID&, const GeData&, DESCFLAGS_SET&) const {
    return true;
}

bool CustomDataTypeClass::_GetDescription(const CustomDataType*, Description&, DESCFLAGS_DESC&) const {
    return true;
}

void CustomDataTypeClass::GetDefaultProperties(BaseContainer&) const {}

std::shared_ptr<const CustomDataTypeClass> CustomDataTypeClass::Find(int id) {
    const auto found = Classes().find(id);
    return found == Classes().end() ? nullptr : found->second;
}

// Scans in ascending id order, so the lowest id wins if two classes share a name.
std::shared_ptr<const CustomDataTypeClass> CustomDataTypeClass::Find(std::string_view resourceSym) {
    for (const auto& [id, dataClass] : Classes())
        if (dataClass->GetResourceSym() == resourceSym) return dataClass;
    return nullptr;
}

bool CustomDataTypeClass::Add(std::unique_ptr<CustomDataTypeClass> dataClass, int diskLevel) {
    // Ids up to and including 1000000 are refused, which keeps custom types apart from the `DA_`
    // types of `GeData`.
    if (!dataClass || dataClass->GetId() <= DA_CUSTOMDATATYPE) return false;
    // The level has to be set now, since the table holds its classes as const.
    dataClass->diskLevel_ = diskLevel;
    const int id = dataClass->GetId();
    // An existing entry is left as it is, so a built-in class cannot be replaced; the rejected
    // class is destroyed.
    return Classes().emplace(id, std::move(dataClass)).second;
}

void CustomDataTypeClass::RemoveAdded() {
    // The built-in classes are created anew as well, so pointers to them from before and after
    // this call differ.
    Classes() = BuiltInClasses();
}
