// CompositeContainer: the rebuild renders every visible child through a draw context on a new
// surface of the children's extent; an extent no surface can hold gives no picture and a log line.
#include "tools/CompositeContainer.h"

#include "data/PrintLog.h"
#include "engine/DrawContext.h"
#include "engine/Engine.h"
#include "engine/PixelFx.h"
#include "engine/TheoraFrameReader.h"

#include <cmath>

CompositeContainer::CompositeContainer() = default;

CompositeContainer::~CompositeContainer() = default;

void CompositeContainer::activate() {
    // Unless the container is composed, activate schedules a rebuild on the next draw and
    // deactivate frees the picture. A composed container keeps its picture, since its children are
    // gone.
    if (!m_composed) {
        m_dirty = true;
    }
}

void CompositeContainer::deactivate() {
    if (!m_composed) {
        m_image = nullptr;
        m_dirty = false;
    }
}

void CompositeContainer::setPixelKind(int kind, uint8_t threshold) {
    m_pixelKind = kind;
    m_threshold = threshold;
}

void CompositeContainer::compose() {
    // After this one rebuild the children are removed, so the picture becomes final and
    // updateBounds stops measuring.
    rebuild();
    m_composed = true;
    removeAllChildren();
    setFlags(engine::kFlagVisible);
    m_dirty = false;
}

void CompositeContainer::rebuild() {
    m_dirty = false;
    m_image = nullptr;
    // The bounds are updated first to set m_compositeRect. The limits are checked in double before
    // the int casts, so NaN or huge extents never reach them. For example, 3000 × 2000 needs
    // 24,000,000 bytes at four bytes per pixel.
    updateBounds();
    const double width = static_cast<double>(m_compositeRect.right) - m_compositeRect.left;
    const double height = static_cast<double>(m_compositeRect.bottom) - m_compositeRect.top;
    if (!std::isfinite(width) || !std::isfinite(height) || width > engine::TheoraFrameReader::kMaxFrameSide ||
        height > engine::TheoraFrameReader::kMaxFrameSide ||
        width * height * 4.0 > static_cast<double>(engine::TheoraFrameReader::kMaxFrameBytes)) {
        printLog("CompositeContainer \"%s\": its children span %g x %g pixels, more than a surface holds; "
                 "nothing is drawn\n",
                 getName().c_str(), width, height);
        return;
    }
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    // An empty or negative extent, or a missing engine, leaves no picture and writes no log line.
    if (w <= 0 || h <= 0 || !engine::gEngine) {
        return;
    }
    m_image = engine::gEngine->createSurface(w, h);
    if (!m_image) {
        return;
    }
    m_image->setPixelKind(m_pixelKind, m_threshold);
    // The surface is cleared to transparent, so areas the children leave uncovered show what lies
    // beneath.
    m_image->fill(engine::Color(0.0f, 0.0f, 0.0f, 0.0f));
    m_image->setName("[CompositeContainer]" + getName());
    const engine::Ref<engine::DrawContext> ctx(engine::gEngine->createDrawContext(m_image.get()));
    if (!ctx) {
        return;
    }
    // The composite rectangle's top-left corner lands on pixel (0,0). For example, children
    // starting at (−10, 5) are drawn shifted by (10, −5).
    ctx->setTranslation(-m_compositeRect.left, -m_compositeRect.top);
    for (int i = 0; i < getChildCount(); ++i) {
        const engine::Ref<engine::Component> child = getChild(i);
        // A child is skipped unless its visible flag is present and not suppressed.
        if (!(child->getSubtreeFlags() & ~child->suppressedFlags & engine::kFlagVisible)) {
            continue;
        }
        ctx->pushState();
        child->prepareDraw(ctx.get());
        child->draw(ctx.get());
        ctx->popState();
    }
}

void CompositeContainer::draw(engine::DrawContext* ctx) {
    if (m_dirty) {
        rebuild();
    }
    if (!m_image) {
        return;
    }
    ctx->pushState();
    const engine::Vector2<float>& scale = ctx->getState().scale;
    // The picture's offset follows the context's current scale.
    ctx->translate(m_compositeRect.left * scale.x, m_compositeRect.top * scale.y);
    ctx->drawImage(m_image.get(), 0.0f, 0.0f);
    ctx->popState();
}

void CompositeContainer::updateBounds() {
    if (m_composed) {
        refreshFlags(engine::kFlagBoundsDirty);
        return;
    }
    // The bounds unite the local bounds with the children's span, while m_compositeRect keeps the
    // children's span alone. With no children, m_compositeRect keeps its previous value.
    engine::Rect<float> bounds = m_localBounds;
    const int count = getChildCount();
    for (int i = 0; i < count; ++i) {
        engine::Component* child = getChild(i);
        child->updateBounds();
        if (i == 0) {
            m_compositeRect = child->getBounds();
        } else {
            m_compositeRect.unite(child->getBounds());
        }
    }
    bounds.unite(m_compositeRect);
    m_bounds = placeScaled(bounds, getPosition());
    refreshFlags(engine::kFlagBoundsDirty);
}

void CompositeContainer::applyPixelFx(engine::PixelFx* fx, const engine::Rect<float>& rect) {
    if (!m_image) {
        return;
    }
    const engine::Vector2<float>& position = getPosition();
    const engine::Vector2<float>& scale = getScale();
    const float* origin = m_image->getOrigin();
    const int ox = static_cast<int>(origin[0]);
    const int oy = static_cast<int>(origin[1]);
    // A non-finite value becomes 0, and anything else is clamped to ±1e9 before the int cast.
    const auto toPixel = [](float value) {
        return static_cast<int>(std::isfinite(value) ? std::fmax(-1.0e9f, std::fmin(1.0e9f, value)) : 0.0f);
    };
    // Screen coordinates become picture pixels: the position and the scaled composite origin are
    // subtracted, and the image origin is added.
    const engine::Rect<int> pixels(toPixel(rect.left - position.x - m_compositeRect.left * scale.x) + ox,
                                   toPixel(rect.top - position.y - m_compositeRect.top * scale.y) + oy,
                                   toPixel(rect.right - position.x - m_compositeRect.left * scale.x) + ox,
                                   toPixel(rect.bottom - position.y - m_compositeRect.top * scale.y) + oy);
    m_image->applyFx(fx, pixels);
}
