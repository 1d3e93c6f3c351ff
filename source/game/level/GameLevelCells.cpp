// The level's cell making and books: the class choice through limiters and cooldowns, path ids within their limits,
// the sets of cells and pots, and the timed spawners (the special pool and the endpoint balancing).
#include "data/DataAccess.h"
#include "data/ErrorSuppressionStack.h"
#include "data/PathId.h"
#include "data/PrintLog.h"
#include "data/classes/CellClass.h"
#include "engine/ErrorReport.h"
#include "engine/Random.h"
#include "engine/Text.h"
#include "game/board/BoardOrder.h"
#include "game/board/CellSpawningPool.h"
#include "game/board/Gameboard.h"
#include "game/board/ICellPathSegment.h"
#include "game/board/IEnergyCell.h"
#include "game/board/IGameCell.h"
#include "game/board/IKrakenCell.h"
#include "game/board/IPathHost.h"
#include "game/board/IPot.h"
#include "game/board/PotWalk.h"
#include "game/hud/PathLengthMeter.h"
#include "game/level/AutoCellLimiter.h"
#include "game/level/GameLevel.h"
#include "game/level/IUnlockProcessor.h"
#include "game/progression/IVelmarisGameMgr.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace {

// A pot's place on the board (row, then column); pots without a place come last.
std::tuple<bool, int, int> boardOrderKey(IPot* pot) {
    const engine::Vector2<int>* const position = pot ? pot->getGridPosition() : nullptr;
    // The tuple compares element by element, and false sorts before true, so every placed pot
    // comes before the unplaced ones; placed pots then sort by row and then by column, e.g.
    // (false, 2, 5) before (false, 3, 0) before (true, 0, 0).
    return position ? std::make_tuple(false, position->y, position->x) : std::make_tuple(true, 0, 0);
}

// An empty name returns null without any lookup. Otherwise the lookup runs while an
// ErrorSuppressionScope is alive, which is the same state that buildCell checks through
// ErrorSuppressionStack::isSuppressing before it reports a class that does not exist.
CellClass* cellClassNamed(const std::string& name) {
    if (name.empty()) {
        return nullptr;
    }
    const ErrorSuppressionScope quiet;
    return ::getDataClass<CellClass>(name);
}

// Names leave chooseCellClass in lower case, so spawnFromPool compares a pool entry with the
// chosen class only after passing the entry through this too.
std::string lowerCased(const std::string& text) {
    return engine::toLowerCopy(text);
}

// A cell with no class record still counts as destructible if it hosts a path; only the class flag
// indestructable excludes a path host.
bool isDestructible(IGameCell* cell) {
    CellClass* const cellClass = cell->getCellClass();
    return cell->asPathHost() && !(cellClass && cellClass->indestructable);
}

// A missing cell, contents, host pot or host-pot view at any step gives null.
IHostPot* hostPotOf(IGameCell* cell) {
    IPotContents* const contents = cell ? cell->asPotContents() : nullptr;
    IPot* const pot = contents ? contents->getHost() : nullptr;
    return pot ? pot->asHostPot() : nullptr;
}

} // namespace

// ---- class choice

std::string GameLevel::chooseCellClass(const std::string& requested, bool ignoreCooldowns) {
    // An energycell class that is asked for is reported to the endpoint limiter before any
    // conversion, even if the limiters later turn it into another class.
    CellClass* const requestedClass = cellClassNamed(requested);
    if (requestedClass && requestedClass->type == "energycell" && m_endpointLimiter) {
        m_endpointLimiter->addClass(requestedClass);
    }
    // The result is lower-cased even when there are no limiters to apply.
    std::string current = lowerCased(requested);
    if (m_limiters.empty()) {
        return current;
    }
    const GameLevelClass& level = *getDataClass();
    // Conversions that lead back to a class already seen in this call would loop for ever: that is bad data.
    std::vector<std::string> seen{current};
    // Limiters are applied in order. Each time one changes the name, the scan restarts from the
    // first limiter, so every limiter sees the new name. The loop ends when a full pass leaves the
    // name unchanged. For example, with limiters "red" to "blue" and then "blue" to "green", red
    // becomes blue, the scan restarts, blue becomes green, and a last clean pass returns green.
    auto limiter = m_limiters.begin();
    while (limiter != m_limiters.end()) {
        // The check applies to the current name at every step, so a converted name that is in
        // neverLimit also stops the chain at once.
        if (level.neverLimit.count(current)) {
            return current;
        }
        std::string candidate = (*limiter)->convert(current);
        // Cooldowns apply only when the requested name is a real class and the caller does not
        // ignore them. A candidate still on cooldown is swapped for its cooldownConvertTo entry,
        // or for an empty name when there is none, and createCell then makes nothing.
        if (requestedClass && !ignoreCooldowns) {
            CellClass* const candidateClass = cellClassNamed(candidate);
            if (candidateClass && getCooldownLeft(candidateClass) > 0) {
                const auto converted = level.cooldownConvertTo.find(candidate);
                candidate = converted == level.cooldownConvertTo.end() ? std::string() : converted->second;
            }
        }
        if (candidate != current) {
            // Seeing a name again means the limiters loop. The error spells out the chain, e.g.
            // seen {red, blue} and candidate red gives "red -> blue -> red", and the repeated name
            // is returned as is.
            if (std::find(seen.begin(), seen.end(), candidate) != seen.end()) {
                std::string cycle;
                for (const std::string& name : seen) {
                    cycle += name + " -> ";
                }
                raiseDataError("CELL LIMITERS OF LEVEL %s CONVERT IN A CYCLE: %s%s", level.name.c_str(), cycle.c_str(),
                               candidate.c_str());
                return candidate;
            }
            seen.push_back(candidate);
            current = candidate;
            limiter = m_limiters.begin();
            continue;
        }
        ++limiter;
    }
    return current;
}

// Keyed by class pointer, and classes never recorded have no cooldown.
int GameLevel::getCooldownLeft(CellClass* cellClass) const {
    const auto found = m_cooldownLeft.find(cellClass);
    return found == m_cooldownLeft.end() ? 0 : found->second;
}

// ---- making cells

IGameCell* GameLevel::createCell(const std::string& cellClass, const std::string& pathClass, const std::string& pathId,
                                 bool ignoreCooldowns) {
    if (cellClass.empty()) {
        return nullptr;
    }
    // With limits off, the name skips limiters and cooldowns entirely and keeps the case the
    // caller gave.
    const std::string chosen = m_limitsOff ? cellClass : chooseCellClass(cellClass, ignoreCooldowns);
    // An empty choice comes from a cooldown conversion with no target, so no cell is made.
    if (chosen.empty()) {
        return nullptr;
    }
    return buildCell(chosen, pathClass, pathId);
}

IGameCell* GameLevel::buildCell(const std::string& cellClass, const std::string& pathClass, const std::string& pathId) {
    if (cellClass.empty()) {
        return nullptr;
    }
    // An unknown class is reported unless errors are being suppressed. The code still attempts
    // instantiation and returns null if that fails.
    if (!cellClassNamed(cellClass) && !ErrorSuppressionStack::isSuppressing()) {
        // The name came from the level's rules or its pools: the level and its file tell where to look.
        const GameLevelClass& level = *getDataClass();
        raiseDataError("LEVEL \"%s\": CELL CLASS \"%s\" DOES NOT EXIST%s", level.name.c_str(), cellClass.c_str(),
                       level.sourceFileLine().c_str());
    }
    IGameCell* const cell = instantiate<IGameCell, CellClass>(cellClass, nullptr);
    if (!cell) {
        return nullptr;
    }
    // The cell joins the level's sets before its path is resolved.
    addCell(cell);
    IPathHost* const host = cell->asPathHost();
    IDynamicPathHost* const dynamic = host ? host->asDynamicPathHost() : nullptr;
    // Only dynamic path hosts take a path, and only when a path id is given. The class flag
    // limitPathIds decides whether the per-level path id limits apply.
    if (dynamic && !pathId.empty()) {
        CellClass* const record = cell->getCellClass();
        const PathId id = resolvePathId(pathId, record && record->limitPathIds);
        // An id that is still invalid after resolving leaves the cell's path unset.
        if (id.isValid()) {
            dynamic->setPath(id, pathClass);
        }
    }
    return cell;
}

void GameLevel::addCell(IGameCell* cell) {
    CellClass* const cellClass = cell->getCellClass();
    if (isDestructible(cell)) {
        m_destructibleCells.insert(cell);
    }
    m_allCells.insert(cell);
    // Time cells are tracked only when the level has a time-cell class and this cell's class is
    // that same record.
    if (cellClass && cellClass == m_timeCellClass) {
        m_timeCells.insert(cell);
    }
    // Cells with no class record are kept under the null key.
    m_cellsByClass[cellClass].insert(cell);
    if (IEnergyCell* const energy = cell->asEnergyCell()) {
        if (m_endpointLimiter) {
            m_endpointLimiter->addClass(cellClass);
        }
        m_colours.insert(energy->getColourName());
        // Connected once per cell: a falling cell attaches again at every hop.
        if (m_connectedEnergyCells.insert(energy).second) {
            energy->getPathsCompletedSignal().connect(this, &GameLevel::onPathCompleted);
        }
        m_energyCells.insert(cell);
        // Negative ranks and classless cells land in rank 0; the vector grows on demand, e.g. rank
        // 2 with one bucket resizes to three buckets. removeCell computes the rank the same way so
        // it finds the same bucket.
        const size_t rank = static_cast<size_t>(std::max(cellClass ? cellClass->endpointRank : 0, 0));
        if (m_energyByRank.size() <= rank) {
            m_energyByRank.resize(rank + 1);
        }
        m_energyByRank[rank].insert(cell);
    }
    if (IKrakenCell* const kraken = cell->asKrakenCell()) {
        m_krakens.insert(kraken);
    }
}

void GameLevel::registerCell(IGameCell* cell) {
    CellClass* const cellClass = cell->getCellClass();
    // Tooltips fire on every registration, while the spawn event below fires once per cell,
    // guarded by m_announcedCells.
    if (cellClass && !cellClass->tooltip.empty()) {
        if (IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance()) {
            manager->triggerTooltipsFor(cellClass->tooltip, cell->asTooltipFocus());
        }
    }
    if (IEnergyCell* const energy = cell->asEnergyCell()) {
        // This shares the m_connectedEnergyCells guard with addCell, so a cell passing through
        // both is still connected only once.
        if (m_connectedEnergyCells.insert(energy).second) {
            energy->getPathsCompletedSignal().connect(this, &GameLevel::onPathCompleted);
        }
    }
    if (cellClass && !cellClass->midasSpawnEvent.empty() && !m_announcedCells.count(cell)) {
        if (IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance()) {
            manager->triggerMidasEvent(cellClass->midasSpawnEvent);
        }
        m_announcedCells.insert(cell);
    }
}

void GameLevel::removeCell(IGameCell* cell) {
    if (!cell) {
        return;
    }
    CellClass* const cellClass = cell->getCellClass();
    m_timeCells.erase(cell);
    // Contents that are still referenced are handed to their owner before the level's books drop
    // the cell.
    if (cell->asPotContents() && cell->asPotContents()->getRefCount() != 0) {
        forwardToOwner(cell);
    }
    m_destructibleCells.erase(cell);
    m_announcedCells.erase(cell);
    m_clickedCells.erase(cell);
    cell->markRemovedFromLevel();
    // Removing a cell restarts its class's cooldown at the configured length, or at 0 when none is
    // set. It replaces any time left rather than adding to it, so a length of 3 makes
    // getCooldownLeft return 3 and chooseCellClass redirect that class while it stays above 0.
    const auto length = m_cooldownLength.find(cellClass);
    m_cooldownLeft[cellClass] = length == m_cooldownLength.end() ? 0 : length->second;
    setCellBusy(cell, false);
    m_allCells.erase(cell);
    m_busyCells.erase(cell);
    if (const auto byClass = m_cellsByClass.find(cellClass); byClass != m_cellsByClass.end()) {
        byClass->second.erase(cell);
    }
    // A cell that leaves the level leaves the processors' books too, so no owner keeps a pointer to it.
    releaseCell(cell);
    if (IEnergyCell* const energy = cell->asEnergyCell()) {
        // The same rank formula as addCell, so the cell is erased from the bucket it was put in.
        const size_t rank = static_cast<size_t>(std::max(cellClass ? cellClass->endpointRank : 0, 0));
        if (rank < m_energyByRank.size()) {
            m_energyByRank[rank].erase(cell);
        }
        m_energyCells.erase(cell);
        // The signal is disconnected only if this level had connected it.
        if (m_connectedEnergyCells.erase(energy)) {
            energy->getPathsCompletedSignal().disconnect(this);
        }
    }
    removeKraken(cell);
    // Unlike the spawn event, the pop event is not limited to once per cell; it fires on each
    // removal.
    if (cellClass && !cellClass->midasPopEvent.empty()) {
        if (IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance()) {
            manager->triggerMidasEvent(cellClass->midasPopEvent);
        }
    }
}

void GameLevel::removeKraken(IGameCell* cell) {
    if (IKrakenCell* const kraken = cell ? cell->asKrakenCell() : nullptr) {
        m_krakens.erase(kraken);
    }
}

void GameLevel::setCellBusy(IGameCell* cell, bool busy) {
    if (busy) {
        m_busyCells.insert(cell);
    } else {
        m_busyCells.erase(cell);
    }
}

// Cells announced as pending but not yet made count with the live ones, e.g. 2 pending plus 3 on
// the level gives 5.
int GameLevel::getClassCount(CellClass* cellClass) {
    const auto pending = m_pendingCounts.find(cellClass);
    const auto live = m_cellsByClass.find(cellClass);
    return (pending == m_pendingCounts.end() ? 0 : pending->second) +
           (live == m_cellsByClass.end() ? 0 : static_cast<int>(live->second.size()));
}

void GameLevel::incClassCount(const std::string& cellClass) {
    // Names that are not a class are ignored.
    if (CellClass* const record = cellClassNamed(cellClass)) {
        ++m_pendingCounts[record];
    }
}

void GameLevel::decClassCount(const std::string& cellClass) {
    if (CellClass* const record = cellClassNamed(cellClass)) {
        int& count = m_pendingCounts[record];
        // The count floors at 0, so surplus decrements cannot make it negative.
        count = std::max(count - 1, 0);
    }
}

// ---- pots

void GameLevel::registerPot(IPot* pot) {
    // Every pot goes under "__any". A pot with a tag set goes under each of its tags, so an empty
    // set leaves it under "__any" only. A pot with no set goes under "__default".
    m_potsByTag["__any"].insert(pot);
    if (const std::set<std::string>* const tags = pot->getClassRecordA()) {
        for (const std::string& tag : *tags) {
            m_potsByTag[tag].insert(pot);
        }
    } else {
        m_potsByTag["__default"].insert(pot);
    }
}

void GameLevel::unregisterPot(IPot* pot) {
    // The pot is erased from every tag set; sets it leaves empty stay in the map.
    for (auto& entry : m_potsByTag) {
        entry.second.erase(pot);
    }
}

// Pots already in the output set may be drawn again, so the return value counts only pots newly
// added.
int GameLevel::chooseRandomPots(int count, std::set<IPot*>& pots, PotPredicate predicate, void* context) {
    const size_t before = pots.size();
    std::vector<IPot*> kept;
    if (m_board) {
        for (IPot* pot : m_board->getPots()) {
            // A null predicate accepts every pot; with no board nothing is eligible and 0 is
            // returned.
            if (pot && (!predicate || predicate(pot, context))) {
                kept.push_back(pot);
            }
        }
    }
    // Drawing removes the pot from the list, so no pot is drawn twice. With 5 eligible pots and
    // count 3, three distinct pots are drawn; with 2 eligible pots, only 2 are drawn.
    for (int i = 0; i < count && !kept.empty(); ++i) {
        const size_t r = static_cast<size_t>(engine::rand()) % kept.size();
        pots.insert(kept[r]);
        kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(r));
    }
    return static_cast<int>(pots.size() - before);
}

// ---- path ids

PathId GameLevel::resolvePathId(const std::string& text, bool limit) {
    if (!m_board) {
        // Without a board, the text becomes the id directly and no limits are checked.
        return PathId(text);
    }
    PathId id = m_board->makePathId(text);
    if (!limit) {
        return id;
    }
    int redraws = 0;
    // makePathId is called again up to kPathIdRedraws times while the id is invalid or limited.
    while ((!id.isValid() || isPathIdLimited(id)) && redraws < kPathIdRedraws) {
        id = m_board->makePathId(text);
        ++redraws;
    }
    // Only a limited id falls back to the level's fallbackPathId. An invalid id counts as not
    // limited, so it is returned as it came.
    if (isPathIdLimited(id)) {
        printLog("COULD NOT FIND PATHID THAT IS NOT LIMITED (\"%s\")\n", text.c_str());
        id = PathId(getDataClass()->fallbackPathId);
    }
    return id;
}

bool GameLevel::isPathIdLimited(const PathId& id) {
    if (!id.isValid()) {
        return false;
    }
    const auto& limits = getDataClass()->pathIdLimits;
    // Limits are keyed by the id's digits. A limit of 0 forbids the shape outright; otherwise the
    // shape is limited once that many cells on the level carry it, e.g. limit 2 with two matching
    // cells.
    const auto found = limits.find(id.getDigits());
    if (found == limits.end()) {
        return false;
    }
    if (found->second == 0) {
        return true;
    }
    int count = 0;
    for (IGameCell* cell : m_allCells) {
        if (hasPathShape(cell, id)) {
            ++count;
        }
    }
    return count >= found->second;
}

bool GameLevel::hasPathShape(IGameCell* cell, const PathId& id) {
    CellClass* const cellClass = cell->getCellClass();
    IPathHost* const host = cell->asPathHost();
    ICellPathSegment* const segment = host && host->asDynamicPathHost() ? host->getSegment() : nullptr;
    // Only dynamic path hosts whose class has limitPathIds set count toward a limit.
    if (!cellClass || !cellClass->limitPathIds || !segment) {
        return false;
    }
    PathId wanted = id;
    const uint32_t mask = wanted.getSideMask();
    PathId turned = segment->getPathId();
    // The segment's id is turned one step at a time through every direction, so a segment counts
    // when any rotation of its sides matches the wanted side mask.
    for (int step = 0; step < Direction::kCount; ++step) {
        if (turned.getSideMask() == mask) {
            return true;
        }
        turned.rotate(Direction::fromIndex(1));
    }
    return false;
}

// ---- spawning

IHostPot* GameLevel::chooseSpawnTarget(CellClass* cellClass, const std::set<std::string>& spawnTags) {
    if (!cellClass) {
        return nullptr;
    }
    std::set<CellClass*> avoided;
    // Avoided names that are not classes are skipped.
    for (const std::string& name : cellClass->spawnAvoidClasses) {
        if (CellClass* const avoid = cellClassNamed(name)) {
            avoided.insert(avoid);
        }
    }
    std::vector<IGameCell*> candidates;
    // Spacing is tried at 3, then 2, 1 and 0, and the first spacing that yields any candidate
    // wins. Pots far from avoided cells are preferred, and closer ones are accepted only when none
    // are far.
    for (int spacing = 3; spacing >= 0 && candidates.empty(); --spacing) {
        collectSpawnCandidates(spacing, avoided, spawnTags, candidates);
    }
    if (candidates.empty()) {
        return nullptr;
    }
    // As the game always drew: one more than the candidates, the extra draw falling on the last one.
    const size_t n = candidates.size();
    // For example, with n = 3 the draw is 0 to 3, and 3 folds onto index 2, so the last candidate
    // is chosen 2 times in 4.
    size_t r = static_cast<size_t>(engine::rand()) % (n + 1);
    if (r == n) {
        r = n - 1;
    }
    return hostPotOf(candidates[r]);
}

void GameLevel::collectSpawnCandidates(int spacing, const std::set<CellClass*>& avoided,
                                       const std::set<std::string>& tags, std::vector<IGameCell*>& candidates) {
    // The output is cleared so that each spacing attempt starts empty.
    candidates.clear();
    std::set<IPot*> tagged;
    // Tags with no pots are ignored, and a pot under several tags appears once.
    for (const std::string& tag : tags) {
        if (const auto found = m_potsByTag.find(tag); found != m_potsByTag.end()) {
            tagged.insert(found->second.begin(), found->second.end());
        }
    }
    // In board order, not in the order of the pots' addresses: a seeded game then picks the same pots every run.
    std::vector<IPot*> pots(tagged.begin(), tagged.end());
    std::stable_sort(pots.begin(), pots.end(), [](IPot* a, IPot* b) { return boardOrderKey(a) < boardOrderKey(b); });
    auto avoidedAt = [&avoided](IPot* pot) {
        IPotContents* const contents = pot->getContents();
        IGameCell* const cell = contents ? contents->asGameCell() : nullptr;
        return cell && avoided.count(cell->getCellClass()) != 0;
    };
    for (IPot* pot : pots) {
        IPotContents* const contents = pot->getContents();
        IGameCell* const cell = contents ? contents->asGameCell() : nullptr;
        // Skipped pots are empty pots, pots that are not host pots, pots already holding an
        // avoided class, and pots holding a cell that cannot be switched.
        if (!cell || !pot->asHostPot() || avoided.count(cell->getCellClass()) || !cell->isSwitchable()) {
            continue;
        }
        bool crowded = false;
        // The neighbourhood is walked only for spacings above 1 with something to avoid. Spacing 1
        // and spacing 0 therefore accept the same pots.
        if (spacing > 1 && !avoided.empty()) {
            for (int d = 0; d < Direction::kCount && !crowded; ++d) {
                IPot* const neighbour = pot->getNeighbour(Direction::fromIndex(d));
                if (!neighbour) {
                    continue;
                }
                PotWalk walk;
                // The walk starts at each neighbour with depth spacing - 1, e.g. depth 2 for
                // spacing 3. A visited pot holding an avoided class marks this pot as crowded,
                // which ends the direction loop.
                walk.depth = spacing - 1;
                walk.callback = [&avoidedAt](IPot* visited, const std::vector<IPot*>&) { return avoidedAt(visited); };
                crowded = neighbour->walk(walk);
            }
        }
        if (!crowded) {
            candidates.push_back(cell);
        }
    }
}

IGameCell* GameLevel::spawnNormal(const std::string& cellClass, const std::set<std::string>& spawnTags) {
    // The target is chosen before the cell is created, so nothing is made when there is nowhere to
    // put it. The target is chosen for the requested class, though createCell may still convert
    // that class.
    IHostPot* const target = chooseSpawnTarget(cellClassNamed(cellClass), spawnTags);
    if (!target) {
        return nullptr;
    }
    IGameCell* const cell = createCell(cellClass, "normal", "default", false);
    if (!cell) {
        return nullptr;
    }
    target->switchContents(cell->asPotContents(), 1.0f);
    return cell;
}

IGameCell* GameLevel::replaceCell(IGameCell* old, const std::string& cellClass) {
    CellClass* const oldClass = old ? old->getCellClass() : nullptr;
    IHostPot* const pot = hostPotOf(old);
    // Only a cell of a class not marked indestructable that sits in a host pot is replaced.
    // buildCell skips the limiters and cooldowns.
    if (!oldClass || oldClass->indestructable || !pot) {
        return nullptr;
    }
    IGameCell* const cell = buildCell(cellClass, "normal", "default");
    if (cell) {
        pot->switchContents(cell->asPotContents(), 1.0f);
    }
    return cell;
}

void GameLevel::spawnFromPool(float dt) {
    if (!m_specialPool) {
        return;
    }
    const GameLevelClass& level = *getDataClass();
    // An untimed pool's countdown is not reduced by dt here.
    if (level.specialSpawnPoolIsTimed) {
        m_specialCountdown -= dt;
    }
    if (m_specialCountdown > 0.0f) {
        return;
    }
    std::set<std::string> peekTags;
    // The next entry is peeked at, and a cell is spawned only when the limiters would keep its
    // class unchanged. Otherwise nothing spawns this round, but the countdown still resets below.
    const std::string next = m_specialPool->chooseEntry(peekTags);
    if (!next.empty() && chooseCellClass(next, false) == lowerCased(next)) {
        std::set<std::string> tags;
        IGameCell* const cell = m_specialPool->spawnCell(tags);
        IHostPot* const target = cell ? chooseSpawnTarget(cell->getCellClass(), tags) : nullptr;
        if (target) {
            target->switchContents(cell->asPotContents(), 1.0f);
        } else if (cell) {
            // Nowhere to go: the cell leaves every set of the level before it is dropped.
            const engine::Ref<IPotContents> dropped(cell->asPotContents());
            removeCell(cell);
        }
    }
    // A timed pool waits specialSpawnPoolInterval; an untimed one is set to its path count, e.g.
    // specialSpawnPoolNumPaths 4 gives 4.0.
    m_specialCountdown = level.specialSpawnPoolIsTimed ? level.specialSpawnPoolInterval
                                                       : static_cast<float>(level.specialSpawnPoolNumPaths);
}

IGameCell* GameLevel::spawnAtEndpoints() {
    const GameLevelClass& level = *getDataClass();
    // Nothing spawns once the coin goal is reached.
    if (coinGoalReached()) {
        return nullptr;
    }
    if (level.endpointSpawnTags.empty()) {
        fatalErrorf("CURRENT LEVEL HAS NO ENDPOINT SPAWN TAGS!");
    }
    // Without a meter the class is empty, so chooseSpawnTarget gets no class record and every
    // spawn attempt below returns null.
    const std::string spawnClass = m_meter ? m_meter->getSpawnClass() : std::string();
    IGameCell* result = nullptr;
    // The loop counts from the energy cells present at the start, so 2 cells and desiredEndpoints
    // 5 make three spawn attempts. Any attempt may return null, and result keeps the last one.
    for (int count = static_cast<int>(m_energyCells.size()); count < level.desiredEndpoints; ++count) {
        result = spawnNormal(spawnClass, level.endpointSpawnTags);
    }
    // A rank holding exactly one energy cell is balanced. The code first tries to turn that lonely
    // cell into the class of a higher occupied rank; failing that, it turns a lower-rank cell into
    // the lonely cell's class.
    for (size_t rank = 0; rank < m_energyByRank.size(); ++rank) {
        if (m_energyByRank[rank].size() != 1) {
            continue;
        }
        IGameCell* const lonely = *m_energyByRank[rank].begin();
        CellClass* const lonelyClass = lonely->getCellClass();
        IGameCell* made = nullptr;
        if (!(lonelyClass && lonelyClass->indestructable)) {
            for (size_t higher = rank + 1; higher < m_energyByRank.size(); ++higher) {
                if (m_energyByRank[higher].empty()) {
                    continue;
                }
                const std::string& name = (*m_energyByRank[higher].begin())->getClassName();
                if (!name.empty()) {
                    made = replaceCell(lonely, name);
                    break;
                }
            }
        }
        // A lower rank gives up a cell only when it has one cell or more than two, so a rank with
        // exactly two is left as a pair. The first destructible cell in board order is taken, so a
        // seeded game picks the same one each run.
        if (!made && !lonely->getClassName().empty()) {
            const std::string lonelyName = lonely->getClassName();
            for (size_t lower = 0; lower < rank && lower < m_energyByRank.size(); ++lower) {
                const std::vector<IGameCell*> cells = inBoardOrder(m_energyByRank[lower]);
                const auto target = std::find_if(cells.begin(), cells.end(), [](IGameCell* cell) {
                    CellClass* const record = cell->getCellClass();
                    return !(record && record->indestructable);
                });
                if (target != cells.end() && (cells.size() == 1 || cells.size() > 2)) {
                    made = replaceCell(*target, lonelyName);
                    break;
                }
            }
        }
        if (made) {
            result = made;
        }
    }
    // The first-spawn tooltip is considered once per level, and only after something was made. The
    // flag is set even when the level has no such tooltip.
    if (result && !m_firstSpawnTooltipShown) {
        m_firstSpawnTooltipShown = true;
        if (!level.firstVorrelSpawnTooltip.empty()) {
            if (IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance()) {
                manager->triggerTooltipsFor(level.firstVorrelSpawnTooltip, result->asTooltipFocus());
            }
        }
    }
    return result;
}

// ---- pools

CellSpawningPool* GameLevel::findSpawningPool(const std::string& id) {
    // A missing pool is fatal. A found pool is linked to this level on every lookup.
    CellSpawningPool* const pool = m_board ? m_board->findSpawningPool(id) : nullptr;
    if (!pool) {
        fatalErrorf("Could not find Spawning Pool Instance \"%s\"!!", id.c_str());
    }
    pool->setLevel(this);
    return pool;
}

CellSpawningPool* GameLevel::createSpawningPool(const std::string& name, const std::string& poolClass) {
    // The board returns an existing pool of that name or makes one of the given class; failure is
    // fatal.
    CellSpawningPool* const pool = m_board ? m_board->findOrCreateSpawningPool(name, poolClass) : nullptr;
    if (!pool) {
        fatalErrorf("Could not create Spawning Pool Instance \"%s\" of class\"%s\"!!", name.c_str(), poolClass.c_str());
    }
    pool->setLevel(this);
    return pool;
}
