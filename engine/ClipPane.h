// engine::ClipPane: a container whose children are clipped to its own local bounds, used for
// scrolling panels and meters.
#pragma once

#include "engine/Container.h"

namespace engine {

class ClipPane : public Container {
public:
    ClipPane();

    void prepareDraw(DrawContext* ctx) override;
    void draw(DrawContext* ctx) override;
    // The container update, then the clip rectangle follows the pane and its ancestors.
    void update(UpdateContext* ctx) override;
    // The children's bounds are brought up to date, but the pane's own are its area alone.
    void updateBounds() override;
    // Sets the pane's own area; bounds and clip rectangle are recomputed at once.
    void setLocalBounds(const Rect<float>& bounds) override;
    void setLocalBounds(float left, float top, float right, float bottom) override;

    // In scene coordinates.
    const Rect<float>& getClipRect() const { return m_clipRect; }

private:
    Rect<float> m_clipRect;
};

} // namespace engine
