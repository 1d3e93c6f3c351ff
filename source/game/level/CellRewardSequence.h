// CellRewardSequence: several rewards made one after another around the cell, each a step further from its centre,
// and given one per step from the last made to the first; finished once every one of them has finished.
#pragma once

#include "data/AbstractClassInstance.h"
#include "data/classes/CellRewardClasses.h"
#include "engine/Ref.h"
#include "game/level/CellReward.h"
#include "tools/StaticState.h"

#include <vector>

class IBaseDataClass;

namespace engine {
class PersistKey;
}

class CellRewardSequence : public CellRewardBase, public VelmarisClassInstance<CellRewardSequenceClass> {
public:
    // Rewards made by rewards made by rewards ...: deeper than this is a data error (the loader refuses cycles;
    // this stops what it cannot see, such as a name that resolves in another data set at run time).
    static constexpr int kMaxNesting = 16;

    class CellRewardSequenceState : public StaticState<CellRewardSequence> {
    public:
        virtual bool isReady() { return false; }
    };

    class CellRewardSequenceInitState : public CellRewardSequenceState {};

    class CellRewardSequencePreparingState : public CellRewardSequenceState {
    public:
        void enter() override;
        void update(float dt) override;
        bool isReady() override;

        float timer = 0.0f;
        int nameCursor = 0;
    };

    class CellRewardSequenceGivingState : public CellRewardSequenceState {
    public:
        void enter() override;
        void exit() override;
        void update(float dt) override;
        bool isReady() override { return true; }

        float timer = 0.0f;
        int index = 0;
    };

    class CellDoneRewardState : public CellRewardSequenceState {};

    explicit CellRewardSequence(CellRewardSequenceClass* sequenceClass);
    ~CellRewardSequence() override;

    // The instance factory of CellRewardSequenceClass.
    static AbstractClassInstance* create(IBaseDataClass& dataClass, engine::PersistKey* key);
    static void registerFactory();

    // ICellReward.
    void detach() override;
    bool update(float dt) override;
    void build() override;
    void prepare() override;
    // Starts giving once: a sequence that is giving or done already stays as it is.
    void give() override;
    bool isReady() override { return m_state.current && m_state.current->isReady(); }

    // Makes the reward of the next name, places it a step further from the cell's centre and prepares it.
    void spawnNext();

    CellRewardSequenceState* getState() const { return m_state.current; }
    const std::vector<engine::Ref<ICellReward>>& getRewards() const { return m_rewards; }

    CellRewardSequenceInitState initState;
    CellRewardSequencePreparingState preparingState;
    CellRewardSequenceGivingState givingState;
    CellDoneRewardState doneState;

private:
    bool allFinished() const;

    // Holds the record as long as the sequence lives, so a data set popped meanwhile cannot free it.
    engine::Ref<CellRewardSequenceClass> m_classRef;
    // In the order they were made.
    std::vector<engine::Ref<ICellReward>> m_rewards;
    StaticStateMachine<CellRewardSequenceState> m_state{this};
};
