/*
 * Scans a locked picture once, recording for each row the span from its first to its last non-zero
 * pixel, and clears blankWhereTransparent when a pixel of alpha 0 still holds colour.
 */
#include "dxdriver/PixelSummary.h"

#include <cstddef>

namespace dxdriver {

PixelSummary PixelSummary::of(const LockedArea& whole) {
    PixelSummary summary;
    summary.rows.resize(static_cast<size_t>(whole.height > 0 ? whole.height : 0));
    for (int y = 0; y < whole.height; ++y) {
        const uint32_t* row = whole.row(y);
        int first = whole.width;
        int end = 0;
        for (int x = 0; x < whole.width; ++x) {
            const uint32_t p = row[x];
            if (p != 0) {
                first = first < x ? first : x;
                end = x + 1;
                if ((p >> 24) == 0) {
                    summary.blankWhereTransparent = false;
                }
            }
        }
        // A 4-wide row 0, 5, 0, 7 gives {1, 4}; an all-zero row gives {0, 0}.
        summary.rows[static_cast<size_t>(y)] = first < end ? Row{first, end} : Row{0, 0};
    }
    return summary;
}

} // namespace dxdriver
