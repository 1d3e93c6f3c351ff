// JackpotChest: the bonus chest beside the coin scale in untimed game modes. A level that uses it holds jackpots;
// reaching the coin goal with jackpots left pops its lock and opens it, running out of them loses it (it falls off
// the screen and time cells turn into bonus cells), and a freeze reward ices it over so that extra hits are needed.
#pragma once

#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Vector2.h"
#include "tools/StaticState.h"

class GenericScreen;
class VelmarisScoringEvent;

namespace engine {
class AnimatedImage;
class Component;
} // namespace engine

class JackpotChest : public engine::Object {
public:
    class JackpotChestState : public StaticState<JackpotChest> {
    public:
        virtual bool isIdle() { return false; }
        virtual bool isOpen() { return false; }
        virtual bool isDisabled() { return false; }
    };
    class JackpotIdleState : public JackpotChestState {
    public:
        bool isIdle() override { return true; }
    };
    class JackpotOpeningState : public JackpotChestState {
    public:
        void enter() override;
        void update(float dt) override;
    };
    class JackpotOpenState : public JackpotChestState {
    public:
        bool isOpen() override { return true; }
    };
    // Falling off the screen.
    class JackpotDisablingState : public JackpotChestState {
    public:
        void enter() override;
        void update(float dt) override;
        bool isDisabled() override { return true; }
    };
    class JackpotDisabledState : public JackpotChestState {
    public:
        void enter() override;
        void update(float dt) override;
        void exit() override;
        bool isDisabled() override { return true; }
    };
    // Fading in for a new level.
    class JackpotResettingState : public JackpotChestState {
    public:
        void enter() override;
        void update(float dt) override;
    };

    // The chest falls until its group is this far down the 600-pixel screen.
    static constexpr float kFallenY = 750.0f;
    static constexpr float kFallGravity = 1000.0f;
    static constexpr float kFallLift = -300.0f;
    // The ice fades in over 2/3 s.
    static constexpr float kIceFadeRate = 1.5f;

    JackpotChest();
    // A held lock-pop event is killed before it is let go.
    ~JackpotChest() override;
    JackpotChest(const JackpotChest&) = delete;
    JackpotChest& operator=(const JackpotChest&) = delete;

    // Once, from the HUD's build: takes "jackpotgroup", "chestglow", "chestlock", "chestanim" (an animation) and
    // "chestfreeze" from the HUD screen (each may be missing; a missing animation counts as stopped) and rests idle.
    void attach(GenericScreen* hudScreen);
    void update(float dt);
    // A level attaches: the chest thaws silently and fades in again.
    void reset();
    // The jackpots ran out: the character's "losechest", and the chest falls unless it is already lost.
    void lose();
    // The lock pops with the scoring event "chestlockpop", held until the HUD clears it; once per held event.
    void popLock();
    // The chest thaws (with sound and ice debris), pops its lock unless it has and plays its opening.
    void open();
    // freeze: a frozen chest gains a hit, else it freezes with two. Thaw: a hit is taken off; the chest thaws at
    // the last hit, or at once when forced, with "timerfreezebreak" and "icedebris" when effects is set.
    void setFrozen(bool freeze, bool effects, bool force);
    // Kills and lets go of a held lock-pop event (the HUD's clearChestLockPop).
    void clearLockPop();
    void setState(JackpotChestState* state) { m_machine.setState(state); }
    JackpotChestState* getState() const { return m_machine.getState(); }

    bool isEnabled() const { return enabled; }
    bool isFrozen() const { return m_frozen; }
    int getHitsLeft() const { return m_hitsLeft; }
    float getFreezeLevel() const { return m_freezeLevel; }
    bool isTooltipShown() const { return m_tooltipShown; }
    VelmarisScoringEvent* getLockPopEvent() const { return m_lockPop.get(); }
    engine::Component* getGroup() const { return m_group.get(); }
    const engine::Vector2<float>& getHomePosition() const { return m_home; }
    const engine::Vector2<float>& getFallSpeed() const { return m_fallSpeed; }

    // Set by the level from its class ("usejackpotchest") when it attaches; cleared on attach and when the chest is
    // lost.
    bool enabled = false;
    // Set by the HUD when it shows the jackpot count; the tooltip "bonuschesttooltip" is then offered once.
    bool tooltipArmed = false;
    float groupTargetOpacity = 0.0f;

    JackpotIdleState idleState;
    JackpotOpeningState openingState;
    JackpotOpenState openState;
    JackpotDisablingState disablingState;
    JackpotDisabledState disabledState;
    JackpotResettingState resettingState;

private:
    void thawSilently();
    void replaceTimeCells();
    // The chest's animation plays (a missing one never does).
    bool isAnimPlaying() const;
    void rewindAnim();

    // Held so that its effects can be killed when the chest is reset or goes away.
    engine::Ref<VelmarisScoringEvent> m_lockPop;
    bool m_tooltipShown = false;
    engine::Vector2<float> m_home{0.0f, 0.0f};
    engine::Ref<engine::Component> m_group;
    engine::Ref<engine::Component> m_glow;
    engine::Ref<engine::Component> m_lock;
    engine::Ref<engine::Component> m_freeze;
    engine::Ref<engine::AnimatedImage> m_anim;
    float m_freezeLevel = 0.0f;
    bool m_frozen = false;
    int m_hitsLeft = 0;
    engine::Vector2<float> m_fallSpeed{0.0f, 0.0f};
    StaticStateMachine<JackpotChestState> m_machine{this};
};
