// CGlobCell and its two kinds: cells without a path that work against the player at every turn once their spawn
// sickness has worn off: the acid glob spits acid onto the coin scale's coins, the star glob takes stars from the
// click-frenzy meter.
#pragma once

#include "game/board/CPathedCell.h"

// What the two kinds share: the sickness count, the turn hook, the debug click and never settling.
class CGlobCell : public CNormalCell {
public:
    ~CGlobCell() override;

    bool isSwitchable() override { return false; }
    // The level's once-per-turn call is the glob's turn end.
    void onTurn() override { onTurnEnded(); }
    void onTurnEnded() override;
    // A glob on the board from its first fill has no spawn sickness.
    void onPlacedAtStart() override { m_spawnSicknessLeft = 0; }
    // Never settled, so a glob may always fall.
    bool isSettled() override { return m_settled; }
    // A left click with Ctrl in debug mode is a turn end at once.
    void onPotClick(int button) override;
    bool isQuiet(int) override { return false; }
    IDynamicPathHost* asDynamicPathHost() override { return nullptr; }

    int getSpawnSicknessLeft() const { return m_spawnSicknessLeft; }

protected:
    explicit CGlobCell(CellClass* cellClass);
    // The kind's attack at a turn end when the glob is well and the level is not in click frenzy.
    virtual void attack() = 0;

private:
    bool m_settled = false;
    int m_spawnSicknessLeft;
};

class CAcidGlobCell : public CGlobCell {
public:
    explicit CAcidGlobCell(CellClass* cellClass) : CGlobCell(cellClass) {}

protected:
    void attack() override;
};

class CStarGlobCell : public CGlobCell {
public:
    explicit CStarGlobCell(CellClass* cellClass);

protected:
    void attack() override;

private:
    int m_eatNumStars;
};
