// GenericScreen: a screen layout that shows and hides with an optional delay and optional show
// and hide transitions, and takes input only while something asked for it.
#pragma once

#include "engine/Ref.h"
#include "tools/ScreenLayout.h"
#include "tools/Transition.h"

#include <string>

class GenericScreen : public ScreenLayout {
public:
    enum State { kNew = 0, kHidden, kShowDelay, kShowing, kShown, kHideDelay, kHiding };

    GenericScreen();
    // The layout file with the theme; the component name is the file name.
    GenericScreen(const std::string& layoutFile, Theme* theme);
    ~GenericScreen() override;

    std::string getClassName() override { return "GenericScreen"; }
    bool isFinished() override { return isHidden(); }
    void setInteractive(bool on) override;
    void update(engine::UpdateContext* ctx) override;

    // Either may be null; show and hide may be the same object.
    virtual void setTransitions(Transition* show, Transition* hide);
    virtual void setDelay(float seconds) { m_delay = seconds; }
    void reset() override;
    virtual void show();
    // keepInput leaves the screen in the scene's input layer.
    virtual void hide(bool keepInput);
    virtual bool isSettled();
    virtual int getState() { return m_state; }
    virtual float getShowTime();
    virtual float getHideTime();
    virtual void setInputFocus(bool interactive, bool newInputLayer, bool alwaysAllowed, bool remove);
    bool isHidden() { return m_state == kHidden; }

    bool isInputWanted() const { return m_inputWanted; }
    float getDelay() const { return m_delay; }

private:
    void removeFromSceneInput();

    int m_state = kNew;
    engine::Ref<Transition> m_hideTransition;
    engine::Ref<Transition> m_showTransition;
    float m_delay = 0.0f;
    float m_delayCounter = 0.0f;
    bool m_inputWanted = false;
};
