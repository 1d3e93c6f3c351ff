// The UTC clock through std::chrono's calendar, and the log header's date and time texts.
#include "dxdriver/UtcTime.h"

#include <chrono>
#include <cstdio>

namespace dxdriver {

namespace {

// Indexed by the weekday's C encoding, where 0 is Sunday and 6 is Saturday, which is the same
// range as UtcTime::dayOfWeek.
constexpr const char* kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
// Indexed by month - 1, since UtcTime::month runs from 1 to 12.
constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

} // namespace

UtcTime currentUtcTime() {
    using namespace std::chrono;
    // One reading, floored to whole milliseconds, feeds the date and the time of day, so the two
    // always agree, and subseconds() counts whole milliseconds from 0 to 999.
    const auto now = floor<milliseconds>(system_clock::now());
    // Flooring rather than truncating gives the start of the UTC day even before 1970, so now -
    // today is never negative.
    const auto today = floor<days>(now);
    const year_month_day date{today};
    const hh_mm_ss clock{now - today};
    UtcTime time;
    time.year = static_cast<std::uint16_t>(static_cast<int>(date.year()));
    time.month = static_cast<std::uint16_t>(static_cast<unsigned>(date.month()));
    time.dayOfWeek = static_cast<std::uint16_t>(weekday{today}.c_encoding());
    time.day = static_cast<std::uint16_t>(static_cast<unsigned>(date.day()));
    time.hour = static_cast<std::uint16_t>(clock.hours().count());
    time.minute = static_cast<std::uint16_t>(clock.minutes().count());
    time.second = static_cast<std::uint16_t>(clock.seconds().count());
    time.milliseconds = static_cast<std::uint16_t>(clock.subseconds().count());
    return time;
}

std::string formatLongDate(const UtcTime& time) {
    // A field outside its table gives an empty name instead of reading past the array; a default
    // UtcTime prints no day or month names.
    const char* day = time.dayOfWeek < 7 ? kDayNames[time.dayOfWeek] : "";
    const char* month = time.month >= 1 && time.month <= 12 ? kMonthNames[time.month - 1] : "";
    char text[64];
    std::snprintf(text, sizeof text, "%s, %s %u, %u", day, month, unsigned{time.day}, unsigned{time.year});
    return text;
}

std::string formatTimeOfDay(const UtcTime& time) {
    // Turns the 24-hour clock into a 12-hour one: hour 0 prints 12 AM, hour 12 prints 12 PM and
    // hour 13 prints 1 PM.
    const unsigned hour12 = time.hour % 12 == 0 ? 12 : time.hour % 12;
    char text[32];
    std::snprintf(text, sizeof text, "%u:%02u:%02u %s", hour12, unsigned{time.minute}, unsigned{time.second},
                  time.hour < 12 ? "AM" : "PM");
    return text;
}

} // namespace dxdriver
