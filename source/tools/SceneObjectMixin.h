// SceneObjectMixin: a scene object whose node is one container, which the owner fills and hangs into
// a scene layer; SceneObjectLayer is the counted one a layered object keeps per layer.
#pragma once

#include "engine/Container.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "tools/ISceneObject.h"

// ISceneObject is a virtual base so that an interface deriving from it (a cell image layer) shares the one the
// mixin implements.
class SceneObjectMixin : public virtual ISceneObject {
public:
    SceneObjectMixin();
    // With removeOnDestroy the container leaves its parent and is emptied.
    virtual ~SceneObjectMixin();
    SceneObjectMixin(const SceneObjectMixin&) = delete;
    SceneObjectMixin& operator=(const SceneObjectMixin&) = delete;

    void debugDraw(engine::DrawContext*) override {}

    const engine::Vector2<float>& getPosition() override;
    engine::Vector2<float> getScenePosition() override;
    void setPosition(const engine::Vector2<float>& position) override;
    void setScenePosition(const engine::Vector2<float>& position) override;
    engine::Vector2<float> getSceneCenter() override;

    void setScale(float scale) override;
    void setOpacity(float opacity) override;
    float getScale() override;
    float getOpacity() override;
    bool isVisibleInScene() override;
    bool isVisible() override;
    void setVisible(bool visible) override;
    void setSmoothType(int type) override;

    void removeFromScene() override;
    engine::Container* getComponent() override { return container.get(); }

    // The layered mixin swaps a layer's node.
    void replaceContainer(engine::Container* replacement) { container = replacement; }

protected:
    engine::Ref<engine::Container> container;
    bool removeOnDestroy = true;

private:
    // The positions of the container's ancestors up to the coordinate root, its own left out.
    engine::Vector2<float> ancestorOffset();
};

class SceneObjectLayer : public engine::Object, public SceneObjectMixin {
public:
    SceneObjectLayer() = default;
};
