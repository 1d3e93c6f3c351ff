// CellRewardBase and CellReward: a reward of one cell, shown in its own image layers, that starts the timed actions
// of its class in a preparing and a giving phase, fires its scoring event when it gives and finishes once every
// action of the giving phase has run.
#pragma once

#include "data/AbstractClassInstance.h"
#include "data/classes/CellRewardClasses.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "game/level/CellRewardAction.h"
#include "game/level/ICellReward.h"
#include "tools/SceneObjectMixin.h"
#include "tools/StaticState.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class CellImageLayerStack;
class IBaseDataClass;

namespace engine {
class PersistKey;
}

// What every kind of reward keeps: its scene container, the view group, its cell and whether it has finished.
class CellRewardBase : public engine::Object, public ICellReward, public SceneObjectMixin {
public:
    void setExtra(bool extra) override { m_extra = extra; }
    bool isFinished() override { return m_finished; }
    void setCell(IGameCell* cell) override { m_cell = cell; }
    IGameCell* getCell() override { return m_cell; }
    ISceneObject* asObject() override { return this; }

    // "extra" when the extra flag is set, else "primary": the first part of the reward's view names.
    std::string getViewGroup() const { return m_extra ? "extra" : "primary"; }

protected:
    bool m_extra = false;
    // Not counted: the cell holds its reward.
    IGameCell* m_cell = nullptr;
    bool m_finished = false;
};

class CellReward : public CellRewardBase, public VelmarisClassInstance<CellRewardClass> {
public:
    class CellRewardState : public StaticState<CellReward> {
    public:
        virtual bool isReady() { return false; }
    };

    class CellRewardInitState : public CellRewardState {};

    // A phase of timed actions: the running ones, the cursor into the class's action times and the time since the
    // phase began.
    class CellRewardPhaseState : public CellRewardState {
    public:
        using Delays = std::set<float>;
        using Actions = std::map<float, CellRewardClass::ActionSet>;

        // Starts the phase's actions from its first time.
        void begin(const Delays& delays, const Actions& actions);
        // Starts every action whose time has come; true while some are still to start.
        bool launchDueActions();
        // Updates the running actions and finishes and drops those that are done.
        void updateActions(float dt);
        bool allStarted() const { return m_delays == nullptr || m_cursor == m_delays->end(); }
        size_t getRunningCount() const { return m_running.size(); }

    protected:
        void exit() override { m_running.clear(); }

        std::vector<engine::Ref<CellRewardAction>> m_running;
        const Delays* m_delays = nullptr;
        const Actions* m_actions = nullptr;
        Delays::const_iterator m_cursor;
        float m_elapsed = 0.0f;
    };

    class CellRewardPreparingState : public CellRewardPhaseState {
    public:
        void enter() override;
        void update(float dt) override;
        bool isReady() override { return allStarted() && m_running.empty(); }
    };

    class CellRewardGivingState : public CellRewardPhaseState {
    public:
        void enter() override;
        void exit() override;
        void update(float dt) override;
        bool isReady() override { return true; }
    };

    class CellDoneRewardState : public CellRewardState {
    public:
        bool isReady() override { return true; }
    };

    explicit CellReward(CellRewardClass* rewardClass);
    ~CellReward() override;

    // The instance factory of CellRewardClass.
    static AbstractClassInstance* create(IBaseDataClass& dataClass, engine::PersistKey* key);
    static void registerFactory();

    // ICellReward.
    void setCell(IGameCell* cell) override;
    void detach() override { removeFromScene(); }
    bool update(float dt) override;
    void build() override;
    void prepare() override;
    // Pays once: a reward that is giving or done already stays as it is.
    void give() override;
    bool isReady() override { return m_state.current && m_state.current->isReady(); }

    // Shows the view of the group, "reward" and the part on the reward's image layers.
    void showView(const std::string& part);

    CellRewardState* getState() const { return m_state.current; }
    CellImageLayerStack* getLayerStack() const { return m_layers.get(); }

    CellRewardInitState initState;
    CellRewardPreparingState preparingState;
    CellRewardGivingState givingState;
    CellDoneRewardState doneState;

private:
    // Holds the record as long as the reward lives, so a data set popped meanwhile cannot free it.
    engine::Ref<CellRewardClass> m_classRef;
    engine::Ref<CellImageLayerStack> m_layers;
    StaticStateMachine<CellRewardState> m_state{this};
};
