// LayeredSceneObjectMixin: the layers' operations, each run over every layer in index order.
#include "tools/LayeredSceneObjectMixin.h"

#include <algorithm>

namespace {

const engine::Vector2<float> kOrigin(0.0f, 0.0f);

} // namespace

LayeredSceneObjectMixin::~LayeredSceneObjectMixin() = default;

SceneObjectLayer* LayeredSceneObjectMixin::current() {
    // An index of -1, or any index past the end, yields no current layer, so the getters below
    // fall back to the origin, scale 1 and opacity 1.
    if (currentLayer < 0 || currentLayer >= static_cast<int>(layers.size())) {
        return nullptr;
    }
    return layers[static_cast<size_t>(currentLayer)].get();
}

engine::Container* LayeredSceneObjectMixin::getLayerContainer(unsigned index) {
    return index < layers.size() && layers[index] ? layers[index]->getComponent() : nullptr;
}

void LayeredSceneObjectMixin::setLayerContainer(unsigned index, engine::Container* replacement) {
    if (index >= layers.size() || !layers[index] || !replacement) {
        return;
    }
    // old holds a reference to the container while its children move and the layer's container is
    // replaced.
    const engine::Ref<engine::Container> old = layers[index]->getComponent();
    if (old.get() == replacement) {
        return;
    }
    // The children move to the replacement, and the old container is only marked for removal.
    replacement->takeChildrenOf(old.get());
    old->setFlags(engine::kFlagRemovePending);
    layers[index]->replaceContainer(replacement);
}

const engine::Vector2<float>& LayeredSceneObjectMixin::getPosition() {
    SceneObjectLayer* layer = current();
    return layer ? layer->getPosition() : kOrigin;
}

engine::Vector2<float> LayeredSceneObjectMixin::getScenePosition() {
    SceneObjectLayer* layer = current();
    return layer ? layer->getScenePosition() : kOrigin;
}

engine::Vector2<float> LayeredSceneObjectMixin::getSceneCenter() {
    SceneObjectLayer* layer = current();
    return layer ? layer->getSceneCenter() : kOrigin;
}

void LayeredSceneObjectMixin::setPosition(const engine::Vector2<float>& position) {
    // The current layer's move is added to every layer, so their offsets are kept. With the
    // current layer at (10,0) and another at (30,5), setPosition((20,0)) gives d=(10,0) and moves
    // the other layer to (40,5).
    const engine::Vector2<float> d = position - getPosition();
    for (const auto& layer : layers) {
        layer->setPosition(layer->getPosition() + d);
    }
}

void LayeredSceneObjectMixin::setScenePosition(const engine::Vector2<float>& position) {
    // The difference is taken in scene coordinates and then added to each layer's own position.
    const engine::Vector2<float> d = position - getScenePosition();
    for (const auto& layer : layers) {
        layer->setPosition(layer->getPosition() + d);
    }
}

void LayeredSceneObjectMixin::scaleEvery(float value, bool opacity) {
    // The current layer's value is the reference, and each layer is multiplied by value/now. With
    // the current layer at 0.5 and another at 1.0, setScale(1.0) gives a ratio of 2, so the
    // current layer becomes 1.0 and the other 2.0.
    const float now = opacity ? getOpacity() : getScale();
    for (const auto& layer : layers) {
        // From 0 there is no ratio to keep: every layer takes the value itself.
        const float next = now == 0.0f ? value : (opacity ? layer->getOpacity() : layer->getScale()) * (value / now);
        if (opacity) {
            layer->setOpacity(next);
        } else {
            layer->setScale(next);
        }
    }
}

void LayeredSceneObjectMixin::setScale(float scale) {
    scaleEvery(scale, false);
}

void LayeredSceneObjectMixin::setOpacity(float opacity) {
    scaleEvery(opacity, true);
}

float LayeredSceneObjectMixin::getScale() {
    SceneObjectLayer* layer = current();
    return layer ? layer->getScale() : 1.0f;
}

float LayeredSceneObjectMixin::getOpacity() {
    SceneObjectLayer* layer = current();
    return layer ? layer->getOpacity() : 1.0f;
}

bool LayeredSceneObjectMixin::isVisibleInScene() {
    for (const auto& layer : layers) {
        // The result is true when any one layer is visible in the scene, and false with no layers.
        if (layer->isVisibleInScene()) {
            return true;
        }
    }
    return false;
}

bool LayeredSceneObjectMixin::isVisible() {
    for (const auto& layer : layers) {
        if (layer->isVisible()) {
            return true;
        }
    }
    return false;
}

void LayeredSceneObjectMixin::setVisible(bool visible) {
    for (const auto& layer : layers) {
        layer->setVisible(visible);
    }
}

void LayeredSceneObjectMixin::setSmoothType(int type) {
    for (const auto& layer : layers) {
        layer->setSmoothType(type);
    }
}

void LayeredSceneObjectMixin::removeFromScene() {
    for (const auto& layer : layers) {
        layer->removeFromScene();
    }
}

ISceneObject* LayeredSceneObjectMixin::getLayerObject(unsigned index) {
    return index < layers.size() ? layers[index].get() : nullptr;
}

void LayeredSceneObjectMixin::setLayerCount(int count) {
    if (count < 0 || count == static_cast<int>(layers.size())) {
        return;
    }
    const size_t old = layers.size();
    // Shrinking drops the trailing layers; growing fills the new slots with fresh layers.
    layers.resize(static_cast<size_t>(count));
    for (size_t i = old; i < layers.size(); ++i) {
        layers[i] = new SceneObjectLayer();
    }
    // The current index is applied again against the new count.
    setCurrentLayer(currentLayer);
}

void LayeredSceneObjectMixin::setCurrentLayer(int index) {
    const int count = static_cast<int>(layers.size());
    if (count == 0) {
        // With no layers the index is -1, which current() treats as no layer.
        currentLayer = -1;
    } else {
        // A negative index becomes 0.
        currentLayer = std::clamp(index, 0, count);
    }
}
