// ButtonBase: the clickable widget of every screen. It follows the mouse through four states (up,
// over, pressed, pressed with the pointer outside), plays a hover and a press sound, can grow while
// hovered and pulse to draw attention, and emits its clicked signal when the left button is
// released over it after a press over it. The look of each state belongs to the subclasses.
#pragma once

#include "engine/Container.h"
#include "engine/Params.h"
#include "engine/Vector2.h"
#include "engine/sigslot.h"

#include <string>

namespace simplesound {
class SoundHandle;
}

class ButtonBase : public engine::Container {
public:
    // The input states.
    static constexpr int kStateUp = 0;
    static constexpr int kStateOver = 1;
    static constexpr int kStatePressedOutside = 2;
    static constexpr int kStatePressed = 3;

    // The scale phases.
    static constexpr int kScaleOver = 0;
    static constexpr int kScaleGrowing = 1;
    static constexpr int kScaleShrinking = 2;
    static constexpr int kScaleUp = 3;

    ButtonBase();
    ~ButtonBase() override;

    // The base scale is applied at once.
    virtual void setBaseScale(float x, float y);
    virtual void setUpScale(float x, float y);
    virtual void setOverScale(float x, float y);
    // 0 or less makes every grow and shrink jump to its target scale.
    virtual void setScaleTime(float seconds);
    // Takes the two handles (either may be null), releasing those held so far.
    virtual void setSounds(simplesound::SoundHandle* over, simplesound::SoundHandle* active);
    // Named sounds take over from the handles, which are released.
    virtual void setSoundNames(const std::string& overName, float overVolume, const std::string& activeName,
                               float activeVolume);
    // The same period again changes nothing; a new one restarts the pulse (0 or less: none).
    virtual void setPulsePeriod(float seconds);
    // The alignment given to the surfaces of image frames made later.
    virtual void setPivot(engine::Alignment pivot) { m_pivot = pivot; }
    // Hides the button and makes it ignore the mouse; enable brings it back in its old state.
    virtual void disable();
    virtual void enable();
    // Shows the look of the current state. Empty here, so that a bare button can still be bound.
    virtual void updateLook() {}
    virtual void onOver();
    virtual void onOut();
    virtual void onPress() {}
    virtual void onRelease() {}
    // Emits the clicked signal with this button.
    virtual void click();
    // The pulse's output, 1 -> 0 -> 1; the base fades the whole button.
    virtual void setLookOpacity(float value);
    virtual void resetLookOpacity();

    void setInteractive(bool on) override;
    void draw(engine::DrawContext* ctx) override;
    void update(engine::UpdateContext* ctx) override;
    void onMouseDown(const engine::MouseEvent& event) override;
    void onMouseUp(const engine::MouseEvent& event) override;
    void onMouseEnter(const engine::MouseEvent& event) override;
    void onMouseLeave(const engine::MouseEvent& event) override;
    void onMouseCancel(const engine::MouseEvent& event) override;

    int getState() const { return m_state; }
    int getScalePhase() const { return m_scalePhase; }
    bool isScaleAnimated() const { return m_scaleAnimated; }
    bool isPulseOn() const { return m_pulseOn; }
    bool isDisabled() const { return m_disabled; }
    engine::Alignment getPivot() const { return m_pivot; }
    float getPulsePeriod() const { return m_pulsePeriod; }
    const std::string& getOverSoundName() const { return m_overSoundName; }
    const std::string& getActiveSoundName() const { return m_activeSoundName; }

    sigslot::signal1<ButtonBase*> clickedSignal;

protected:
    // Sets the state, then shows its look.
    void enterState(int state);
    void restartPulse();

private:
    bool ignoresInput() const;
    void startGrowing();
    void startShrinking();
    void startScaling(int phase);
    void updateScale(float dt);
    void updatePulse(float dt);
    void playOverSound();
    void playActiveSound();
    void releaseSounds();
    void keepPulseRunning();

    simplesound::SoundHandle* m_overSound = nullptr;
    simplesound::SoundHandle* m_activeSound = nullptr;
    std::string m_overSoundName;
    std::string m_activeSoundName;
    float m_overVolume = 1.0f;
    float m_activeVolume = 1.0f;
    int m_state = kStateUp;
    bool m_scaleAnimated = false;
    engine::Vector2<float> m_upScale{1.0f, 1.0f};
    engine::Vector2<float> m_overScale{1.0f, 1.0f};
    engine::Vector2<float> m_baseScale{1.0f, 1.0f};
    float m_scaleTimeLeft = 0.0f;
    float m_scaleTime = 0.5f;
    int m_scalePhase = kScaleUp;
    float m_pulseTimeLeft = 0.0f;
    float m_pulsePeriod = 0.0f;
    bool m_pulseFadingOut = true;
    bool m_pulseOn = false;
    bool m_disabled = false;
    engine::Alignment m_pivot = 0;
};
