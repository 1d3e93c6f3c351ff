// dxdriver::PixelSummary: what the blitter learns once of a picture it keeps drawing from, so
// that its span loops can leave out work the pixels make needless.
#pragma once

#include "dxdriver/LockedArea.h"

#include <cstdint>
#include <vector>

namespace dxdriver {

struct PixelSummary {
    // Columns first .. end - 1 of a row hold every pixel of it that is not 0; first == end for a
    // row of zeros.
    struct Row {
        int32_t first;
        int32_t end;
    };

    // Every pixel of alpha 0 is 0 altogether, as premultiplied pictures have them: blending such a
    // pixel changes nothing, so the additive and source-over loops need not single them out.
    bool blankWhereTransparent = true;
    std::vector<Row> rows;

    static PixelSummary of(const LockedArea& whole);
};

} // namespace dxdriver
