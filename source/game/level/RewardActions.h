// The kinds of reward action: a coin popped into the level with points for the unlock, a star for the click-frenzy
// meter, a time freeze of the game timer or the jackpot chest, and a lightning bolt that zaps a line of cells (in
// click frenzy, clicking each one it zaps).
#pragma once

#include "game/level/CellRewardAction.h"

#include <string>
#include <vector>

class CoinPopRewardAction : public CellRewardInstantAction {
public:
    using CellRewardInstantAction::CellRewardInstantAction;
    // Only while the current chapter runs a normal level: the coin goes to the level and its points to the unlock
    // processor that owns the reward's cell.
    void perform() override;
};

class StarRewardAction : public CellRewardInstantAction {
public:
    using CellRewardInstantAction::CellRewardInstantAction;
    void perform() override;
};

class TimeRewardAction : public CellRewardInstantAction {
public:
    using CellRewardInstantAction::CellRewardInstantAction;
    // Fires "fx" and plays "sounds"; then freezes the game timer in a timed game mode, else the jackpot chest.
    void perform() override;
};

class LightningRewardAction : public CellRewardInstantAction {
public:
    using CellRewardInstantAction::CellRewardInstantAction;
    // Zaps every cell in line with the reward's cell, up and down or along the cell's own direction, that is not
    // zapped already.
    void perform() override;
    // Marks the cell, and links it to the unlock of the reward's cell when that network takes it.
    virtual void zap(IGameCell* cell);

    // The cells the bolt reaches from the reward's cell, in the order it reaches them: first along the direction,
    // then along the opposite one; the reward's own cell is left out.
    std::vector<IGameCell*> collectCells();

protected:
    bool m_doWholeColumn = true;
    bool m_directionalBolt = false;
    std::string m_energizeColour = "copper";
};

class FrenzyLightningRewardAction : public LightningRewardAction {
public:
    using LightningRewardAction::LightningRewardAction;
    // Marks the cell and clicks it with the left button: in click frenzy the cell pays out.
    void zap(IGameCell* cell) override;
};
