// The quote bubble's shading rule.
#include "game/hud/PixelCombinerQuoteBubbleEffect.h"

engine::Color& PixelCombinerQuoteBubbleEffect::combine(engine::Color& out, const engine::Color& dst,
                                                       const engine::Color& src, const engine::Vector2<int>&) {
    // Destination colour is multiplied by the source colour and by its alpha, and the alpha
    // becomes dst.a × src.a².
    out = engine::Color(dst.r * src.r * src.a, dst.g * src.g * src.a, dst.b * src.b * src.a, dst.a * src.a * src.a);
    return out;
}
