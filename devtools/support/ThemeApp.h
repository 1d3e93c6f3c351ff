// The application as a developer program's game objects see it: the theme their pictures, sounds and music come
// from, and nothing else (no scene, no screens, no sound). It is the global instance for its lifetime.
#pragma once

#include "tools/IVelmarisApp.h"

namespace devtools {

class ThemeApp final : public IVelmarisApp {
public:
    explicit ThemeApp(Theme* theme) : m_theme(theme) { IVelmarisApp::setInstance(this); }
    ~ThemeApp() { IVelmarisApp::setInstance(nullptr); }
    ThemeApp(const ThemeApp&) = delete;
    ThemeApp& operator=(const ThemeApp&) = delete;

    Theme* getTheme() override { return m_theme; }
    VelmarisScene* getScene() override { return nullptr; }
    bool pushScreen(GenericScreen*, bool, bool, bool) override { return false; }
    void popScreen(GenericScreen*) override {}
    void setFullFrameRate(bool) override {}
    bool playSound(const std::string&, float, float) override { return false; }

private:
    Theme* m_theme;
};

} // namespace devtools
