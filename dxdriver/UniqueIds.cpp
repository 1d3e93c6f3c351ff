// Unique ids from the UTC clock and a per-millisecond counter.
#include "dxdriver/UniqueIds.h"

#include "engine/Exception.h"

namespace dxdriver {

namespace {

constexpr std::uint32_t kMaxCounter = 9999;

} // namespace

std::uint64_t UniqueIds::next(const UtcTime& now) {
    std::uint32_t counter = 0;
    {
        // The loading thread makes ids too (new persisted instances).
        std::lock_guard lock(m_mutex);
        if (now == m_last) {
            if (m_counter >= kMaxCounter) {
                throw engine::Exception("TOO MANY UIDS!");
            }
            ++m_counter;
        } else {
            m_last = now;
            m_counter = 0;
        }
        counter = m_counter;
    }
    return (now.year % 100u) * 100000000000000000ull + now.month * 1000000000000000ull + now.day * 10000000000000ull +
           now.hour * 100000000000ull + now.minute * 1000000000ull + now.second * 10000000ull +
           now.milliseconds * 10000ull + counter;
}

} // namespace dxdriver
