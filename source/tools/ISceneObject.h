// How the rest of the game sees an object shown in the game scene: where it is, how large, opaque
// and visible it is, and how to take it out. The mixins implement these once for every object.
#pragma once

#include "engine/Interface.h"
#include "engine/Vector2.h"

namespace engine {
class Container;
class DrawContext;
} // namespace engine

class IDebugDrawable : public virtual engine::Interface {
public:
    virtual void debugDraw(engine::DrawContext* ctx) = 0;

protected:
    ~IDebugDrawable() = default;
};

// Scene coordinates are measured from the nearest coordinate root (the scene's camera), so they
// stay put while the camera moves.
class IScenePositioned : public virtual engine::Interface {
public:
    virtual const engine::Vector2<float>& getPosition() = 0;
    virtual engine::Vector2<float> getScenePosition() = 0;
    virtual void setPosition(const engine::Vector2<float>& position) = 0;
    virtual void setScenePosition(const engine::Vector2<float>& position) = 0;
    // The centre of the drawn extent, in scene coordinates.
    virtual engine::Vector2<float> getSceneCenter() = 0;

protected:
    ~IScenePositioned() = default;
};

class ISceneVisible : public virtual engine::Interface {
public:
    virtual void setScale(float scale) = 0;
    virtual void setOpacity(float opacity) = 0;
    virtual float getScale() = 0;
    virtual float getOpacity() = 0;
    // Drawn with every ancestor up to the current scene.
    virtual bool isVisibleInScene() = 0;
    virtual bool isVisible() = 0;
    virtual void setVisible(bool visible) = 0;
    // 0 normal, 1 smooth all.
    virtual void setSmoothType(int type) = 0;

protected:
    ~ISceneVisible() = default;
};

class ISceneObject : public IDebugDrawable, public IScenePositioned, public ISceneVisible {
public:
    virtual void removeFromScene() = 0;
    // The object's one node in the scene graph; null for an object drawn on several layers.
    virtual engine::Container* getComponent() = 0;

protected:
    ~ISceneObject() = default;
};

class ILayeredSceneObject : public ISceneObject {
public:
    virtual ISceneObject* getLayerObject(unsigned index) = 0;
    virtual void setLayerCount(int count) = 0;
    virtual void setCurrentLayer(int index) = 0;

protected:
    ~ILayeredSceneObject() = default;
};
