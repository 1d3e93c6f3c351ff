// The software draw context: the choice of pixel operation for an image draw, its records, one
// placement per clip rectangle, and the pixel rules of the primitives.
#include "dxdriver/DXDrawContext.h"

#include "dxdriver/BlitOps.h"
#include "dxdriver/EngineSurface.h"
#include "dxdriver/FloatToInt.h"
#include "dxdriver/ImageBlit.h"
#include "dxdriver/PixelOps.h"
#include "engine/WaveFx.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <typeinfo>
#include <vector>

namespace dxdriver {

namespace {

// The image-box debug view is one switch for the whole process: whole-image draws set it from
// their context's flag, and every axis-aligned draw reads it, so source-rectangle draws (glyphs)
// follow the last whole-image draw.
std::atomic<bool> gImageBoxSwitch{false};

// The opacity as a factor of 255, truncated and taken as a byte; 255 stands for full strength.
int32_t truncatedFactor(float opacity) {
    const int32_t k = channelToByte(opacity);
    return k == 255 ? kFullFactor : k;
}

// The same rounded up; only the blended source-over uses it. Image draws reach it with an
// opacity above 0 and at most 1, whose ceiling (1 to 255) an int holds: no clamp, no mask.
int32_t roundedUpFactor(float opacity) {
    const float v = opacity * 255.0f;
    const int32_t whole = static_cast<int32_t>(v);
    const int32_t k = whole + static_cast<int32_t>(static_cast<float>(whole) < v);
    return k == 255 ? kFullFactor : k;
}

// floor(v) as an int when v is within 2^22 of 0, as the placement's floor and whole-number test
// give it; false beyond.
bool smallFloor(float v, int* out) {
    if (!(std::fabs(v) < 0x1p22f)) {
        return false;
    }
    const int whole = static_cast<int>(v);
    *out = whole - static_cast<int>(static_cast<float>(whole) > v);
    return true;
}

// A colour component times 255, truncated, as the signed addend of the add colour mode; kept
// within what the operation's 16-bit arithmetic holds.
int16_t addend(float component) {
    return static_cast<int16_t>(std::clamp(truncToInt(component * 255.0f), -2047, 2047));
}

void fillColourBytes(const engine::Color& colour, uint8_t out[4], uint8_t alpha) {
    out[0] = channelToByte(colour.b);
    out[1] = channelToByte(colour.g);
    out[2] = channelToByte(colour.r);
    out[3] = alpha;
}

// Nearly every image is a memory surface: knowing that exactly costs a comparison, where the
// general cast walks the class tree on every draw.
AbstractSurface* engineSurface(engine::Surface* surface) {
    if (surface && typeid(*surface) == typeid(EngineSurface)) {
        return static_cast<EngineSurface*>(surface);
    }
    return dynamic_cast<AbstractSurface*>(surface);
}

// The operation of a draw without colour mode, for the image's pixel kind and the opacity: f is
// called with it as its template argument and with its record.
template <typename F>
void withPlainOp(const AbstractSurface* image, int kind, float opacity, F&& f) {
    if (kind == engine::kPixelAlphaAdd) {
        f.template operator()<blitop::Additive>(truncatedFactor(opacity));
    } else if (kind == engine::kPixelAlphaBlend && std::fabs(opacity - 1.0f) < kUnitTolerance) {
        f.template operator()<blitop::Over>(blitop::Over::Record{});
    } else if (opacity < 1.0f || kind == engine::kPixelAlphaBlend) {
        f.template operator()<blitop::OverOpacity>(roundedUpFactor(opacity));
    } else if (kind == engine::kPixelAlphaTest) {
        f.template operator()<blitop::AlphaTest>(image->getPixelParam());
    } else if (kind == engine::kPixelAlphaIntersect) {
        f.template operator()<blitop::AlphaIntersect>(blitop::AlphaIntersect::Record{});
    } else {
        f.template operator()<blitop::Copy>(blitop::Copy::Record{});
    }
}

} // namespace

DXDrawContext::DXDrawContext(AbstractSurface* target) : m_target(target) {}

DXDrawContext::~DXDrawContext() = default;

template <typename Op>
void DXDrawContext::draw(ImageBlit& blit, const typename Op::Record& record) {
    const int width = m_target->getWidth();
    const int height = m_target->getHeight();
    engine::RectList& region = getClipRegion();
    if (region.getQueueLength() == 0) {
        blit.clip = engine::Rect<int>(0, 0, width, height);
        transformBlit<Op>(blit, record);
        return;
    }
    region.resolve();
    for (const engine::Rect<int>& rect : region.getResolved()) {
        blit.clip = engine::Rect<int>(std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, width),
                                      std::min(rect.bottom, height));
        transformBlit<Op>(blit, record);
    }
}

void DXDrawContext::drawImage(engine::Surface* surface, const engine::Rect<int>* source, float x, float y) {
    if (source) {
        drawPart(surface, *source, x, y);
    }
}

// The rectangle comes by value: read back through a pointer just after its fields were written,
// it would stall the draw.
void DXDrawContext::drawPart(engine::Surface* surface, engine::Rect<int> source, float x, float y) {
    drawPart(engineSurface(surface), source, x, y);
}

void DXDrawContext::drawPart(AbstractSurface* image, engine::Rect<int> source, float x, float y) {
    if (!image || !m_target) {
        return;
    }
    const engine::DrawState& state = getState();
    const float opacity = std::clamp(state.opacity, 0.0f, 1.0f);
    ImageBlit blit;
    blit.target = m_target.get();
    blit.image = image;
    blit.source = source;
    blit.x = x + state.translation.x;
    blit.y = y + state.translation.y;
    blit.sx = state.scale.x;
    blit.sy = state.scale.y;
    blit.rotation = state.rotation;
    if (state.getSmoothing()) {
        blit.smoothing = kSmoothingOn;
    } else {
        blit.x = floorExact(blit.x);
        blit.y = floorExact(blit.y);
        blit.smoothing = kSmoothingOff;
    }
    blit.imageBox = gImageBoxSwitch.load(std::memory_order_relaxed);
    blit.path = m_path;
    // The wave span needs the effect's row table; other effects draw straight.
    WaveRows waveRows;
    blit.wave = nullptr;
    if (state.bltFx && state.bltFx->getType() == engine::BltFx::kTypeWave) {
        const auto* wave = static_cast<const engine::WaveFx*>(state.bltFx.get());
        waveRows = {wave->getTableLength(), wave->getPhaseIndex(), wave->getTable()};
        blit.wave = &waveRows;
    }
    if (!(opacity > 0.0f) || blit.sx == 0.0f || blit.sy == 0.0f) {
        return;
    }

    const engine::Color& colour = state.color;
    if (getOverdrawFlag()) {
        draw<blitop::Overdraw>(blit, {});
        return;
    }
    const int kind = image->AbstractSurface::getPixelKind();
    switch (getColorMode()) {
    case engine::kColorModeAdd: {
        AddColorParams r;
        r.addend[0] = addend(colour.b);
        r.addend[1] = addend(colour.g);
        r.addend[2] = addend(colour.r);
        r.factor = truncatedFactor(opacity);
        draw<blitop::AddColor>(blit, r);
        return;
    }
    case engine::kColorModeMultiply: {
        ColorParams r;
        fillColourBytes(colour, r.colour, 255);
        r.factor = truncatedFactor(opacity);
        if (kind == engine::kPixelOpaque) {
            draw<blitop::MultiplyOpaque>(blit, r);
        } else {
            draw<blitop::Multiply>(blit, r);
        }
        return;
    }
    case engine::kColorModeMask: {
        MaskTintParams r;
        fillColourBytes(colour, r.tint, 255);
        // A mask that is not an engine surface has no pixels to test: everything is tinted.
        if (auto* mask = dynamic_cast<AbstractSurface*>(state.mask.get())) {
            r.maskSurface = mask;
            if (const LockedArea* area = mask->lockAll()) {
                r.mask = *area;
            }
        }
        r.offsetX = floorToInt(state.maskOffset.x);
        r.offsetY = floorToInt(state.maskOffset.y);
        draw<blitop::MaskTint>(blit, r);
        return;
    }
    case engine::kColorModeBlend: {
        ColorParams r;
        const uint8_t a = channelToByte(colour.a);
        fillColourBytes(colour, r.colour, a);
        for (int c = 0; c < 3; ++c) {
            r.colour[c] = static_cast<uint8_t>(div255(static_cast<uint32_t>(r.colour[c]) * a));
        }
        r.factor = truncatedFactor(opacity);
        draw<blitop::BlendColor>(blit, r);
        return;
    }
    default:
        break;
    }
    withPlainOp(image, kind, opacity, [&]<typename Op>(const typename Op::Record& r) { draw<Op>(blit, r); });
}

void DXDrawContext::drawImage(engine::Surface* image, float x, float y) {
    gImageBoxSwitch.store(getImageBoxFlag(), std::memory_order_relaxed);
    if (!image) {
        return;
    }
    // The size of a memory surface without the virtual calls.
    if (typeid(*image) == typeid(EngineSurface)) {
        auto* surface = static_cast<EngineSurface*>(image);
        const engine::Rect<int> whole(0, 0, surface->EngineSurface::getWidth(), surface->EngineSurface::getHeight());
        drawPart(surface, whole, x, y);
        return;
    }
    drawPart(image, engine::Rect<int>(0, 0, image->getWidth(), image->getHeight()), x, y);
}

void DXDrawContext::drawImage(engine::Surface* image) {
    drawImage(image, 0.0f, 0.0f);
}

// The whole-image draws of one state differ only in their image and its four values: the
// colour mode, effect, smoothing and debug views are looked at once. A batch that needs any of
// them draws image by image.
void DXDrawContext::drawImages(const engine::ImageDraw* draws, int count) {
    if (count <= 0) {
        return;
    }
    const engine::DrawState& state = getState();
    const bool plain = m_target && !getImageBoxFlag() && !getOverdrawFlag() &&
                       getColorMode() == engine::kColorModeNone &&
                       !(state.bltFx && state.bltFx->getType() == engine::BltFx::kTypeWave);
    if (!plain) {
        DrawContext::drawImages(draws, count);
        return;
    }
    gImageBoxSwitch.store(false, std::memory_order_relaxed);
    const bool smooth = state.getSmoothing();
    // Unsmoothed draws with no clip region can take the quick way, the target checked once.
    const bool unclipped = getClipRegion().getQueueLength() == 0;
    const QuickBlitTarget quick(smooth || !unclipped ? nullptr : m_target.get(),
                                engine::Rect<int>(0, 0, m_target->getWidth(), m_target->getHeight()), m_path);
    ImageBlit blit;
    blit.target = m_target.get();
    blit.smoothing = smooth ? kSmoothingOn : kSmoothingOff;
    blit.imageBox = false;
    blit.path = m_path;
    blit.wave = nullptr;
    engine::Surface* last = nullptr;
    AbstractSurface* image = nullptr;
    engine::Rect<int> whole;
    QuickBlitTarget::Image quickImage;
    bool quickable = false;
    for (int i = 0; i < count; ++i) {
        const engine::ImageDraw& d = draws[i];
        if (d.surface != last) {
            last = d.surface;
            image = engineSurface(last);
            if (image) {
                whole = engine::Rect<int>(0, 0, last->getWidth(), last->getHeight());
            }
            quickable = quick.ok() && QuickBlitTarget::prepare(image, whole, &quickImage);
        }
        const float opacity = std::clamp(d.opacity, 0.0f, 1.0f);
        if (!image || !(opacity > 0.0f) || d.scale.x == 0.0f || d.scale.y == 0.0f) {
            continue;
        }
        int left = 0;
        int top = 0;
        const bool quickKind = quickable && d.scale.x == 1.0f && d.scale.y == 1.0f &&
                               std::fabs(d.rotation) < kUnitTolerance && smallFloor(d.translation.x, &left) &&
                               smallFloor(d.translation.y, &top);
        withPlainOp(image, image->AbstractSurface::getPixelKind(), opacity,
                    [&]<typename Op>(const typename Op::Record& r) {
                        if (quickKind) {
                            quick.draw<Op>(quickImage, left, top, r);
                            return;
                        }
                        // As a draw at (0, 0) adds it: a translation of -0 becomes 0.
                        blit.x = 0.0f + d.translation.x;
                        blit.y = 0.0f + d.translation.y;
                        if (!smooth) {
                            blit.x = floorExact(blit.x);
                            blit.y = floorExact(blit.y);
                        }
                        blit.image = image;
                        blit.source = whole;
                        blit.sx = d.scale.x;
                        blit.sy = d.scale.y;
                        blit.rotation = d.rotation;
                        draw<Op>(blit, r);
                    });
    }
}

engine::Rect<int> DXDrawContext::placeRect(const engine::Rect<int>& rect) const {
    const engine::Vector2<float>& t = getState().translation;
    const int64_t dx = truncToInt(t.x);
    const int64_t dy = truncToInt(t.y);
    const auto place = [](int64_t v, int64_t offset, int64_t limit) {
        return static_cast<int>(std::clamp<int64_t>(v + offset, 0, limit));
    };
    const int64_t width = m_target->getWidth();
    const int64_t height = m_target->getHeight();
    return {place(rect.left, dx, width), place(rect.top, dy, height), place(rect.right, dx, width),
            place(rect.bottom, dy, height)};
}

void DXDrawContext::drawRect(const engine::Rect<int>* rect) {
    if (!rect || !m_target) {
        return;
    }
    const engine::Rect<int> r = placeRect(*rect);
    if (!r.isEmpty()) {
        outline(r);
    }
}

void DXDrawContext::drawRect(float width, float height) {
    const engine::Rect<int> rect(0, 0, truncToInt(width), truncToInt(height));
    drawRect(&rect);
}

void DXDrawContext::outline(const engine::Rect<int>& rect) {
    const LockedArea* locked = m_target->lock(&rect);
    if (!locked || !locked->bits) {
        return;
    }
    const LockedArea area = *locked;
    const engine::DrawState& state = getState();
    const uint32_t colour = colorToPixel(state.color);
    const bool opaque = state.opacity >= 1.0f;
    const int32_t k = truncatedFactor(state.opacity);
    // Corners are written twice, and so is a rectangle one pixel high or wide.
    const auto write = [&](int x, int y) {
        uint32_t& d = area.row(y)[x];
        if (opaque) {
            blitop::Over::apply(colour, d, {}, x, y);
        } else {
            blitop::OverOpacity::apply(colour, d, k, x, y);
        }
    };
    for (int x = 0; x < area.width; ++x) {
        write(x, 0);
    }
    for (int x = 0; x < area.width; ++x) {
        write(x, area.height - 1);
    }
    for (int y = 0; y < area.height; ++y) {
        write(0, y);
    }
    for (int y = 0; y < area.height; ++y) {
        write(area.width - 1, y);
    }
}

template <typename Op>
void DXDrawContext::fillWith(const engine::Rect<int>& rect, uint32_t colour, const typename Op::Record& record) {
    const LockedArea* locked = m_target->lock(&rect);
    if (!locked || !locked->bits) {
        return;
    }
    const LockedArea area = *locked;
    // A source of one row repeated (pitch 0) lets the straight span fill with the colour.
    thread_local std::vector<uint32_t> row;
    row.assign(static_cast<size_t>(area.width), colour);
    const LockedArea source{area.width, area.height, 0, 0, 0, row.data()};
    spanSet<Op>(m_path).straight(area, source, 0, record);
}

void DXDrawContext::fillRect(const engine::Rect<int>* rect) {
    if (!rect || !m_target) {
        return;
    }
    const engine::Rect<int> r = placeRect(*rect);
    if (r.isEmpty()) {
        return;
    }
    const engine::DrawState& state = getState();
    const uint32_t colour = colorToPixel(state.color);
    if (getOverdrawFlag()) {
        fillWith<blitop::Overdraw>(r, colour, {});
    } else if (std::fabs(state.opacity - 1.0f) < kUnitTolerance) {
        // A fully opaque colour is stored; source-over does exactly that for alpha 255.
        fillWith<blitop::Over>(r, colour, {});
    } else {
        fillWith<blitop::OverOpacity>(r, colour, truncatedFactor(state.opacity));
    }
}

void DXDrawContext::fillRect(float width, float height) {
    const engine::Rect<int> rect(0, 0, truncToInt(width), truncToInt(height));
    fillRect(&rect);
}

void DXDrawContext::plot(const LockedArea& area, int x, int y, uint32_t colour, bool opaque, int32_t factor) {
    // The callers keep lines and circles inside; the test only guards memory.
    if (x < 0 || y < 0 || x >= area.width || y >= area.height) {
        return;
    }
    uint32_t& d = area.row(y)[x];
    if (opaque) {
        blitop::Over::apply(colour, d, {}, x, y);
    } else {
        blitop::OverOpacity::apply(colour, d, factor, x, y);
    }
}

void DXDrawContext::drawLine(const engine::Vector2<float>* from, const engine::Vector2<float>* to) {
    if (!from || !to || !m_target) {
        return;
    }
    const LockedArea* locked = m_target->lockAll();
    if (!locked || !locked->bits) {
        return;
    }
    const LockedArea area = *locked;
    const engine::DrawState& state = getState();
    const engine::Vector2<float> p = *from + state.translation;
    const engine::Vector2<float> q = *to + state.translation;
    const float width = static_cast<float>(area.width);
    const float height = static_cast<float>(area.height);
    if (!(std::max(p.y, q.y) < height && std::min(p.y, q.y) >= 0.0f && std::max(p.x, q.x) < width &&
          std::min(p.x, q.x) >= 0.0f)) {
        return;
    }
    const uint32_t colour = colorToPixel(state.color);
    const bool opaque = !(state.opacity < 1.0f);
    const int32_t k = truncatedFactor(state.opacity);
    // The difference is truncated, not the two ends.
    const int dx = truncToInt(q.x - p.x);
    const int dy = truncToInt(q.y - p.y);
    const int ax = std::abs(dx);
    const int ay = std::abs(dy);
    const int sx = (dx > 0) - (dx < 0);
    const int sy = (dy > 0) - (dy < 0);
    int x = truncToInt(p.x);
    int y = truncToInt(p.y);
    const int xe = truncToInt(q.x);
    const int ye = truncToInt(q.y);
    if (ax > ay) {
        int e = 2 * ay - ax;
        while (x != xe) {
            plot(area, x, y, colour, opaque, k);
            if (e >= 0) {
                y += sy;
                e -= 2 * ax;
            }
            x += sx;
            e += 2 * ay;
        }
    } else if (dy != 0) {
        int e = 2 * ax - ay;
        while (y != ye) {
            plot(area, x, y, colour, opaque, k);
            if (e >= 0) {
                x += sx;
                e -= 2 * ay;
            }
            y += sy;
            e += 2 * ax;
        }
    }
}

void DXDrawContext::drawCircle(const engine::Vector2<float>* centre, float radius) {
    if (!centre || !m_target) {
        return;
    }
    const LockedArea* locked = m_target->lockAll();
    if (!locked || !locked->bits) {
        return;
    }
    const LockedArea area = *locked;
    const engine::DrawState& state = getState();
    const engine::Vector2<float> c = *centre + state.translation;
    if (!(c.x - radius >= 0.0f && c.y - radius >= 0.0f && c.x + radius < static_cast<float>(area.width) &&
          c.y + radius < static_cast<float>(area.height))) {
        return;
    }
    const uint32_t colour = colorToPixel(state.color);
    const bool opaque = !(state.opacity < 1.0f);
    const int32_t k = truncatedFactor(state.opacity);
    const int cx = floorToInt(c.x);
    const int cy = floorToInt(c.y);
    // Points that coincide (x = 0, x = y) are written once per occurrence.
    const auto octants = [&](int x, int y) {
        plot(area, cx + x, cy + y, colour, opaque, k);
        plot(area, cx + y, cy + x, colour, opaque, k);
        plot(area, cx + y, cy - x, colour, opaque, k);
        plot(area, cx + x, cy - y, colour, opaque, k);
        plot(area, cx - x, cy - y, colour, opaque, k);
        plot(area, cx - y, cy - x, colour, opaque, k);
        plot(area, cx - y, cy + x, colour, opaque, k);
        plot(area, cx - x, cy + y, colour, opaque, k);
    };
    int x = 0;
    int y = truncToInt(radius);
    int d = 1 - y;
    octants(x, y);
    while (y > x) {
        if (d < 0) {
            d += 2 * x + 3;
        } else {
            d += 2 * (x - y) + 5;
            --y;
        }
        ++x;
        octants(x, y);
    }
}

void DXDrawContext::darken(const engine::Rect<int>& rect) {
    const LockedArea* locked = m_target->lock(&rect);
    if (locked && locked->bits) {
        const LockedArea area = *locked;
        for (int y = 0; y < area.height; ++y) {
            uint32_t* row = area.row(y);
            for (int x = 0; x < area.width; ++x) {
                const uint32_t p = row[x];
                const uint32_t keep = 255 - (p >> 24);
                row[x] = (p & 0xff000000u) | div255((p >> 16 & 0xffu) * keep) << 16 |
                         div255((p >> 8 & 0xffu) * keep) << 8 | div255((p & 0xffu) * keep);
            }
        }
    }
    m_target->unlock();
}

void DXDrawContext::clear() {
    if (!m_target) {
        return;
    }
    const int width = m_target->getWidth();
    const int height = m_target->getHeight();
    engine::RectList& region = getClipRegion();
    if (region.getQueueLength() == 0) {
        darken(engine::Rect<int>(0, 0, width, height));
        return;
    }
    region.resolve();
    for (const engine::Rect<int>& rect : region.getResolved()) {
        const engine::Rect<int> r(std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, width),
                                  std::min(rect.bottom, height));
        if (!r.isEmpty()) {
            darken(r);
        }
    }
}

void DXDrawContext::fillAll() {
    if (m_target) {
        m_target->fill(getState().color);
    }
}

} // namespace dxdriver
