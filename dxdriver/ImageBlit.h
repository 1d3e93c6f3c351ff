// dxdriver::ImageBlit and the placement of one image draw: which destination pixels the image
// covers inside a clip rectangle, which source pixels feed them, and which span loop draws them
// (straight, wave, sub-pixel shifted, scaled smooth or nearest, or rotated).
#pragma once

#include "dxdriver/AbstractSurface.h"
#include "dxdriver/SpanSet.h"
#include "engine/Rect.h"

#include <cstdint>

namespace dxdriver {

// Scales within this of 1, opacities within it of full strength and rotations within it of 0 count
// as exactly those.
inline constexpr float kUnitTolerance = 0x1p-22f;

// Smoothing flags of a draw: bits 1 and 2 keep the image origin fractional, bit 4 selects the
// bilinear scaled span. A draw with the smoothing bit on passes all of them.
inline constexpr int kSmoothingOff = 0;
inline constexpr int kSmoothingOn = 15;

// One image draw into one clip rectangle, in target pixels.
struct ImageBlit {
    AbstractSurface* target = nullptr;
    engine::Rect<int> clip;
    AbstractSurface* image = nullptr;
    engine::Rect<int> source; // in the image's pixels; the image's origin is relative to its corner
    float x = 0.0f;           // where the origin lands
    float y = 0.0f;
    float sx = 1.0f; // a negative scale mirrors
    float sy = 1.0f;
    float rotation = 0.0f;
    int smoothing = kSmoothingOff;
    const WaveRows* wave = nullptr; // the draw's wave effect, if it has one
    bool imageBox = false;          // debug view: axis-aligned draws fill their box instead
    BlitPath path = BlitPath::Fast;
};

// Intersects the source with the image and the clip with the target (keeping the picture where
// it was), then takes the axis-aligned placement when the rotation is below 2^-22, else the
// rotated one. Nothing is drawn for a missing surface, an empty rectangle, a scale of 0 or any
// value that is not a finite number.
template <typename Op>
void transformBlit(const ImageBlit& blit, const typename Op::Record& record);

class EngineSurface;

// A run of image draws onto one target inside one clip rectangle through the fast loops, whose
// target side is checked once. Draws of memory surfaces at whole pixels, unit scale and without
// turn, smoothing, wave or image box (particles, mostly) then cost little more than their pixels.
class QuickBlitTarget {
public:
    QuickBlitTarget(AbstractSurface* target, const engine::Rect<int>& clip, BlitPath path);
    // Whether the target is a memory surface, the clip a rectangle inside it and the path fast.
    bool ok() const { return m_target != nullptr; }
    // An image and source rectangle of the quick kind: a memory surface with an origin within
    // 2^22 of 0 and a source inside it. Checked once, drawn from many times.
    struct Image {
        EngineSurface* surface = nullptr;
        engine::Rect<int> source;
        int originX = 0; // the origin, truncated as an unturned, unsmoothed draw takes it
        int originY = 0;
    };
    // False when the image or source is not of the quick kind.
    static bool prepare(AbstractSurface* image, const engine::Rect<int>& source, Image* out);
    // The unscaled, unturned, unsmoothed draw of the image with its origin at the whole pixel
    // (x, y), within 2^22 of 0, pixel for pixel as transformBlit draws it. Nothing without ok().
    template <typename Op>
    void draw(const Image& image, int x, int y, const typename Op::Record& record) const;

private:
    EngineSurface* m_target = nullptr;
    engine::Rect<int> m_clip;
};

} // namespace dxdriver
