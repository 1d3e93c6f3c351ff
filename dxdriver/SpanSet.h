// dxdriver::SpanSet: the six span loops of one pixel operation, as one table, so that the
// placement code can run either implementation: the scalar reference or the SSE2 fast path.
#pragma once

#include "dxdriver/LockedArea.h"
#include "engine/Rect.h"
#include "engine/Vector2.h"

#include <cstdint>

namespace dxdriver {

inline constexpr int kFlipHorizontal = 1;
inline constexpr int kFlipVertical = 2;

// The rows of a wave effect: entry (row + phase + source top) mod length is that row's rightward
// shift in 1/256 pixel. Negative entries are taken as 0, and a length below 1 draws nothing.
struct WaveRows {
    int32_t length = 0;
    int32_t phase = 0;
    const int32_t* table = nullptr;
};

// What the rotated span needs beyond the two areas: the rotated picture's bounding box and the
// part of it to draw (destination pixels, whole numbers), the scaled origin, the draw position,
// mirroring, the turn as the cosine and sine of its angle, and the positive scales.
struct RotatedGeometry {
    engine::Rect<float> box;
    engine::Rect<float> clipped;
    engine::Vector2<float> anchor;
    engine::Vector2<float> position;
    int flip = 0;
    float cos = 1.0f; // of the angle, already negated by the placement
    float sin = 0.0f;
    float sx = 1.0f;
    float sy = 1.0f;
};

enum class BlitPath { Reference, Fast };

// Each loop walks the destination area d and combines one produced value per visited pixel with it
// through Op; the caller has already clipped both areas to what is visible.
template <typename Op>
struct SpanSet {
    using Record = typename Op::Record;
    // Pixel for pixel over the first min(width) columns and min(height) rows.
    void (*straight)(const LockedArea& d, const LockedArea& s, int flip, const Record& r);
    // Each source row moved right by its wave entry, never mirrored.
    void (*wave)(const LockedArea& d, const LockedArea& s, const WaveRows& wave, const Record& r);
    // Moved right and down by fx / 255 and fy / 255 of a pixel.
    void (*shifted)(const LockedArea& d, const LockedArea& s, int fx, int fy, int flip, const Record& r);
    // s stretched over the whole of d, bilinear.
    void (*smooth)(const LockedArea& d, const LockedArea& s, int flip, const Record& r);
    // s stretched over the whole of d, nearest pixel.
    void (*nearest)(const LockedArea& d, const LockedArea& s, int flip, const Record& r);
    // d is the whole target; the geometry says which cells of it to draw.
    void (*rotated)(const LockedArea& d, const LockedArea& s, const RotatedGeometry& g, const Record& r);
};

template <typename Op>
const SpanSet<Op>& spanSet(BlitPath path);

} // namespace dxdriver
