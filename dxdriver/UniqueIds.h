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
    // id, 99 12 31 23 59 59 999 9999, still fits 64 bits. Throws engine::Exception "TOO MANY UIDS!" for more
    // than 10000 ids within one millisecond.
    std::uint64_t next(const UtcTime& now);

private:
    std::mutex m_mutex;
    UtcTime m_last;
    std::uint32_t m_counter = 0;
};

} // namespace dxdriver
