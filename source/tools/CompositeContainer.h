// CompositeContainer: renders its children into one image of their extent and draws that image;
// compose bakes the children once and drops them, so the container becomes one picture.
#pragma once

#include "engine/Container.h"
#include "engine/Rect.h"
#include "engine/Ref.h"
#include "engine/Surface.h"

#include <cstdint>
#include <string>

class CompositeContainer : public engine::Container {
public:
    CompositeContainer();
    ~CompositeContainer() override;

    std::string getClassName() override { return "CompositeContainer"; }
    // Both only while the container is live: a composed container has no children to render
    // again, so its picture is kept.
    void activate() override;
    void deactivate() override;
    void draw(engine::DrawContext* ctx) override;
    void updateBounds() override;
    void applyPixelFx(engine::PixelFx* fx, const engine::Rect<float>& rect) override;
    void onChildAdded(engine::Component*) override { m_dirty = true; }
    void onChildRemoved(engine::Component*) override { m_dirty = true; }

    virtual void setPixelKind(int kind, uint8_t threshold);
    virtual void compose();

    bool isDirty() const { return m_dirty; }
    bool isComposed() const { return m_composed; }
    engine::Surface* getImage() const { return m_image.get(); }
    const engine::Rect<float>& getCompositeRect() const { return m_compositeRect; }

private:
    void rebuild();

    bool m_dirty = false;
    engine::Ref<engine::Surface> m_image;
    engine::Rect<float> m_compositeRect{0.0f, 0.0f, 0.0f, 0.0f};
    int m_pixelKind = engine::kPixelAlphaBlend;
    uint8_t m_threshold = 0;
    bool m_composed = false;
};
