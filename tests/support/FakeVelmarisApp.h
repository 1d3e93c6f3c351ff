// A stand-in for the application behind IVelmarisApp: it hands out the scene and theme a test gives
// it, records what is asked of it, and is the global application object for its lifetime. With a
// push handler set, pushes go there (a test's menu stack); otherwise they answer pushResult. A pop handler
// takes the pops the same way.
#pragma once

#include "tools/IVelmarisApp.h"

#include <functional>
#include <string>
#include <vector>

class GenericScreen;
class Theme;
class VelmarisScene;

namespace testsupport {

class FakeVelmarisApp final : public IVelmarisApp {
public:
    struct Push {
        GenericScreen* screen;
        bool sky;
        bool popup;
        bool newInputLayer;
    };
    struct Sound {
        std::string name;
        float volume;
        float pitch;
    };

    explicit FakeVelmarisApp(Theme* theme = nullptr, VelmarisScene* scene = nullptr)
        : theme(theme), scene(scene), m_previous(IVelmarisApp::getInstance()) {
        IVelmarisApp::setInstance(this);
    }
    ~FakeVelmarisApp() { IVelmarisApp::setInstance(m_previous); }
    FakeVelmarisApp(const FakeVelmarisApp&) = delete;
    FakeVelmarisApp& operator=(const FakeVelmarisApp&) = delete;

    VelmarisScene* getScene() override { return scene; }
    Theme* getTheme() override {
        ++themeRequests;
        return theme;
    }
    bool pushScreen(GenericScreen* screen, bool sky, bool popup, bool newInputLayer) override {
        pushes.push_back({screen, sky, popup, newInputLayer});
        return onPush ? onPush(screen, sky, popup, newInputLayer) : pushResult;
    }
    void popScreen(GenericScreen* screen) override {
        pops.push_back(screen);
        if (onPop) {
            onPop(screen);
        }
    }
    void setFullFrameRate(bool full) override { fullFrameRate.push_back(full); }
    bool playSound(const std::string& name, float volume, float pitch) override {
        sounds.push_back({name, volume, pitch});
        return soundResult;
    }

    Theme* theme;
    VelmarisScene* scene;
    int themeRequests = 0;
    bool pushResult = true;
    bool soundResult = true;
    std::function<bool(GenericScreen*, bool, bool, bool)> onPush;
    std::function<void(GenericScreen*)> onPop;
    std::vector<Push> pushes;
    std::vector<GenericScreen*> pops;
    std::vector<bool> fullFrameRate;
    std::vector<Sound> sounds;

private:
    IVelmarisApp* m_previous;
};

} // namespace testsupport
