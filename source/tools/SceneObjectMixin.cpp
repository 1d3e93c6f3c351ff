// SceneObjectMixin: every operation applied to the object's one container.
#include "tools/SceneObjectMixin.h"

// The container exists from construction, unnamed. The methods below dereference it without a
// check.
SceneObjectMixin::SceneObjectMixin() : container(new engine::Container(std::string())) {}

SceneObjectMixin::~SceneObjectMixin() {
    // The container is detached before it is emptied. Both steps run only when removeOnDestroy is
    // set and a container remains; otherwise the container is left as it stands.
    if (removeOnDestroy && container) {
        removeFromScene();
        container->removeAllChildren();
    }
}

engine::Vector2<float> SceneObjectMixin::ancestorOffset() {
    // With no parent the offset is the origin, so scene and local positions coincide.
    engine::Container* parent = container->getParent();
    return parent ? parent->getOffsetTo(nullptr) : engine::Vector2<float>(0.0f, 0.0f);
}

const engine::Vector2<float>& SceneObjectMixin::getPosition() {
    return container->getPosition();
}

engine::Vector2<float> SceneObjectMixin::getScenePosition() {
    return container->getOffsetTo(nullptr);
}

void SceneObjectMixin::setPosition(const engine::Vector2<float>& position) {
    container->setPosition(position);
}

void SceneObjectMixin::setScenePosition(const engine::Vector2<float>& position) {
    // Through the interface, so that a derived class's own placement applies.
    static_cast<IScenePositioned*>(this)->setPosition(position - ancestorOffset());
}

engine::Vector2<float> SceneObjectMixin::getSceneCenter() {
    // Bounds are refreshed first so the centre reflects the current contents. For example, left 10
    // and right 30 give x 20, and then the ancestors' offset is added.
    container->updateBounds();
    const engine::Rect<float>& b = container->getBounds();
    const engine::Vector2<float> centre(b.left + (b.right - b.left) * 0.5f, b.top + (b.bottom - b.top) * 0.5f);
    return centre + ancestorOffset();
}

void SceneObjectMixin::setScale(float scale) {
    container->setScale(scale);
}

void SceneObjectMixin::setOpacity(float opacity) {
    container->setOpacity(opacity);
}

float SceneObjectMixin::getScale() {
    // Only the x scale is reported.
    return container->getScale().x;
}

float SceneObjectMixin::getOpacity() {
    return container->getOpacity();
}

bool SceneObjectMixin::isVisibleInScene() {
    return container->isVisibleInScene();
}

bool SceneObjectMixin::isVisible() {
    // Visible only when the subtree has the bit and it is not suppressed. setVisible changes just
    // the suppressed bit.
    return (container->getSubtreeFlags() & ~container->suppressedFlags & engine::kFlagVisible) != 0;
}

void SceneObjectMixin::setVisible(bool visible) {
    if (visible) {
        container->suppressedFlags &= ~engine::kFlagVisible;
    } else {
        container->suppressedFlags |= engine::kFlagVisible;
    }
}

void SceneObjectMixin::setSmoothType(int type) {
    container->setSmoothType(type);
}

void SceneObjectMixin::removeFromScene() {
    if (engine::Container* parent = container->getParent()) {
        parent->removeChild(container.get());
    }
}
