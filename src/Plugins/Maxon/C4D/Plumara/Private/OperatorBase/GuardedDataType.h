#pragma once

#include "Platform/Host/Values/CustomDataTypeClass.h"
#include "Plugins/Maxon/C4D/Plumara/Private/OperatorBase/GuardCallback.h"

namespace Quorvel::Plugins::Maxon::C4D::Plumara {

/// A custom data type as the host gets to see it: no exception leaves any of its callbacks. A read that throws
/// answers false, as a read of a damaged value does, and the host keeps the value: a type that has
/// `SettleFailedRead` leaves it there as its own failed reads leave it.
template <class Data>
class GuardedDataType final : public Data {
public:
    using Data::Data;

    std::unique_ptr<CustomDataType> AllocData() const override {
        return Guard(__func__, std::unique_ptr<CustomDataType>(), [&] { return Data::AllocData(); });
    }
    bool CopyData(const CustomDataType* source, CustomDataType* destination, AliasTrans* trans) const override {
        return Guard(__func__, false, [&] { return Data::CopyData(source, destination, trans); });
    }
    int Compare(const CustomDataType* a, const CustomDataType* b) const override {
        // Values that cannot be compared are taken for different.
        return Guard(__func__, 1, [&] { return Data::Compare(a, b); });
    }
    bool WriteData(const CustomDataType* data, HyperFile* file) const override {
        return Guard(__func__, false, [&] { return Data::WriteData(data, file); });
    }
    bool ReadData(CustomDataType* data, HyperFile* file, int level) const override {
        return Guard(__func__, false, [&] {
            if constexpr (requires { this->Data::SettleFailedRead(data); }) {
                try {
                    return Data::ReadData(data, file, level);
                } catch (...) {
                    if (data) Data::SettleFailedRead(data);
                    throw;
                }
            }
            return Data::ReadData(data, file, level);
        });
    }
    bool GetParameter(const CustomDataType* data, const DescID& id, GeData& value,
                      DESCFLAGS_GET& flags) const override {
        return Guard(__func__, false, [&] { return Data::GetParameter(data, id, value, flags); });
    }
    bool SetDParameter(CustomDataType* data, const DescID& id, const GeData& value,
                       DESCFLAGS_SET& flags) const override {
        return Guard(__func__, false, [&] { return Data::SetDParameter(data, id, value, flags); });
    }
    bool _GetDescription(const CustomDataType* data, Description& description, DESCFLAGS_DESC& flags) const override {
        return Guard(__func__, false, [&] { return Data::_GetDescription(data, description, flags); });
    }
    void GetDefaultProperties(BaseContainer& settings) const override {
        GuardCallback(nullptr, __func__, [&] { Data::GetDefaultProperties(settings); });
    }

private:
    template <class Result, class Body>
    static Result Guard(const char* callback, Result failure, Body&& body) {
        return GuardCallback(nullptr, callback, std::move(failure), body);
    }
};

}  // namespace Quorvel::Plugins::Maxon::C4D::Plumara
