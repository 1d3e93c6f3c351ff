// LayeredSceneObjectMixin: a scene object drawn on several scene layers at once, one
// SceneObjectLayer per layer, moved, scaled, faded and shown together.
#pragma once

#include "engine/Ref.h"
#include "tools/ISceneObject.h"
#include "tools/SceneObjectMixin.h"

#include <vector>

class LayeredSceneObjectMixin : public ILayeredSceneObject {
public:
    LayeredSceneObjectMixin() = default;
    virtual ~LayeredSceneObjectMixin();
    LayeredSceneObjectMixin(const LayeredSceneObjectMixin&) = delete;
    LayeredSceneObjectMixin& operator=(const LayeredSceneObjectMixin&) = delete;

    virtual engine::Container* getLayerContainer(unsigned index);
    // The new container takes over the old one's children; the old one leaves the scene on its
    // parent's next update.
    virtual void setLayerContainer(unsigned index, engine::Container* replacement);

    void debugDraw(engine::DrawContext*) override {}

    // Those of the current layer; (0, 0) without one.
    const engine::Vector2<float>& getPosition() override;
    engine::Vector2<float> getScenePosition() override;
    engine::Vector2<float> getSceneCenter() override;
    // Every layer moves by the same amount, so the layers keep their offsets.
    void setPosition(const engine::Vector2<float>& position) override;
    void setScenePosition(const engine::Vector2<float>& position) override;

    // Every layer keeps its ratio to the current one; 1 without a current layer.
    void setScale(float scale) override;
    void setOpacity(float opacity) override;
    float getScale() override;
    float getOpacity() override;
    // true when any layer answers true.
    bool isVisibleInScene() override;
    bool isVisible() override;
    void setVisible(bool visible) override;
    void setSmoothType(int type) override;

    void removeFromScene() override;
    engine::Container* getComponent() override { return nullptr; }

    ISceneObject* getLayerObject(unsigned index) override;
    // A negative count is refused.
    void setLayerCount(int count) override;
    // Below 0 gives 0, above the count gives the count (no current layer); -1 without layers.
    void setCurrentLayer(int index) override;

    int getCurrentLayer() const { return currentLayer; }
    int getLayerCount() const { return static_cast<int>(layers.size()); }

protected:
    int currentLayer = -1;
    std::vector<engine::Ref<SceneObjectLayer>> layers;

private:
    SceneObjectLayer* current();
    // Multiplies every layer's scale (or opacity) so the current one reaches value.
    void scaleEvery(float value, bool opacity);
};
