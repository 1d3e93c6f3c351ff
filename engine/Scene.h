// engine::Scene: the root container of everything shown. It runs the frame's update and draw
// passes and routes the engine's mouse signals to one target component through its input stack.
#pragma once

#include "engine/Container.h"
#include "engine/MouseEvent.h"
#include "engine/sigslot.h"

#include <list>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Scene : public Container, public sigslot::HasSlots {
public:
    // The new scene becomes the current one.
    Scene();
    ~Scene() override;

    // The scene made last, or null once it is destroyed.
    static Scene* getCurrentScene();

    std::string getClassName() override { return "Scene"; }
    // true connects the engine's frame, activation and mouse signals (call it once); false cuts
    // frames, buttons and moves but keeps activation and wheel.
    void setInteractive(bool interactive) override;
    void draw(DrawContext* ctx) override;
    // The container update, then the bounds pass, every frame.
    void update(UpdateContext* ctx) override;
    // The component that gets this mouse event, or null; also sends leave and enter.
    virtual Component* findInputTarget(const Vector2<int>& mouse);

    // The captured component gets every event, in its own coordinates. Null releases it.
    void setCapture(Component* component);
    Component* getCapture() const { return m_capture.get(); }
    Component* getHover() const { return m_hover.get(); }

    // The input stack: only components under the top layer (or the always-allowed set, unless
    // only-stack is on) get input. The scene holds no references here: ~Component takes a
    // destroyed component out of the current scene's sets.
    bool isInputAllowed(Component* component);
    void pushInputLayer();
    void addToInputLayer(Component* component);
    void removeFromInput(Component* component);
    void addAlwaysAllowed(Component* component);
    void removeAlwaysAllowed(Component* component);
    int getInputLayerCount() const { return static_cast<int>(m_inputStack.size()); }
    void setFreeInput(bool on) { m_freeInput = on; }
    bool isFreeInput() const { return m_freeInput; }
    void setOnlyStack(bool on) { m_onlyStack = on; }
    bool isOnlyStack() const { return m_onlyStack; }

    // A one-line debug text of the input state ("\n" written as two characters).
    void updateInputDescription();
    const std::string& getInputDescription() const { return m_inputDescription; }
    void clearInputDescription() { m_inputDescription.clear(); }

    bool isActive() const { return m_active; }
    const Vector2<int>& getLastMousePosition() const { return m_lastMouse; }
    const MouseEvent& getEvent() const { return m_event; }

    // Handlers of the engine's signals.
    using Container::onMouseDown;
    using Container::onMouseMove;
    using Container::onMouseUp;
    using Container::onRightMouseDown;
    using Container::onRightMouseUp;
    void onActivate(bool active);
    void onMouseDown(const Vector2<int>& point);
    void onMouseUp(const Vector2<int>& point);
    void onRightMouseDown(const Vector2<int>& point);
    void onRightMouseUp(const Vector2<int>& point);
    void onMouseMove(const Vector2<int>& point);
    void onMouseWheel(const Vector2<int>& point, int delta);

    // Called as a component is destroyed, so the input sets never hold a dangling pointer.
    void forgetComponent(Component* component);

private:
    using Layer = std::vector<Component*>;
    using LayerList = std::list<Layer>;
    using MouseHandler = void (Component::*)(const MouseEvent&);

    void route(const Vector2<int>& point, MouseHandler handler);
    void dropStaleTargets();
    void connectSignals();
    void disconnectFrameAndButtons();

    bool m_active = true;
    Vector2<int> m_lastMouse{0, 0};
    Ref<Component> m_hover;
    Ref<Component> m_capture;
    MouseEvent m_event;
    std::vector<Component*> m_alwaysAllowed;
    LayerList m_inputStack;
    std::unordered_map<Component*, LayerList::iterator> m_layerOf;
    bool m_freeInput = false;
    std::string m_inputDescription;
    bool m_onlyStack = false;
};

} // namespace engine
