// engine::Scene: the frame passes, the engine connections, mouse routing with hover and capture,
// and the input stack that decides which components may take input.
#include "engine/Scene.h"

#include "engine/Engine.h"
#include "engine/UpdateContext.h"

#include <algorithm>
#include <iterator>

namespace engine {

namespace {

// The scene built last. Only that scene's destructor resets it, so destroying an older scene
// leaves the current one in place.
Scene* gCurrentScene = nullptr;

using PointSlot = void (Scene::*)(const Vector2<int>&);

} // namespace

Scene::Scene() {
    // Lets a handler that receives the shared event reach the scene.
    m_event.scene = this;
    gCurrentScene = this;
}

Scene::~Scene() {
    // The current-scene pointer is reset before the hover and capture references are dropped
    // below.
    if (gCurrentScene == this) {
        gCurrentScene = nullptr;
    }
    m_inputDescription.clear();
    m_layerOf.clear();
    m_inputStack.clear();
    m_alwaysAllowed.clear();
    m_capture = nullptr;
    m_hover = nullptr;
    disconnectAll();
}

Scene* Scene::getCurrentScene() {
    return gCurrentScene;
}

void Scene::setInteractive(bool interactive) {
    if (interactive) {
        connectSignals();
        // Enabling connects every engine signal. Disabling cuts frames, buttons and moves, but
        // activation and wheel stay connected. Either way, the description that gets cleared is
        // the current scene's, not necessarily this one's.
        suppressedFlags &= ~kFlagInteractive;
    } else {
        disconnectFrameAndButtons();
        suppressedFlags |= kFlagInteractive;
    }
    if (gCurrentScene) {
        gCurrentScene->clearInputDescription();
    }
}

void Scene::connectSignals() {
    if (!gEngine) {
        return;
    }
    gEngine->updateSignal.connect(this, &Scene::update);
    gEngine->drawSignal.connect(this, &Scene::draw);
    gEngine->activateSignal.connect(this, &Scene::onActivate);
    // The casts pick the point overloads, because the using-declarations bring Container's event
    // overloads of the same names into Scene.
    gEngine->leftDownSignal.connect(this, static_cast<PointSlot>(&Scene::onMouseDown));
    gEngine->leftUpSignal.connect(this, static_cast<PointSlot>(&Scene::onMouseUp));
    gEngine->rightDownSignal.connect(this, static_cast<PointSlot>(&Scene::onRightMouseDown));
    gEngine->rightUpSignal.connect(this, static_cast<PointSlot>(&Scene::onRightMouseUp));
    gEngine->mouseMoveSignal.connect(this, static_cast<PointSlot>(&Scene::onMouseMove));
    gEngine->wheelSignal.connect(this, &Scene::onMouseWheel);
}

void Scene::disconnectFrameAndButtons() {
    if (!gEngine) {
        return;
    }
    gEngine->updateSignal.disconnect(this);
    gEngine->drawSignal.disconnect(this);
    gEngine->leftDownSignal.disconnect(this);
    gEngine->leftUpSignal.disconnect(this);
    gEngine->rightDownSignal.disconnect(this);
    gEngine->rightUpSignal.disconnect(this);
    gEngine->mouseMoveSignal.disconnect(this);
}

void Scene::draw(DrawContext* ctx) {
    Container::draw(ctx);
}

void Scene::update(UpdateContext* ctx) {
    Container::update(ctx);
    // Bounds are recomputed after the children's update, so positions changed this frame are
    // counted.
    updateBounds();
}

void Scene::dropStaleTargets() {
    // A capture that stopped being interactive is released.
    if (m_capture && !m_capture->isInteractive()) {
        m_capture = nullptr;
    }
    // A count of 2 on a component that is both hover and capture means only the scene's two Refs
    // hold it. A count of 1 on the hover means only m_hover does.
    if (m_hover && m_hover == m_capture && m_hover->getRefCount() == 2) {
        // Only our two references remain: it left the tree.
        m_hover = nullptr;
        m_capture = nullptr;
    } else if (m_hover && m_hover->getRefCount() == 1) {
        m_hover = nullptr;
    }
}

Component* Scene::findInputTarget(const Vector2<int>& mouse) {
    dropStaleTargets();
    // While inactive, no target is found, no leave or enter is sent, and the last mouse position
    // stays as it was.
    if (!m_active) {
        m_event.target = nullptr;
        return nullptr;
    }
    m_lastMouse = mouse;
    const Vector2<float> point(static_cast<float>(mouse.x), static_cast<float>(mouse.y));
    m_event.localPosition = point;
    // The first test asks for visible, interactive, opaque components. The second accepts
    // interactive ones marked hit-invisible, and the position is reset before it because the first
    // test may have changed it.
    Ref<Component> target = hitTest(kFlagVisible | kFlagInteractive | kFlagHasOpacity, m_event.localPosition);
    if (!target) {
        m_event.localPosition = point;
        target = hitTest(kFlagInteractive | kFlagHitInvisible, m_event.localPosition);
    }
    // With a capture, any other hit is discarded, so the hover can only be the capture or nothing.
    // Without a capture, the input stack filters the hit.
    if (m_capture && target != m_capture) {
        target = nullptr;
    } else if (target && !isInputAllowed(target.get())) {
        target = nullptr;
    }
    if (target != m_hover) {
        // Leave goes to the old hover before enter goes to the new one. The local Ref keeps the
        // old hover alive through its handler.
        if (const Ref<Component> left = m_hover) {
            m_event.target = left.get();
            left->onMouseLeave(m_event);
        }
        m_hover = target;
        if (target) {
            m_event.target = target.get();
            target->onMouseEnter(m_event);
        }
    }
    if (m_capture) {
        m_event.target = m_capture.get();
        // The capture gets the event even when the pointer is off it, in its own coordinates: a
        // mouse at (100,50) and a capture at (80,20) give (20,30).
        m_event.localPosition = point - m_capture->getAbsolutePosition();
        return m_capture.get();
    }
    // A leave or enter handler may have re-routed the pointer; only a target the scene still
    // holds is safe to hand out.
    if (target != m_hover) {
        target = nullptr;
    }
    m_event.target = target.get();
    return target.get();
}

void Scene::route(const Vector2<int>& point, MouseHandler handler) {
    // Held across the call: the handler may release the capture or drop the component.
    const Ref<Component> target = findInputTarget(point);
    if (target) {
        (target.get()->*handler)(m_event);
    }
}

void Scene::onActivate(bool active) {
    // On losing activation, the capture (or else the hover) gets a cancel. The hover is dropped,
    // but the capture is kept.
    if (!active && m_active) {
        const Ref<Component> target = m_capture ? m_capture : m_hover;
        if (target) {
            m_event.target = target.get();
            target->onMouseCancel(m_event);
        }
        m_hover = nullptr;
    }
    m_active = active;
}

void Scene::onMouseDown(const Vector2<int>& point) {
    // The button bit is set before routing, so the down handler sees the button held; on release
    // it is cleared first.
    m_event.buttons |= MouseEvent::kLeft;
    route(point, &Component::onMouseDown);
}

void Scene::onMouseUp(const Vector2<int>& point) {
    m_event.buttons &= ~MouseEvent::kLeft;
    route(point, &Component::onMouseUp);
}

void Scene::onRightMouseDown(const Vector2<int>& point) {
    m_event.buttons |= MouseEvent::kRight;
    route(point, &Component::onRightMouseDown);
}

void Scene::onRightMouseUp(const Vector2<int>& point) {
    m_event.buttons &= ~MouseEvent::kRight;
    route(point, &Component::onRightMouseUp);
}

void Scene::onMouseMove(const Vector2<int>& point) {
    route(point, &Component::onMouseMove);
}

void Scene::onMouseWheel(const Vector2<int>& point, int delta) {
    const Ref<Component> target = findInputTarget(point);
    if (target) {
        // The wheel reaches the target through its move handler, with the delta stored in the
        // shared event. The delta is only updated when a target exists.
        m_event.wheelDelta = delta;
        target->onMouseMove(m_event);
    }
}

void Scene::setCapture(Component* component) {
    // A Ref, so the captured component stays alive until the capture is released.
    m_capture = component;
}

bool Scene::isInputAllowed(Component* component) {
    if (!component) {
        return false;
    }
    // Checked in order: free input allows everything. Then a descendant of any member of the top
    // layer is allowed; lower layers never grant input. With only-stack on, nothing else is
    // allowed; otherwise the always-allowed set decides.
    if (m_freeInput) {
        return true;
    }
    const auto under = [component](Component* c) { return component->isDescendantOf(c); };
    if (!m_inputStack.empty() && std::any_of(m_inputStack.back().begin(), m_inputStack.back().end(), under)) {
        return true;
    }
    if (m_onlyStack) {
        return false;
    }
    return std::any_of(m_alwaysAllowed.begin(), m_alwaysAllowed.end(), under);
}

void Scene::pushInputLayer() {
    // A new empty top layer admits nothing through the stack until a component is added to it.
    m_inputStack.emplace_back();
    updateInputDescription();
}

void Scene::addToInputLayer(Component* component) {
    if (!component) {
        return;
    }
    // m_layerOf keeps list iterators, which stay valid when other layers are erased.
    const auto found = m_layerOf.find(component);
    if (found != m_layerOf.end() && !m_inputStack.empty() && found->second == std::prev(m_inputStack.end())) {
        // Already on top. Taking it out first would drop a layer it is alone in, and the
        // component would sink into the layer below.
        updateInputDescription();
        return;
    }
    // Moves the component out of its old layer, then into the top layer, making a layer first when
    // the stack is empty.
    removeFromInput(component);
    if (m_inputStack.empty()) {
        m_inputStack.emplace_back();
    }
    m_inputStack.back().push_back(component);
    m_layerOf[component] = std::prev(m_inputStack.end());
    updateInputDescription();
}

void Scene::removeFromInput(Component* component) {
    const auto found = m_layerOf.find(component);
    if (found != m_layerOf.end()) {
        Layer& layer = *found->second;
        std::erase(layer, component);
        // A layer is erased once its last member leaves. For example, a layer made by push
        // disappears when the component added to it is removed.
        if (layer.empty()) {
            m_inputStack.erase(found->second);
        }
        m_layerOf.erase(found);
    }
    updateInputDescription();
}

void Scene::addAlwaysAllowed(Component* component) {
    // Adding the same component twice leaves one entry.
    if (component && std::find(m_alwaysAllowed.begin(), m_alwaysAllowed.end(), component) == m_alwaysAllowed.end()) {
        m_alwaysAllowed.push_back(component);
    }
    updateInputDescription();
}

void Scene::removeAlwaysAllowed(Component* component) {
    std::erase(m_alwaysAllowed, component);
    updateInputDescription();
}

void Scene::forgetComponent(Component* component) {
    // The shared event must not keep pointing at the component.
    if (m_event.target == component) {
        m_event.target = nullptr;
    }
    const bool layered = m_layerOf.count(component) != 0;
    const bool allowed = std::find(m_alwaysAllowed.begin(), m_alwaysAllowed.end(), component) != m_alwaysAllowed.end();
    // A component in no set returns here without rebuilding the description.
    if (!layered && !allowed) {
        return;
    }
    std::erase(m_alwaysAllowed, component);
    removeFromInput(component);
}

void Scene::updateInputDescription() {
    std::string& text = m_inputDescription;
    // A scene that is not interactive, or one with free input, gets only a fixed text.
    if (!isInteractive()) {
        text = "Scene Not Interactive";
        return;
    }
    text.clear();
    if (m_freeInput) {
        text = "free input";
        return;
    }
    if (!m_inputStack.empty()) {
        text += "input stack:\\n";
        // Layers are listed top first, one line each with members separated by commas. With the
        // bottom layer [A] and the top layer [B,C], the text is "input stack:" then "B,C", then
        // "A".
        for (auto layer = m_inputStack.rbegin(); layer != m_inputStack.rend(); ++layer) {
            for (size_t i = 0; i < layer->size(); ++i) {
                Component* c = (*layer)[i];
                if (i > 0) {
                    text += ',';
                }
                text += c->getName();
                if (!c->isInteractive()) {
                    text += "(disabled)";
                }
            }
            text += "\\n";
        }
    }
    if (!m_alwaysAllowed.empty()) {
        // A dashed line separates the always-allowed list when stack text comes before it.
        text += text.empty() ? "always allowed:\\n" : "-------------\\nalways allowed:\\n";
        for (Component* c : m_alwaysAllowed) {
            text += c->getName();
            text += "\\n";
        }
    }
}

} // namespace engine
