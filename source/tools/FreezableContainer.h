// FreezableContainer: renders its children once into an off-screen surface and then draws that
// picture instead of them, until it is frozen again; a group of many small images costs one blit.
#pragma once

#include "engine/Container.h"
#include "engine/DrawContext.h"
#include "engine/Rect.h"
#include "engine/Ref.h"
#include "engine/Surface.h"

class FreezableContainer : public engine::Container {
public:
    FreezableContainer() = default;
    ~FreezableContainer() override;

    std::string getClassName() override { return "FreezableContainer"; }
    void draw(engine::DrawContext* ctx) override;
    // Nothing while frozen: neither the children nor the container's own modifiers.
    void update(engine::UpdateContext* ctx) override;
    // Keeps the bounds-dirty bit, unlike the container's own bounds update.
    void updateBounds() override;
    // While frozen the container counts as one component, as it is drawn.
    void gatherStats(engine::ComponentStats& stats, int depth) override;

    // Renders the children into the cache and draws the cache from now on. An empty extent, one
    // that is not finite or one larger than a surface holds leaves the container live.
    void freeze();
    bool isFrozen() const { return frozen; }
    engine::Surface* getCacheSurface() const { return cacheSurface.get(); }
    engine::DrawContext* getCacheContext() const { return cacheContext.get(); }
    const engine::Rect<float>& getChildBounds() const { return childBounds; }

    engine::Ref<engine::Surface> cacheSurface;
    engine::Ref<engine::DrawContext> cacheContext;
    bool frozen = false;
    int cachePixelKind = 2;
    engine::Rect<float> childBounds;
};
