// The draw steps of a plain image, inline for the container's draw loop, where most children are
// images that only place themselves: the placement part of a component's draw preparation and an
// image's draw of its surface.
#pragma once

#include "engine/Component.h"
#include "engine/DrawContext.h"
#include "engine/Image.h"

#include <algorithm>

namespace engine {

[[gnu::always_inline]] inline void Component::placeInDrawState(DrawContext* ctx) const {
    {
        const Vector2<float>& inherited = ctx->getState().scale;
        ctx->translate(inherited.x * m_position.x, inherited.y * m_position.y);
    }
    DrawState& state = ctx->getState();
    state.scale.x *= m_scale.x;
    state.scale.y *= m_scale.y;
    state.rotation += rotation;
    state.opacity *= std::clamp(m_opacity, 0.0f, 1.0f);
}

[[gnu::always_inline]] inline void Image::drawSurface(DrawContext* ctx, bool knownShown) {
    const bool shown = knownShown || (m_subtreeFlags & ~suppressedFlags & kFlagVisible) != 0;
    const bool allowed = !ctx->isRestrictedMode() || (m_ownFlags & ~suppressedFlags & kFlagRestrictedDraw) != 0;
    if (shown && m_surface && allowed) {
        if (m_useSourceRect) {
            ctx->drawImage(m_surface.get(), &m_sourceRect, 0.0f, 0.0f);
        } else {
            ctx->drawImage(m_surface.get());
        }
    }
    refreshHeld(kFlagVisible);
}

// The part of a draw state that a plain image's preparation changes.
struct Placement {
    Vector2<float> translation;
    Vector2<float> scale;
    float rotation;
    float opacity;

    static Placement of(const DrawState& state) {
        return {state.translation, state.scale, state.rotation, state.opacity};
    }
    void restore(DrawState& state) const {
        state.translation = translation;
        state.scale = scale;
        state.rotation = rotation;
        state.opacity = opacity;
    }
};

// As a pushed state, prepareDraw and draw would do it, for an image whose preparation changes
// only the placement: those fields are put back to around, the container's placement, afterwards
// instead of the whole state being copied and dropped. The container reads around once for a run
// of such children: restoring from a copy it holds, rather than from one read back from the state
// each time, spares the draw loop a chain of loads and stores from one child to the next. The
// container has found the image shown before it calls this, and the placement changes no flag.
[[gnu::always_inline]] inline void Image::drawPlaced(DrawContext* ctx, const Placement& around) {
    placeInDrawState(ctx);
    drawSurface(ctx, true);
    around.restore(ctx->getState());
}

} // namespace engine
