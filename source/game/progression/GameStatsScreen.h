// GameStatsScreen: the screen that closes a chapter: the statistics of a set are counted up one after another in
// their text items with a ticking sound, a running total of points grows beside them, a statistic that reaches its
// medal threshold fires its event and shows its medal, and the total is fired as the final event.
#pragma once

#include "data/AbstractClassInstance.h"
#include "data/classes/GameStatsClasses.h"
#include "engine/Ref.h"
#include "tools/DelayState.h"
#include "tools/GenericScreen.h"
#include "tools/StaticState.h"

#include <map>
#include <string>

class GameStats;

class GameStatsScreen : public VelmarisClassInstance<GameStatsScreenClass>, public GenericScreen {
public:
    // Base of every state. The screen's isStopped and isFinished ask the current state, and a
    // state counts as running unless it overrides them.
    class GameStatsScreenState : public StaticState<GameStatsScreen> {
    public:
        virtual bool isStopped() { return false; }
        virtual bool isFinished() { return false; }
    };
    using Delay = DelayState<GameStatsScreenState>;

    // The state before play: stopped but not finished.
    class GameStatsScreenInactiveState : public GameStatsScreenState {
    public:
        bool isStopped() override { return true; }
    };
    class GameStatsScreenDelayState : public Delay {
    public:
        void enter() override;
        void onDelayDone() override;
    };
    class GameStatsScreenPreStatDelayState : public Delay {
    public:
        void enter() override;
        void onDelayDone() override;
    };
    // Counts one statistic over its delay, with the score and shown ranges starting at 0.
    // lastShown detects whole-number crossings for ticks, lastCounted detects the threshold
    // crossing for the medal, and finished is set by onDelayDone and read at the end of update.
    class GameStatsScreenDoingStatState : public Delay {
    public:
        void enter() override;
        void update(float dt) override;
        // Only flags the end; update does the bookkeeping so the last values are drawn before the
        // state changes.
        void onDelayDone() override { finished = true; }

        float scoreStart = 0.0f;
        float scoreEnd = 0.0f;
        float shownStart = 0.0f;
        float shownEnd = 0.0f;
        float lastShown = 0.0f;
        float lastCounted = 0.0f;
        float threshold = 0.0f;
        bool finished = false;
    };
    class GameStatsScreenPostStatDelayState : public Delay {
    public:
        void enter() override;
        void onDelayDone() override;
    };
    class GameStatsScreenPostAllStatsDelayState : public Delay {
    public:
        void enter() override;
        void onDelayDone() override;
    };
    class GameStatsScreenDoneState : public GameStatsScreenState {
    public:
        void enter() override;
        bool isStopped() override { return true; }
        bool isFinished() override { return true; }
    };

    // The fixed step of the sequence.
    static constexpr float kStep = 0.033333335f;

    explicit GameStatsScreen(GameStatsScreenClass* statsClass);
    ~GameStatsScreen() override;

    static AbstractClassInstance* create(IBaseDataClass& dataClass, engine::PersistKey* key);
    static void registerFactory();

    void setStats(GameStats* stats);
    GameStats* getStats() const { return m_stats.get(); }
    void setTitle(const std::string& title);
    void showScore(float extra);
    void setSpeed(float speed) { m_speed = speed; }
    float getTotal() const { return m_total; }

    std::string getClassName() override { return "GameStatsScreen"; }
    void play() override;
    // stop only pauses, play resumes, and reset does nothing.
    void stop() override { m_paused = true; }
    void reset() override {}
    // Stopped in the inactive and done states, finished only in done. A pause makes isPlaying
    // false without changing either.
    bool isStopped() override { return m_machine.current ? m_machine.current->isStopped() : false; }
    bool isFinished() override { return m_machine.current ? m_machine.current->isFinished() : false; }
    bool isPlaying() override { return !isStopped() && !isFinished() && !m_paused; }
    void update(engine::UpdateContext* ctx) override;
    // The sequence for dt seconds (what update does with the context's dt).
    void advance(float dt) override;

    // The states are members the machine points at. Declared before m_machine, they are
    // constructed before it and destroyed after it.
    GameStatsScreenInactiveState inactiveState;
    GameStatsScreenDelayState delayState;
    GameStatsScreenPreStatDelayState preStatDelayState;
    GameStatsScreenDoingStatState doingStatState;
    GameStatsScreenPostStatDelayState postStatDelayState;
    GameStatsScreenPostAllStatsDelayState postAllStatsDelayState;
    GameStatsScreenDoneState doneState;

private:
    const DisplayStatDesc* currentStat() const;
    float evaluate(const std::string& operand) const;
    void fireAt(const std::string& events, engine::Component* at, bool centre, int value);
    void setState(GameStatsScreenState* state) { m_machine.setState(state); }

    // Index into the class's displayStats; a value past the end means no statistic is left.
    size_t m_current = 0;
    engine::Ref<GameStats> m_stats;
    // Points of the finished statistics; play does not reset it.
    float m_total = 0.0f;
    float m_speed = 1.0f;
    bool m_paused = false;
    bool m_done = false;
    // Maps each won medal's component to the seconds left before it is shown.
    std::map<engine::Component*, float> m_medalDelays;
    // Time under one step, carried between advance calls.
    float m_stepTime = 0.0f;
    // Sound of the last tick requested during an advance, empty for none. It is played and cleared
    // at the end of advance, together with m_pendingPitch.
    std::string m_pendingTick;
    float m_pendingPitch = 1.0f;
    StaticStateMachine<GameStatsScreenState> m_machine{this};
};
