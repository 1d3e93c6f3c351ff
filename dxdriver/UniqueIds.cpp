// Unique ids from the UTC clock and a per-millisecond counter.
#include "dxdriver/UniqueIds.h"

#include "engine/Exception.h"

namespace dxdriver {

namespace {

constexpr std::uint32_t kMaxCounter = 9999;

} // namespace

std::uint64_t UniqueIds::next(const UtcTime& now) {
    const std::uint64_t stamp = (now.year % 100u) * 100000000000000000ull + now.month * 1000000000000000ull +
                                now.day * 10000000000000ull + now.hour * 100000000000ull + now.minute * 1000000000ull +
                                now.second * 10000000ull + now.milliseconds * 10000ull;
    // The loading thread makes ids too (new persisted instances).
    std::lock_guard lock(m_mutex);
    // Ids are persisted, so they must keep growing within the same millisecond and also when the clock is set
    // back: the last id's counter goes on until the clock passes it again.
    if (stamp <= m_last) {
        if (m_last % (kMaxCounter + 1) == kMaxCounter) {
            throw engine::Exception("TOO MANY UIDS!");
        }
        return ++m_last;
    }
    m_last = stamp;
    return stamp;
}

} // namespace dxdriver
