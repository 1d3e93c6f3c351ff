// The widget tests' fixture: the layout fixture's engine and scene, with the scene connected to the
// engine's signals so that tests drive widgets with synthetic mouse and key events, and helpers
// that send those events and run frames.
#pragma once

#include "engine/Component.h"
#include "engine/Surface.h"
#include "tests/tools/LayoutFixture.h"

#include <string>
#include <vector>

namespace toolstest {

class WidgetFixture : public LayoutFixture {
protected:
    WidgetFixture();
    ~WidgetFixture() override;

    // Puts component into the scene and computes the bounds.
    void place(engine::Component* component);
    void moveTo(int x, int y);
    void press(int x, int y);
    void release(int x, int y);
    void key(int code);
    void keyRepeat(int code, int count);
    void typeChar(char c);
    // One frame of dt seconds through the engine's update signal.
    void frame(float dt);
    // A solid picture as a surface.
    engine::Ref<engine::Surface> picture(const std::string& name, int width, int height, uint32_t pixel);

    // Over and out signals of the engine, in order ("over"/"out").
    std::vector<std::string> m_buttonSignals;

private:
    struct Listener;
    Listener* m_listener;
};

} // namespace toolstest
