// RectangleItem: a rectangle filled in the component's colour. Its bounds are the rectangle as
// given; they are never recomputed.
#pragma once

#include "engine/Component.h"

#include <string>

class RectangleItem : public engine::Component {
public:
    RectangleItem(float left, float top, float right, float bottom);
    ~RectangleItem() override;

    std::string getClassName() override { return "RectangleItem"; }
    void draw(engine::DrawContext* ctx) override;
    // Keeps the rectangle; only clears the bounds-dirty bit.
    void updateBounds() override;
    virtual void setRect(float left, float top, float right, float bottom);
};
