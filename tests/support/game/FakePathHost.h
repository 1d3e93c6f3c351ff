// A recording stand-in for a cell that carries a path segment, as the segment sees it: its neighbours on the six
// board sides, its path tag, the energy and sparkle news it receives, and a cell whose stability, movement,
// owner, direction and indestructibility a test sets.
#pragma once

#include "engine/Container.h"
#include "engine/Ref.h"
#include "game/board/ICellPathSegment.h"
#include "game/board/IPathHost.h"
#include "tests/support/game/FakeGameCell.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class FakeSegmentCell : public FakeGameCell {
public:
    bool stable = true;
    bool moving = false;
    bool unlocking = false;
    bool indestructible = false;
    IUnlockProcessor* owner = nullptr;
    Direction direction = Direction::fromIndex(0);
    IPathHost* host = nullptr;
    std::string name = "cell";
    // The last clash state set, and every sound event played.
    std::pair<bool, bool> clash{false, false};
    std::vector<std::string> sounds;
    // What an unlock processor did to the cell: the reward delays it set, its hurries, its releases.
    std::vector<float> rewardDelays;
    int hurries = 0;
    int releases = 0;
    bool advancesMeter = false;
    bool countsInLength = false;
    bool replaceable = false;

    bool canPreview() override { return stable; }
    bool isMoving() override { return moving; }
    bool isUnlocking() override { return unlocking; }
    bool isIndestructible() override { return indestructible; }
    IUnlockProcessor* getOwner() override { return owner; }
    Direction* getDirection() override { return &direction; }
    IPathHost* asPathHost() override { return host; }
    void setClashState(bool clashing, bool low) override { clash = {clashing, low}; }
    void playSoundEvent(const std::string& event) override { sounds.push_back(event); }
    std::string getDebugName() override { return name; }
    void setRewardDelay(float seconds) override { rewardDelays.push_back(seconds); }
    void hurryReward() override { ++hurries; }
    void clearReward() override { ++releases; }
    bool countsForGoal() override { return advancesMeter; }
    bool countsInPathLength() override { return countsInLength; }
    bool canBeReplaced() override { return replaceable; }
};

class FakePathHost : public IPathHost {
public:
    FakePathHost() { cell.host = this; }
    // As a cell does: the segment forgets its host before it is let go. Virtual: the benchmarks derive hosts of their
    // own from it, and the tests own it through its own type.
    virtual ~FakePathHost() {
        if (segment) {
            segment->detachHost();
        }
    }
    FakePathHost(const FakePathHost&) = delete;
    FakePathHost& operator=(const FakePathHost&) = delete;

    FakeSegmentCell cell;
    engine::Ref<ICellPathSegment> segment;
    IPathHost* neighbours[6] = {};
    std::string pathTag;
    int dirtyMarks = 0;
    // When set, every sparkle notice is noted there as "entered NAME", "crossed NAME", "exited NAME", "left NAME".
    std::vector<std::string>* journal = nullptr;
    // The host of the walk's start and the length of its path, for every activation walk that arrived.
    std::vector<std::pair<IPathHost*, size_t>> energizedBy;
    engine::Ref<engine::Container> pathLayer{new engine::Container("path")};

    // Gives the host its segment as a cell does: host first, then the shape, then the picture.
    void carry(ICellPathSegment* made, const PathId& id) {
        if (segment) {
            segment->detachHost();
        }
        segment = made;
        made->setHost(this);
        made->setPathId(id);
        if (ISceneObject* const object = made->asObject()) {
            pathLayer->addChild(object->getComponent());
        }
    }

    ICellPathSegment* getActiveSegment() override { return segment && segment->isActive() ? segment.get() : nullptr; }
    ICellPathSegment* getSegment() override { return segment.get(); }
    void setPathTag(const std::string& tag) override { pathTag = tag; }
    IPathHost* getNeighbourSegment(const Direction& side) override {
        return side.isValid() ? neighbours[side.index()] : nullptr;
    }
    Direction getFrameDirection() override { return Direction::fromIndex(0); }
    void onSegmentEnergized(IPathHost* from, const ICellPathSegment::SegmentList& path) override {
        energizedBy.emplace_back(from, path.size());
    }
    void onSparkleEntered(IUnlockProcessor*) override { note("entered"); }
    void onSparkleCrossed(IUnlockProcessor*) override { note("crossed"); }
    void onSparkleExited(IUnlockProcessor*) override { note("exited"); }
    void onSparkleNotice(IUnlockProcessor*) override { note("left"); }
    void reserveForSparkle(IUnlockProcessor*) override {}
    void refreshEndpoints(IUnlockProcessor*) override {}
    engine::Container* getPathLayer() override { return pathLayer.get(); }
    engine::Container* getSceneParent() override { return pathLayer.get(); }
    IGameCell* asGameCell() override { return &cell; }
    IDynamicPathHost* asDynamicPathHost() override { return nullptr; }
    void setPathDirty() override { ++dirtyMarks; }

private:
    void note(const char* what) {
        if (journal) {
            journal->push_back(std::string(what) + " " + cell.name);
        }
    }
};

} // namespace testsupport
