// The UTC date and time as the engine uses it for unique ids and the log's header, with a seam for tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace dxdriver {

// The fields of a system-time record.
struct UtcTime {
    std::uint16_t year = 0;
    std::uint16_t month = 0;     // 1 to 12
    std::uint16_t dayOfWeek = 0; // 0 Sunday to 6 Saturday
    std::uint16_t day = 0;       // 1 to 31
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t milliseconds = 0;

    friend bool operator==(const UtcTime&, const UtcTime&) = default;
};

// Where the engine reads the time; tests give a fake.
using UtcSource = std::function<UtcTime()>;

// The system's clock now.
UtcTime currentUtcTime();

// "Tuesday, December 17, 2024" and "10:05:30 AM": fixed English forms, whatever the machine's locale.
std::string formatLongDate(const UtcTime& time);
std::string formatTimeOfDay(const UtcTime& time);

} // namespace dxdriver
