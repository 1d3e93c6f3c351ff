// engine::TheoraFrameReader: frame-file records into libtheora's legacy decoding interface, and
// decoded pictures into surfaces through the engine, which keeps this free of any platform.
#include "engine/TheoraFrameReader.h"

#include "engine/BinaryRead.h"
#include "engine/Engine.h"
#include "engine/ErrorReport.h"
#include "engine/PixelFx.h"
#include "engine/Text.h"

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <theora/theora.h>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace engine {

namespace {

// The decoder takes three header records before any frame; readHeaders reads exactly this many.
constexpr int kHeaderRecords = 3;
// Each record starts with a 32-bit size, two 32-bit flags and two 64-bit values: 4 + 4 + 4 + 8 + 8
// = 28 bytes. readPacket adds this to m_offset for every record.
constexpr int64_t kRecordHeaderBytes = 28;
// Record data is read in pieces of at most this size, so a damaged size allocates no more than
// the file really holds (plus one piece).
constexpr uint32_t kReadPiece = 1u << 20;

// Frame files are read without the archive's digest check.
class ArchiveCheckOff {
public:
    // The check is off only for this object's lifetime. open keeps it inside a block around
    // openResource, so the check comes back as soon as the stream is open, or when the block is
    // left early.
    ArchiveCheckOff() { gEngine->disableArchiveCheck(); }
    ~ArchiveCheckOff() { gEngine->enableArchiveCheck(); }
    ArchiveCheckOff(const ArchiveCheckOff&) = delete;
    ArchiveCheckOff& operator=(const ArchiveCheckOff&) = delete;
};

// Holds the comment structure while the headers are decoded and clears it whenever readHeaders is
// left.
class CommentScope {
public:
    CommentScope() { theora_comment_init(&comment); }
    ~CommentScope() { theora_comment_clear(&comment); }
    CommentScope(const CommentScope&) = delete;
    CommentScope& operator=(const CommentScope&) = delete;

    theora_comment comment;
};

int clampByte(int value) {
    return std::clamp(value, 0, 255);
}

// Inlined into the picture loop, where a call per pixel would cost as much as the arithmetic.
inline uint32_t yuvToRgb(int y, int u, int v) {
    // Worked values with u = v = 128: y = 16 gives d = 0 and r = g = b = 128 >> 8 = 0. y = 235
    // gives d = 65262, so r = 65390 >> 8 = 255, and g and b are 255 too.
    const int d = 298 * y - 4768;
    const int r = clampByte((409 * v + d - 52224) >> 8);
    const int g = clampByte((d - 100 * u - 208 * v + 39552) >> 8);
    const int b = clampByte((516 * u + d - 65920) >> 8);
    // Red goes in bits 16-23, green in 8-15 and blue in 0-7, with the top byte 0; callers OR in
    // 0xff000000 for alpha.
    return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

// A side of 0 or less fails, so a header that names an empty frame is refused.
bool isPictureSize(int64_t width, int64_t height) {
    // Both sides are bounded before they are multiplied.
    return width > 0 && height > 0 && width <= TheoraFrameReader::kMaxFrameSide &&
           height <= TheoraFrameReader::kMaxFrameSide && width * height * 4 <= TheoraFrameReader::kMaxFrameBytes;
}

// Chroma positions advance by ((size - 1) x 256) / (2 x size) per pixel, in 8.8 fixed point.
int chromaStep(int size) {
    // Example: a chroma width of 320 gives (319 x 256) / 640 = 127. Column 639 then sits at 81153,
    // which is sample 317 with fraction 1, still inside the plane.
    return ((size - 1) * 256) / (2 * size);
}

// One row's inputs for the vector loops. Columns go in blocks of eight: a block's chroma samples
// lie within the 16 bytes from its base, and its mask picks each column's left and right sample
// from them as one 16-bit pair (left | right << 8).
struct RowInputs {
    // fy is the 0-255 weight of the lower chroma row. top and bottom are that pair of rows, blocks
    // is the number of whole eight-column blocks, and luma and out are the row's first pixels.
    int fy;
    int blocks;
    const uint8_t* topU;
    const uint8_t* topV;
    const uint8_t* bottomU;
    const uint8_t* bottomV;
    // base is each block's first chroma column; masks holds 16 shuffle indices per block, relative
    // to that base.
    const int* base;
    const uint8_t* masks;
    const uint16_t* fx;
    const uint16_t* restX;
    const uint8_t* luma;
    uint32_t* out;
};

#if defined(__x86_64__) || defined(__i386__)

// Helpers of the vector loops, as functions: lambdas do not take on a function's target.
__attribute__((target("ssse3"))) inline __m128i pairs128(const uint8_t* row, const RowInputs& in, int block) {
    // The unaligned 16-byte load must stay inside the chroma row. The constructor ensures this by
    // building blocks only for rows of 16 or more samples and by pulling each base back to at most
    // width - 16.
    const __m128i samples = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + in.base[block]));
    return _mm_shuffle_epi8(samples, _mm_loadu_si128(reinterpret_cast<const __m128i*>(in.masks + 16 * block)));
}

// Weighted sum of four samples; the weights add up to 257, so 16 bits unsigned hold the sum.
__attribute__((target("ssse3"))) inline __m128i blend128(__m128i c, __m128i b, __m128i l, __m128i a, __m128i top,
                                                         __m128i bottom) {
    // Weights are c for upper-left, b for upper-right, l for lower-left and a for lower-right, the
    // same pairing as the scalar loop. The largest sum is 257 x 255 = 65535, so the final shift
    // must be logical.
    const __m128i lowBytes = _mm_set1_epi16(0xff);
    const __m128i sum = _mm_add_epi16(
        _mm_add_epi16(_mm_mullo_epi16(c, _mm_and_si128(top, lowBytes)), _mm_mullo_epi16(b, _mm_srli_epi16(top, 8))),
        _mm_add_epi16(_mm_mullo_epi16(l, _mm_and_si128(bottom, lowBytes)),
                      _mm_mullo_epi16(a, _mm_srli_epi16(bottom, 8))));
    return _mm_srli_epi16(sum, 8);
}

__attribute__((target("ssse3"))) inline __m128i channel128(__m128i sum, __m128i bias) {
    // The arithmetic shift keeps negative sums negative, so the signed and then unsigned packs
    // clamp them to 0, as clampByte does.
    return _mm_srai_epi32(_mm_add_epi32(sum, bias), 8);
}

// Eight pixels a block with the scalar loop's arithmetic; returns the pixels done. Unsigned
// saturation when packing is the clamp to 0..255.
__attribute__((target("ssse3"))) int convertRowSsse3(const RowInputs& in, int firstBlock) {
    const __m128i fy = _mm_set1_epi16(static_cast<int16_t>(in.fy));
    const __m128i restY = _mm_set1_epi16(static_cast<int16_t>(256 - in.fy));
    const __m128i weightSum = _mm_set1_epi16(257);
    // Pairs for the multiply-adds: luma with each channel's chroma factor, or alone.
    const __m128i redFactors = _mm_set1_epi32(409 << 16 | 298);
    const __m128i blueFactors = _mm_set1_epi32(516 << 16 | 298);
    const __m128i lumaOnly = _mm_set1_epi32(298);
    // The low 16 bits hold -100 and the high 16 bits hold -208. They line up with the (cb, cr)
    // interleave, so madd gives -100cb - 208cr.
    const __m128i greenFactors = _mm_set1_epi32(static_cast<int32_t>(0xff30ff9cu)); // -208, -100
    // Each bias folds the scalar d's -4768 into the channel's constant, so the vector sums equal
    // yuvToRgb's before the shift.
    const __m128i redBias = _mm_set1_epi32(-4768 - 52224);
    const __m128i greenBias = _mm_set1_epi32(39552 - 4768);
    const __m128i blueBias = _mm_set1_epi32(-4768 - 65920);
    const __m128i opaque = _mm_set1_epi8(static_cast<char>(0xff));
    for (int block = firstBlock; block < in.blocks; ++block) {
        const int x = 8 * block;
        const __m128i fx = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in.fx + x));
        const __m128i restX = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in.restX + x));
        const __m128i a = _mm_srli_epi16(_mm_mullo_epi16(fy, fx), 8);
        const __m128i b = _mm_srli_epi16(_mm_mullo_epi16(restY, fx), 8);
        const __m128i l = _mm_srli_epi16(_mm_mullo_epi16(restX, fy), 8);
        // Example with fx = 128 and fy = 64: a = 32, b = 96, l = 32, c = 257 - 160 = 97. c is what
        // is left of 257, as in the scalar loop.
        const __m128i c = _mm_sub_epi16(_mm_sub_epi16(weightSum, a), _mm_add_epi16(b, l));
        const __m128i cb = blend128(c, b, l, a, pairs128(in.topU, in, block), pairs128(in.bottomU, in, block));
        const __m128i cr = blend128(c, b, l, a, pairs128(in.topV, in, block), pairs128(in.bottomV, in, block));
        const __m128i y =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in.luma + x)), _mm_setzero_si128());
        // Lane i of the low interleave holds the pair (y, cr) of pixel i for pixels 0-3; the high
        // interleave holds pixels 4-7.
        const __m128i yvLow = _mm_unpacklo_epi16(y, cr);
        const __m128i yvHigh = _mm_unpackhi_epi16(y, cr);
        const __m128i yuLow = _mm_unpacklo_epi16(y, cb);
        const __m128i yuHigh = _mm_unpackhi_epi16(y, cb);
        const __m128i red = _mm_packs_epi32(channel128(_mm_madd_epi16(yvLow, redFactors), redBias),
                                            channel128(_mm_madd_epi16(yvHigh, redFactors), redBias));
        const __m128i blue = _mm_packs_epi32(channel128(_mm_madd_epi16(yuLow, blueFactors), blueBias),
                                             channel128(_mm_madd_epi16(yuHigh, blueFactors), blueBias));
        const __m128i greenLow =
            _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(cb, cr), greenFactors), _mm_madd_epi16(yvLow, lumaOnly));
        const __m128i greenHigh =
            _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(cb, cr), greenFactors), _mm_madd_epi16(yvHigh, lumaOnly));
        const __m128i green = _mm_packs_epi32(channel128(greenLow, greenBias), channel128(greenHigh, greenBias));
        // Unpacking blue with green and red with 0xff lays each pixel out in memory as B, G, R, A.
        // On little-endian x86 that reads as the scalar loop's 0xffRRGGBB word.
        const __m128i blueGreen = _mm_unpacklo_epi8(_mm_packus_epi16(blue, blue), _mm_packus_epi16(green, green));
        const __m128i redAlpha = _mm_unpacklo_epi8(_mm_packus_epi16(red, red), opaque);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(in.out + x), _mm_unpacklo_epi16(blueGreen, redAlpha));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(in.out + x + 4), _mm_unpackhi_epi16(blueGreen, redAlpha));
    }
    // Returns the first column the scalar loop still has to do. When the AVX2 loop has already
    // covered every block, firstBlock equals blocks and no block is repeated.
    return 8 * std::max(in.blocks, firstBlock);
}

// Matches RowLoop's signature; the AVX2 loop calls the two-argument form for an odd last block.
int convertRowSsse3(const RowInputs& in) {
    return convertRowSsse3(in, 0);
}

__attribute__((target("avx2"))) inline __m256i load256(const uint16_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Two blocks' pairs, one in each 128-bit half.
__attribute__((target("avx2"))) inline __m256i pairs256(const uint8_t* row, const RowInputs& in, int block) {
    // The masks of blocks block and block + 1 are adjacent 16-byte runs, so one 32-byte load
    // fetches both. vpshufb indexes within each half, so each half's indices stay relative to its
    // own block's base.
    const __m256i samples =
        _mm256_set_m128i(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + in.base[block + 1])),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + in.base[block])));
    return _mm256_shuffle_epi8(samples, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in.masks + 16 * block)));
}

__attribute__((target("avx2"))) inline __m256i blend256(__m256i c, __m256i b, __m256i l, __m256i a, __m256i top,
                                                        __m256i bottom) {
    const __m256i lowBytes = _mm256_set1_epi16(0xff);
    const __m256i sum = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(c, _mm256_and_si256(top, lowBytes)),
                                                          _mm256_mullo_epi16(b, _mm256_srli_epi16(top, 8))),
                                         _mm256_add_epi16(_mm256_mullo_epi16(l, _mm256_and_si256(bottom, lowBytes)),
                                                          _mm256_mullo_epi16(a, _mm256_srli_epi16(bottom, 8))));
    return _mm256_srli_epi16(sum, 8);
}

__attribute__((target("avx2"))) inline __m256i channel256(__m256i sum, __m256i bias) {
    return _mm256_srai_epi32(_mm256_add_epi32(sum, bias), 8);
}

// The same, two blocks at a time. The unpacks work within each 128-bit half, so the halves hold
// pixels 0-7 and 8-15 until the final store puts them in order.
__attribute__((target("avx2"))) int convertRowAvx2(const RowInputs& in) {
    const __m256i fy = _mm256_set1_epi16(static_cast<int16_t>(in.fy));
    const __m256i restY = _mm256_set1_epi16(static_cast<int16_t>(256 - in.fy));
    const __m256i weightSum = _mm256_set1_epi16(257);
    const __m256i redFactors = _mm256_set1_epi32(409 << 16 | 298);
    const __m256i blueFactors = _mm256_set1_epi32(516 << 16 | 298);
    const __m256i lumaOnly = _mm256_set1_epi32(298);
    const __m256i greenFactors = _mm256_set1_epi32(static_cast<int32_t>(0xff30ff9cu)); // -208, -100
    const __m256i redBias = _mm256_set1_epi32(-4768 - 52224);
    const __m256i greenBias = _mm256_set1_epi32(39552 - 4768);
    const __m256i blueBias = _mm256_set1_epi32(-4768 - 65920);
    const __m256i opaque = _mm256_set1_epi8(static_cast<char>(0xff));
    int block = 0;
    // Blocks go two at a time; an odd last block is left to the SSSE3 loop.
    for (; block + 2 <= in.blocks; block += 2) {
        const int x = 8 * block;
        const __m256i fx = load256(in.fx + x);
        const __m256i a = _mm256_srli_epi16(_mm256_mullo_epi16(fy, fx), 8);
        const __m256i b = _mm256_srli_epi16(_mm256_mullo_epi16(restY, fx), 8);
        const __m256i l = _mm256_srli_epi16(_mm256_mullo_epi16(load256(in.restX + x), fy), 8);
        const __m256i c = _mm256_sub_epi16(_mm256_sub_epi16(weightSum, a), _mm256_add_epi16(b, l));
        const __m256i cb = blend256(c, b, l, a, pairs256(in.topU, in, block), pairs256(in.bottomU, in, block));
        const __m256i cr = blend256(c, b, l, a, pairs256(in.topV, in, block), pairs256(in.bottomV, in, block));
        // Widening 16 luma bytes puts pixels 0-7 in the low half and 8-15 in the high half,
        // matching where pairs256 puts each block's chroma.
        const __m256i y = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in.luma + x)));
        const __m256i yvLow = _mm256_unpacklo_epi16(y, cr);
        const __m256i yvHigh = _mm256_unpackhi_epi16(y, cr);
        const __m256i yuLow = _mm256_unpacklo_epi16(y, cb);
        const __m256i yuHigh = _mm256_unpackhi_epi16(y, cb);
        const __m256i red = _mm256_packs_epi32(channel256(_mm256_madd_epi16(yvLow, redFactors), redBias),
                                               channel256(_mm256_madd_epi16(yvHigh, redFactors), redBias));
        const __m256i blue = _mm256_packs_epi32(channel256(_mm256_madd_epi16(yuLow, blueFactors), blueBias),
                                                channel256(_mm256_madd_epi16(yuHigh, blueFactors), blueBias));
        const __m256i greenLow = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(cb, cr), greenFactors),
                                                  _mm256_madd_epi16(yvLow, lumaOnly));
        const __m256i greenHigh = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(cb, cr), greenFactors),
                                                   _mm256_madd_epi16(yvHigh, lumaOnly));
        const __m256i green = _mm256_packs_epi32(channel256(greenLow, greenBias), channel256(greenHigh, greenBias));
        const __m256i blueGreen =
            _mm256_unpacklo_epi8(_mm256_packus_epi16(blue, blue), _mm256_packus_epi16(green, green));
        const __m256i redAlpha = _mm256_unpacklo_epi8(_mm256_packus_epi16(red, red), opaque);
        const __m256i first = _mm256_unpacklo_epi16(blueGreen, redAlpha);
        const __m256i second = _mm256_unpackhi_epi16(blueGreen, redAlpha);
        // Selector 0x20 joins the low halves of first and second (pixels 0-3, then 4-7). Selector
        // 0x31 joins the high halves (pixels 8-11, then 12-15).
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(in.out + x), _mm256_permute2x128_si256(first, second, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(in.out + x + 8), _mm256_permute2x128_si256(first, second, 0x31));
    }
    return convertRowSsse3(in, block);
}

using RowLoop = int (*)(const RowInputs&);

// The widest loop the processor runs, or none.
RowLoop vectorRowLoop() {
    // Chosen on the first call from the processor that runs the program, not from the build flags;
    // the target attributes let these functions exist without building the whole file for AVX2.
    // The cast picks the one-argument overload.
    static const RowLoop loop = __builtin_cpu_supports("avx2")    ? convertRowAvx2
                                : __builtin_cpu_supports("ssse3") ? static_cast<RowLoop>(convertRowSsse3)
                                                                  : nullptr;
    return loop;
}
#else
using RowLoop = int (*)(const RowInputs&);

// Elsewhere every column takes the scalar loop.
RowLoop vectorRowLoop() {
    return nullptr;
}
#endif

// One picture's conversion, a row at a time: the vector loop over whole blocks of eight columns,
// the scalar one over the rest, with the columns' chroma positions worked out once.
class PictureConverter {
public:
    // Works out each column's left and right chroma sample and its weights once per picture, so
    // every row reuses them. A negative width counts as 0.
    PictureConverter(const YuvPicture& picture, int width)
        : m_picture(picture), m_width(std::max(width, 0)), m_loop(vectorRowLoop()) {
        const int cw = picture.chromaWidth;
        const size_t n = static_cast<size_t>(m_width);
        m_left.resize(n);
        m_right.resize(n);
        m_fx.resize(n);
        m_restX.resize(n);
        const int stepX = chromaStep(cw);
        for (int x = 0, cx = 0; x < m_width; ++x, cx += stepX) {
            // The steps keep positions inside the planes; the clamps only guard other plane sizes.
            m_left[static_cast<size_t>(x)] = std::min(cx >> 8, cw - 1);
            m_right[static_cast<size_t>(x)] = std::min((cx >> 8) + 1, cw - 1);
            m_fx[static_cast<size_t>(x)] = static_cast<uint16_t>(cx & 255);
            m_restX[static_cast<size_t>(x)] = static_cast<uint16_t>(256 - (cx & 255));
        }
        m_stepY = chromaStep(picture.chromaHeight);
        // Positions advance by less than half a sample per column, so eight columns span at most
        // five samples; a block's 16 bytes start early enough to stay inside a row of 16 or more.
        if (m_loop && cw >= 16) {
            m_blocks = m_width / 8;
            m_base.resize(static_cast<size_t>(m_blocks));
            m_masks.resize(static_cast<size_t>(m_blocks) * 16);
            for (int block = 0; block < m_blocks; ++block) {
                // Near the right edge, base = width - 16 keeps every index left - base at or below
                // 15, so each mask index stays inside the 16 loaded bytes.
                const int base = std::min(m_left[static_cast<size_t>(8 * block)], cw - 16);
                m_base[static_cast<size_t>(block)] = base;
                for (int j = 0; j < 8; ++j) {
                    const size_t x = static_cast<size_t>(8 * block + j);
                    // One byte pair per column, left index in the low byte and right in the high
                    // byte, as pairs128 and pairs256 expect.
                    m_masks[static_cast<size_t>(16 * block + 2 * j)] = static_cast<uint8_t>(m_left[x] - base);
                    m_masks[static_cast<size_t>(16 * block + 2 * j + 1)] = static_cast<uint8_t>(m_right[x] - base);
                }
            }
        }
    }

    int width() const { return m_width; }

    // Row y as 0xFFRRGGBB words.
    void convertRow(int y, uint32_t* out) const {
        const int ch = m_picture.chromaHeight;
        if (m_picture.chromaWidth <= 0 || ch <= 0) {
            return;
        }
        // cy is in 8.8 fixed point: the upper chroma row is cy >> 8, the lower row is the next one
        // clamped to the last, and fy is the fraction.
        const int cy = y * m_stepY;
        // Row offsets are signed products, so the negative strides that decodeFrame accepts
        // address rows above the plane pointer.
        const ptrdiff_t upper = std::min(cy >> 8, ch - 1) * m_picture.chromaStride;
        const ptrdiff_t lower = std::min((cy >> 8) + 1, ch - 1) * m_picture.chromaStride;
        const int fy = cy & 255;
        const uint8_t* u0 = m_picture.u + upper;
        const uint8_t* u1 = m_picture.u + lower;
        const uint8_t* v0 = m_picture.v + upper;
        const uint8_t* v1 = m_picture.v + lower;
        const uint8_t* luma = m_picture.y + y * m_picture.yStride;
        int x = 0;
        // The vector loop returns the first column it has not done; the scalar loop below does the
        // remaining width % 8 columns, or all of them when there are no blocks.
        if (m_blocks > 0) {
            x = m_loop(RowInputs{fy, m_blocks, u0, v0, u1, v1, m_base.data(), m_masks.data(), m_fx.data(),
                                 m_restX.data(), luma, out});
        }
        for (; x < m_width; ++x) {
            const size_t i = static_cast<size_t>(x);
            const int left = m_left[i];
            const int right = m_right[i];
            const int fx = m_fx[i];
            const int a = (fy * fx) >> 8;
            const int b = ((256 - fy) * fx) >> 8;
            const int l = ((256 - fx) * fy) >> 8;
            // Because the four weights add up to 257, a flat chroma value v comes back as (257v)
            // >> 8 = v; for example, 255 gives 65535 >> 8 = 255.
            const int c = 257 - a - b - l;
            const int cb = (c * u0[left] + b * u0[right] + l * u1[left] + a * u1[right]) >> 8;
            const int cr = (c * v0[left] + b * v0[right] + l * v1[left] + a * v1[right]) >> 8;
            out[i] = 0xff000000u | yuvToRgb(luma[i], cb, cr);
        }
    }

private:
    // Only the plane pointers are held, so the decoded planes must stay valid while rows are
    // converted.
    YuvPicture m_picture;
    int m_width;
    RowLoop m_loop;
    int m_stepY = 0;
    int m_blocks = 0;
    std::vector<int> m_left;
    std::vector<int> m_right;
    std::vector<uint16_t> m_fx;
    std::vector<uint16_t> m_restX;
    std::vector<int> m_base;
    std::vector<uint8_t> m_masks;
};

// Converts the picture straight into a surface's rows.
class PictureFill final : public PixelFx {
public:
    PictureFill(const YuvPicture& picture, int width, int height)
        : m_converter(picture, width), m_height(height), m_row(static_cast<size_t>(m_converter.width())) {}

    void applyRow(int x, int y, int count, uint32_t* pixels) override {
        const int width = m_converter.width();
        if (y < 0 || y >= m_height) {
            return;
        }
        // A request for a whole row is converted straight into the surface's pixels. Partial rows
        // come from the cached scratch row.
        if (x == 0 && count == width) {
            m_converter.convertRow(y, pixels);
            return;
        }
        const uint32_t* row = scratchRow(y);
        // With a negative x the copy starts at column -x, and it stops at the picture's width;
        // pixels outside keep what they held.
        for (int i = std::max(0, -x); i < count && x + i < width; ++i) {
            pixels[i] = row[x + i];
        }
    }
    void apply(int x, int y, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t* outR, uint8_t* outG, uint8_t* outB,
               uint8_t* outA) override {
        if (x < 0 || y < 0 || x >= m_converter.width() || y >= m_height) {
            return;
        }
        // The incoming colour is ignored. Single pixels read the cached row, so a run of pixels
        // from one row converts it only once.
        const uint32_t p = scratchRow(y)[x];
        *outR = static_cast<uint8_t>(p >> 16);
        *outG = static_cast<uint8_t>(p >> 8);
        *outB = static_cast<uint8_t>(p);
        // Opaque: a frame with an alpha image gets its alpha afterwards.
        *outA = 0xff;
    }
    std::string getName() const override { return "TheoraFrame"; }

private:
    const uint32_t* scratchRow(int y) {
        // m_rowIndex starts at -1, so the first request always converts its row.
        if (m_rowIndex != y) {
            m_converter.convertRow(y, m_row.data());
            m_rowIndex = y;
        }
        return m_row.data();
    }

    PictureConverter m_converter;
    int m_height;
    // Row m_rowIndex, for surfaces that ask for parts of rows or single pixels.
    std::vector<uint32_t> m_row;
    int m_rowIndex = -1;
};

} // namespace

// Owns libtheora's info, decoding state, the current packet and the last picture out. The state is
// cleared only after theora_decode_init has set decoding.
struct TheoraFrameReader::Decoder {
    Decoder() { theora_info_init(&info); }
    ~Decoder() {
        if (decoding) {
            theora_clear(&state);
        }
        theora_info_clear(&info);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    theora_info info;
    theora_state state{};
    ogg_packet packet{};
    yuv_buffer picture{};
    bool decoding = false;
};

// Gives out-of-line access to the inline conversion; the result has alpha 0 (0x00RRGGBB).
uint32_t convertYuvToRgb(int y, int u, int v) {
    return yuvToRgb(y, u, v);
}

// Works out each pixel from scratch, without the column tables or vector loops but with the scalar
// loop's arithmetic; pitch counts 32-bit words.
void convertPictureReference(const YuvPicture& picture, int width, int height, uint32_t* out, ptrdiff_t pitch) {
    const int cw = picture.chromaWidth;
    const int ch = picture.chromaHeight;
    if (cw <= 0 || ch <= 0 || width <= 0) {
        return;
    }
    const int stepX = chromaStep(cw);
    const int stepY = chromaStep(ch);
    for (int y = 0; y < height; ++y) {
        const int cy = y * stepY;
        const ptrdiff_t upper = std::min(cy >> 8, ch - 1) * picture.chromaStride;
        const ptrdiff_t lower = std::min((cy >> 8) + 1, ch - 1) * picture.chromaStride;
        const int fy = cy & 255;
        const uint8_t* luma = picture.y + y * picture.yStride;
        for (int x = 0; x < width; ++x) {
            const int cx = x * stepX;
            const int left = std::min(cx >> 8, cw - 1);
            const int right = std::min((cx >> 8) + 1, cw - 1);
            const int fx = cx & 255;
            const int a = (fy * fx) >> 8;
            const int b = ((256 - fy) * fx) >> 8;
            const int l = ((256 - fx) * fy) >> 8;
            const int c = 257 - a - b - l;
            const uint8_t* u = picture.u;
            const uint8_t* v = picture.v;
            const int cb =
                (c * u[upper + left] + b * u[upper + right] + l * u[lower + left] + a * u[lower + right]) >> 8;
            const int cr =
                (c * v[upper + left] + b * v[upper + right] + l * v[lower + left] + a * v[lower + right]) >> 8;
            out[y * pitch + x] = 0xff000000u | yuvToRgb(luma[x], cb, cr);
        }
    }
}

void convertPicture(const YuvPicture& picture, int width, int height, uint32_t* out, ptrdiff_t pitch) {
    if (picture.chromaWidth <= 0 || picture.chromaHeight <= 0 || width <= 0) {
        return;
    }
    // One converter serves all rows, so the column tables are built once per picture.
    PictureConverter converter(picture, width);
    for (int y = 0; y < height; ++y) {
        converter.convertRow(y, out + y * pitch);
    }
}

TheoraFrameReader::TheoraFrameReader() = default;

TheoraFrameReader::~TheoraFrameReader() {
    close();
}

// Order matters: the stream, then the three headers, then the size check, then theora_decode_init,
// which needs the info the headers filled in. After the stream opens, every error goes through
// fail.
bool TheoraFrameReader::open(const std::string& path) {
    close();
    if (!gEngine) {
        return false;
    }
    {
        const ArchiveCheckOff unchecked;
        m_stream = gEngine->openResource(path);
    }
    if (!m_stream) {
        return false;
    }
    m_path = path;
    m_decoder = std::make_unique<Decoder>();
    readHeaders();
    checkFrameSize();
    const int result = theora_decode_init(&m_decoder->state, &m_decoder->info);
    if (result != 0) {
        fail(formatString("THE THEORA DECODER CANNOT START ON ITS HEADERS (ERROR %d)", result));
    }
    m_decoder->decoding = true;
    m_frameIndex = 0;
    // Example: "a/b/clip" gives "a/b/", so frames are named "a/b/0.png" and so on. A path without
    // a separator gives the empty text.
    const size_t separator = path.find_last_of("/\\");
    m_baseName = separator == std::string::npos ? "" : path.substr(0, separator + 1);
    return true;
}

void TheoraFrameReader::readHeaders() {
    CommentScope comments;
    for (int i = 0; i < kHeaderRecords; ++i) {
        // A record flagged as end of stream before all three headers have arrived ends the reading
        // with an error.
        if (m_endOfStream) {
            fail(formatString("THE STREAM ENDS AFTER %d OF ITS %d HEADER RECORDS", i, kHeaderRecords));
        }
        readPacket();
        // theora_decode_header returns a negative value for a packet it refuses.
        const int result = theora_decode_header(&m_decoder->info, &comments.comment, &m_decoder->packet);
        if (result < 0) {
            fail(formatString("HEADER RECORD %d IS REFUSED BY THE THEORA DECODER (ERROR %d)", i, result));
        }
    }
}

void TheoraFrameReader::checkFrameSize() {
    const theora_info& info = m_decoder->info;
    // The coded frame is what the decoder allocates; the picture is what becomes a surface.
    if (!isPictureSize(info.width, info.height) || !isPictureSize(info.frame_width, info.frame_height)) {
        fail(formatString("THE FRAME SIZE %u x %u (CODED %u x %u) IS BEYOND THE SURFACE LIMITS OF %" PRId64
                          " PIXELS A SIDE AND %" PRId64 " MiB",
                          info.frame_width, info.frame_height, info.width, info.height, kMaxFrameSide,
                          kMaxFrameBytes >> 20));
    }
}

void TheoraFrameReader::readPacket() {
    if (!m_stream || !m_decoder) {
        // Without a stream or decoder, for example after close, nothing is read and the packet is
        // left as it was.
        return;
    }
    InputStream& in = *m_stream;
    uint32_t size = 0;
    uint32_t beginOfStream = 0;
    uint32_t endOfStream = 0;
    uint64_t granule = 0;
    uint64_t number = 0;
    // Failing to read a size means the file ended between records without a record flagged as end
    // of stream.
    if (!readUInt32(in, size)) {
        fail(formatString("THE FILE ENDS AT BYTE %" PRId64 " WITHOUT AN END-OF-STREAM RECORD", m_offset));
    }
    if (!readUInt32(in, beginOfStream) || !readUInt32(in, endOfStream) || !readUInt64(in, granule) ||
        !readUInt64(in, number)) {
        fail(
            formatString("RECORD %" PRId64 " AT BYTE %" PRId64 " IS CUT SHORT IN ITS HEADER", m_recordIndex, m_offset));
    }
    // in.read may deliver fewer bytes than asked, so the loop resumes at got. A claimed 4 GiB size
    // in a short file fails after growing the buffer only about one piece past the bytes that
    // really exist.
    for (uint32_t got = 0; got < size;) {
        const uint32_t piece = std::min(size - got, kReadPiece);
        // The buffer only grows, and later records reuse it.
        if (m_buffer.size() < size_t{got} + piece) {
            m_buffer.resize(size_t{got} + piece);
        }
        const int n = in.read(m_buffer.data() + got, piece);
        if (n <= 0) {
            fail(formatString("RECORD %" PRId64 " AT BYTE %" PRId64 " CLAIMS %" PRIu32 " DATA BYTES, BUT ONLY %" PRIu32
                              " REMAIN IN THE FILE",
                              m_recordIndex, m_offset, size, got));
        }
        got += static_cast<uint32_t>(n);
    }
    ogg_packet& packet = m_decoder->packet;
    // The packet points into m_buffer, so its data is valid only until the next readPacket
    // overwrites or reallocates the buffer.
    packet.packet = m_buffer.data();
    packet.bytes = static_cast<long>(size);
    packet.b_o_s = beginOfStream != 0 ? 1 : 0;
    packet.e_o_s = endOfStream != 0 ? 1 : 0;
    packet.granulepos = static_cast<ogg_int64_t>(granule);
    packet.packetno = static_cast<ogg_int64_t>(number);
    // The flagged record is still decoded; only later reads stop.
    m_endOfStream = endOfStream != 0;
    ++m_recordIndex;
    // Example: records of 100 and 50 data bytes leave m_offset at 128 + 78 = 206, the byte where
    // the next record starts.
    m_offset += kRecordHeaderBytes + size;
}

void TheoraFrameReader::decodeFrame() {
    readPacket();
    // The record index is m_recordIndex - 1 because readPacket has already counted this record.
    if (theora_decode_packetin(&m_decoder->state, &m_decoder->packet) < 0) {
        fail(formatString("FRAME %d (RECORD %" PRId64 ") IS REFUSED BY THE THEORA DECODER", m_frameIndex,
                          m_recordIndex - 1));
    }
    yuv_buffer& picture = m_decoder->picture;
    const int width = getWidth();
    const int height = getHeight();
    // The picture is accepted only with all three planes present, a luma plane at least the
    // frame's size, non-empty chroma, and strides whose magnitude covers their rows. Negative
    // strides are allowed.
    const bool whole = theora_decode_YUVout(&m_decoder->state, &picture) >= 0 && picture.y && picture.u && picture.v &&
                       picture.y_width >= width && picture.y_height >= height && picture.uv_width > 0 &&
                       picture.uv_height > 0 && std::abs(picture.y_stride) >= picture.y_width &&
                       std::abs(picture.uv_stride) >= picture.uv_width;
    if (!whole) {
        fail(formatString("THE THEORA DECODER GIVES NO WHOLE PICTURE FOR FRAME %d", m_frameIndex));
    }
}

// A skipped frame is still decoded because Theora predicts later frames from earlier ones; only
// the conversion to a surface is left out.
void TheoraFrameReader::skipFrame() {
    if (!m_stream || m_endOfStream) {
        return;
    }
    decodeFrame();
    ++m_frameIndex;
}

Ref<Surface> TheoraFrameReader::nextFrame() {
    if (!m_stream || m_endOfStream) {
        return nullptr;
    }
    decodeFrame();
    const int width = getWidth();
    const int height = getHeight();
    const yuv_buffer& decoded = m_decoder->picture;
    YuvPicture picture;
    picture.y = decoded.y;
    picture.u = decoded.u;
    picture.v = decoded.v;
    picture.yStride = decoded.y_stride;
    picture.chromaStride = decoded.uv_stride;
    picture.chromaWidth = decoded.uv_width;
    picture.chromaHeight = decoded.uv_height;
    // The index advances before the surface is created, so a frame whose surface cannot be made is
    // still used up.
    const int index = m_frameIndex++;
    Ref<Surface> surface(gEngine->createSurface(width, height));
    if (!surface) {
        return nullptr;
    }
    // Until it holds its picture the surface is a frame in the making, and a listing of the
    // surfaces taken meanwhile says so.
    surface->setName("[TheoraFrame]");
    PictureFill fill(picture, width, height);
    // The surface drives the fill with its own rows or pixels, converting the decoded picture
    // straight into its memory.
    surface->applyFx(&fill);
    // Example: base "a/b/" and frame 7 give "a/b/7.png", and the alpha image looked for is
    // "a/b/_alpha.7.png".
    surface->setName(formatString("%s%d.png", m_baseName.c_str(), index));
    const std::string alpha = formatString("%s_alpha.%d.png", m_baseName.c_str(), index);
    if (gEngine->resourceExists(alpha)) {
        surface->loadAlpha(alpha, false, false);
    }
    return surface;
}

Ref<Surface> TheoraFrameReader::getFrame(int index) {
    // Frames only go forward: an index at or below the current frame returns the next frame, and
    // past the end it returns null.
    while (m_stream && !m_endOfStream && m_frameIndex < index) {
        skipFrame();
    }
    return nextFrame();
}

void TheoraFrameReader::close() {
    m_decoder.reset();
    // Swapping with an empty vector releases the buffer's memory rather than keeping its capacity.
    std::vector<unsigned char>().swap(m_buffer);
    if (m_stream) {
        // The stream is moved out first, so m_stream is already null while the stream's own close
        // runs. m_frameIndex is reset by open, not here.
        const Ref<InputStream> stream = std::move(m_stream);
        stream->close();
    }
    m_endOfStream = false;
    m_recordIndex = 0;
    m_offset = 0;
}

int TheoraFrameReader::getWidth() const {
    // Before open, and after close or a failure, both sizes are 0.
    return m_decoder ? static_cast<int>(m_decoder->info.frame_width) : 0;
}

int TheoraFrameReader::getHeight() const {
    return m_decoder ? static_cast<int>(m_decoder->info.frame_height) : 0;
}

void TheoraFrameReader::fail(const std::string& what) {
    const std::string message = "THEORA FILE \"" + m_path + "\": " + what;
    // The reader is closed before the error is raised, so later calls find no stream and return
    // nothing.
    close();
    raiseDataError("%s", message.c_str());
}

} // namespace engine
