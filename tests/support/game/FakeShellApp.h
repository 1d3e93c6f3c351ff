// A stand-in for the application behind IShellApp: it records the events fired at it, answers the time
// divisor a test sets, and is the global shell application for its lifetime. Tests that also need the
// theme, the scene or sounds pair it with FakeVelmarisApp.
#pragma once

#include "engine/Vector2.h"
#include "game/shell/IShellApp.h"

#include <string>
#include <vector>

namespace testsupport {

class FakeShellApp : public IShellApp {
public:
    struct Event {
        std::string name;
        engine::Vector2<float> position;
    };

    FakeShellApp() : m_previous(IShellApp::getInstance()) { IShellApp::setInstance(this); }
    ~FakeShellApp() { IShellApp::setInstance(m_previous); }
    FakeShellApp(const FakeShellApp&) = delete;
    FakeShellApp& operator=(const FakeShellApp&) = delete;

    void fireEvent(const std::string& name, const engine::Vector2<float>& position) override {
        events.push_back({name, position});
    }
    // No theme: no effect.
    engine::Component* showFxScreen(const std::string&, engine::Container*) override { return nullptr; }
    float getGameTimeDivisor() override { return timeDivisor; }

    std::vector<Event> events;
    float timeDivisor = 1.0f;

private:
    IShellApp* m_previous;
};

} // namespace testsupport
