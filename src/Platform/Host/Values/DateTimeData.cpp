/*
 * Reads the local clock, and merges and stores a date and time.
 */
#include "Platform/Host/Values/DateTimeData.h"

#include <ctime>

#include "Platform/Host/Values/HyperFile.h"

static_assert(sizeof(HostDateTime) == 24);

HostDateTime GetDateTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // `tm` counts years from 1900 and months from 0, so 125 and 0 become the year 2025 and month
    // 1.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

void DateTimeData::SetDateTime(const HostDateTime& value, bool setDate, bool setTime) {
    const HostDateTime& date = setDate ? value : value_;
    const HostDateTime& time = setTime ? value : value_;
    // The references may point into `value_`, so the complete new value is built before it is
    // assigned.
    value_ = {date.year, date.month, date.day, time.hour, time.minute, time.second};
}

bool DateTimeData::Write(HyperFile& file) const {
    return file.WriteArray(std::vector{value_});
}

bool DateTimeData::Read(HyperFile& file) {
    std::vector<HostDateTime> stored;
    // On failure the present value stays untouched.
    if (!file.ReadArray(stored) || stored.size() != 1) return false;
    value_ = stored[0];
    return true;
}
