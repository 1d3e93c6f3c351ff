// Placement of image draws: everything that can be decided once per draw is decided here, so that
// the span loops run without per-pixel tests of geometry.
#include "dxdriver/ImageBlit.h"

#include "dxdriver/BlitOps.h"
#include "dxdriver/EngineSurface.h"
#include "dxdriver/FastSpans.h"
#include "dxdriver/FloatToInt.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <typeinfo>

namespace dxdriver {

namespace {

bool nearOne(float v) {
    return std::fabs(std::fabs(v) - 1.0f) < kUnitTolerance;
}

// Colour of the image-box debug view per operation (red, green, blue; alpha 255).
template <typename Op>
constexpr uint32_t imageBoxColour() {
    constexpr auto rgb = [](uint32_t r, uint32_t g, uint32_t b) { return 0xff000000u | r << 16 | g << 8 | b; };
    if constexpr (std::is_same_v<Op, blitop::MaskTint>) {
        return rgb(0, 0, 128);
    } else if constexpr (std::is_same_v<Op, blitop::Overdraw>) {
        return rgb(0, 0, 0);
    } else if constexpr (std::is_same_v<Op, blitop::Copy>) {
        return rgb(0, 0, 255);
    } else if constexpr (std::is_same_v<Op, blitop::AlphaTest>) {
        return rgb(0, 255, 0);
    } else if constexpr (std::is_same_v<Op, blitop::Over>) {
        return rgb(255, 0, 0);
    } else if constexpr (std::is_same_v<Op, blitop::OverOpacity>) {
        return rgb(0, 255, 255);
    } else if constexpr (std::is_same_v<Op, blitop::AddColor>) {
        return rgb(255, 0, 255);
    } else if constexpr (std::is_same_v<Op, blitop::MultiplyOpaque>) {
        return rgb(255, 255, 0);
    } else if constexpr (std::is_same_v<Op, blitop::Multiply>) {
        return rgb(255, 255, 255);
    } else if constexpr (std::is_same_v<Op, blitop::BlendColor>) {
        return rgb(0, 128, 0);
    } else if constexpr (std::is_same_v<Op, blitop::Additive>) {
        return rgb(0, 128, 128);
    } else {
        static_assert(std::is_same_v<Op, blitop::AlphaIntersect>);
        return rgb(128, 0, 0);
    }
}

// Field by field: the surface has just written the record field by field, and one wide read of
// it would wait for those writes to land.
void copyArea(const LockedArea* from, LockedArea* to) {
    if (from) {
        to->width = from->width;
        to->height = from->height;
        to->left = from->left;
        to->top = from->top;
        to->pitch = from->pitch;
        to->bits = from->bits;
    }
}

// Both surfaces locked for one span call, the image with its pixel summary when one is asked for
// and known. The records are copied at once: the target and the image may be one surface, whose
// second lock overwrites its record. The summary is asked for after the target is locked for
// writing, so that a picture drawn onto itself has none.
class Locks {
public:
    Locks(AbstractSurface* target, const engine::Rect<int>* destination, AbstractSurface* image,
          const engine::Rect<int>& source, bool summarized = false)
        : m_target(target), m_image(image) {
        copyArea(destination ? target->lock(destination) : target->lockAll(), &dest);
        if (image) {
            const PixelSummary* summary = summarized ? image->getPixelSummary() : nullptr;
            copyArea(image->lockToRead(&source), &src);
            src.summary = summary;
        }
    }
    ~Locks() {
        m_target->unlock();
        if (m_image) {
            m_image->unlock();
        }
    }
    Locks(const Locks&) = delete;
    Locks& operator=(const Locks&) = delete;

    bool ok() const { return dest.bits && (!m_image || src.bits); }

    LockedArea dest;
    LockedArea src;

private:
    AbstractSurface* m_target;
    AbstractSurface* m_image;
};

// Whether a straight draw of b asks for its picture's summary: only the fast loops use one, and
// only for operations that leave the destination under transparent pixels.
template <typename Op>
bool summarizes(const ImageBlit& b) {
    return b.path == BlitPath::Fast && blitop::kKeepsUnderTransparent<Op>;
}

// The placed draw in floating point: destination box d and source box s.
struct Boxes {
    float dL, dT, dR, dB;
    float sL, sT, sR, sB;
};

// The destination box of the source rectangle and, where it reaches outside the clip, its
// intersection with the clip and the source box mapped back from it. False when nothing is left.
bool placeBoxes(const ImageBlit& b, float ox, float oy, Boxes* out) {
    const engine::Rect<int>& src = b.source;
    const float w = static_cast<float>(src.right - src.left);
    const float h = static_cast<float>(src.bottom - src.top);
    const float x0 = -ox * b.sx;
    const float x1 = (w - ox) * b.sx;
    const float y0 = -oy * b.sy;
    const float y1 = (h - oy) * b.sy;
    Boxes r{};
    r.dL = b.x + std::min(x0, x1);
    r.dR = b.x + std::max(x0, x1);
    r.dT = b.y + std::min(y0, y1);
    r.dB = b.y + std::max(y0, y1);
    const engine::Rect<float> clip(static_cast<float>(b.clip.left), static_cast<float>(b.clip.top),
                                   static_cast<float>(b.clip.right), static_cast<float>(b.clip.bottom));
    if (r.dR <= clip.right && r.dB <= clip.bottom && clip.left <= r.dL && clip.top <= r.dT) {
        r.sL = static_cast<float>(src.left);
        r.sT = static_cast<float>(src.top);
        r.sR = static_cast<float>(src.right);
        r.sB = static_cast<float>(src.bottom);
        *out = r;
        return true;
    }
    r.dL = std::max(r.dL, clip.left);
    r.dT = std::max(r.dT, clip.top);
    r.dR = std::min(r.dR, clip.right);
    r.dB = std::min(r.dB, clip.bottom);
    if (!(r.dL < r.dR) || !(r.dT < r.dB)) {
        return false;
    }
    const float invSx = 1.0f / b.sx;
    const float invSy = 1.0f / b.sy;
    const float u1 = (r.dL - b.x) * invSx;
    const float u2 = (r.dR - b.x) * invSx;
    const float v1 = (r.dT - b.y) * invSy;
    const float v2 = (r.dB - b.y) * invSy;
    r.sL = static_cast<float>(src.left) + ox + std::min(u1, u2);
    r.sR = static_cast<float>(src.left) + ox + std::max(u1, u2);
    r.sT = static_cast<float>(src.top) + oy + std::min(v1, v2);
    r.sB = static_cast<float>(src.top) + oy + std::max(v1, v2);
    if (nearOne(b.sx) && nearOne(b.sy)) {
        // The first drawn source column becomes a whole pixel and the destination keeps the
        // position's fraction; the right and bottom edges stay.
        if (r.sL != std::trunc(r.sL)) {
            r.dL += std::trunc(r.sL) + 1.0f - r.sL;
            r.sL += 1.0f;
        }
        if (r.sT != std::trunc(r.sT)) {
            r.dT += std::trunc(r.sT) + 1.0f - r.sT;
            r.sT += 1.0f;
        }
    }
    *out = r;
    return true;
}

void fillBox(AbstractSurface* target, const engine::Rect<int>& rect, uint32_t colour) {
    const LockedArea* locked = target->lock(&rect);
    if (locked && locked->bits) {
        const LockedArea area = *locked;
        for (int y = 0; y < area.height; ++y) {
            std::fill_n(area.row(y), area.width, colour);
        }
    }
    target->unlock();
}

template <typename Op>
void axisBlit(const ImageBlit& b, float ox, float oy, const typename Op::Record& record) {
    Boxes box;
    if (!placeBoxes(b, ox, oy, &box)) {
        return;
    }
    const int flip = (b.sx < 0.0f ? kFlipHorizontal : 0) | (b.sy < 0.0f ? kFlipVertical : 0);
    engine::Rect<int> dest(truncToInt(box.dL), truncToInt(box.dT), ceilToInt(box.dR), ceilToInt(box.dB));
    // Rounding of the mapped-back edges never lets a read leave the source rectangle.
    const engine::Rect<int> src(std::max(truncToInt(box.sL), b.source.left), std::max(truncToInt(box.sT), b.source.top),
                                std::min(ceilToInt(box.sR), b.source.right),
                                std::min(ceilToInt(box.sB), b.source.bottom));
    if (dest.isEmpty() || src.isEmpty()) {
        return;
    }
    if (b.imageBox) {
        fillBox(b.target, dest, imageBoxColour<Op>());
        return;
    }
    const int fx = truncToInt((box.dL - floorExact(box.dL)) * 255.0f);
    const int fy = truncToInt((box.dT - floorExact(box.dT)) * 255.0f);
    const bool unit = nearOne(b.sx) && nearOne(b.sy);
    if (unit && (fx != 0 || fy != 0)) {
        // Room for the pixels the shift pushes right and down.
        if (dest.right < b.clip.right) {
            ++dest.right;
        }
        if (dest.bottom < b.clip.bottom) {
            ++dest.bottom;
        }
    }
    if (!unit && !(b.smoothing & 4)) {
        dest.right = floorToInt(box.dR + 0.5f);
        dest.bottom = floorToInt(box.dB + 0.5f);
        if (dest.isEmpty()) {
            return;
        }
    }
    const bool straight = unit && fx == 0 && fy == 0 && !b.wave;
    const Locks locks(b.target, &dest, b.image, src, straight && summarizes<Op>(b));
    if (!locks.ok()) {
        return;
    }
    const SpanSet<Op>& spans = spanSet<Op>(b.path);
    if (unit) {
        if (fx != 0 || fy != 0) {
            spans.shifted(locks.dest, locks.src, fx, fy, flip, record);
        } else if (b.wave) {
            spans.wave(locks.dest, locks.src, *b.wave, record);
        } else {
            spans.straight(locks.dest, locks.src, flip, record);
        }
    } else if (b.smoothing & 4) {
        spans.smooth(locks.dest, locks.src, flip, record);
    } else {
        spans.nearest(locks.dest, locks.src, flip, record);
    }
}

// A whole number small enough that the general placement's float sums of it are exact.
bool smallWhole(float v) {
    return std::fabs(v) <= 0x1p22f && v == std::trunc(v);
}

// Draws at whole pixels with unit scale and no turn (text, the interface, backgrounds) need none
// of the float placement: their rectangles are integer sums, the same the general placement
// reaches for them. Only the fast path takes this way, so the differential test checks it against
// the general placement of the reference path. False when the draw is not of this kind.
template <typename Op>
bool wholePixelBlit(const ImageBlit& b, float ox, float oy, const typename Op::Record& record) {
    if (b.path != BlitPath::Fast || b.sx != 1.0f || b.sy != 1.0f || !smallWhole(b.x) || !smallWhole(b.y) ||
        !smallWhole(ox) || !smallWhole(oy)) {
        return false;
    }
    const int left = static_cast<int>(b.x) - static_cast<int>(ox);
    const int top = static_cast<int>(b.y) - static_cast<int>(oy);
    const engine::Rect<int> placed(left, top, left + b.source.getWidth(), top + b.source.getHeight());
    engine::Rect<int> dest;
    placed.intersect(b.clip, &dest);
    if (dest.isEmpty()) {
        return true;
    }
    if (b.imageBox) {
        fillBox(b.target, dest, imageBoxColour<Op>());
        return true;
    }
    const engine::Rect<int> src(b.source.left + dest.left - left, b.source.top + dest.top - top,
                                b.source.left + dest.right - left, b.source.top + dest.bottom - top);
    const Locks locks(b.target, &dest, b.image, src, !b.wave && summarizes<Op>(b));
    if (!locks.ok()) {
        return true;
    }
    const SpanSet<Op>& spans = spanSet<Op>(b.path);
    if (b.wave) {
        spans.wave(locks.dest, locks.src, *b.wave, record);
    } else {
        spans.straight(locks.dest, locks.src, 0, record);
    }
    return true;
}

template <typename Op>
void rotatedBlit(const ImageBlit& b, float ox, float oy, const typename Op::Record& record) {
    const float c = std::cos(-b.rotation);
    const float s = std::sin(-b.rotation);
    const int flip = (b.sx < 0.0f ? kFlipHorizontal : 0) | (b.sy < 0.0f ? kFlipVertical : 0);
    const float ax = std::fabs(b.sx);
    const float ay = std::fabs(b.sy);
    const float w = static_cast<float>(b.source.right - b.source.left) * ax;
    const float h = static_cast<float>(b.source.bottom - b.source.top) * ay;
    const float left = -ox * ax;
    const float top = -oy * ay;
    const float right = w - ox * ax;
    const float bottom = h - oy * ay;
    const float corners[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    // The image turns about its origin, clockwise on the screen for a positive angle.
    float minX = 1e7f;
    float minY = 1e7f;
    float maxX = -1e7f;
    float maxY = -1e7f;
    for (const auto& corner : corners) {
        const float px = b.x + corner[0] * c + corner[1] * s;
        const float py = b.y + corner[1] * c - corner[0] * s;
        minX = std::min(minX, px);
        minY = std::min(minY, py);
        maxX = std::max(maxX, px);
        maxY = std::max(maxY, py);
    }
    RotatedGeometry g;
    g.box = {floorExact(minX), floorExact(minY), ceilExact(maxX), ceilExact(maxY)};
    g.clipped = {std::max(g.box.left, static_cast<float>(b.clip.left)),
                 std::max(g.box.top, static_cast<float>(b.clip.top)),
                 std::min(g.box.right, static_cast<float>(b.clip.right)),
                 std::min(g.box.bottom, static_cast<float>(b.clip.bottom))};
    if (!(g.clipped.left < g.clipped.right) || !(g.clipped.top < g.clipped.bottom)) {
        return;
    }
    g.anchor = {ox * ax, oy * ay};
    g.position = {b.x, b.y};
    g.flip = flip;
    g.cos = c;
    g.sin = s;
    g.sx = ax;
    g.sy = ay;
    const Locks locks(b.target, nullptr, b.image, b.source);
    if (!locks.ok()) {
        return;
    }
    spanSet<Op>(b.path).rotated(locks.dest, locks.src, g, record);
}

bool finite(const ImageBlit& b) {
    return std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.sx) && std::isfinite(b.sy) &&
           std::isfinite(b.rotation);
}

bool axisAligned(const ImageBlit& b) {
    return std::fabs(b.rotation) < kUnitTolerance;
}

// The image's origin as the placement takes it: without smoothing an axis-aligned draw puts it on
// a whole pixel.
float placedOrigin(const ImageBlit& b, float origin) {
    return axisAligned(b) && (b.smoothing & 3) == 0 ? std::trunc(origin) : origin;
}

// b's rectangles lie inside its surfaces; ox and oy are the placed origin from the source corner.
template <typename Op>
void placeBlit(const ImageBlit& b, float ox, float oy, const typename Op::Record& record) {
    if (axisAligned(b)) {
        if (!wholePixelBlit<Op>(b, ox, oy, record)) {
            axisBlit<Op>(b, ox, oy, record);
        }
    } else {
        rotatedBlit<Op>(b, ox, oy, record);
    }
}

bool inside(const engine::Rect<int>& r, int width, int height) {
    return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height && !r.isEmpty();
}

// Whether v is within 2^22 of 0 and whole, and then v itself in *out: the test smallWhole makes,
// without rounding a float.
bool smallWholeInt(float v, int* out) {
    if (!(std::fabs(v) <= 0x1p22f)) {
        return false;
    }
    *out = static_cast<int>(v);
    return static_cast<float>(*out) == v;
}

bool memorySurface(const AbstractSurface* surface) {
    return typeid(*surface) == typeid(EngineSurface);
}

// The image side of a quick draw, or false when the image or its source rectangle is not of the
// quick kind.
bool quickImage(AbstractSurface* image, const engine::Rect<int>& source, QuickBlitTarget::Image* out) {
    if (!image || !memorySurface(image)) {
        return false;
    }
    auto* surface = static_cast<EngineSurface*>(image);
    // Without smoothing an unturned draw truncates the origin; below 2^22 that is a small whole.
    const float* origin = surface->AbstractSurface::getOrigin();
    if (!(std::fabs(origin[0]) < 0x1p22f) || !(std::fabs(origin[1]) < 0x1p22f)) {
        return false;
    }
    if (!inside(source, surface->EngineSurface::getWidth(), surface->EngineSurface::getHeight())) {
        return false;
    }
    *out = {surface, source, static_cast<int>(origin[0]), static_cast<int>(origin[1])};
    return true;
}

// A quick draw of image with its origin at the whole pixel (x, y) onto target inside clip, both
// sides known good.
template <typename Op>
void quickDraw(EngineSurface* target, const engine::Rect<int>& clip, const QuickBlitTarget::Image& image, int x, int y,
               const typename Op::Record& record) {
    const engine::Rect<int>& source = image.source;
    const int left = x - image.originX;
    const int top = y - image.originY;
    // In scalars: a rectangle written whole and read back by fields, or the reverse, waits on
    // the store.
    const int destLeft = std::max(left, clip.left);
    const int destTop = std::max(top, clip.top);
    const int destRight = std::min(left + source.getWidth(), clip.right);
    const int destBottom = std::min(top + source.getHeight(), clip.bottom);
    if (!(destLeft < destRight) || !(destTop < destBottom)) {
        return;
    }
    const engine::Rect<int> dest(destLeft, destTop, destRight, destBottom);
    const engine::Rect<int> src(source.left + dest.left - left, source.top + dest.top - top,
                                source.left + dest.right - left, source.top + dest.bottom - top);
    // As Locks does: each record read at once, the summary asked for once the target is locked.
    // Only the pointer and pitch come from the records; the rest is known here, and reading the
    // just-written fields back whole would wait on their stores.
    EngineSurface* surface = image.surface;
    const LockedArea* targetArea = target->EngineSurface::lock(&dest);
    const LockedArea d{destRight - destLeft, destBottom - destTop, destLeft, destTop,
                       targetArea->pitch,    targetArea->bits};
    const PixelSummary* summary =
        blitop::kKeepsUnderTransparent<Op> ? surface->EngineSurface::getPixelSummary() : nullptr;
    const LockedArea* imageArea = surface->EngineSurface::lockToRead(&src);
    const LockedArea s{src.right - src.left, src.bottom - src.top, src.left, src.top,
                       imageArea->pitch,     imageArea->bits,      summary};
    if (d.bits && s.bits) {
        fast::spans<Op>().straight(d, s, 0, record);
    }
    target->EngineSurface::unlock();
    surface->EngineSurface::unlock();
}

// The draws of a frame are mostly of memory surfaces onto a memory surface at whole pixels, at
// unit scale and without turn or smoothing (particles, glyphs, tiles). Their per-draw cost is the
// placement, not the pixels: this is wholePixelBlit reached without the general checks, virtual
// calls and float rounding in between, making the same calls on both surfaces in the same order.
// False when the draw is not of this kind.
template <typename Op>
bool quickBlit(const ImageBlit& b, const typename Op::Record& record) {
    if (b.path != BlitPath::Fast || b.sx != 1.0f || b.sy != 1.0f || b.wave || b.imageBox || (b.smoothing & 3) != 0 ||
        !(std::fabs(b.rotation) < kUnitTolerance) || !b.target || !memorySurface(b.target)) {
        return false;
    }
    auto* target = static_cast<EngineSurface*>(b.target);
    if (!inside(b.clip, target->EngineSurface::getWidth(), target->EngineSurface::getHeight())) {
        return false;
    }
    int x = 0;
    int y = 0;
    if (!smallWholeInt(b.x, &x) || !smallWholeInt(b.y, &y)) {
        return false;
    }
    QuickBlitTarget::Image image;
    if (!quickImage(b.image, b.source, &image)) {
        return false;
    }
    quickDraw<Op>(target, b.clip, image, x, y, record);
    return true;
}

} // namespace

template <typename Op>
void transformBlit(const ImageBlit& blit, const typename Op::Record& record) {
    if (quickBlit<Op>(blit, record)) {
        return;
    }
    if (!blit.target || !blit.image || blit.sx == 0.0f || blit.sy == 0.0f || !finite(blit)) {
        return;
    }
    const float* origin = blit.image->getOrigin();
    if (!std::isfinite(origin[0]) || !std::isfinite(origin[1])) {
        return;
    }
    const int targetWidth = blit.target->getWidth();
    const int targetHeight = blit.target->getHeight();
    const int imageWidth = blit.image->getWidth();
    const int imageHeight = blit.image->getHeight();
    // The usual draw needs no intersection, and then no copy of the blit either.
    if (inside(blit.clip, targetWidth, targetHeight) && inside(blit.source, imageWidth, imageHeight)) {
        placeBlit<Op>(blit, placedOrigin(blit, origin[0]), placedOrigin(blit, origin[1]), record);
        return;
    }
    ImageBlit b = blit;
    b.clip.intersect(engine::Rect<int>(0, 0, targetWidth, targetHeight), &b.clip);
    b.source.intersect(engine::Rect<int>(0, 0, imageWidth, imageHeight), &b.source);
    if (b.clip.isEmpty() || b.source.isEmpty()) {
        return;
    }
    // The origin is relative to the source rectangle's corner: moving the corner in moves the
    // origin by as much, so the visible pixels stay where they were.
    const float shiftX = static_cast<float>(b.source.left - blit.source.left);
    const float shiftY = static_cast<float>(b.source.top - blit.source.top);
    placeBlit<Op>(b, placedOrigin(b, origin[0]) - shiftX, placedOrigin(b, origin[1]) - shiftY, record);
}

QuickBlitTarget::QuickBlitTarget(AbstractSurface* target, const engine::Rect<int>& clip, BlitPath path) : m_clip(clip) {
    if (path == BlitPath::Fast && target && memorySurface(target)) {
        auto* surface = static_cast<EngineSurface*>(target);
        if (inside(clip, surface->EngineSurface::getWidth(), surface->EngineSurface::getHeight())) {
            m_target = surface;
        }
    }
}

bool QuickBlitTarget::prepare(AbstractSurface* image, const engine::Rect<int>& source, Image* out) {
    return quickImage(image, source, out);
}

template <typename Op>
void QuickBlitTarget::draw(const Image& image, int x, int y, const typename Op::Record& record) const {
    if (m_target) {
        quickDraw<Op>(m_target, m_clip, image, x, y, record);
    }
}

#define QUILLAMOOR_TRANSFORM_BLIT(Op)                                                                                  \
    template void transformBlit<blitop::Op>(const ImageBlit&, const blitop::Op::Record&);                              \
    template void QuickBlitTarget::draw<blitop::Op>(const QuickBlitTarget::Image&, int, int,                           \
                                                    const blitop::Op::Record&) const;
QUILLAMOOR_TRANSFORM_BLIT(MaskTint)
QUILLAMOOR_TRANSFORM_BLIT(Overdraw)
QUILLAMOOR_TRANSFORM_BLIT(Copy)
QUILLAMOOR_TRANSFORM_BLIT(AlphaTest)
QUILLAMOOR_TRANSFORM_BLIT(Over)
QUILLAMOOR_TRANSFORM_BLIT(OverOpacity)
QUILLAMOOR_TRANSFORM_BLIT(AddColor)
QUILLAMOOR_TRANSFORM_BLIT(MultiplyOpaque)
QUILLAMOOR_TRANSFORM_BLIT(Multiply)
QUILLAMOOR_TRANSFORM_BLIT(BlendColor)
QUILLAMOOR_TRANSFORM_BLIT(Additive)
QUILLAMOOR_TRANSFORM_BLIT(AlphaIntersect)
#undef QUILLAMOOR_TRANSFORM_BLIT

} // namespace dxdriver
