// dxdriver::UniqueIds: 64-bit ids that read, in decimal, as the UTC date and time of their making and a
// counter for ids made within the same millisecond.
#pragma once

#include "dxdriver/UtcTime.h"

#include <cstdint>
#include <mutex>

namespace dxdriver {

class UniqueIds {
public:
    // The decimal digits, from the left: the year's last two, month, day, hour, minute, second (two each),
    // milliseconds (three) and the counter (four). The year keeps ids of different years apart; the largest
    // id, 99 12 31 23 59 59 999 9999, still fits 64 bits. An id is always larger than the one before: when
    // the clock has gone back, the previous id's counter goes on. Throws engine::Exception "TOO MANY UIDS!"
    // when that counter would pass 9999.
    std::uint64_t next(const UtcTime& now);

private:
    std::mutex m_mutex;
    // The last id made; 0 before the first.
    std::uint64_t m_last = 0;
};

} // namespace dxdriver
