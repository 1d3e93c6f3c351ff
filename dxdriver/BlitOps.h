// The twelve pixel operations of the software blitter, with their parameter records: each combines
// one produced source value with one destination pixel in exact integer arithmetic. This scalar
// form is the reference that the vector loops are tested against.
#pragma once

#include "dxdriver/AbstractSurface.h"
#include "dxdriver/LockedArea.h"
#include "dxdriver/PixelOps.h"
#include "engine/Ref.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

namespace dxdriver {

// Records, one per family of operations that needs one.
struct NoParams {};

struct MaskTintParams {
    MaskTintParams() = default;
    ~MaskTintParams() {
        if (maskSurface) {
            maskSurface->unlock();
        }
    }
    MaskTintParams(const MaskTintParams&) = delete;
    MaskTintParams& operator=(const MaskTintParams&) = delete;

    uint8_t tint[4] = {0, 0, 0, 255}; // blue, green, red, alpha (alpha unused)
    // A copy of the whole mask's lock record, so that later locks of the same surface (it may also
    // be the image or the target) cannot move it; bits null for no mask.
    LockedArea mask;
    // Keeps the mask alive and locked while the record exists.
    engine::Ref<AbstractSurface> maskSurface;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
};

struct AddColorParams {
    int16_t addend[4] = {0, 0, 0, 0}; // blue, green, red, alpha (0)
    int32_t factor = 257;
};

struct ColorParams {
    uint8_t colour[4] = {0, 0, 0, 255}; // blue, green, red, alpha
    int32_t factor = 257;
};

// Opacity factor: 257 is full strength, otherwise 0..254.
inline constexpr int32_t kFullFactor = 257;

namespace blitop {

inline uint32_t channel(uint32_t p, int c) {
    return p >> (8 * c) & 0xffu;
}
inline uint32_t alphaOf(uint32_t p) {
    return p >> 24;
}
inline uint32_t scaleByFactor(uint32_t v, int32_t k) {
    return v * static_cast<uint32_t>(k) >> 8;
}
// min(255, div255(d * (255 - a)) + s) for one channel.
inline uint32_t overChannel(uint32_t d, uint32_t a, uint32_t s) {
    return std::min(255u, div255(d * (255 - a)) + s);
}
inline uint32_t overAll(uint32_t s, uint32_t d) {
    const uint32_t a = alphaOf(s);
    uint32_t r = 0;
    for (int c = 0; c < 4; ++c) {
        r |= overChannel(channel(d, c), a, channel(s, c)) << (8 * c);
    }
    return r;
}
inline uint32_t scaleAll(uint32_t p, int32_t k) {
    uint32_t r = 0;
    for (int c = 0; c < 4; ++c) {
        r |= scaleByFactor(channel(p, c), k) << (8 * c);
    }
    return r;
}

// Each operation: Record, and apply(p, d, record, x, y), where (x, y) is the position the span
// gives the pixel (only the mask tint reads it).

struct MaskTint {
    using Record = MaskTintParams;
    static void apply(uint32_t p, uint32_t& d, const Record& r, int x, int y) {
        // The mask is read 24 pixels left of and 20 below the drawn pixel; screens were laid out
        // around these offsets.
        const int64_t mx = static_cast<int64_t>(r.offsetX) + x - 24;
        const int64_t my = static_cast<int64_t>(r.offsetY) + y + 20;
        const bool inside = r.mask.bits && mx >= 0 && mx < r.mask.width && my >= 0 && my < r.mask.height &&
                            alphaOf(r.mask.row(static_cast<int>(my))[mx]) != 0;
        uint32_t out = d & 0xff000000u;
        for (int c = 0; c < 3; ++c) {
            const uint32_t v = inside ? channel(p, c) : channel(p, c) * r.tint[c] >> 8;
            out |= v << (8 * c);
        }
        d = out;
    }
};

struct Overdraw {
    using Record = NoParams;
    static void apply(uint32_t, uint32_t& d, const Record&, int, int) {
        int code = (channel(d, 2) ? 4 : 0) | (channel(d, 1) ? 2 : 0) | (channel(d, 0) ? 1 : 0);
        code = std::min(code + 1, 7);
        d = (d & 0xff000000u) | ((code & 4) ? 0xff0000u : 0) | ((code & 2) ? 0xff00u : 0) | ((code & 1) ? 0xffu : 0);
    }
};

struct Copy {
    using Record = NoParams;
    static void apply(uint32_t p, uint32_t& d, const Record&, int, int) { d = p; }
};

struct AlphaTest {
    using Record = uint8_t; // threshold: drawn when alpha is strictly greater
    static void apply(uint32_t p, uint32_t& d, const Record& threshold, int, int) {
        if (alphaOf(p) > threshold) {
            d = p;
        }
    }
};

struct Over {
    using Record = NoParams;
    static void apply(uint32_t p, uint32_t& d, const Record&, int, int) {
        const uint32_t a = alphaOf(p);
        if (a == 255) {
            d = p;
        } else if (a != 0) {
            d = overAll(p, d);
        }
    }
};

struct OverOpacity {
    using Record = int32_t; // opacity factor
    static void apply(uint32_t p, uint32_t& d, const Record& k, int, int) {
        const uint32_t a = alphaOf(p);
        if (k == kFullFactor && a == 255) {
            d = p;
        } else if (a != 0 && k > 0) {
            d = overAll(scaleAll(p, k), d);
        }
    }
};

struct AddColor {
    using Record = AddColorParams;
    static void apply(uint32_t p, uint32_t& d, const Record& r, int, int) {
        if (alphaOf(p) == 0) {
            return;
        }
        const uint32_t s = scaleAll(p, r.factor);
        const uint32_t a = alphaOf(s);
        uint32_t out = 0;
        for (int c = 0; c < 4; ++c) {
            const int32_t blended = static_cast<int32_t>(overChannel(channel(d, c), a, channel(s, c)));
            // The high half of the signed 16 x 16-bit product (addend * 16) * (a * 16): the addend
            // times a / 256, rounded toward minus infinity.
            const int32_t product = static_cast<int16_t>(r.addend[c] * 16) * static_cast<int32_t>(a * 16);
            const int32_t added = std::clamp(blended + (product >> 16), -32768, 32767);
            out |= static_cast<uint32_t>(std::clamp(added, 0, 255)) << (8 * c);
        }
        d = out;
    }
};

struct MultiplyOpaque {
    using Record = ColorParams;
    static void apply(uint32_t p, uint32_t& d, const Record& r, int, int) {
        uint32_t out = 0;
        for (int c = 0; c < 4; ++c) {
            out |= div255(channel(p, c) * r.colour[c]) << (8 * c);
        }
        d = out;
    }
};

struct Multiply {
    using Record = ColorParams;
    static void apply(uint32_t p, uint32_t& d, const Record& r, int, int) {
        if (alphaOf(p) == 0) {
            return;
        }
        uint32_t m = 0;
        for (int c = 0; c < 4; ++c) {
            m |= div255(channel(p, c) * r.colour[c]) << (8 * c);
        }
        d = overAll(scaleAll(m, r.factor), d);
    }
};

struct BlendColor {
    using Record = ColorParams; // colour premultiplied by its alpha
    static void apply(uint32_t p, uint32_t& d, const Record& r, int, int) {
        const uint32_t pa = alphaOf(p);
        if (pa == 0) {
            return;
        }
        // The colour laid over the pixel inside the pixel's own coverage.
        uint32_t t = 0;
        for (int c = 0; c < 4; ++c) {
            const uint32_t v = div255(channel(p, c) * (255u - r.colour[3])) + div255(r.colour[c] * pa);
            t |= std::min(255u, v) << (8 * c);
        }
        d = overAll(scaleAll(t, r.factor), d);
    }
};

struct Additive {
    using Record = int32_t; // opacity factor
    static void apply(uint32_t p, uint32_t& d, const Record& k, int, int) {
        if (alphaOf(p) == 0) {
            return;
        }
        const uint32_t s = k == kFullFactor ? p : scaleAll(p, k);
        uint32_t out = 0;
        for (int c = 0; c < 4; ++c) {
            out |= std::min(255u, channel(d, c) + channel(s, c)) << (8 * c);
        }
        d = out;
    }
};

struct AlphaIntersect {
    using Record = NoParams;
    static void apply(uint32_t p, uint32_t& d, const Record&, int, int) {
        const int32_t a = static_cast<int32_t>(alphaOf(d) + alphaOf(p)) - 255;
        d = (d & 0x00ffffffu) | static_cast<uint32_t>(std::max(0, a)) << 24;
    }
};

// The operations that leave the destination as it is under a source pixel of alpha 0.
template <typename Op>
inline constexpr bool kKeepsUnderTransparent =
    std::is_same_v<Op, AlphaTest> || std::is_same_v<Op, Over> || std::is_same_v<Op, OverOpacity> ||
    std::is_same_v<Op, AddColor> || std::is_same_v<Op, Multiply> || std::is_same_v<Op, BlendColor> ||
    std::is_same_v<Op, Additive>;

} // namespace blitop

// Calls f.template operator()<Op>() for each of the twelve operations: for code that must cover
// all of them, such as tests.
template <typename F>
void forEachBlitOp(F&& f) {
    f.template operator()<blitop::MaskTint>();
    f.template operator()<blitop::Overdraw>();
    f.template operator()<blitop::Copy>();
    f.template operator()<blitop::AlphaTest>();
    f.template operator()<blitop::Over>();
    f.template operator()<blitop::OverOpacity>();
    f.template operator()<blitop::AddColor>();
    f.template operator()<blitop::MultiplyOpaque>();
    f.template operator()<blitop::Multiply>();
    f.template operator()<blitop::BlendColor>();
    f.template operator()<blitop::Additive>();
    f.template operator()<blitop::AlphaIntersect>();
}

} // namespace dxdriver
