// The level's services to cells, processors and the HUD: completed paths and the unlock processors that own their
// cells, energizing, coins, stars, the path-length meter, limiters by name, building ranks, the result line and
// the conversion of left-over time cells.
#include "data/ClassNameOf.h"
#include "data/DataAccess.h"
#include "data/DataSet.h"
#include "data/classes/ApplicationClasses.h"
#include "data/classes/BoardClasses.h"
#include "data/classes/CellClass.h"
#include "engine/AnimatedImage.h"
#include "engine/ErrorReport.h"
#include "game/IGameAppServices.h"
#include "game/board/BoardOrder.h"
#include "game/board/CellSpawningPool.h"
#include "game/board/Gameboard.h"
#include "game/board/IEnergyCell.h"
#include "game/board/IGameCell.h"
#include "game/board/IKrakenCell.h"
#include "game/board/IPathHost.h"
#include "game/board/IPot.h"
#include "game/hud/CoinArt.h"
#include "game/hud/PathLengthMeter.h"
#include "game/level/AutoCellLimiter.h"
#include "game/level/GameLevel.h"
#include "game/level/IUnlockProcessor.h"
#include "game/progression/IGameMode.h"
#include "game/progression/IVelmarisGameMgr.h"
#include "tools/GenericScreen.h"
#include "tools/IVelmarisApp.h"
#include "tools/Theme.h"
#include "tools/ThemedImage.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

IGameCell* segmentCell(ICellPathSegment* segment) {
    // Returns null when the segment, its host or the host's game cell is missing.
    IPathHost* const host = segment ? segment->getHost() : nullptr;
    return host ? host->asGameCell() : nullptr;
}

std::string processorNameOf(ICellPathSegment* segment) {
    // Empty when the segment's cell is missing or is not an energy cell.
    IGameCell* const cell = segmentCell(segment);
    IEnergyCell* const energy = cell ? cell->asEnergyCell() : nullptr;
    return energy ? energy->getUnlockProcessorName() : std::string();
}

// The coin a kraken pulls in keeps turning on its way: the theme's flip animation looping a little faster than a
// flight's, or the still picture of that name for a theme that has no such animation.
engine::Ref<engine::Component> makeKrakenCoin(const std::string& animation) {
    Theme* const theme = currentTheme();
    CoinAnimation art;
    // A coin whose animation the theme knows loops at 1.5 speed. Any other coin is a still image.
    if (findCoinAnimation(theme, animation, art)) {
        const engine::Ref<engine::AnimatedImage> image(theme->createAnimatedImage(animation));
        image->endMode = engine::AnimatedImage::kEndLoop;
        image->speed = 1.5f;
        image->play();
        return image;
    }
    return engine::Ref<engine::Component>(new ThemedImage(animation));
}

} // namespace

// ---- completed paths and processors

void GameLevel::onPathCompleted(ICellPathSegment::SegmentList& path) {
    if (path.empty()) {
        return;
    }
    IUnlockProcessor* owner = nullptr;
    // The path goes to the processor that already owns one of its cells, taking the first one
    // found in path order.
    for (ICellPathSegment* segment : path) {
        IGameCell* const cell = segmentCell(segment);
        if (cell && (owner = getCellOwner(cell)) != nullptr) {
            break;
        }
    }
    if (!owner) {
        // With no owner, the processor class is named by the first segment's energy cell, then by
        // the last one's, and otherwise is "default".
        std::string name = processorNameOf(path.front());
        if (name.empty()) {
            name = processorNameOf(path.back());
        }
        if (name.empty()) {
            name = "default";
        }
        const engine::Ref<IUnlockProcessor> made(instantiate<IUnlockProcessor, UnlockProcessorClass>(name, nullptr));
        // A failed instantiation drops the path.
        if (!made) {
            return;
        }
        made->setLevel(this);
        made->getFinishedSignal().connect(this, &GameLevel::onProcessorFinished);
        m_processors.push_back(made);
        owner = made.get();
    }
    owner->addCompletedPath(path);
}

void GameLevel::updateUnlockProcessors(float dt) {
    if (m_processors.empty()) {
        return;
    }
    // The loop runs over a copy. Processors reported done are only noted in m_finishedProcessors
    // and removed after the loop.
    const std::vector<engine::Ref<IUnlockProcessor>> running = m_processors;
    for (const engine::Ref<IUnlockProcessor>& processor : running) {
        if (processor->update(dt)) {
            onProcessorDone(processor.get());
        }
    }
    for (const engine::Ref<IUnlockProcessor>& done : m_finishedProcessors) {
        m_processors.erase(std::remove(m_processors.begin(), m_processors.end(), done), m_processors.end());
    }
    m_finishedProcessors.clear();
    // Grow stars are updated once the last processor has gone.
    if (m_processors.empty()) {
        if (IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance()) {
            manager->updateGrowStars();
        }
    }
}

void GameLevel::onProcessorDone(IUnlockProcessor* processor) {
    // All cells the processor owned are released, so getCellOwner returns null for them
    // afterwards.
    m_finishedProcessors.emplace_back(processor);
    if (const auto owned = m_ownedCells.find(processor); owned != m_ownedCells.end()) {
        for (IGameCell* cell : owned->second) {
            m_cellOwners.erase(cell);
        }
        m_ownedCells.erase(owned);
    }
}

void GameLevel::onProcessorFinished() {
    // Marks the time for takeTimeSinceMark and flags a pending payout. When the special spawn pool
    // is not timed, each finished processor takes 1 off its countdown.
    m_timeMark = m_playTime;
    m_payoutPending = true;
    if (!getDataClass()->specialSpawnPoolIsTimed) {
        m_specialCountdown -= 1.0f;
    }
}

bool GameLevel::allProcessorsIdle() {
    // True for an empty list.
    return std::all_of(m_processors.begin(), m_processors.end(),
                       [](const engine::Ref<IUnlockProcessor>& processor) { return processor->isIdle(); });
}

IUnlockProcessor* GameLevel::getCellOwner(IGameCell* cell) {
    const auto found = m_cellOwners.find(cell);
    return found == m_cellOwners.end() ? nullptr : found->second.get();
}

void GameLevel::setCellOwner(IGameCell* cell, IUnlockProcessor* owner) {
    // Moving a cell to another owner first removes it from the previous owner's set. A null owner
    // just releases the cell.
    if (IUnlockProcessor* const previous = getCellOwner(cell); previous && previous != owner) {
        m_ownedCells[previous].erase(cell);
    }
    if (!owner) {
        m_cellOwners.erase(cell);
        return;
    }
    // The two maps mirror each other: m_cellOwners maps cell to owner, and m_ownedCells maps owner
    // to its cells.
    m_cellOwners[cell] = owner;
    m_ownedCells[owner].insert(cell);
}

void GameLevel::releaseCell(IGameCell* cell) {
    const auto found = m_cellOwners.find(cell);
    // A cell without an owner is ignored.
    if (found == m_cellOwners.end()) {
        return;
    }
    if (const auto owned = m_ownedCells.find(found->second.get()); owned != m_ownedCells.end()) {
        owned->second.erase(cell);
    }
    m_cellOwners.erase(found);
}

void GameLevel::forwardToOwner(IGameCell* cell) {
    if (IUnlockProcessor* const owner = getCellOwner(cell)) {
        IPathHost* const host = cell->asPathHost();
        // Aborts the owner's work on this cell, passing the cell's path segment when the cell is a
        // path host.
        owner->abort(cell, host ? host->getSegment() : nullptr);
    }
}

// ---- the board

void GameLevel::refreshEnergy() {
    std::set<ICellPathSegment*> segments;
    // In board order: where two energizers light the same joint, the later one draws its connection.
    std::vector<IGameCell*> energyCells(m_energyCells.begin(), m_energyCells.end());
    sortInBoardOrder(energyCells);
    std::vector<IEnergyCell*> cells;
    for (IGameCell* cell : energyCells) {
        cells.push_back(cell->asEnergyCell());
    }
    // Four passes run over all cells against one segment set: release, re-energize, collect, then
    // resolve shared segments. Each pass finishes before the next begins.
    for (IEnergyCell* cell : cells) {
        cell->releaseEnergized(segments);
    }
    for (IEnergyCell* cell : cells) {
        cell->reenergize();
    }
    for (IEnergyCell* cell : cells) {
        cell->collectEnergized(segments);
    }
    for (IEnergyCell* cell : cells) {
        cell->resolveShared(segments);
    }
}

void GameLevel::findCompletedPaths() {
    // A copy: a path's processor may change the set while the search runs. Searched in board order, not in the
    // order of the cells' addresses, so that paths completed in one frame get their processors in the same order
    // in every run of a seeded game.
    std::vector<IGameCell*> cells(m_energyCells.begin(), m_energyCells.end());
    sortInBoardOrder(cells);
    for (IGameCell* cell : cells) {
        // Skips cells that left the set during the search.
        if (m_energyCells.count(cell)) {
            cell->asEnergyCell()->findCompletedPaths();
        }
    }
}

void GameLevel::noteBoardChanged(const std::string&) {
    m_boardChanged = true;
}

void GameLevel::forEachPot() {
    if (m_board) {
        m_board->forEachPot();
    }
}

engine::Vector2<float> GameLevel::getMidPotPosition() {
    return m_board ? m_board->getMidPotPosition() : engine::Vector2<float>(0.0f, 0.0f);
}

ISceneObject* GameLevel::getMidPotValue() {
    return m_board ? m_board->getMidPotValue() : nullptr;
}

void GameLevel::clearCellHighlights() {
    for (IGameCell* cell : m_allCells) {
        cell->setHighlighted(false);
    }
}

void GameLevel::forEachCellRefresh() {
    // A copy in board order, so the loop does not run over the live set.
    const std::vector<IGameCell*> cells = inBoardOrder(m_allCells);
    for (IGameCell* cell : cells) {
        cell->onRemoved();
    }
}

engine::Component* GameLevel::getFrenzyBacking() {
    return findComponent("frenzybacking");
}

engine::Component* GameLevel::getNormalBacking() {
    return findComponent("normalbacking");
}

float GameLevel::takeTimeSinceMark() {
    // Returns the time since the last mark and moves the mark to now. Two calls in one frame give
    // the full span, then 0.
    const float since = m_playTime - m_timeMark;
    m_timeMark = m_playTime;
    return since;
}

void GameLevel::addPrivateItem(const std::string& name, IBaseDataItem* item) {
    m_privateData->addItem(name, item);
}

// ---- coins, stars and the meter

void GameLevel::popCoin(const std::string& animation, int value, const engine::Vector2<float>& position) {
    // The first kraken that can eat takes the coin instead of it being thrown. A null entry is a
    // fatal error.
    for (IKrakenCell* kraken : m_krakens) {
        if (!kraken) {
            fatalErrorf("Internal Kraken Set broken! NULL Kraken inserted!");
        }
        if (kraken->canEat()) {
            const engine::Ref<engine::Component> coin(makeKrakenCoin(animation));
            coin->setPosition(position);
            kraken->eatCoin(coin.get());
            return;
        }
    }
    if (IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance()) {
        manager->throwCoin(animation, value, position, 1.0f, std::string());
    }
}

void GameLevel::growStars() {
    if (IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance()) {
        manager->spawnGrowStar(findComponent("stargrow"), true, 1.0f);
    }
}

IPathLengthMeter* GameLevel::getPathLengthMeter() {
    return m_meter.get();
}

void GameLevel::onCellCounted(IGameCell*) {
    if (m_meter) {
        m_meter->countCell();
    }
}

void GameLevel::playBoardSound() {
    IVelmarisApp* const app = IVelmarisApp::getInstance();
    if (app && m_meter && !m_meter->getSoundName().empty()) {
        app->playSound(m_meter->getSoundName(), 1.0f, m_meter->getSoundPitch());
    }
}

void GameLevel::addMeterCell(IGameCell* cell) {
    if (m_meter) {
        m_meter->addMeterCell(cell);
    }
}

void GameLevel::removeMeterCell(IGameCell* cell) {
    if (m_meter) {
        m_meter->removeMeterCell(cell);
    }
}

// ---- limiters by name

AutoCellLimiterClass* GameLevel::getLimiter(const std::string& name, int max, const std::string& convertTo) {
    // One limiter class exists per name, made on first request together with its limiter. Later
    // requests reuse it, and their convertTo is not applied.
    engine::Ref<AutoCellLimiterClass>& stored = m_limiterClasses[name];
    if (!stored) {
        stored = new AutoCellLimiterClass();
        stored->checkClasses.push_back(name);
        stored->convertToClass = convertTo;
        const engine::Ref<AutoCellLimiter> limiter(new AutoCellLimiter(stored.get()));
        limiter->setLevel(this);
        m_limiters.push_back(limiter);
    }
    // max only goes down: each call keeps the smaller of the stored and the given max.
    stored->max = std::min(max, stored->max);
    return stored.get();
}

// ---- building ranks and the result

void GameLevel::loadTierRanks(std::set<BuildingTierRank>& ranks) {
    const GameLevelClass& level = *getDataClass();
    // The building tier is set on the host before its ranks are read. Without a host the set stays
    // empty.
    if (m_host) {
        m_host->setBuildingTier(level.buildingTierName);
    }
    ranks.clear();
    if (!m_host) {
        return;
    }
    std::set<BuildingTierRank> hostRanks;
    m_host->getTierRanks(hostRanks);
    IGameMode* const mode = IGameMode::getInstance();
    GameModeClass* const modeClass = mode ? mode->getGameModeClass() : nullptr;
    const bool untimed = !(modeClass && modeClass->timedMode);
    const auto table = level.buildingCosts.find(untimed);
    // Each rank is copied so the level's cost table for timed or untimed play can override its
    // value. A rank with no entry keeps the host's value.
    for (BuildingTierRank rank : hostRanks) {
        if (table != level.buildingCosts.end()) {
            if (const auto cost = table->second.find(rank.rankName); cost != table->second.end()) {
                rank.value = cost->second;
            }
        }
        ranks.insert(rank);
    }
}

std::string GameLevel::takeResultString() {
    // Values 1, 2 and 3 always appear, with 0 where no such coin was counted, so these columns are
    // always present in ascending value order.
    for (int value : {1, 2, 3}) {
        m_coinCounts.emplace(value, 0);
    }
    int total = 0;
    for (const auto& entry : m_coinCounts) {
        total += entry.second;
    }
    char text[64];
    // Tab-separated fields: the goal, the total coins, the count for each value, then each value's
    // share in percent.
    std::snprintf(text, sizeof text, "%d\t", getDataClass()->coinsToComplete);
    std::string line = text;
    std::snprintf(text, sizeof text, "%d\t", total);
    line += text;
    for (const auto& entry : m_coinCounts) {
        std::snprintf(text, sizeof text, "%d\t", entry.second);
        line += text;
    }
    for (const auto& entry : m_coinCounts) {
        // In floating point, and 0 for a level that counted no coin.
        const double percent = total > 0 ? static_cast<double>(entry.second) * 100.0 / static_cast<double>(total) : 0.0;
        // Example: counts 3, 1 and 0 give a total of 4 and shares of 75, 25 and 0.
        std::snprintf(text, sizeof text, "%f\t", percent);
        line += text;
    }
    return line;
}

// ---- left-over time cells

void GameLevel::convertTimeCells() {
    // In board order: each bonus cell draws its path from a pool.
    const std::vector<IGameCell*> cells = inBoardOrder(m_timeCells);
    // The set is rebuilt: busy cells stay in it, and idle ones are converted and left out.
    m_timeCells.clear();
    for (IGameCell* cell : cells) {
        if (!cell->isIdle()) {
            m_timeCells.insert(cell);
            continue;
        }
        IPathHost* const host = cell->asPathHost();
        ICellPathSegment* const segment = host ? host->getSegment() : nullptr;
        const PathId id = segment ? segment->getPathId() : PathId();
        IPotContents* const contents = cell->asPotContents();
        IPot* const pot = contents ? contents->getHost() : nullptr;
        IHostPot* const hostPot = pot ? pot->asHostPot() : nullptr;
        // The bonus cell's path is named by the time cell's path digits, or "default" without a
        // valid path.
        IGameCell* const bonus = buildCell("bonuscell", "normal", id.isValid() ? id.getDigits() : "default");
        if (bonus && hostPot) {
            hostPot->switchContents(bonus->asPotContents(), 1.0f);
            logGameEvent("time cell turned into a bonus cell");
        } else {
            if (bonus) {
                // Built but with no pot to take it: out of the books before it goes.
                const engine::Ref<IPotContents> dropped(bonus->asPotContents());
                removeCell(bonus);
            }
            if (contents) {
                // The time cell is crushed only when no swap happened. With a bonus cell and a
                // pot, the pot's contents are switched instead.
                contents->crush();
            }
        }
    }
}
