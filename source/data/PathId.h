// PathId: the shape of a path segment, written as the side digits it joins ("03" straight down,
// "024" a three-way), with a side mask computed on demand.
#pragma once

#include "data/Direction.h"

#include <cstdint>
#include <string>

class PathId {
public:
    // The unset identifier, "invalid".
    PathId() : m_digits("invalid") {}
    // Keeps the text as written: it is sorted only by rotate.
    explicit PathId(std::string digits) : m_digits(std::move(digits)) {}
    static PathId makeInvalid() { return PathId(); }
    PathId copy() const { return *this; }

    const std::string& getDigits() const { return m_digits; }
    // Decimal digits only, at most six of them, and not the unset text; the empty text is valid.
    bool isValid() const;
    // Only the side digits 0 to 5, each at most once: what content may write, so that every side of
    // the shape has an endpoint that can link. The empty text qualifies.
    bool hasDistinctSides() const;

    // Turns every side by delta and sorts the digits again; the invalid direction turns by -1, one
    // side back. A text that holds anything but digits is left as it is: its letters have no side
    // to turn, and sorting them would make a different word of it.
    void rotate(const Direction& delta);
    // Removes every occurrence of the direction's digit; nothing for an invalid direction.
    void removeSide(const Direction& direction);

    void refreshSideMask();
    bool isMaskStale() const { return m_maskStale; }
    // Bit d for every digit d, refreshed first when the digits changed.
    uint32_t getSideMask() {
        if (m_maskStale) {
            refreshSideMask();
        }
        return m_sideMask;
    }

    friend bool operator==(const PathId& a, const PathId& b) { return a.m_digits == b.m_digits; }

private:
    void markSide(char digit);

    bool m_maskStale = true;
    std::string m_digits;
    uint32_t m_sideMask = 0;
};
