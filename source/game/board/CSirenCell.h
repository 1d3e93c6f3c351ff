// CSirenCell: a cell that sings once per level turn, after its spawn sickness, for "songtime" seconds; while it
// sings it is one of the level's singing cells, which make the path-length meter drain faster.
#pragma once

#include "game/board/CPathedCell.h"

#include <string>

namespace simplesound {
class SoundHandle;
}

class CSirenCell : public CNormalCell {
public:
    explicit CSirenCell(CellClass* cellClass);
    ~CSirenCell() override;

    // Spawns and medusas never switch a siren.
    bool isSwitchable() override { return false; }
    void onTurn() override;
    // Sirens on the starting board sing from the first turn.
    void onPlacedAtStart() override { m_spawnSickness = 0; }
    void update(float dt) override;
    // A left click with Ctrl in debug mode is the removal hook and nothing else.
    void onPotClick(int button) override;

    bool isSinging() const { return m_songTimer > 0.0f; }
    float getSongTimer() const { return m_songTimer; }
    int getSpawnSickness() const { return m_spawnSickness; }

private:
    void startSong();
    bool canSing();
    void stopSong();

    float m_songTimer = 0.0f;
    float m_songTime;
    std::string m_songSound;
    int m_spawnSickness;
    // The theme's handle: stopped, never released.
    simplesound::SoundHandle* m_songHandle = nullptr;
};
