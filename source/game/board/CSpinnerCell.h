// CSpinnerCell: a cell that keeps turning by itself. A click pauses it for "clickpausetime" seconds; in the last
// "shaketime" seconds of the pause it shakes harder and harder, plays its countdown and highlights its network, then
// spins again. Once it has begun unlocking it stays still for good.
#pragma once

#include "game/board/CPathedCell.h"

namespace simplesound {
class SoundHandle;
}

class CSpinnerCell : public CNormalCell {
public:
    explicit CSpinnerCell(CellClass* cellClass);
    ~CSpinnerCell() override;

    // Spawns and medusas never switch a spinner.
    bool isSwitchable() override { return false; }
    void onCellClick(int button) override;
    void update(float dt) override;
    bool isQuiet(int kind) override;

    bool isRetired() const { return m_retired; }
    bool isSpinning() const { return m_spinning; }
    bool isShaking() const { return m_shaking; }
    float getPauseCountdown() const { return m_pauseCountdown; }
    simplesound::SoundHandle* getCountdownSound() const { return m_countdownSound; }

private:
    // The countdown, the shaking and the start of the next spin; false when the update goes straight to the normal
    // cell's update.
    void updatePause(float dt);
    void shake();
    void moveShakenLayers(const engine::Vector2<float>& offset);
    void stopCountdownSound();

    bool m_retired = false;
    float m_clickPauseTime;
    float m_pauseCountdown = 0.0f;
    float m_autoRotateSpeed;
    float m_shakeTime;
    float m_shakeMagnitude;
    bool m_spinning = false;
    bool m_shaking = false;
    // The theme's handle: paused, played on and stopped, never released.
    simplesound::SoundHandle* m_countdownSound = nullptr;
};
