// Path identifier rotation and side masks.
#include "data/PathId.h"

#include <algorithm>

namespace {

bool allDigits(const std::string& text) {
    // The empty text counts as all digits.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

bool PathId::isValid() const {
    return m_digits != "invalid" && m_digits.size() <= static_cast<size_t>(Direction::kCount) && allDigits(m_digits);
}

bool PathId::hasDistinctSides() const {
    unsigned seen = 0;
    for (const char c : m_digits) {
        // "024" sets bits 0, 2 and 4 and passes; in "003" the second 0 finds its bit already set,
        // so the check fails.
        if (c < '0' || c > '5' || (seen & (1u << (c - '0')))) {
            return false;
        }
        seen |= 1u << (c - '0');
    }
    return true;
}

void PathId::rotate(const Direction& delta) {
    if (!allDigits(m_digits)) {
        return;
    }
    // An invalid delta takes kCount - 1 steps, which after normalise is one side back.
    const int steps = delta.isValid() ? delta.index() : Direction::kCount - 1;
    // Turned digits all fall in 0..5, so counting them sorts them without comparisons.
    int counts[Direction::kCount] = {};
    for (const char c : m_digits) {
        // Example: "05" turned by 1 counts sides 1 and 0, giving "01"; "03" turned by 1 gives
        // "14".
        ++counts[Direction::normalise(c - '0' + steps)];
    }
    auto out = m_digits.begin();
    for (int side = 0; side < Direction::kCount; ++side) {
        // The counts add up to the text's length, so the digits are rewritten in place at the same
        // size.
        out = std::fill_n(out, counts[side], static_cast<char>('0' + side));
    }
    m_maskStale = true;
}

void PathId::removeSide(const Direction& direction) {
    if (!direction.isValid()) {
        return;
    }
    const char digit = static_cast<char>('0' + direction.index());
    m_digits.erase(std::remove(m_digits.begin(), m_digits.end(), digit), m_digits.end());
    m_maskStale = true;
}

void PathId::refreshSideMask() {
    m_sideMask = 0;
    for (const char c : m_digits) {
        markSide(c);
    }
    m_maskStale = false;
}

void PathId::markSide(char digit) {
    // The double modulo folds any character into 0..31, so the shift stays within the 32 bits; '0'
    // to '5' give bits 0 to 5.
    const int bit = ((digit - '0') % 32 + 32) % 32;
    m_sideMask |= uint32_t{1} << bit;
}
