// The spinner cell: clicks that pause it, and the update that counts the pause down, shakes and spins again.
#include "game/board/CSpinnerCell.h"

#include "data/classes/CellClass.h"
#include "engine/Vector2.h"
#include "game/IGameAppServices.h"
#include "game/level/IGameLevel.h"
#include "game/level/INormalGameLevel.h"
#include "game/progression/IVelmarisGameMgr.h"
#include "simplesound/SoundHandle.h"
#include "tools/ISceneObject.h"

#include <algorithm>

CSpinnerCell::CSpinnerCell(CellClass* cellClass)
    : CNormalCell(cellClass), m_clickPauseTime(cellClass->classAttributes.getFloat("clickpausetime", 5.0f)),
      m_autoRotateSpeed(cellClass->classAttributes.getFloat("autorotatespeed", cellClass->rotateSpeed)),
      m_shakeTime(cellClass->classAttributes.getFloat("shaketime", 2.0f)),
      m_shakeMagnitude(cellClass->classAttributes.getFloat("shakemagnitude", 2.0f)) {}

CSpinnerCell::~CSpinnerCell() {
    // Stops the countdown sound if the cell still holds its handle.
    stopCountdownSound();
}

void CSpinnerCell::stopCountdownSound() {
    if (m_countdownSound) {
        m_countdownSound->stop();
        m_countdownSound = nullptr;
    }
}

void CSpinnerCell::onCellClick(int button) {
    // Any click restores the class's turning speed and starts a full pause: with the default
    // "clickpausetime" the spinner waits 5 seconds.
    setRotateSpeed(getCellClass()->rotateSpeed);
    m_pauseCountdown = m_clickPauseTime;
    setViewMode("spinning", false);
    m_spinning = false;
    setKeepTurning(false);
    if (m_current == &m_idle || m_current == &m_previewing) {
        CNormalCell::onCellClick(button);
        return;
    }
    // Still turning: a right click only ends the continuous turning; a left click adds two left-hand steps.
    if (button == 0) {
        // Two separate normal clicks, each sent as the left button.
        CNormalCell::onCellClick(0);
        CNormalCell::onCellClick(0);
    }
}

bool CSpinnerCell::isQuiet(int kind) {
    // A shaking spinner never counts as quiet.
    return !m_shaking && CNormalCell::isQuiet(kind);
}

void CSpinnerCell::update(float dt) {
    INormalGameLevel* const level = getLevel();
    if (!level) {
        // Without a level not even the normal cell's update runs.
        return;
    }
    IGameLevel* const game = level->asGameLevel();
    const bool playOver = game && game->isPlayOver();
    if (playOver) {
        setKeepTurning(false);
    } else if (!m_counted && !isFalling() && !level->isClickFrenzy()) {
        updatePause(dt);
    }
    // The normal update may drop every other reference to this cell; keep holds it to the end of
    // this method.
    const engine::Ref<CSpinnerCell> keep(this);
    CNormalCell::update(dt);
    const bool lastHolder = keep->getRefCount() <= 1;
    INormalGameLevel* const after = getLevel();
    const bool frenzy = after && after->isClickFrenzy();
    // When keep is the last holder the destructor stops the sound as keep goes; otherwise the
    // sound stops once the spin is back under way, or when play is over or a frenzy runs.
    if ((!lastHolder && m_current == &m_rotating) || playOver || frenzy) {
        stopCountdownSound();
    }
}

void CSpinnerCell::updatePause(float dt) {
    if (isUnlocking()) {
        // Unlocking retires the spinner for good, so its countdown and shaking stop for the rest
        // of its life.
        m_retired = true;
    }
    const bool wasShaking = m_shaking;
    if (m_retired || isPreviewing()) {
        m_shaking = false;
    } else {
        // Taken before this frame's step: with "shaketime" 2 and dt 0.5, a countdown of 2.0 gives
        // true, drops to 1.5 and starts a shake that fetches a new sound.
        const bool above = m_pauseCountdown >= m_shakeTime;
        m_pauseCountdown -= dt;
        if (m_pauseCountdown <= 0.0f) {
            // The countdown plays out on its own.
            m_countdownSound = nullptr;
        }
        m_shaking = m_pauseCountdown > 0.0f && m_pauseCountdown < m_shakeTime;
        // A shake that resumes below the shake time, after previewing or a frenzy paused it, plays
        // the kept handle on instead of fetching a new one.
        if (m_shaking && !wasShaking) {
            setViewMode("shaking", true);
            logGameEvent("spinner shakes, its pause ending");
            if (above) {
                IGameAppServices* const services = IGameAppServices::getInstance();
                m_countdownSound = services ? services->playSoundHandle("spinnercountdown", 1.0f, 1.0f) : nullptr;
            } else if (m_countdownSound) {
                m_countdownSound->play();
            }
        }
        if (m_shaking) {
            shake();
        }
        // A spinner with a free pot below it falls first (the idle update drops it) and spins on once it lands.
        if (m_current == &m_idle && m_pauseCountdown <= 0.0f && !hasRoomToFall()) {
            if (!m_spinning) {
                m_spinning = true;
                setViewMode("spinning", true);
            }
            setRotateSpeed(m_autoRotateSpeed);
            m_shaking = false;
            setKeepTurning(true);
            // Calls the normal cell's click directly, so this override's pause reset is skipped.
            CNormalCell::onCellClick(1);
        }
    }
    if (wasShaking && !m_shaking) {
        setViewMode("shaking", false);
    }
    // Outside a shake the shaken layers go back to the origin and the countdown sound waits
    // paused.
    if (!m_shaking) {
        moveShakenLayers(engine::Vector2<float>(0.0f, 0.0f));
        if (m_countdownSound) {
            m_countdownSound->pause();
        }
    }
}

void CSpinnerCell::shake() {
    highlightNetwork();
    // With "shaketime" 2 and magnitude 2: at 1.9 left, 1.5 minus 0.95 gives 0.55, so 1.1; from 1.0
    // left on the factor is capped at 1, so 2.
    const float amount = std::min(1.0f, 1.5f - m_pauseCountdown / m_shakeTime) * m_shakeMagnitude;
    moveShakenLayers(engine::getRandomDirection(amount));
}

void CSpinnerCell::moveShakenLayers(const engine::Vector2<float>& offset) {
    // Layer 1 (the path) stays in place.
    for (unsigned index : {0u, 2u}) {
        if (ISceneObject* const layer = getLayerObject(index)) {
            layer->setPosition(offset);
        }
    }
}
