// A recording stand-in for a cell as its image layers see it: the class it reads, the level it reaches, the view
// groups it is asked to switch, the objects it is asked to track and the positions its state is handed.
#pragma once

#include "engine/Vector2.h"
#include "game/IGameCell.h"

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class FakeGameCell : public IGameCell {
public:
    CellClass* cellClass = nullptr;
    INormalGameLevel* level = nullptr;
    std::vector<std::pair<std::string, bool>> viewModeCalls;
    std::vector<std::pair<const void*, bool>> trackCalls;
    std::vector<engine::Vector2<float>> notifiedPositions;
    std::string cloneSpawn;

    CellClass* getCellClass() override { return cellClass; }
    bool setViewMode(const std::string& name, bool on) override {
        viewModeCalls.emplace_back(name, on);
        return true;
    }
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
    void onRemoved() override {}
    void playSoundEvent(const std::string&) override {}
    void lightningZapped(const std::string&) override {}
    void detachFromLevel() override {}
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

private:
    bool m_settled = true;
};

} // namespace testsupport
