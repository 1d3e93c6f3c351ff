// A leaf component for scene-graph tests: a fixed extent around its position, a log of what
// reached it, and hooks through which a test makes it misbehave mid-pass.
#pragma once

#include "engine/Component.h"
#include "engine/DrawContext.h"
#include "engine/MouseEvent.h"

#include <functional>
#include <string>
#include <vector>

namespace enginetest {

// A leaf whose bounds are its fixed extent moved by its position; it records each event as
// "name:event" in an optional log shared between probes, and it calls the test's hooks after doing
// its own work.
class ProbeComponent : public engine::Component {
public:
    // log is not owned and may be null; when it is given, it must outlive the probe.
    explicit ProbeComponent(std::string name, engine::Rect<float> extent = {0.0f, 0.0f, 10.0f, 10.0f},
                            std::vector<std::string>* log = nullptr)
        : m_extent(extent), m_log(log) {
        setName(std::move(name));
        // The bounds are set at once, without the position, so that they hold a value before the
        // first updateBounds pass.
        m_bounds = extent;
    }
    // onDestroy lets a test see exactly when the component is freed, including when a hook frees
    // it mid-pass.
    ~ProbeComponent() override {
        if (onDestroy) {
            onDestroy();
        }
    }

    bool isFinished() override { return finished; }
    void draw(engine::DrawContext* ctx) override {
        // Stores the draw state's translation at the moment of drawing, so a test can check where
        // a parent placed this probe.
        drawnAt.push_back(ctx->getState().translation);
        note("draw");
        if (onDraw) {
            onDraw();
        }
    }
    void update(engine::UpdateContext* ctx) override {
        ++updates;
        // The base update runs before onUpdate, so the hook sees the base class's work already
        // done.
        engine::Component::update(ctx);
        if (onUpdate) {
            onUpdate();
        }
    }
    // Counts each pass, so tests can check how often bounds are recomputed.
    void updateBounds() override {
        ++boundsPasses;
        engine::Rect<float> b = m_extent;
        b.offset(getPosition().x, getPosition().y);
        m_bounds = b;
        // refreshFlags is called with kFlagBoundsDirty once the new bounds are stored.
        refreshFlags(engine::kFlagBoundsDirty);
    }
    // Each mouse override only tags the event and hands it to mouse.
    void onMouseDown(const engine::MouseEvent& e) override { mouse("down", e); }
    void onMouseUp(const engine::MouseEvent& e) override { mouse("up", e); }
    void onRightMouseDown(const engine::MouseEvent& e) override { mouse("rdown", e); }
    void onRightMouseUp(const engine::MouseEvent& e) override { mouse("rup", e); }
    void onMouseMove(const engine::MouseEvent& e) override { mouse("move", e); }
    void onMouseEnter(const engine::MouseEvent& e) override { mouse("enter", e); }
    void onMouseLeave(const engine::MouseEvent& e) override { mouse("leave", e); }
    void onMouseCancel(const engine::MouseEvent& e) override { mouse("cancel", e); }

    bool finished = false;
    int updates = 0;
    int boundsPasses = 0;
    int handled = 0;
    std::vector<engine::Vector2<float>> drawnAt;
    engine::Vector2<float> lastLocal;
    int lastWheel = 0;
    std::function<void()> onUpdate;
    std::function<void()> onDraw;
    std::function<void()> onMouse;
    std::function<void()> onDestroy;

private:
    void note(const std::string& what) {
        if (m_log) {
            m_log->push_back(getName() + ":" + what);
        }
    }
    void mouse(const std::string& what, const engine::MouseEvent& e) {
        // The event's local position and wheel delta are kept before the hook runs, so a test can
        // read them even if the hook drops the probe.
        lastLocal = e.localPosition;
        lastWheel = e.wheelDelta;
        note(what);
        if (onMouse) {
            onMouse();
        }
        ++handled; // touches the object after the hook, which may have dropped it
    }

    engine::Rect<float> m_extent;
    // Not owned; null turns logging off.
    std::vector<std::string>* m_log;
};

} // namespace enginetest
