// CellRewardAction: what a cell reward pays out, made by name from an "action" element of its class, handed the
// reward's cell and the reward, started, and updated until it reports done; and the instant kind that does its work
// when it starts.
#pragma once

#include "engine/Object.h"
#include "engine/Params.h"
#include "engine/Ref.h"

class CellRewardActionClass;
class ICellReward;
class IGameCell;

class CellRewardAction : public engine::Object {
public:
    explicit CellRewardAction(const engine::Params& parameters) : m_parameters(parameters) {}
    ~CellRewardAction() override = default;

    // Starts the action.
    virtual void perform() = 0;
    // Advances it; true when it is done.
    virtual bool update(float dt) = 0;
    // Called once, after update has answered true.
    virtual void finish() = 0;

    void setCell(IGameCell* cell) { m_cell = cell; }
    void setReward(ICellReward* reward) { m_reward = reward; }
    IGameCell* getCell() const { return m_cell; }
    ICellReward* getReward() const { return m_reward; }
    const engine::Params& getParameters() const { return m_parameters; }

protected:
    // The attributes of the action's element.
    engine::Params m_parameters;
    // Not counted: the reward holds its running actions, and the cell its reward.
    IGameCell* m_cell = nullptr;
    ICellReward* m_reward = nullptr;
};

// Does its work in perform; done at its first update.
class CellRewardInstantAction : public CellRewardAction {
public:
    using CellRewardAction::CellRewardAction;

    bool update(float) override { return true; }
    void finish() override {}
};

// The action the element names in "action" ("popcoin", "lightning", "frenzylightning", "star" or "time", compared
// exactly), with the element's attributes as its parameters; null for any other name.
engine::Ref<CellRewardAction> createRewardAction(const CellRewardActionClass& element);
