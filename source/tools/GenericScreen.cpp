// GenericScreen: one step of the show/hide state machine per update, before the layout's own
// update runs the attached transitions in the same frame. A screen whose layout failed to load
// waits for no action: once shown it hides itself after its delay.
#include "tools/GenericScreen.h"

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/UpdateContext.h"

namespace {

// The flag set that the constructor, show and hide each reapply, so a screen whose flags were
// changed in the meantime becomes visible and updated again.
constexpr uint32_t kScreenFlags = engine::kFlagVisible | engine::kFlagNeedsUpdate | engine::kFlagUpdateTransparent;

} // namespace

GenericScreen::GenericScreen() {
    setFlags(kScreenFlags);
    // The screen starts with no input wanted. With interactive false, this takes it out of the
    // current scene's input and leaves it non-interactive.
    setInputFocus(false, false, false, false);
}

GenericScreen::GenericScreen(const std::string& layoutFile, Theme* theme) : GenericScreen() {
    loadLayout(layoutFile, theme);
    setName(layoutFile);
}

GenericScreen::~GenericScreen() {
    if (engine::Scene* scene = engine::Scene::getCurrentScene()) {
        scene->removeFromInput(this);
    }
    m_showTransition = nullptr;
    m_hideTransition = nullptr;
}

void GenericScreen::removeFromSceneInput() {
    if (engine::Scene* scene = engine::Scene::getCurrentScene()) {
        scene->removeFromInput(this);
    }
}

void GenericScreen::setTransitions(Transition* show, Transition* hide) {
    // The old transitions are detached and taken off the modifier list before the new ones are
    // attached, so no replaced transition keeps acting on this screen. reset then installs the new
    // show transition at progress 0.
    for (Transition* old : {m_showTransition.get(), m_hideTransition.get()}) {
        if (old) {
            old->attach(nullptr);
            removeModifier(old);
        }
    }
    m_showTransition = show;
    if (show) {
        show->attach(this);
    }
    m_hideTransition = hide;
    if (hide) {
        hide->attach(this);
    }
    reset();
}

void GenericScreen::reset() {
    // This returns the screen to the start of a show: the hide transition is off, the show
    // transition is on at progress 0, and input stays off until the show ends.
    if (m_hideTransition) {
        removeModifier(m_hideTransition.get());
    }
    if (m_showTransition) {
        addModifier(m_showTransition.get());
        m_showTransition->setProgress(0.0f);
    }
    setInteractive(false);
}

void GenericScreen::show() {
    reset();
    // The delay is counted down in update before the show transition starts.
    m_delayCounter = m_delay;
    m_state = kShowDelay;
    setFlags(kScreenFlags);
    play();
}

void GenericScreen::hide(bool keepInput) {
    // stop runs even for a screen that is already hidden; only the rest of the method is skipped.
    stop();
    if (m_state == kHidden) {
        return;
    }
    if (m_showTransition) {
        removeModifier(m_showTransition.get());
    }
    if (m_hideTransition) {
        addModifier(m_hideTransition.get());
        // The hide transition starts at 1 because update runs it backward toward 0.
        m_hideTransition->setProgress(1.0f);
    }
    m_delayCounter = m_delay;
    m_state = kHideDelay;
    setFlags(kScreenFlags);
    setInteractive(false);
    if (!keepInput) {
        removeFromSceneInput();
    }
}

bool GenericScreen::isSettled() {
    return m_state == kNew || m_state == kHidden || m_state == kShown;
}

float GenericScreen::getShowTime() {
    return m_showTransition ? m_showTransition->getDuration() : 0.0f;
}

float GenericScreen::getHideTime() {
    return m_hideTransition ? m_hideTransition->getDuration() : 0.0f;
}

// m_inputWanted is stored first because setInteractive at the end depends on it. With remove true,
// the screen leaves scene input even when interactive is true, while m_inputWanted still records
// true.
void GenericScreen::setInputFocus(bool interactive, bool newInputLayer, bool alwaysAllowed, bool remove) {
    m_inputWanted = interactive;
    engine::Scene* scene = engine::Scene::getCurrentScene();
    if (interactive && !remove) {
        if (scene) {
            if (alwaysAllowed) {
                scene->addAlwaysAllowed(this);
            } else {
                if (newInputLayer) {
                    scene->pushInputLayer();
                }
                scene->addToInputLayer(this);
            }
        }
    } else if (scene) {
        scene->removeFromInput(this);
    }
    setInteractive(m_inputWanted);
}

void GenericScreen::setInteractive(bool on) {
    // The screen is interactive only when both the caller and the recorded focus want it, so the
    // end of a show turns input on only for a screen that asked for focus.
    ScreenLayout::setInteractive(m_inputWanted && on);
}

void GenericScreen::update(engine::UpdateContext* ctx) {
    switch (m_state) {
    case kShowDelay:
        m_delayCounter -= ctx->dt;
        // The test is strictly below zero. With a delay of 0.5 and frames of 0.2, the counter
        // reads 0.3, then 0.1, then -0.1, so the transition starts on the third update. A delay of
        // 0 still waits one update when dt is positive.
        if (m_delayCounter < 0.0f) {
            if (m_showTransition) {
                m_showTransition->start(Transition::kForward);
            }
            m_state = kShowing;
        }
        break;
    case kShowing:
        // Without a show transition, the screen counts as shown at once and is made visible by
        // clearing its suppressed visible bit.
        if (!m_showTransition || m_showTransition->isFinished()) {
            if (m_showTransition) {
                removeModifier(m_showTransition.get());
            } else {
                suppressedFlags &= ~engine::kFlagVisible;
            }
            setInteractive(m_inputWanted);
            m_state = kShown;
            // hide(false) replaces kShown with kHideDelay in this same update and takes the screen
            // out of scene input.
            if (hasLoadFailed()) {
                // No "ok" can ever come from a layout that is not there.
                hide(false);
            }
        }
        break;
    case kHideDelay:
        m_delayCounter -= ctx->dt;
        if (m_delayCounter < 0.0f) {
            // Input is turned off again when the hide transition actually starts.
            setInteractive(false);
            if (m_hideTransition) {
                m_hideTransition->start(Transition::kBackward);
            }
            m_state = kHiding;
        }
        break;
    case kHiding:
        // Without a hide transition, the screen is hidden at once by setting the suppressed
        // visible bit, the mirror of kShowing.
        if (!m_hideTransition || m_hideTransition->isFinished()) {
            if (m_hideTransition) {
                removeModifier(m_hideTransition.get());
            } else {
                suppressedFlags |= engine::kFlagVisible;
            }
            m_state = kHidden;
        }
        break;
    default:
        break;
    }
    ScreenLayout::update(ctx);
}
