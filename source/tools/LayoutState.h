// LayoutState: a static state that shows a screen-layout file while it is current, reacts to the
// screen's actions, and reports once when the screen has shown and once when it has closed.
#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/sigslot.h"
#include "tools/GenericScreen.h"
#include "tools/IVelmarisApp.h"
#include "tools/LayoutSource.h"
#include "tools/Transition.h"

#include <string>

template <typename S>
class LayoutState : public S, public sigslot::HasSlots {
public:
    // The countdown while no close has started.
    static constexpr float kIdle = -100.0f;
    static constexpr float kHideTime = 0.5f;

    using S::S;

    // "ok" closes; concrete states handle their own actions and pass "ok" on.
    virtual void onAction(const std::string& action) {
        if (action == "ok") {
            closeLayout();
        }
    }
    virtual void onLayoutDone() = 0;
    virtual void onLayoutShown() {}

    // onLayoutDone follows closeDelay later; the screen fades out and leaves its menu stack.
    virtual void closeLayout() {
        countdown = closeDelay;
        if (screen) {
            screen->setFlags(engine::kFlagRemoveWhenFinished);
            if (IVelmarisApp* app = IVelmarisApp::getInstance()) {
                app->popScreen(screen.get());
            }
        }
    }

    // An empty file name makes a timed state without a screen, which closes after the delay.
    // false when no screen was shown; the state then closes by itself after the delay.
    // A file that does not load stops the program, naming its source, unless the source is optional: then the
    // state goes on as without a screen.
    bool showLayout(const std::string& file, const LayoutSource& source, float delay, float fadeIn, bool sky,
                    bool popup, bool newInputLayer) {
        screen = nullptr;
        closeDelay = delay;
        shownNotified = false;
        doneNotified = false;
        countdown = kIdle;
        if (file.empty()) {
            countdown = closeDelay;
            return false;
        }
        IVelmarisApp* app = IVelmarisApp::getInstance();
        const engine::Ref<GenericScreen> loaded(new GenericScreen(file, app ? app->getTheme() : nullptr));
        if (!checkLayout(*loaded, source, file)) {
            countdown = closeDelay;
            return false;
        }
        screen = loaded;
        const engine::Ref<Transition> show(new FadeTransition(fadeIn));
        const engine::Ref<Transition> hide(new FadeOutTransition(kHideTime));
        screen->setTransitions(show.get(), hide.get());
        screen->actionSignal.connect(static_cast<LayoutState*>(this), &LayoutState::onAction);
        const bool pushed = app && app->pushScreen(screen.get(), sky, popup, newInputLayer);
        if (!pushed) {
            countdown = closeDelay;
        }
        return pushed;
    }

    void update(float dt) override {
        if (!shownNotified && screen && screen->getOpacity() > 0.99f) {
            shownNotified = true;
            onLayoutShown();
            return;
        }
        if (countdown >= 0.0f) {
            countdown -= dt;
            if (countdown < 0.0f && !doneNotified) {
                doneNotified = true;
                onLayoutDone();
            }
        }
    }

    // A screen that has not closed normally goes at once; a closed one is left to finish its fade-out.
    void exit() override {
        if ((countdown >= 0.0f || countdown <= kIdle) && screen) {
            screen->removeAllChildren();
            screen->setFlags(engine::kFlagRemovePending);
        }
        screen = nullptr;
    }

    GenericScreen* getScreen() const { return screen.get(); }

    bool shownNotified = false;
    bool doneNotified = false;
    float closeDelay = 0.1f;
    float countdown = kIdle;
    engine::Ref<GenericScreen> screen;
};
