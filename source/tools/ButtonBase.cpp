// ButtonBase: the input state machine, the sounds, the grow and shrink of the scale and the pulse.
// Every mouse handler holds the button for its whole run: a listener told of a click, a hover or a
// press may drop the last reference to the button or its screen.
#include "tools/ButtonBase.h"

#include "engine/DrawContext.h"
#include "engine/Engine.h"
#include "engine/MouseEvent.h"
#include "engine/Rect.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/UpdateContext.h"
#include "simplesound/SoundHandle.h"
#include "tools/GenericApplication.h"

#include <algorithm>
#include <cmath>

namespace {

// A counted hold on an object that may be destroyed by what the handler calls; objects that nobody
// counts yet (stack objects in tests) are left alone.
template <typename T>
engine::Ref<T> holdCounted(T* object) {
    // An empty Ref comes back for null or for an object whose count is zero, so the caller's hold
    // then changes nothing.
    return engine::Ref<T>(object && object->getRefCount() > 0 ? object : nullptr);
}

// A held handle wins over the name. It is stopped before it plays, so each call starts it anew.
// The named sound plays only when the name is non-empty and an application exists; otherwise
// nothing sounds.
void playHandleOrName(simplesound::SoundHandle* handle, const std::string& name, float volume) {
    if (handle) {
        handle->stop();
        handle->play();
    } else if (!name.empty() && gGenericApp) {
        gGenericApp->playSound(name, volume, 1.0f);
    }
}

// Only onMouseDown sets the capture, so release and cancel clear it here. A null scene means there
// is nothing to clear.
void dropCapture(const engine::MouseEvent& event) {
    if (event.scene) {
        event.scene->setCapture(nullptr);
    }
}

} // namespace

ButtonBase::ButtonBase() {
    setFlags(engine::kFlagInteractive);
}

// Listeners are cut off first, and then the held sound handles are released.
ButtonBase::~ButtonBase() {
    clickedSignal.disconnectAll();
    releaseSounds();
}

// Each handle is released once and its pointer cleared. A second call, from setSounds,
// setSoundNames or the destructor, then finds nothing to release.
void ButtonBase::releaseSounds() {
    if (m_overSound) {
        m_overSound->release();
        m_overSound = nullptr;
    }
    if (m_activeSound) {
        m_activeSound->release();
        m_activeSound = nullptr;
    }
}

void ButtonBase::setBaseScale(float x, float y) {
    m_baseScale = engine::Vector2<float>(x, y);
    setScale(x, y);
}

void ButtonBase::setUpScale(float x, float y) {
    m_upScale = engine::Vector2<float>(x, y);
    // The scale animates only when the up and over scales differ. For example, up (1,1) with over
    // (1.1,1.1) turns it on, while equal scales turn it off, and update then skips updateScale
    // entirely.
    m_scaleAnimated = m_upScale.x != m_overScale.x || m_upScale.y != m_overScale.y;
}

void ButtonBase::setOverScale(float x, float y) {
    m_overScale = engine::Vector2<float>(x, y);
    m_scaleAnimated = m_upScale.x != m_overScale.x || m_upScale.y != m_overScale.y;
}

void ButtonBase::setScaleTime(float seconds) {
    // A NaN or infinite time is stored as 0, which startScaling treats as a jump straight to the
    // target scale.
    m_scaleTime = std::isfinite(seconds) ? seconds : 0.0f;
}

void ButtonBase::setSounds(simplesound::SoundHandle* over, simplesound::SoundHandle* active) {
    releaseSounds();
    m_overSound = over;
    m_activeSound = active;
}

void ButtonBase::setSoundNames(const std::string& overName, float overVolume, const std::string& activeName,
                               float activeVolume) {
    m_overSoundName = overName;
    m_overVolume = overVolume;
    m_activeSoundName = activeName;
    m_activeVolume = activeVolume;
    // The names are stored before the handles are released, so playHandleOrName falls back to the
    // names from now on.
    releaseSounds();
}

void ButtonBase::setPulsePeriod(float seconds) {
    // The same period returns early, so a repeated call does not restart a pulse halfway through.
    if (seconds == m_pulsePeriod) {
        return;
    }
    // With a period of 2, the pulse starts fading out from full with 2 seconds left. A period of 0
    // or less turns the pulse off, but the opacity stays wherever the pulse last left it.
    m_pulseTimeLeft = m_pulsePeriod = seconds;
    m_pulseFadingOut = true;
    m_pulseOn = seconds > 0.0f;
    keepPulseRunning();
}

void ButtonBase::keepPulseRunning() {
    // The pulse fades the button to nothing, and containers skip the update of transparent
    // children: without this the pulse would stop at its first trough.
    if (m_pulseOn) {
        setFlags(engine::kFlagNeedsUpdate | engine::kFlagUpdateTransparent);
    }
}

void ButtonBase::disable() {
    // Visibility is suppressed rather than cleared, so enable gives back the flags the button had.
    // ignoresInput reads m_disabled.
    suppressedFlags |= engine::kFlagVisible;
    m_disabled = true;
}

void ButtonBase::enable() {
    suppressedFlags &= ~engine::kFlagVisible;
    m_disabled = false;
}

void ButtonBase::onOver() {
    if (engine::gEngine) {
        engine::gEngine->buttonOverSignal.emit(this);
    }
}

void ButtonBase::onOut() {
    if (engine::gEngine) {
        engine::gEngine->buttonOutSignal.emit(this);
    }
}

void ButtonBase::click() {
    const engine::Ref<ButtonBase> hold = holdCounted(this);
    clickedSignal.emit(this);
}

void ButtonBase::setLookOpacity(float value) {
    setOpacity(value);
}

void ButtonBase::resetLookOpacity() {
    setOpacity(1.0f);
}

void ButtonBase::enterState(int state) {
    m_state = state;
    updateLook();
}

void ButtonBase::restartPulse() {
    // This does nothing without a positive period. Otherwise the pulse restarts from full at the
    // beginning of a fade-out each time the button returns to Up.
    if (m_pulsePeriod > 0.0f) {
        m_pulseTimeLeft = m_pulsePeriod;
        m_pulseFadingOut = true;
        m_pulseOn = true;
        keepPulseRunning();
    }
}

bool ButtonBase::ignoresInput() const {
    // The button ignores input when it is disabled or when setInteractive(false) has suppressed
    // its interactive flag.
    return m_disabled || (suppressedFlags & engine::kFlagInteractive) != 0;
}

void ButtonBase::playOverSound() {
    playHandleOrName(m_overSound, m_overSoundName, m_overVolume);
}

void ButtonBase::playActiveSound() {
    playHandleOrName(m_activeSound, m_activeSoundName, m_activeVolume);
}

void ButtonBase::onMouseEnter(const engine::MouseEvent&) {
    if (ignoresInput()) {
        return;
    }
    const engine::Ref<ButtonBase> hold = holdCounted(this);
    // Up becomes Over with the hover signal and sound. Pressed-outside becomes Pressed again, so
    // dragging back in resumes the press. Growth starts in every case.
    if (m_state == kStateUp) {
        enterState(kStateOver);
        onOver();
        playOverSound();
    } else if (m_state == kStatePressedOutside) {
        enterState(kStatePressed);
        onPress();
    }
    startGrowing();
}

void ButtonBase::onMouseDown(const engine::MouseEvent& event) {
    // Only an Over button can be pressed. The capture sends later mouse events here, including the
    // release after the pointer has left.
    if (ignoresInput() || m_state != kStateOver) {
        return;
    }
    const engine::Ref<ButtonBase> hold = holdCounted(this);
    enterState(kStatePressed);
    onPress();
    if (event.scene) {
        event.scene->setCapture(this);
    }
    playActiveSound();
}

void ButtonBase::onMouseUp(const engine::MouseEvent& event) {
    if (ignoresInput()) {
        return;
    }
    const engine::Ref<ButtonBase> hold = holdCounted(this);
    // The capture is dropped first, whatever the state. A click comes only from Pressed, that is,
    // a release over the button. Pressed-outside returns to Up without a click.
    dropCapture(event);
    if (m_state == kStatePressed) {
        enterState(kStateOver);
        onRelease();
        click();
    } else if (m_state == kStatePressedOutside) {
        enterState(kStateUp);
        restartPulse();
        onOut();
    }
}

void ButtonBase::onMouseLeave(const engine::MouseEvent&) {
    if (ignoresInput()) {
        return;
    }
    const engine::Ref<ButtonBase> hold = holdCounted(this);
    // Leaving while pressed keeps the press as pressed-outside, so re-entering resumes it. Leaving
    // while Over returns to Up. Shrinking starts in every case.
    if (m_state == kStatePressed) {
        enterState(kStatePressedOutside);
        onRelease();
    } else if (m_state == kStateOver) {
        enterState(kStateUp);
        restartPulse();
        onOut();
    }
    startShrinking();
}

void ButtonBase::onMouseCancel(const engine::MouseEvent& event) {
    // No ignoresInput check is made here, so a disabled button still leaves its pressed or hovered
    // state. The capture is dropped only in the two pressed states, the only ones onMouseDown can
    // lead to.
    const engine::Ref<ButtonBase> hold = holdCounted(this);
    switch (m_state) {
    case kStatePressed:
        enterState(kStateUp);
        restartPulse();
        onOut();
        onRelease();
        dropCapture(event);
        break;
    case kStatePressedOutside:
        enterState(kStateUp);
        restartPulse();
        onOut();
        dropCapture(event);
        break;
    case kStateOver:
        enterState(kStateUp);
        restartPulse();
        onOut();
        break;
    default:
        break;
    }
}

void ButtonBase::startGrowing() {
    startScaling(kScaleGrowing);
}

void ButtonBase::startShrinking() {
    startScaling(kScaleShrinking);
}

void ButtonBase::startScaling(int phase) {
    if (!m_scaleAnimated) {
        return;
    }
    if (!(m_scaleTime > 0.0f)) {
        // No time to animate over: the target scale at once.
        m_scalePhase = phase == kScaleGrowing ? kScaleOver : kScaleUp;
        m_scaleTimeLeft = 0.0f;
        return;
    }
    m_scalePhase = phase;
    // Continue from the scale already reached when a grow turns into a shrink or back.
    m_scaleTimeLeft = m_scaleTimeLeft > 0.0f ? std::max(0.0f, m_scaleTime - m_scaleTimeLeft) : m_scaleTime;
}

void ButtonBase::updateScale(float dt) {
    // Only the two moving phases count down. Each maps its remaining time to t, from 0 (the up
    // scale) to 1 (the over scale). The result is multiplied per axis by the base scale: with up
    // 1, over 1.2, base 2 and t = 0.5, the scale is 1.1 × 2 = 2.2.
    if (m_scalePhase == kScaleGrowing || m_scalePhase == kScaleShrinking) {
        m_scaleTimeLeft = std::max(0.0f, m_scaleTimeLeft - dt);
    }
    const auto apply = [this](const engine::Vector2<float>& s) { setScale(s.x * m_baseScale.x, s.y * m_baseScale.y); };
    const auto between = [this](float t) {
        return engine::Vector2<float>(m_upScale.x + t * (m_overScale.x - m_upScale.x),
                                      m_upScale.y + t * (m_overScale.y - m_upScale.y));
    };
    switch (m_scalePhase) {
    case kScaleOver:
        apply(m_overScale);
        break;
    case kScaleGrowing: {
        const float t = m_scaleTime > 0.0f ? 1.0f - m_scaleTimeLeft / m_scaleTime : 1.0f;
        apply(between(t));
        if (t >= 1.0f) {
            m_scalePhase = kScaleOver;
        }
        break;
    }
    case kScaleShrinking: {
        const float t = m_scaleTime > 0.0f ? m_scaleTimeLeft / m_scaleTime : 0.0f;
        apply(between(t));
        if (t <= 0.0f) {
            m_scalePhase = kScaleUp;
        }
        break;
    }
    default:
        apply(m_upScale);
        break;
    }
}

void ButtonBase::updatePulse(float dt) {
    if (!m_pulseOn || !(m_pulsePeriod > 0.0f)) {
        return;
    }
    m_pulseTimeLeft = std::max(0.0f, m_pulseTimeLeft - dt);
    // Each half period is a linear ramp. The fade-out goes 1 → 0 and the fade-in 0 → 1, and at
    // each end the timer refills with the full period. With a period of 1 and 0.25 s into a
    // fade-out, the opacity is 0.75.
    const float a = m_pulseTimeLeft / m_pulsePeriod;
    if (m_pulseFadingOut) {
        setLookOpacity(a);
        if (m_pulseTimeLeft <= 0.0f) {
            m_pulseFadingOut = false;
            m_pulseTimeLeft = m_pulsePeriod;
        }
    } else {
        setLookOpacity(1.0f - a);
        if (m_pulseTimeLeft <= 0.0f) {
            m_pulseFadingOut = true;
            m_pulseTimeLeft = m_pulsePeriod;
        }
    }
}

void ButtonBase::update(engine::UpdateContext* ctx) {
    const engine::Ref<ButtonBase> hold = holdCounted(this);
    if (m_scaleAnimated) {
        updateScale(ctx->dt);
    }
    updatePulse(ctx->dt);
    // The button's own scale and pulse run before the children update.
    engine::Container::update(ctx);
}

void ButtonBase::setInteractive(bool on) {
    if (on) {
        suppressedFlags &= ~engine::kFlagInteractive;
    } else {
        // The simulated leave runs before the interactive flag is suppressed, because suppressing
        // it first would make ignoresInput drop the leave. A leave from Pressed only reaches
        // pressed-outside, so Up is forced afterwards.
        const engine::Ref<ButtonBase> hold = holdCounted(this);
        engine::MouseEvent event;
        onMouseLeave(event);
        if (m_state != kStateUp) {
            enterState(kStateUp);
        }
        suppressedFlags |= engine::kFlagInteractive;
    }
    // The scene's input description is cleared whether input is turned on or off.
    if (engine::Scene* scene = engine::Scene::getCurrentScene()) {
        scene->clearInputDescription();
    }
}

void ButtonBase::draw(engine::DrawContext* ctx) {
    engine::Container::draw(ctx);
    if (!engine::gEngine || !engine::gEngine->isDebugDraw()) {
        return;
    }
    const engine::Rect<float>& local = m_localBounds;
    // The rectangle is the local bounds when they have a positive area, otherwise the bounds. It
    // is shifted by minus the floored position and filled magenta.
    const engine::Rect<float>& area =
        (local.bottom - local.top) * (local.right - local.left) > 0.0f ? local : getBounds();
    const int dx = static_cast<int>(std::floor(-getPosition().x));
    const int dy = static_cast<int>(std::floor(-getPosition().y));
    engine::Rect<int> rect(static_cast<int>(area.left) + dx, static_cast<int>(area.top) + dy,
                           static_cast<int>(area.right) + dx, static_cast<int>(area.bottom) + dy);
    ctx->getState().color = engine::Color(1.0f, 0.0f, 1.0f, 1.0f);
    ctx->fillRect(&rect);
}
