// The rule by which the character's quote bubble shades its effect image: the effect pixel times the bubble pixel,
// weighted by the bubble's alpha, so the shading shows only where the bubble is.
#pragma once

#include "engine/Object.h"
#include "tools/SurfaceCombiner.h"

// out.rgb = dst.rgb x src.rgb x src.alpha, out.alpha = dst.alpha x src.alpha x src.alpha
class PixelCombinerQuoteBubbleEffect : public SurfaceCombiner::IPixelCombiner, public engine::Object {
public:
    engine::Color& combine(engine::Color& out, const engine::Color& dst, const engine::Color& src,
                           const engine::Vector2<int>& position) override;
};
