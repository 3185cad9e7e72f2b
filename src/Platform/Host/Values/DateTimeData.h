#pragma once

#include "Platform/Host/Forward.h"
#include "Platform/Host/Values/CustomDataType.h"
#include "Platform/Host/Values/DataTypes.h"

/// A date and a time of day; months and days count from 1.
struct HostDateTime {
    int year = 2000, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;

    bool operator==(const HostDateTime&) const = default;
};

/// The local date and time.
HostDateTime GetDateTimeNow();

/// A date and time as a parameter value.
class DateTimeData : public CustomDataType {
public:
    static constexpr int TypeId = DATETIME_DATA;

    const HostDateTime& GetDateTime() const { return value_; }
    /// Takes the date, the time of day, or both.
    void SetDateTime(const HostDateTime& value, bool setDate = true, bool setTime = true);

    friend bool operator==(const DateTimeData& a, const DateTimeData& b) { return a.value_ == b.value_; }

    bool Write(HyperFile& file) const;
    bool Read(HyperFile& file);

private:
    HostDateTime value_;
};
