// A recording stand-in for a cell as its image layers see it: the class it reads, the level it reaches, the view
// groups it is asked to switch, the objects it is asked to track and the positions its state is handed. FakePotCell
// is the same cell as its pot sees it: counted, with three scene layers, recording what the pot asks of it.
#pragma once

#include "data/Direction.h"
#include "engine/Object.h"
#include "engine/Vector2.h"
#include "game/board/IGameCell.h"
#include "tools/LayeredSceneObjectMixin.h"

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// A cell that records five kinds of calls (view groups, tracking, state positions, turns and its
// class and level) and answers every other question as an idle, settled cell that takes part in
// nothing.
class FakeGameCell : public IGameCell {
public:
    CellClass* cellClass = nullptr;
    INormalGameLevel* level = nullptr;
    std::vector<std::pair<std::string, bool>> viewModeCalls;
    std::vector<std::pair<const void*, bool>> trackCalls;
    std::vector<engine::Vector2<float>> notifiedPositions;
    int turns = 0;
    std::string cloneSpawn;
    std::string className;

    CellClass* getCellClass() override { return cellClass; }
    // Every switch is accepted and logged with its name and on/off value.
    bool setViewMode(const std::string& name, bool on) override {
        viewModeCalls.emplace_back(name, on);
        return true;
    }
    // The value is read as an engine::Vector2<float>, so callers must pass a pointer to one.
    void notifyState(const void* value) override {
        notifiedPositions.push_back(*static_cast<const engine::Vector2<float>*>(value));
    }
    INormalGameLevel* getLevel() override { return level; }
    void trackObject(const void* object, bool add) override { trackCalls.emplace_back(object, add); }

    // The rest answers as an idle cell that nothing asks for.
    void onAttached() override {}
    void condemn() override {}
    void crush() override {}
    Direction* getDirection() override { return nullptr; }
    IPathHost* asPathHost() override { return nullptr; }
    IEnergyCell* asEnergyCell() override { return nullptr; }
    IKrakenCell* asKrakenCell() override { return nullptr; }
    IPotContents* asPotContents() override { return nullptr; }
    ILayeredSceneObject* asSceneObject() override { return nullptr; }
    bool matchesColour(const std::string&) override { return false; }
    void startPreview(IUnlockProcessor*) override {}
    void endPreview() override {}
    void reserveForSparkle() override {}
    bool isUnlocking() override { return false; }
    // Points at a member that starts true, so code reading the flag sees a settled cell; the
    // pointer is valid only while the cell lives.
    bool* getSettledFlag() override { return &m_settled; }
    bool isSwitchable() override { return false; }
    bool isIdle() override { return true; }
    void onClick(int) override {}
    void setIdle() override {}
    void setInactive() override {}
    bool isPreviewing() override { return false; }
    bool canPreview() override { return false; }
    void setClashState(bool, bool) override {}
    bool isCrushable() override { return false; }
    IUnlockProcessor* getOwner() override { return nullptr; }
    void reward(const std::string&) override {}
    void clearReward() override {}
    void setRewardDelay(float) override {}
    void hurryReward() override {}
    void notifyCounted() override {}
    bool countsForGoal() override { return false; }
    bool isMoving() override { return false; }
    bool canBeReplaced() override { return false; }
    void onTurnEnded() override {}
    void onTurn() override { ++turns; }
    void onRemoved() override {}
    void playSoundEvent(const std::string&) override {}
    void lightningZapped(const std::string&) override {}
    void detachFromLevel() override {}
    // Both getters return references to members, empty unless a test fills them, which stay valid
    // while the cell lives.
    const std::string& getCloneSpawnClass() override { return cloneSpawn; }
    bool isIndestructible() override { return false; }
    ITooltipFocus* asTooltipFocus() override { return nullptr; }
    bool isZapped() override { return false; }
    bool isMinotaurCrushable() override { return false; }
    bool canFall() override { return false; }
    void startTimeBomb(const engine::RandomRange&) override {}
    void onLevelDone(float, float) override {}
    void setLevelDoneDelay(float) override {}
    engine::Vector2<float> getSpawnPoint() override { return {}; }
    void setSpawnPoint(const engine::Vector2<float>&) override {}
    bool isSpawnPointUnset() override { return true; }
    void markRemovedFromLevel() override {}
    void notifyStateFloat(float) override {}
    void onPlacedAtStart() override {}
    void markCrushedByMinotaur() override {}
    void setHighlighted(bool) override {}
    bool isMedusaZappable() override { return false; }
    std::string getDebugName() override { return "fake"; }
    bool countsInPathLength() override { return false; }
    void buildStatKey(std::string&) override {}
    bool claimForProcessor(IUnlockProcessor*) override { return false; }
    const std::string& getClassName() override { return className; }

private:
    bool m_settled = true;
};

// The pot's view of the same cell: engine::Object provides the reference counting and the mixin
// the scene layers. calls logs the order of the pot's requests, and the callbacks let a test act
// on the pot in the middle of one of them.
class FakePotCell : public engine::Object,
                    public FakeGameCell,
                    public virtual IPotContents,
                    public LayeredSceneObjectMixin {
public:
    // Set to true by the destructor, so a test sees when the last reference went.
    bool* destroyed = nullptr;
    std::vector<std::string> calls;
    IPot* host = nullptr;
    bool idle = true;
    // Answered by refusesSwitch.
    bool refuses = false;
    // Answered by isQuiet for every kind; each kind asked is also kept in quietQueries.
    bool quiet = true;
    std::vector<int> quietQueries;
    bool fadeSwitched = false;
    IPotContents* fadeFrom = nullptr;
    float fadeSpeed = 0.0f;
    // Invalid until fall is called, so isFalling is false before that and true afterwards.
    Direction fallDirection = Direction::invalid();
    int condemned = 0;
    int crushed = 0;
    std::vector<int> clicks;
    std::vector<float> updates;
    std::function<void(int)> onClicked;
    std::function<void(float)> onUpdated;
    std::function<void()> onRefreshed;
    std::function<void()> onCrushed;

    // Three scene layers are set up at construction, before any pot can read them.
    FakePotCell() { setLayerCount(3); }
    // The flag is written through the pointer, which must outlive the cell.
    ~FakePotCell() override {
        if (destroyed) {
            *destroyed = true;
        }
    }

    // Both views of the cell.
    IPotContents* asPotContents() override { return this; }
    ILayeredSceneObject* asSceneObject() override { return this; }
    IGameCell* asGameCell() override { return this; }
    // isIdle and isInIdleState both answer from idle, so one field controls both questions.
    bool isIdle() override { return idle; }
    void condemn() override {
        ++condemned;
        calls.push_back("condemn");
    }
    // Logs "crush", runs the callback and then logs "crushed". A missing "crushed" entry shows the
    // callback ended early, and an entry after the pot let the cell go shows it was touched
    // afterwards.
    void crush() override {
        ++crushed;
        calls.push_back("crush");
        if (onCrushed) {
            onCrushed();
        }
        // Touches the cell after the callback, as a cell's own code does, so a pot that let it go shows.
        calls.push_back("crushed");
    }
    // The button is recorded before the callback runs and "clicked" is logged after it, so a
    // callback sees its own click in clicks.
    void onClick(int button) override {
        clicks.push_back(button);
        if (onClicked) {
            onClicked(button);
        }
        calls.push_back("clicked");
    }

    // Always settled, whatever fall was given.
    bool isSettled() override { return true; }
    void fall(const Direction& direction) override {
        fallDirection = direction;
        calls.push_back("fall");
    }
    bool isFalling() override { return fallDirection.isValid(); }
    void attachToPot() override { calls.push_back("attach"); }
    void detachFromPot() override { calls.push_back("detach"); }
    // dt is recorded, then the callback runs, then "updated" is logged.
    void update(float dt) override {
        updates.push_back(dt);
        if (onUpdated) {
            onUpdated(dt);
        }
        calls.push_back("updated");
    }
    // Here the log entry comes before the callback, the reverse of update, crush and onClick.
    void refreshView() override {
        calls.push_back("refreshView");
        if (onRefreshed) {
            onRefreshed();
        }
    }
    void onPlacedAtStart() override { calls.push_back("placedAtStart"); }
    void onMouseEnter() override { calls.push_back("enter"); }
    void onMouseLeave() override { calls.push_back("leave"); }
    void onWheel(int steps) override { calls.push_back("wheel " + std::to_string(steps)); }
    IPot* getHost() override { return host; }
    // Both stores the pot and logs it; getHost answers the stored pot.
    void setHost(IPot* pot) override {
        host = pot;
        calls.push_back("setHost");
    }
    // Recorded in fields but not in calls; once set, isFadeSwitching stays true because nothing
    // clears it.
    void fadeSwitchFrom(IPotContents* old, float speed) override {
        fadeSwitched = true;
        fadeFrom = old;
        fadeSpeed = speed;
    }
    bool isFadeSwitching() override { return fadeSwitched; }
    bool refusesSwitch() override { return refuses; }
    bool isQuiet(int kind) override {
        quietQueries.push_back(kind);
        return quiet;
    }
    void onPotCleared(std::set<IGameCell*>&) override {}
    bool isInIdleState() override { return idle; }
    bool isHovered() override { return false; }
    using LayeredSceneObjectMixin::debugDraw;
};

} // namespace testsupport
