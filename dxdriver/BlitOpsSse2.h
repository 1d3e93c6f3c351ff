// The pixel operations on four pixels at once with SSE2: each channel widened to a 16-bit lane,
// two pixels to a register, with the same integer steps as the scalar operations in BlitOps.h,
// so that every lane comes out bit for bit as the scalar operation would write it.
#pragma once

#include "dxdriver/BlitOps.h"

#include <cstdint>
#include <emmintrin.h>

namespace dxdriver::sse2 {

[[gnu::always_inline]] inline __m128i zero() {
    return _mm_setzero_si128();
}
[[gnu::always_inline]] inline __m128i alphaMask() {
    return _mm_set1_epi32(static_cast<int>(0xff000000u));
}
[[gnu::always_inline]] inline __m128i lo16(__m128i v) {
    return _mm_unpacklo_epi8(v, _mm_setzero_si128());
}
[[gnu::always_inline]] inline __m128i hi16(__m128i v) {
    return _mm_unpackhi_epi8(v, _mm_setzero_si128());
}
[[gnu::always_inline]] inline __m128i pack(__m128i lo, __m128i hi) {
    return _mm_packus_epi16(lo, hi);
}
// (t + 128 + ((t + 128) >> 8)) >> 8 equals ((t + 128) * 257) >> 16 for every t of two bytes'
// product, which is one high-half multiply.
[[gnu::always_inline]] inline __m128i div255(__m128i t16) {
    return _mm_mulhi_epu16(_mm_add_epi16(t16, _mm_set1_epi16(0x80)), _mm_set1_epi16(0x101));
}
[[gnu::always_inline]] inline __m128i alpha16(__m128i p16) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(p16, 0xff), 0xff);
}
[[gnu::always_inline]] inline __m128i scale16(__m128i v16, __m128i k16) {
    return _mm_srli_epi16(_mm_mullo_epi16(v16, k16), 8);
}
// What stays of the destination under s: div255(d * (255 - s.alpha)).
[[gnu::always_inline]] inline __m128i under16(__m128i s16, __m128i d16) {
    return div255(_mm_mullo_epi16(d16, _mm_xor_si128(alpha16(s16), _mm_set1_epi16(0xff))));
}
// s laid over d with saturation, both as bytes: min(255, div255(d * (255 - a)) + s).
[[gnu::always_inline]] inline __m128i over8(__m128i s, __m128i d) {
    return _mm_adds_epu8(s, pack(under16(lo16(s), lo16(d)), under16(hi16(s), hi16(d))));
}
[[gnu::always_inline]] inline __m128i alphaZero(__m128i p) {
    return _mm_cmpeq_epi32(_mm_and_si128(p, alphaMask()), _mm_setzero_si128());
}
[[gnu::always_inline]] inline bool allOpaque(__m128i p) {
    return (_mm_movemask_epi8(_mm_cmpeq_epi8(p, _mm_set1_epi32(-1))) & 0x8888) == 0x8888;
}
// mask ? a : b, per bit.
[[gnu::always_inline]] inline __m128i select(__m128i mask, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}
[[gnu::always_inline]] inline __m128i reverse(__m128i v) {
    return _mm_shuffle_epi32(v, 0x1b);
}
[[gnu::always_inline]] inline __m128i load4(const uint32_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
[[gnu::always_inline]] inline void store4(uint32_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
[[gnu::always_inline]] inline __m128i factor16(int32_t k) {
    return _mm_set1_epi16(static_cast<int16_t>(k));
}
[[gnu::always_inline]] inline __m128i colour16(const uint8_t colour[4]) {
    return _mm_setr_epi16(colour[0], colour[1], colour[2], colour[3], colour[0], colour[1], colour[2], colour[3]);
}
// Both halves through f (two pixels of 16-bit lanes each), packed back with saturation.
template <typename F>
[[gnu::always_inline]] inline __m128i perHalf(__m128i p, __m128i d, F f) {
    return pack(f(lo16(p), lo16(d)), f(hi16(p), hi16(d)));
}

// The vector form of each operation that has one:
//   Ctx: the record's values in lanes, built once per loop;
//   keep(p): the lanes the operation leaves untouched (all bits set);
//   apply(p, d): the new destination of every lane (kept lanes may hold anything);
//   storesSource(p): true when apply gives p whatever d holds, so d need not be read.
template <typename Op>
struct Vec;

template <>
struct Vec<blitop::Copy> {
    struct Ctx {
        explicit Ctx(const NoParams&) {}
    };
    static __m128i keep(__m128i, const Ctx&) { return zero(); }
    static __m128i apply(__m128i p, __m128i, const Ctx&) { return p; }
    static bool storesSource(__m128i, const Ctx&) { return true; }
};

template <>
struct Vec<blitop::AlphaTest> {
    struct Ctx {
        explicit Ctx(uint8_t threshold) : threshold(_mm_set1_epi32(threshold)) {}
        __m128i threshold;
    };
    static __m128i keep(__m128i p, const Ctx& c) {
        return _mm_xor_si128(_mm_cmpgt_epi32(_mm_srli_epi32(p, 24), c.threshold), _mm_set1_epi32(-1));
    }
    static __m128i apply(__m128i p, __m128i, const Ctx&) { return p; }
    static bool storesSource(__m128i, const Ctx&) { return true; }
};

template <>
struct Vec<blitop::Over> {
    struct Ctx {
        explicit Ctx(const NoParams&) {}
    };
    static __m128i keep(__m128i p, const Ctx&) { return alphaZero(p); }
    static __m128i apply(__m128i p, __m128i d, const Ctx&) { return over8(p, d); }
    static bool storesSource(__m128i p, const Ctx&) { return allOpaque(p); }
};

template <>
struct Vec<blitop::OverOpacity> {
    struct Ctx {
        explicit Ctx(int32_t k) : k16(factor16(k)), full(k == kFullFactor), none(k <= 0) {}
        __m128i k16;
        bool full;
        bool none;
    };
    static __m128i keep(__m128i p, const Ctx& c) { return c.none ? _mm_set1_epi32(-1) : alphaZero(p); }
    static __m128i apply(__m128i p, __m128i d, const Ctx& c) {
        // At full strength the scaling returns every byte unchanged.
        if (c.full) {
            return over8(p, d);
        }
        const __m128i sLo = scale16(lo16(p), c.k16);
        const __m128i sHi = scale16(hi16(p), c.k16);
        return _mm_adds_epu8(pack(sLo, sHi), pack(under16(sLo, lo16(d)), under16(sHi, hi16(d))));
    }
    static bool storesSource(__m128i p, const Ctx& c) { return c.full && allOpaque(p); }
};

template <>
struct Vec<blitop::AddColor> {
    struct Ctx {
        explicit Ctx(const AddColorParams& r)
            : k16(factor16(r.factor)),
              addend16(_mm_setr_epi16(static_cast<int16_t>(r.addend[0] * 16), static_cast<int16_t>(r.addend[1] * 16),
                                      static_cast<int16_t>(r.addend[2] * 16), static_cast<int16_t>(r.addend[3] * 16),
                                      static_cast<int16_t>(r.addend[0] * 16), static_cast<int16_t>(r.addend[1] * 16),
                                      static_cast<int16_t>(r.addend[2] * 16), static_cast<int16_t>(r.addend[3] * 16))) {
        }
        __m128i k16;
        __m128i addend16;
    };
    static __m128i keep(__m128i p, const Ctx&) { return alphaZero(p); }
    static __m128i apply(__m128i p, __m128i d, const Ctx& c) {
        return perHalf(p, d, [&c](__m128i p16, __m128i d16) {
            const __m128i s16 = scale16(p16, c.k16);
            const __m128i blended = _mm_min_epi16(_mm_add_epi16(s16, under16(s16, d16)), _mm_set1_epi16(255));
            const __m128i added = _mm_mulhi_epi16(c.addend16, _mm_slli_epi16(alpha16(s16), 4));
            return _mm_adds_epi16(blended, added);
        });
    }
    static bool storesSource(__m128i, const Ctx&) { return false; }
};

template <>
struct Vec<blitop::MultiplyOpaque> {
    struct Ctx {
        explicit Ctx(const ColorParams& r) : colour(colour16(r.colour)) {}
        __m128i colour;
    };
    static __m128i keep(__m128i, const Ctx&) { return zero(); }
    static __m128i apply(__m128i p, __m128i, const Ctx& c) {
        return pack(div255(_mm_mullo_epi16(lo16(p), c.colour)), div255(_mm_mullo_epi16(hi16(p), c.colour)));
    }
    static bool storesSource(__m128i, const Ctx&) { return false; }
};

template <>
struct Vec<blitop::Multiply> {
    struct Ctx {
        explicit Ctx(const ColorParams& r) : colour(colour16(r.colour)), k16(factor16(r.factor)) {}
        __m128i colour;
        __m128i k16;
    };
    static __m128i keep(__m128i p, const Ctx&) { return alphaZero(p); }
    static __m128i apply(__m128i p, __m128i d, const Ctx& c) {
        const __m128i sLo = scale16(div255(_mm_mullo_epi16(lo16(p), c.colour)), c.k16);
        const __m128i sHi = scale16(div255(_mm_mullo_epi16(hi16(p), c.colour)), c.k16);
        return _mm_adds_epu8(pack(sLo, sHi), pack(under16(sLo, lo16(d)), under16(sHi, hi16(d))));
    }
    static bool storesSource(__m128i, const Ctx&) { return false; }
};

template <>
struct Vec<blitop::BlendColor> {
    struct Ctx {
        explicit Ctx(const ColorParams& r)
            : colour(colour16(r.colour)), inverseAlpha(_mm_set1_epi16(static_cast<int16_t>(255 - r.colour[3]))),
              k16(factor16(r.factor)) {}
        __m128i colour;
        __m128i inverseAlpha;
        __m128i k16;
    };
    static __m128i tinted(__m128i p16, const Ctx& c) {
        const __m128i t = _mm_add_epi16(div255(_mm_mullo_epi16(p16, c.inverseAlpha)),
                                        div255(_mm_mullo_epi16(c.colour, alpha16(p16))));
        return scale16(_mm_min_epi16(t, _mm_set1_epi16(255)), c.k16);
    }
    static __m128i keep(__m128i p, const Ctx&) { return alphaZero(p); }
    static __m128i apply(__m128i p, __m128i d, const Ctx& c) {
        const __m128i sLo = tinted(lo16(p), c);
        const __m128i sHi = tinted(hi16(p), c);
        return _mm_adds_epu8(pack(sLo, sHi), pack(under16(sLo, lo16(d)), under16(sHi, hi16(d))));
    }
    static bool storesSource(__m128i, const Ctx&) { return false; }
};

template <>
struct Vec<blitop::Additive> {
    struct Ctx {
        explicit Ctx(int32_t k) : k16(factor16(k)), full(k == kFullFactor) {}
        __m128i k16;
        bool full;
    };
    static __m128i keep(__m128i p, const Ctx&) { return alphaZero(p); }
    static __m128i apply(__m128i p, __m128i d, const Ctx& c) {
        if (c.full) {
            return _mm_adds_epu8(d, p);
        }
        return _mm_adds_epu8(d, pack(scale16(lo16(p), c.k16), scale16(hi16(p), c.k16)));
    }
    static bool storesSource(__m128i, const Ctx&) { return false; }
    // Adding a zeroed value changes nothing, so kept lanes need no test and no select.
    static constexpr bool kAddsOnly = true;
};

template <>
struct Vec<blitop::AlphaIntersect> {
    struct Ctx {
        explicit Ctx(const NoParams&) {}
    };
    static __m128i keep(__m128i, const Ctx&) { return zero(); }
    // max(0, d.alpha + p.alpha - 255) is d.alpha less (255 - p.alpha), saturating; the colour
    // bytes lose 0.
    static __m128i apply(__m128i p, __m128i d, const Ctx&) {
        return _mm_subs_epu8(d, _mm_andnot_si128(p, alphaMask()));
    }
    static bool storesSource(__m128i, const Ctx&) { return false; }
};

// Combines four produced values with four destination pixels at dst (in reverse memory order when
// reversed), leaving the lanes of skip and those the operation keeps.
template <typename Op, bool kReversed = false>
[[gnu::always_inline]] inline void combine4(uint32_t* dst, __m128i p, __m128i skip, const typename Vec<Op>::Ctx& ctx) {
    if constexpr (requires { Vec<Op>::kAddsOnly; }) {
        const __m128i d = kReversed ? reverse(load4(dst)) : load4(dst);
        const __m128i r = Vec<Op>::apply(_mm_andnot_si128(_mm_or_si128(skip, Vec<Op>::keep(p, ctx)), p), d, ctx);
        store4(dst, kReversed ? reverse(r) : r);
        return;
    }
    const __m128i keep = _mm_or_si128(skip, Vec<Op>::keep(p, ctx));
    const int kept = _mm_movemask_epi8(keep);
    if (kept == 0xffff) {
        return;
    }
    if (kept == 0 && Vec<Op>::storesSource(p, ctx)) {
        store4(dst, kReversed ? reverse(p) : p);
        return;
    }
    __m128i d = load4(dst);
    if (kReversed) {
        d = reverse(d);
    }
    __m128i r = Vec<Op>::apply(p, d, ctx);
    if (kept != 0) {
        r = select(keep, d, r);
    }
    store4(dst, kReversed ? reverse(r) : r);
}

} // namespace dxdriver::sse2
