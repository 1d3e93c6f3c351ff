// A recording stand-in for the level as cells and pots see it: its object list and busy objects, a path-length
// meter at a set point, the cells it is told about (busy marks, registration, owners, class counts), the cells it
// is asked to make (made by a test's maker; null when the test gives none), its spawning pools, a middle pot and the
// stars it is asked to grow, the end requests and private items it is handed, and the board's books (pots,
// owners, class choices). As the chapter sees it, it answers neutrally: a screen, fade level, done flag and result
// a test may set. It records the coins popped into it.
#pragma once

#include "data/Direction.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Vector2.h"
#include "game/board/CellSpawningPool.h"
#include "game/board/IGameCell.h"
#include "game/level/IGameLevel.h"
#include "game/level/INormalGameLevel.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Answers with the two fields a test sets, and getPathLengthMeter hands out the level's own
// instance only while hasMeter is true.
class FakePathLengthMeter : public IPathLengthMeter {
public:
    engine::Vector2<float> centre{0.0f, 0.0f};
    bool lastTierFull = false;
    engine::Vector2<float> getSceneCenter() override { return centre; }
    bool isLastTierFull() override { return lastTierFull; }
};

// Keeps each cell passed to fireCellClickEvent, in call order. The level's onFrenzyCellClicked
// fills frenzyClicks instead, so the two lists show which path a click took.
class FakeClickFrenzyMeter : public IClickFrenzyMeter {
public:
    std::vector<IGameCell*> clicked;
    void fireCellClickEvent(IGameCell* cell) override { clicked.push_back(cell); }
};

// A pool whose cells come from a test's maker. It records the tag set each caller hands it (callers pass an empty
// one to be filled), then fills it with its own tags.
class FakeSpawningPool : public CellSpawningPool {
public:
    // Gives the base a new default pool class; spawnCell below never consults it.
    FakeSpawningPool() : CellSpawningPool(new CellSpawningPoolClass()) {}

    std::function<IGameCell*()> maker;
    // Each spawnCell replaces the caller's whole set with this one, so whatever the caller passed
    // in is gone afterwards.
    std::set<std::string> tags{"__default"};
    // One entry per spawnCell, copied before the caller's set is overwritten, so each entry shows
    // what the caller handed in.
    std::vector<std::set<std::string>> draws;

    // The order is record, then overwrite, then make. For example, a caller passing {} gets
    // {"__default"} back, draws gains {}, and the answer is null unless maker is set.
    IGameCell* spawnCell(std::set<std::string>& drawn) override {
        draws.push_back(drawn);
        drawn = tags;
        return maker ? maker() : nullptr;
    }
};

// Serves as both the normal level and the game level. asGameLevel always returns this object, and
// asNormalLevel returns it only while normal is true. Every answer comes from a public field that
// a test sets, and every call it records goes into a public field that a test reads.
class FakeGameLevel : public engine::Object, public INormalGameLevel, public IGameLevel {
public:
    // One entry per createCell or buildCell call, in call order. A buildCell entry always has flag
    // false.
    struct CellRequest {
        std::string cellClass;
        std::string pathClass;
        std::string pathId;
        bool flag;
        // buildCell (the exact class) rather than createCell.
        bool exact;
    };

    FakePathLengthMeter meter;
    FakeClickFrenzyMeter frenzyMeter;
    // Off makes getPathLengthMeter answer null, so the code under test sees a level without a
    // meter.
    bool hasMeter = true;
    std::vector<engine::Component*> levelObjects;
    int removedObjects = 0;
    // isObjectSetEmpty: this, and no busy objects.
    bool objectSetOpen = true;
    // Keyed by address. Marking an object twice leaves a single entry, so one release frees it
    // however often it was marked.
    std::set<const void*> busyObjects;
    // Every updateObjectSet call, with the release flag first, including duplicates that leave
    // busyObjects unchanged.
    std::vector<std::pair<bool, const void*>> objectSetCalls;
    bool playingNormally = true;
    bool activeProcessor = false;
    bool clickFrenzy = false;
    bool beforeTally = true;
    int refreshEnergyCalls = 0;
    int forEachPotCalls = 0;
    Direction spawnDirection = Direction::fromIndex(3);
    std::vector<CellRequest> cellRequests;
    // Null (the default) makes no cell.
    std::function<IGameCell*(const CellRequest&)> cellMaker;
    // Called for every cell the level is told to register.
    std::function<void(IGameCell*)> onRegister;
    // Called by removeCell, before the cell may go.
    std::function<void(IGameCell*)> onRemove;
    // Searched by findSpawningPool and createSpawningPool. An id missing here answers null, and
    // neither call ever adds a pool.
    std::map<std::string, engine::Ref<CellSpawningPool>> pools;
    // Every id looked up, including the ones that reach findSpawningPool through
    // createSpawningPool.
    std::vector<std::string> poolLookups;
    std::vector<std::string> boardChanges;
    // Raised by every noteBoardChanged; a test's settle loop clears it.
    bool boardChanged = false;
    // Off keeps the reasons out of boardChanges, for long runs.
    bool recordChanges = true;
    // The last flag for each cell. A cell set back to false keeps its entry but no longer counts
    // for hasBusyCells.
    std::map<IGameCell*, bool> busy;
    std::vector<std::pair<IGameCell*, bool>> busyCalls;
    std::vector<IGameCell*> registered, removed, released, counted, frenzyClicks;
    // Written by setCellOwner and erased by releaseCell, so getCellOwner answers null for a
    // released cell.
    std::map<IGameCell*, IUnlockProcessor*> owners;
    // An unknown class starts at zero, so a decClassCount before any incClassCount leaves -1.
    std::map<std::string, int> classCounts;
    // Every setLimitsEnabled flag in order.
    std::vector<bool> substitution;
    std::vector<std::string> spawnRequests;
    std::vector<IGameCell*> meterCells;
    int processorFinishes = 0;
    int coinSpends = 0;
    int backgroundResets = 0;
    int counter = 0;
    ISceneObject* midPot = nullptr;
    int starGrowths = 0;
    // isFadedIn is true from 1.0 upward; 0.5, for example, makes it false. setFadeTarget writes
    // only fadeTarget and never moves this value.
    float fadeLevel = 1.0f;
    // Stays -1 until setFadeTarget is called.
    float fadeTarget = -1.0f;
    // Answers both isPlayOver and isDone.
    bool done = false;
    bool normal = true;
    int endRequests = 0;
    // Held as given: the items of the level's own data set, by name.
    std::vector<std::pair<std::string, IBaseDataItem*>> privateItems;
    GenericScreen* screen = nullptr;
    int highlightClears = 0;
    std::vector<IGameCell*> forwarded;
    // Registered pots in registration order, and those the board replaced.
    std::vector<IPot*> pots, forgottenPots;
    std::vector<std::pair<std::string, bool>> classChoices;
    // Lower-case class name to the class chooseCellClass answers for it.
    std::map<std::string, std::string> conversions;
    bool won = false;
    // Stored by start and never cleared.
    ILevelHost* host = nullptr;
    std::vector<float> updates;
    uint64_t levelId = 1;
    struct CoinPop {
        std::string animation;
        int value;
        engine::Vector2<float> position;
    };
    std::vector<CoinPop> poppedCoins;

    // Always this object, whatever normal says.
    IGameLevel* asGameLevel() override { return this; }

    // IGameLevel, neutrally.
    void update(float dt) override { updates.push_back(dt); }
    void onMouseDown(const engine::Vector2<int>&, int) override {}
    void onMouseMove(const engine::Vector2<int>&) override {}
    void onMouseWheel(const engine::Vector2<int>&, int) override {}
    void debugFinish() override {}
    void attachHUD(VelmarisHUD*) override {}
    void detachHUD() override {}
    std::string getBuildingTierName() override { return std::string(); }
    void setFadeTarget(float target) override { fadeTarget = target; }
    IVelmarisGameMgr* getTooltipHost() override { return nullptr; }
    IBonusGameLevel* asBonusLevel() override { return nullptr; }
    ISceneObject* asSceneObject() override { return nullptr; }
    std::string getLevelIntro() override { return std::string(); }
    void start(ILevelHost* levelHost) override { host = levelHost; }
    bool isPlayOver() override { return done; }
    bool offersContinue() override { return true; }
    bool isWon() override { return won; }
    std::string getSucceedOutro() override { return std::string(); }
    std::string getFailOutro() override { return std::string(); }
    std::string getText3() override { return std::string(); }
    std::string getText4() override { return std::string(); }
    bool countsMoney() override { return true; }
    bool isTimed() override { return false; }
    void reservedOperation1() override {}
    void reservedOperation2() override {}
    std::string getMidasIdleState() override { return "normalidle"; }
    void startMusicNow() override {}
    float getProgress() override { return 0.0f; }
    bool isFadedIn() override { return fadeLevel >= 1.0f; }
    bool isStateActive() override { return true; }
    void selfDestruct() override {}
    std::string takeResultString() override { return std::string(); }
    uint64_t getLevelId() override { return levelId; }
    void copyBuildingTierName(std::string&, std::string&, std::string&, int&) override {}
    void getProhibitedTooltips(std::set<std::string>&) override {}
    // The pointer is to the member meter, so it lives as long as this level.
    IPathLengthMeter* getPathLengthMeter() override { return hasMeter ? &meter : nullptr; }
    void addLevelObject(engine::Component* object) override { levelObjects.push_back(object); }
    // Removes every copy of the object, and counts one removal per call even when the object was
    // not in the list.
    void removeLevelObject(engine::Component* object) override {
        levelObjects.erase(std::remove(levelObjects.begin(), levelObjects.end(), object), levelObjects.end());
        ++removedObjects;
    }
    float getFadeLevel() override { return fadeLevel; }
    INormalGameLevel* asNormalLevel() override { return normal ? this : nullptr; }
    bool isDone() override { return done; }
    bool isObjectSetEmpty() override { return objectSetOpen && busyObjects.empty(); }
    // A release erases the object from busyObjects, and anything else inserts it. The call is
    // logged first either way.
    void updateObjectSet(bool release, const void* object) override {
        objectSetCalls.emplace_back(release, object);
        if (release) {
            busyObjects.erase(object);
        } else {
            busyObjects.insert(object);
        }
    }
    bool isPlayingNormally() override { return playingNormally; }
    // Logged with exact false; the flag is passed through unchanged.
    IGameCell* createCell(const std::string& cellClass, const std::string& pathClass, const std::string& pathId,
                          bool flag) override {
        return request({cellClass, pathClass, pathId, flag, false});
    }
    // Logged with exact true and flag false, so a test can tell it from createCell.
    IGameCell* buildCell(const std::string& cellClass, const std::string& pathClass,
                         const std::string& pathId) override {
        return request({cellClass, pathClass, pathId, false, true});
    }
    // The id is logged before the search, so a failed lookup still appears in poolLookups.
    CellSpawningPool* findSpawningPool(const std::string& id) override {
        poolLookups.push_back(id);
        const auto found = pools.find(id);
        return found == pools.end() ? nullptr : found->second.get();
    }
    Direction getSpawnDirection() override { return spawnDirection; }
    bool isBeforeTally() override { return beforeTally; }
    bool hasActiveProcessor() override { return activeProcessor; }
    bool isClickFrenzy() override { return clickFrenzy; }
    void refreshEnergy() override { ++refreshEnergyCalls; }
    void forEachPot() override { ++forEachPotCalls; }
    void noteBoardChanged(const std::string& why) override {
        boardChanged = true;
        if (recordChanges) {
            boardChanges.push_back(why);
        }
    }
    // Overwrites the cell's flag in busy and also logs each call, so repeated identical calls show
    // up only in busyCalls.
    void setCellBusy(IGameCell* cell, bool on) override {
        busy[cell] = on;
        busyCalls.emplace_back(cell, on);
    }
    void registerCell(IGameCell* cell) override {
        registered.push_back(cell);
        if (onRegister) {
            onRegister(cell);
        }
    }
    // Logs the cell before onRemove runs. It leaves owners and busy untouched, unlike releaseCell,
    // which drops the owner.
    void removeCell(IGameCell* cell) override {
        removed.push_back(cell);
        if (onRemove) {
            onRemove(cell);
        }
    }
    IUnlockProcessor* getCellOwner(IGameCell* cell) override {
        const auto found = owners.find(cell);
        return found == owners.end() ? nullptr : found->second;
    }
    void setCellOwner(IGameCell* cell, IUnlockProcessor* owner) override { owners[cell] = owner; }
    // Erasing a cell that has no owner is harmless and still logs it.
    void releaseCell(IGameCell* cell) override {
        released.push_back(cell);
        owners.erase(cell);
    }
    void onCellCounted(IGameCell* cell) override { counted.push_back(cell); }
    void onFrenzyCellClicked(IGameCell* cell) override { frenzyClicks.push_back(cell); }
    void incClassCount(const std::string& c) override { ++classCounts[c]; }
    void decClassCount(const std::string& c) override { --classCounts[c]; }
    void setLimitsEnabled(bool on) override { substitution.push_back(on); }
    void incCounter() override { ++counter; }
    IClickFrenzyMeter* getClickFrenzyMeter() override { return &frenzyMeter; }
    ISceneObject* getMidPotValue() override { return midPot; }
    void growStars() override { ++starGrowths; }
    void requestEnd() override { ++endRequests; }
    void addPrivateItem(const std::string& name, IBaseDataItem* item) override {
        privateItems.emplace_back(name, item);
    }
    GenericScreen* getScreen() override { return screen; }
    void clearCellHighlights() override { ++highlightClears; }
    void forwardToOwner(IGameCell* cell) override { forwarded.push_back(cell); }
    void registerPot(IPot* pot) override { pots.push_back(pot); }
    // Drops every copy of the pot from pots. The pot goes into forgottenPots even when it was
    // never registered.
    void unregisterPot(IPot* pot) override {
        pots.erase(std::remove(pots.begin(), pots.end(), pot), pots.end());
        forgottenPots.push_back(pot);
    }
    // The requested class in lower case, or the test's converted name for it.
    std::string chooseCellClass(const std::string& requested, bool ignoreCooldowns) override {
        classChoices.emplace_back(requested, ignoreCooldowns);
        // Lower-cases each character through unsigned char, so bytes above 127 reach std::tolower
        // as valid values.
        std::string lower = requested;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        // The lookup key is the lower-cased name, but the mapped value comes back as stored. For
        // example, "Gold" with conversions {"gold": "Silver"} answers "Silver", and with no entry
        // it answers "gold".
        const auto found = conversions.find(lower);
        return found == conversions.end() ? lower : found->second;
    }
    void popCoin(const std::string& animation, int value, const engine::Vector2<float>& position) override {
        poppedCoins.push_back({animation, value, position});
    }

    engine::Vector2<float> getMidPotPosition() override { return engine::Vector2<float>(0.0f, 0.0f); }
    void onProcessorFinished() override { ++processorFinishes; }
    AutoCellLimiterClass* getLimiter(const std::string&, int, const std::string&) override { return nullptr; }
    // Only looks up an existing pool by name; the second argument is ignored, and no pool is ever
    // created.
    CellSpawningPool* createSpawningPool(const std::string& name, const std::string&) override {
        return findSpawningPool(name);
    }
    // True only while at least one cell's last setCellBusy flag was true.
    bool hasBusyCells() override {
        return std::any_of(busy.begin(), busy.end(), [](const auto& entry) { return entry.second; });
    }
    void playBoardSound() override {}
    // Not random: it walks pots in registration order and takes the first ones the predicate
    // accepts. A null predicate accepts every pot. Each accepted pot uses up one of count, even
    // when it is already in chosen.
    int chooseRandomPots(int count, std::set<IPot*>& chosen, PotPredicate predicate, void* context) override {
        const size_t before = chosen.size();
        for (IPot* pot : pots) {
            // A count of zero or less stops the walk before the first pot, so the answer is 0.
            if (count <= 0) {
                break;
            }
            if (!predicate || predicate(pot, context)) {
                chosen.insert(pot);
                --count;
            }
        }
        // Counts only pots that were newly added. For example, with pots A, B, C, count 2 and
        // chosen already {A}, the walk takes A and then B, so chosen grows by one and the answer
        // is 1.
        return static_cast<int>(chosen.size() - before);
    }
    // Goes through chooseCellClass, so the call is logged in classChoices with ignoreCooldowns
    // true.
    std::string chooseCellClassNoCooldown(const std::string& requested) override {
        return chooseCellClass(requested, true);
    }
    int getClassCount(CellClass*) override { return 0; }
    // Logs only the class; the tag set is ignored, and no cell is ever made.
    IGameCell* spawnNormal(const std::string& cellClass, const std::set<std::string>&) override {
        spawnRequests.push_back(cellClass);
        return nullptr;
    }
    // Removes every copy; a cell that is not in the list leaves it unchanged.
    void removeMeterCell(IGameCell* cell) override {
        meterCells.erase(std::remove(meterCells.begin(), meterCells.end(), cell), meterCells.end());
    }
    void addMeterCell(IGameCell* cell) override { meterCells.push_back(cell); }
    void forEachCellRefresh() override {}
    void removeKraken(IGameCell*) override {}
    // Reads the same field as hasActiveProcessor, so the two always give opposite answers.
    bool allProcessorsIdle() override { return !activeProcessor; }
    Gameboard* getBoard() override { return nullptr; }
    int getCounter() override { return counter; }
    engine::Component* getFrenzyBacking() override { return nullptr; }
    engine::Component* getNormalBacking() override { return nullptr; }
    void findCompletedPaths() override {}
    float takeTimeSinceMark() override { return 0.0f; }
    void resetBackground() override { ++backgroundResets; }
    void onCoinSpent() override { ++coinSpends; }

private:
    // The request is logged before cellMaker runs, so a maker that inspects cellRequests already
    // sees the current call as its last entry.
    IGameCell* request(const CellRequest& cell) {
        cellRequests.push_back(cell);
        return cellMaker ? cellMaker(cell) : nullptr;
    }
};

} // namespace testsupport
