#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/ArrayDataType.h"

#include <algorithm>

#include "Platform/Host/Descriptions/DescriptionKeys.h"
#include "Platform/Host/Plugins/Module.h"
#include "Platform/Host/Plugins/Registry.h"
#include "Platform/Host/Values/BaseContainer.h"
#include "Platform/Host/Values/CustomDataTypeClass.h"
#include "Platform/Host/Values/HyperFile.h"
#include "Plugins/Maxon/C4D/Plumara/Private/Data/Arrays/ArrayData.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardedDataType.h"
#include "Plugins/Maxon/C4D/Plumara/Private/StringIds.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

namespace {

/// A stored array is its count, its default element and its elements. Level 0 had no default, and bare elements.
constexpr int DiskLevel = 1;
constexpr int RegistrationFlags = PLUGINFLAG_HIDE | 0x85;

/// What the five types share.
class IArrayDataType : public CustomDataTypeClass {
public:
    bool CopyData(const CustomDataType* source, CustomDataType* destination, AliasTrans*) const override {
        if (!source || !destination) return false;
        static_cast<IArrayData*>(destination)->CopyFrom(static_cast<const IArrayData*>(source));
        return true;
    }

    /// By length alone.
    int Compare(const CustomDataType* a, const CustomDataType* b) const override {
        if (!a || !b) return 0;
        const unsigned sizeA = static_cast<const IArrayData*>(a)->GetSize(),
                       sizeB = static_cast<const IArrayData*>(b)->GetSize();
        return (sizeA > sizeB) - (sizeA < sizeB);
    }

    bool WriteData(const CustomDataType* data, HyperFile* file) const override {
        const auto* array = static_cast<const IArrayData*>(data);
        return array && file->WriteInt64(array->GetSize()) && file->WriteGeData(array->GetDefaultData()) &&
               std::ranges::all_of(array->GetArray(),
                                   [&](const GeData& element) { return file->WriteGeData(element); });
    }

    bool ReadData(CustomDataType* data, HyperFile* file, int level) const override {
        auto* array = static_cast<IArrayData*>(data);
        std::int64_t count = 0;
        if (!array || !file->ReadInt64(count) || count < 0 || static_cast<std::size_t>(count) > file->GetRemaining())
            return false;

        GeData value;
        if (level > 0) {
            if (!file->ReadGeData(value)) return false;
            array->SetDefaultData(value);
        }
        array->SetArray({});
        for (unsigned index = 0; index < count; ++index) {
            if (!(level > 0 ? file->ReadGeData(value) : array->ReadElement(*file, index))) return false;
            if (level > 0) array->SetElement(index, std::move(value));
        }
        return true;
    }

    void GetDefaultProperties(BaseContainer& settings) const override {
        settings.SetBool(DESC_HIDE, true);
        settings.SetInt32(DESC_ANIMATE, DESC_ANIMATE_ON);
    }
};

template <class Array>
class ArrayDataType : public IArrayDataType {
public:
    explicit ArrayDataType(const char* resourceSymbol) : resourceSymbol_(resourceSymbol) {}

    int GetId() const override { return Array::TypeId; }
    const char* GetResourceSym() const override { return resourceSymbol_; }
    std::unique_ptr<CustomDataType> AllocData() const override { return std::make_unique<Array>(); }

private:
    const char* resourceSymbol_;
};

template <class Array>
bool RegisterArrayDataType(int nameStringId, const char* resourceSymbol) {
    return RegisterCustomDataTypePlugin(GeLoadString(nameStringId), RegistrationFlags,
                                        std::make_unique<GuardedDataType<ArrayDataType<Array>>>(resourceSymbol),
                                        DiskLevel);
}

}  // namespace

bool RegisterBooleanArrayDataType() {
    return RegisterArrayDataType<BooleanArrayData>(StringId::BooleanArrayDataType, "BOOL_ARRAY");
}

bool RegisterIntegerArrayDataType() {
    return RegisterArrayDataType<IntegerArrayData>(StringId::IntegerArrayDataType, "LONG_ARRAY");
}

bool RegisterFloatArrayDataType() {
    return RegisterArrayDataType<FloatArrayData>(StringId::FloatArrayDataType, "REAL_ARRAY");
}

bool RegisterVectorArrayDataType() {
    return RegisterArrayDataType<VectorArrayData>(StringId::VectorArrayDataType, "VECTOR_ARRAY");
}

bool RegisterSplineArrayDataType() {
    return RegisterArrayDataType<SplineArrayData>(StringId::SplineArrayDataType, "SPLINE_ARRAY");
}

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
