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

[[gnu::always_inline]] inline void Image::drawSurface(DrawContext* ctx) {
    const bool shown = (m_subtreeFlags & ~suppressedFlags & kFlagVisible) != 0;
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

// As a pushed state, prepareDraw and draw would do it, for an image whose preparation changes
// only the placement: those fields are put back afterwards instead of the whole state being
// copied and dropped.
[[gnu::always_inline]] inline void Image::drawPlaced(DrawContext* ctx) {
    DrawState& state = ctx->getState();
    const Vector2<float> translation = state.translation;
    const Vector2<float> scale = state.scale;
    const float turn = state.rotation;
    const float opacity = state.opacity;
    placeInDrawState(ctx);
    drawSurface(ctx);
    DrawState& after = ctx->getState();
    after.translation = translation;
    after.scale = scale;
    after.rotation = turn;
    after.opacity = opacity;
}

} // namespace engine
