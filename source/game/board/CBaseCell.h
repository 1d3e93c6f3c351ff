// CBaseCell: the game piece in a pot of the board, the base of every cell kind. It owns the cell's orientation,
// its image-layer stacks, its named states, hover and lifetime, and the bookkeeping of rewards and replacement.
#pragma once

#include "data/AbstractClassInstance.h"
#include "data/Direction.h"
#include "data/classes/CellClass.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/sigslot.h"
#include "game/ITooltipFocus.h"
#include "game/board/CellImageLayerStack.h"
#include "game/board/IGameCell.h"
#include "game/level/ICellReward.h"
#include "tools/LayeredSceneObjectMixin.h"
#include "tools/StaticState.h"

#include <set>
#include <string>
#include <vector>

class ICellPathSegment;
struct CellEffectEntry;

// IGameCell and IPotContents both have onClick(int) with different meanings (a click from the pot may be the
// developer's debug click); these views give each its own name in the cell.
class GameCellView : public virtual IGameCell {
public:
    void onClick(int button) final { onCellClick(button); }
    virtual void onCellClick(int button) = 0;

protected:
    ~GameCellView() = default;
};

class PotContentsView : public virtual IPotContents {
public:
    void onClick(int button) final { onPotClick(button); }
    virtual void onPotClick(int button) = 0;

protected:
    ~PotContentsView() = default;
};

class CBaseCell : public VelmarisClassInstance<CellClass>,
                  public GameCellView,
                  public engine::Object,
                  public PotContentsView,
                  public LayeredSceneObjectMixin,
                  public sigslot::HasSlots,
                  public virtual ITooltipFocus {
public:
    class GameCellState : public StaticState<CBaseCell> {
    public:
        virtual bool isZappable() { return false; }
        virtual bool isRewarding() { return false; }
        virtual void debugDraw(engine::DrawContext*) {}
        virtual void onClick(int) {}
        virtual bool isIdle() { return false; }
        virtual bool isFalling() { return false; }
        virtual bool isCondemned() { return false; }
        virtual bool isUnlocking() { return false; }
        virtual bool isPreviewing() { return false; }
        virtual void setFallDirection(const Direction&) {}
        virtual bool isBusy() { return false; }
        virtual const char* getDebugName() { return "BASE!"; }
        virtual void reservedHook() {}
        virtual void reserveForSparkle() {}
        virtual bool canPreview() { return true; }
        virtual void hurryReward() {}
        virtual bool canBeReplaced() { return true; }
        virtual void notify(const void*) {}
        virtual bool isCrushable() { return true; }
        virtual void finish(const std::string&) {}
        virtual bool isFadeSwitching() { return false; }
        virtual bool isRotating() { return false; }
        virtual void notifyFloat(float) {}
    };

    class InactiveState : public GameCellState {
    public:
        void enter() override;
        bool isZappable() override { return true; }
        bool canBeReplaced() override { return true; }
        bool canPreview() override { return false; }
        bool isCrushable() override { return false; }
        const char* getDebugName() override { return "Inactive!"; }
    };

    class IdleState : public GameCellState {
    public:
        void enter() override;
        void exit() override;
        void update(float dt) override;
        void onClick(int button) override;
        bool isZappable() override { return true; }
        bool isIdle() override { return true; }
        const char* getDebugName() override { return "Idle"; }
    };

    class RotatingState : public GameCellState {
    public:
        void enter() override;
        void exit() override;
        void update(float dt) override;
        void onClick(int button) override;
        void finish(const std::string&) override;
        bool isBusy() override { return true; }
        bool canPreview() override { return false; }
        bool isRotating() override { return true; }
        const char* getDebugName() override { return "Rotating"; }

        // Further clicks are taken while less than this is left to turn.
        static constexpr float kPendingCap = 3.2f;

        Direction steps;
        float pending = 0.0f;
        float angle = 0.0f;
    };

    class FallingState : public GameCellState {
    public:
        void enter() override;
        void exit() override;
        void update(float dt) override;
        void setFallDirection(const Direction& d) override;
        void finish(const std::string&) override;
        bool isZappable() override { return true; }
        bool isFalling() override { return true; }
        bool canPreview() override { return false; }
        const char* getDebugName() override { return "Falling"; }
        // One fixed step; true when the cell has landed.
        bool step();

        static constexpr float kStep = 1.0f / 30.0f;

        float acceleration = 0.0f;
        Direction direction = Direction::invalid();
        float settleTime = 0.0f;
        float speed = 0.0f;
        float accumulator = 0.0f;
    };

    class PreviewingState : public GameCellState {
    public:
        void enter() override;
        void exit() override;
        void onClick(int button) override;
        void reserveForSparkle() override;
        bool isPreviewing() override { return true; }
        bool isBusy() override { return true; }
        bool canBeReplaced() override { return false; }
        bool isCrushable() override { return false; }
        const char* getDebugName() override { return "Previewing"; }
    };

    class SparkleWaitingState : public GameCellState {
    public:
        void enter() override;
        void exit() override;
        void update(float dt) override;
        void reserveForSparkle() override { ++reservations; }
        bool isUnlocking() override { return true; }
        bool isBusy() override { return true; }
        bool canPreview() override { return false; }
        bool canBeReplaced() override { return false; }
        bool isCrushable() override { return false; }
        const char* getDebugName() override { return "SparkleWaiting"; }

        bool firstSeen = false;
        bool secondSeen = false;
        int reservations = 0;
    };

    class RewardState : public GameCellState {
    public:
        void enter() override;
        void exit() override;
        void update(float dt) override;
        void hurryReward() override { hurry = true; }
        void notifyFloat(float value) override { fallback = value; }
        bool isRewarding() override { return true; }
        bool isUnlocking() override { return true; }
        bool isBusy() override { return true; }
        bool canPreview() override { return false; }
        bool canBeReplaced() override { return !reward || reward->isReady(); }
        bool isCrushable() override { return false; }
        const char* getDebugName() override { return "Reward"; }
        void finishReward();

        static constexpr float kFallback = 30.0f;

        engine::Ref<ICellReward> reward;
        bool hurry = false;
        // The reward has been told to give; it pays once.
        bool given = false;
        float fallback = kFallback;
    };

    class CondemnedState : public GameCellState {
    public:
        void enter() override;
        void exit() override;
        bool isCondemned() override { return true; }
        bool isBusy() override { return true; }
        bool canPreview() override { return false; }
        bool isCrushable() override { return false; }
        const char* getDebugName() override { return "Condemned"; }
    };

    class FadeSwitchingState : public GameCellState {
    public:
        void enter() override;
        void exit() override;
        void update(float dt) override;
        bool isBusy() override { return true; }
        bool canPreview() override { return false; }
        bool isCrushable() override { return false; }
        bool isFadeSwitching() override { return true; }
        const char* getDebugName() override { return "FadeSwitching"; }
        // The fade-switch state's answer beside the other state queries; no caller asks it today.
        virtual bool isSwitchingIn() { return true; }

        bool done = false;
        float fadeTime = 0.0f;
        float stagger = 0.0f;
        float elapsed = 0.0f;
        float layerAlphas[3] = {0.0f, 0.0f, 0.0f};
        std::vector<engine::Ref<engine::Component>> savedChildren[3];
    };

    class TimeBombState : public GameCellState {
    public:
        void enter() override;
        void exit() override;
        void update(float dt) override;
        bool isBusy() override { return true; }
        bool canPreview() override { return false; }
        bool isCrushable() override { return false; }
        const char* getDebugName() override { return "Timebomb"; }
        void armTimer(const engine::RandomRange& range);

        float timer = 0.0f;
    };

    explicit CBaseCell(CellClass* cellClass);
    ~CBaseCell() override;

    // Primary operations.
    virtual void emitSegmentChanged();
    virtual void playClassEffects();
    virtual void reset();
    virtual std::string getRewardName() { return m_rewardName; }
    virtual void finishState(const std::string& name);
    virtual bool showsHighlight();
    virtual bool canFallTo(const Direction& direction);
    // The direction cells fall in: the level's, else down.
    Direction getFallDirection();
    // Whether the cell would drop at once if it stood idle: its class can fall and the next pot that way is free.
    bool hasRoomToFall();
    virtual void playSoundLoops(const std::string& name);
    virtual void stopSoundLoops(const std::string& name);
    virtual void onIdleEnter() {}
    virtual void onIdleExit() {}
    virtual void onRotateStart() {}
    virtual void onRotated(const Direction& /*steps*/) {}
    virtual void onRotateEnd() {}
    virtual void onFallStart() {}
    virtual void onFallEnd() {}
    virtual void onPreviewStart() {}
    virtual void onPreviewEnd() {}
    virtual void onSparkleWaitStart() {}
    virtual void onSparkleWaitFirstUpdate() {}
    virtual void onSparkleWaitSecondUpdate() {}
    virtual void onSparkleWaitEnd() {}
    virtual void onRewardStart() {}
    virtual void onRewardEnd() {}
    virtual void onCondemnedEnter() {}
    virtual void onCondemnedExit() {}
    virtual void onFadeSwitchStart() {}
    virtual void onFadeSwitchEnd() {}
    virtual void reservedHook1() {}
    virtual void reservedHook2() {}
    // The state of that name (case-sensitive), or null.
    virtual GameCellState* getState(const std::string& name);
    // Exits the current state and enters the named one (again, when it is current); null for an unknown name.
    virtual GameCellState* setState(const std::string& name);

    // IGameCell.
    CellClass* getCellClass() override { return getDataClass(); }
    void onAttached() override {}
    void condemn() override;
    void crush() override;
    Direction* getDirection() override { return &m_direction; }
    bool setViewMode(const std::string& name, bool on) override;
    IPathHost* asPathHost() override { return nullptr; }
    IEnergyCell* asEnergyCell() override { return nullptr; }
    IKrakenCell* asKrakenCell() override { return nullptr; }
    IPotContents* asPotContents() override { return this; }
    ILayeredSceneObject* asSceneObject() override { return this; }
    bool matchesColour(const std::string&) override { return false; }
    void startPreview(IUnlockProcessor* owner) override;
    void endPreview() override;
    void reserveForSparkle() override;
    bool isUnlocking() override { return m_current ? m_current->isUnlocking() : false; }
    bool* getSettledFlag() override { return &m_settledFlag; }
    bool isSwitchable() override;
    bool isIdle() override { return m_current ? m_current->isIdle() : true; }
    void onCellClick(int button) override;
    void setIdle() override { setState("idle"); }
    void setInactive() override { setState("inactive"); }
    bool isPreviewing() override { return m_current ? m_current->isPreviewing() : false; }
    bool canPreview() override { return m_current ? m_current->canPreview() : false; }
    void setClashState(bool clash, bool low) override;
    bool isCrushable() override { return m_current ? m_current->isCrushable() : false; }
    IUnlockProcessor* getOwner() override;
    void reward(const std::string& colour) override;
    void clearReward() override;
    void setRewardDelay(float seconds) override { m_rewardDelay = seconds; }
    void hurryReward() override;
    void notifyCounted() override;
    bool countsForGoal() override { return getCellClass()->advancesPathMeter; }
    bool isMoving() override { return false; }
    bool canBeReplaced() override { return m_current ? m_current->canBeReplaced() : true; }
    void notifyState(const void* value) override;
    void onTurnEnded() override {}
    void onTurn() override {}
    void onRemoved() override {}
    void playSoundEvent(const std::string& event) override;
    void lightningZapped(const std::string& name) override;
    void detachFromLevel() override { m_level = nullptr; }
    INormalGameLevel* getLevel() override;
    const std::string& getCloneSpawnClass() override { return getCellClass()->cloneSpawn; }
    bool isIndestructible() override { return getCellClass()->indestructable; }
    ITooltipFocus* asTooltipFocus() override { return this; }
    bool isZapped() override { return m_zapped; }
    bool isMinotaurCrushable() override;
    bool canFall() override { return getCellClass()->canFall; }
    void startTimeBomb(const engine::RandomRange& range) override;
    void onLevelDone(float delay, float speed) override;
    void setLevelDoneDelay(float delay) override;
    engine::Vector2<float> getSpawnPoint() override { return m_spawnPoint; }
    void setSpawnPoint(const engine::Vector2<float>& point) override;
    bool isSpawnPointUnset() override { return m_spawnPointUnset; }
    void markRemovedFromLevel() override { m_removedFromLevel = true; }
    void notifyStateFloat(float value) override;
    void onPlacedAtStart() override {}
    void markCrushedByMinotaur() override { m_crushedByMinotaur = true; }
    void setHighlighted(bool on) override { m_highlighted = on ? 1 : 0; }
    bool isMedusaZappable() override;
    std::string getDebugName() override;
    bool countsInPathLength() override { return getCellClass()->countInPathLength; }
    void buildStatKey(std::string&) override {}
    void trackObject(const void* object, bool add) override;
    bool claimForProcessor(IUnlockProcessor*) override { return false; }
    const std::string& getClassName() override { return getCellClass()->name; }

    // IPotContents.
    IGameCell* asGameCell() override { return this; }
    bool isSettled() override;
    void fall(const Direction& direction) override;
    bool isFalling() override { return m_current ? m_current->isFalling() : false; }
    void attachToPot() override;
    void detachFromPot() override;
    void update(float dt) override;
    void refreshView() override {}
    void onPotClick(int button) override;
    void onMouseEnter() override;
    void onMouseLeave() override;
    void onWheel(int steps) override;
    IPot* getHost() override { return m_host; }
    void setHost(IPot* pot) override { m_host = pot; }
    bool isFadeSwitching() override { return m_current ? m_current->isFadeSwitching() : false; }
    void fadeSwitchFrom(IPotContents* old, float speed) override;
    bool refusesSwitch() override { return m_switchLocked; }
    bool isQuiet(int kind) override;
    void onPotCleared(std::set<IGameCell*>&) override {}
    bool isInIdleState() override { return m_current == &m_idle; }
    bool isHovered() override { return m_hovered; }

    // ITooltipFocus.
    void attachTooltip(ITooltip* tooltip) override;
    void onTooltipShown(ITooltip*) override {}
    bool onTooltipHidden(ITooltip* tooltip) override;
    engine::Vector2<float> getTooltipAnchor(ITooltip*) override { return getSceneCenter(); }
    bool isReadyForTooltip(ITooltip*) override { return true; }

    // The debug draw goes to the current state.
    void debugDraw(engine::DrawContext* ctx) override;

    // Replacement on crush: the cell class (empty: the colour's or the class's "switchtoonpop"), path class and
    // path id of the cell that takes this one's place.
    void setSwitchTarget(const std::string& cellClass, const std::string& pathClass, const std::string& pathId);
    // Switches the cursor view modes of the cell on or off.
    void updateCursorModes(bool on);
    // The application's effect of that name at the cell's centre; null when none is made.
    engine::Component* showFxAtCentre(const std::string& name);
    // Moves the cell into the fall neighbour pot without a jump on the screen.
    void hopToNeighbour(const Direction& direction);
    // "extra" after a frenzy click, else "primary".
    std::string getRewardVariant() const { return m_extraReward ? "extra" : "primary"; }
    // Takes the cell out of its level (or the current chapter's level); derived cells call it as they go. A cell
    // the level already let go (condemned before it is destroyed) is not taken out twice.
    void removeFromLevel();

    GameCellState* getCurrentState() const { return m_current; }
    CellImageLayerStack* getLayerStack() const { return m_layerStack.get(); }
    const std::string& getColour() const { return m_colour; }
    const std::string& getRewardColour() const { return m_rewardColour; }
    const std::string& getCrushSoundEvent() const { return m_crushSoundEvent; }
    const std::string& getSwitchTargetClass() const { return m_switchTarget[0]; }
    float getLifetime() const { return m_lifetime; }
    float getRotateSpeed() const { return m_rotateSpeed; }
    void setRotateSpeed(float speed) { m_rotateSpeed = speed; }
    // While set, the rotating state goes on with another right-hand step at the end of each step instead of
    // returning to idle, unless the cell has room to fall: then it stops there and drops.
    void setKeepTurning(bool on) { m_keepTurning = on; }
    bool isKeepTurning() const { return m_keepTurning; }
    bool isExtraReward() const { return m_extraReward; }
    bool isSwitchLocked() const { return m_switchLocked; }
    IPotContents* getOldContents() const { return m_oldContents.get(); }
    RotatingState& rotatingState() { return m_rotating; }
    FallingState& fallingState() { return m_falling; }
    RewardState& rewardState() { return m_rewardState; }
    TimeBombState& timeBombState() { return m_timeBomb; }
    FadeSwitchingState& fadeSwitchingState() { return m_fadeSwitching; }
    SparkleWaitingState& sparkleWaitingState() { return m_sparkleWaiting; }

    // Emitted with the cell and its active path segment (null without a path) whenever that changes.
    sigslot::signal2<IGameCell*, ICellPathSegment*> segmentChanged;

protected:
    // Enters a state that has no name (condemned, time bomb) in the same steps as setState.
    void enterState(GameCellState* state);
    // The class's energize entry of the reward colour; null when there is none.
    const CellEffectEntry* rewardEntry() const;
    // The display name of a switch target: the cell class's name when one is found, else the target text.
    std::string switchTargetDisplayName(const std::string& target);
    // The angle of a direction in radians; 0 for an invalid one.
    static float directionAngle(const Direction& direction);

    INormalGameLevel* m_level = nullptr;
    bool m_spawnPointUnset = true;
    engine::Vector2<float> m_spawnPoint{0.0f, 0.0f};
    bool m_removedFromLevel = false;
    std::string m_rewardName;
    bool m_crushedByMinotaur = false;
    std::string m_crushSoundEvent = "pop";
    std::string m_switchTarget[3];
    std::set<const void*> m_trackedObjects;
    bool m_statsCounted = false;
    bool m_needsRegistering = true;
    int m_highlighted = 0;
    int m_settleCounter = 1;
    bool m_derivedFlag = false;
    float m_age = 0.0f;
    float m_lifetime = 0.0f;
    bool m_settledFlag = false;
    IPot* m_host = nullptr;
    Direction m_direction;
    engine::Ref<CellImageLayerStack> m_layerStack;
    engine::Ref<engine::Object> m_derivedRef;
    std::string m_colour;
    std::string m_rewardColour;
    std::string m_previewPathImage;
    std::string m_sparklePathImage;
    std::string m_previewView;
    bool m_clash = false;
    bool m_clashLow = false;
    bool m_clashShown = false;
    bool m_counted = false;
    bool m_extraReward = false;
    bool m_hovered = false;
    std::string m_zappedView;
    bool m_zapped = false;
    bool m_levelDonePending = false;
    float m_levelDoneDelay = 0.0f;
    bool m_switchLocked = false;
    bool m_lockAfterSwitch = false;
    float m_rotateSpeed = 0.0f;
    bool m_keepTurning = false;
    ITooltip* m_tooltip = nullptr;

    // Holds the record as long as the cell lives, so a data set popped meanwhile cannot free it.
    engine::Ref<CellClass> m_classRef;

    InactiveState m_inactive;
    IdleState m_idle;
    RotatingState m_rotating;
    FallingState m_falling;
    PreviewingState m_previewing;
    SparkleWaitingState m_sparkleWaiting;
    RewardState m_rewardState;
    CondemnedState m_condemned;
    FadeSwitchingState m_fadeSwitching;
    TimeBombState m_timeBomb;
    float m_rewardDelay = 0.0f;
    engine::Ref<IPotContents> m_oldContents;
    float m_fadeSpeed = 1.0f;
    CBaseCell* m_stateOwner;
    GameCellState* m_current = nullptr;
};
