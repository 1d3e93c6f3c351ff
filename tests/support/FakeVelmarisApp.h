// A stand-in for the application behind IVelmarisApp: it hands out the theme a test gives it and
// is the global application object for its lifetime.
#pragma once

#include "tools/IVelmarisApp.h"

class Theme;

namespace testsupport {

class FakeVelmarisApp : public IVelmarisApp {
public:
    explicit FakeVelmarisApp(Theme* theme = nullptr) : theme(theme), m_previous(IVelmarisApp::getInstance()) {
        IVelmarisApp::setInstance(this);
    }
    ~FakeVelmarisApp() { IVelmarisApp::setInstance(m_previous); }
    FakeVelmarisApp(const FakeVelmarisApp&) = delete;
    FakeVelmarisApp& operator=(const FakeVelmarisApp&) = delete;

    Theme* getTheme() override {
        ++themeRequests;
        return theme;
    }

    Theme* theme;
    int themeRequests = 0;

private:
    IVelmarisApp* m_previous;
};

} // namespace testsupport
