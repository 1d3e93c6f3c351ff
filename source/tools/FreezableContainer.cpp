// Freezing a container's children into one cached picture.
#include "tools/FreezableContainer.h"

#include "engine/ComponentStats.h"
#include "engine/Engine.h"
#include "engine/TheoraFrameReader.h"

#include <cmath>

FreezableContainer::~FreezableContainer() {
    removeAllChildren();
}

void FreezableContainer::freeze() {
    const engine::Rect<float> previous = childBounds;
    // Cleared first so that every early return below leaves the container live, drawing and
    // updating its children.
    frozen = false;
    updateBounds();
    if (!(childBounds == previous)) {
        // A changed extent drops the surface, which also forces a new draw context whose
        // translation fits the new corner.
        cacheSurface = nullptr;
    }
    const double w = static_cast<double>(childBounds.right) - childBounds.left;
    const double h = static_cast<double>(childBounds.bottom) - childBounds.top;
    // A width or height that is NaN, infinite, zero or negative ends the freeze here.
    if (!std::isfinite(w) || !std::isfinite(h) || !(w * h > 0.0) || w <= 0.0 || h <= 0.0) {
        return;
    }
    // An extent no surface can hold stays live rather than failing to allocate.
    const double side = static_cast<double>(engine::TheoraFrameReader::kMaxFrameSide);
    if (std::ceil(w) > side || std::ceil(h) > side ||
        std::ceil(w) * std::ceil(h) * 4.0 > static_cast<double>(engine::TheoraFrameReader::kMaxFrameBytes)) {
        cacheSurface = nullptr;
        cacheContext = nullptr;
        return;
    }
    // Sizes round up: an extent of 10.2 by 3 needs an 11 by 3 surface.
    const int width = static_cast<int>(std::ceil(w));
    const int height = static_cast<int>(std::ceil(h));
    // A large enough surface is reused even if bigger than needed; a new one needs a new context,
    // since the old one draws into the old surface.
    if (!cacheSurface || cacheSurface->getWidth() < width || cacheSurface->getHeight() < height) {
        cacheSurface = engine::gEngine->createSurface(width, height);
        cacheContext = nullptr;
        if (!cacheSurface) {
            return;
        }
    }
    if (!cacheContext) {
        cacheContext = engine::gEngine->createDrawContext(cacheSurface.get());
        if (!cacheContext) {
            return;
        }
        // Maps the extent's top-left corner to the surface's origin; it is set only when the
        // context is made, and a changed extent always makes one.
        cacheContext->setTranslation(-childBounds.left, -childBounds.top);
    }
    // Cleared to transparent each time, so nothing of an earlier picture shows through.
    cacheSurface->fill(engine::Color(0.0f, 0.0f, 0.0f, 0.0f));
    cacheSurface->setPixelKind(cachePixelKind, 0);
    for (int i = 0; i < getChildCount(); ++i) {
        const engine::Ref<engine::Component> child = getChild(i);
        const uint32_t live = child->getSubtreeFlags() & ~child->suppressedFlags;
        // Only children that are visible and have opacity, neither bit suppressed, are rendered
        // into the cache.
        if ((live & engine::kFlagVisible) && (live & engine::kFlagHasOpacity)) {
            cacheContext->pushState();
            child->prepareDraw(cacheContext.get());
            child->draw(cacheContext.get());
            cacheContext->popState();
        }
    }
    frozen = true;
}

void FreezableContainer::draw(engine::DrawContext* ctx) {
    if (!frozen) {
        engine::Container::draw(ctx);
        return;
    }
    ctx->pushState();
    // Undoes the cache's translation: with the extent at (10, 20), a child pixel drawn at (10, 20)
    // lies at the cache's (0, 0) and is put back at (10, 20).
    ctx->translate(childBounds.left, childBounds.top);
    ctx->drawImage(cacheSurface.get());
    ctx->popState();
}

void FreezableContainer::update(engine::UpdateContext* ctx) {
    if (!frozen) {
        engine::Container::update(ctx);
    }
}

void FreezableContainer::updateBounds() {
    engine::Rect<float> b = m_localBounds;
    for (int i = 0; i < getChildCount(); ++i) {
        engine::Component* child = getChild(i);
        // Each child's bounds are updated before use, and the first child's bounds replace the
        // previous extent.
        child->updateBounds();
        if (i == 0) {
            childBounds = child->getBounds();
        } else {
            childBounds.unite(child->getBounds());
        }
    }
    b.unite(childBounds);
    m_bounds = placeScaled(b, getPosition());
}

void FreezableContainer::gatherStats(engine::ComponentStats& stats, int depth) {
    if (frozen) {
        Component::gatherStats(stats, depth);
    } else {
        Container::gatherStats(stats, depth);
    }
}
