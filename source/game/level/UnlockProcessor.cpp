// The unlock processor: its states from the first path to the tally, the sparkles' notices and the cells' rewards.
#include "game/level/UnlockProcessor.h"

#include "data/ClassNameOf.h"
#include "data/DataAccess.h"
#include "data/InstanceFactoryRegistry.h"
#include "data/classes/CellClass.h"
#include "engine/Random.h"
#include "game/board/IEnergyCell.h"
#include "game/board/IGameCell.h"
#include "game/board/IPathHost.h"
#include "game/board/IPot.h"
#include "game/level/INormalGameLevel.h"
#include "game/level/UnlockSparkle.h"
#include "game/progression/IVelmarisGameMgr.h"
#include "tools/ISceneObject.h"
#include "tools/IVelmarisApp.h"

#include <algorithm>
#include <cmath>

namespace {

// Returns null at any missing link: no segment, a segment without a host, or a host that is not a
// game cell.
IGameCell* cellOf(ICellPathSegment* segment) {
    IPathHost* const host = segment ? segment->getHost() : nullptr;
    return host ? host->asGameCell() : nullptr;
}

IEnergyCell* energyCellOf(ICellPathSegment* segment) {
    IGameCell* const cell = cellOf(segment);
    return cell ? cell->asEnergyCell() : nullptr;
}

// A linear draw over the range. With min 2, max 6 and rand() at half of kRandMax, the result is 2
// + 0.5 × 4 = 4.
float drawFrom(const engine::RandomRange& range) {
    return range.min +
           static_cast<float>(engine::rand()) * (1.0f / static_cast<float>(engine::kRandMax)) * (range.max - range.min);
}

// Used for a class that describes no sparkle, so that its network is still crossed and paid.
const UnlockProcessorClass::SparkleDesc& defaultSparkleDesc() {
    // One shared description is built on first use and held by the static reference for the rest
    // of the program.
    static const engine::Ref<UnlockProcessorClass::SparkleDesc> desc(new UnlockProcessorClass::SparkleDesc());
    return *desc;
}

} // namespace

UnlockProcessor::UnlockProcessor(UnlockProcessorClass* processorClass) : VelmarisClassInstance(processorClass) {
    // Every processor starts in initState. Its first completed path is what moves it into
    // collecting.
    switchState(&initState);
}

UnlockProcessor::~UnlockProcessor() = default;

AbstractClassInstance* UnlockProcessor::create(IBaseDataClass& dataClass, engine::PersistKey*) {
    auto* const processorClass = dynamic_cast<UnlockProcessorClass*>(&dataClass);
    // A data class of any other type makes nothing; the factory gets null.
    return processorClass ? new UnlockProcessor(processorClass) : nullptr;
}

void UnlockProcessor::registerFactory() {
    InstanceFactoryRegistry::instance().registerFactory(classNameOf<UnlockProcessorClass>(), &UnlockProcessor::create);
}

// ---- the interface

std::string UnlockProcessor::getPreviewPathImageClass() {
    const auto first = m_paths.begin();
    // Both image classes come from the energy cell of the first segment of the first path in
    // m_paths' key order. The result is empty with no paths or when that cell is not an energy
    // cell.
    IEnergyCell* const energy = first == m_paths.end() ? nullptr : energyCellOf(first->second.front());
    return energy ? energy->getClassStringA() : std::string();
}

std::string UnlockProcessor::getSparklePathImageClass() {
    const auto first = m_paths.begin();
    IEnergyCell* const energy = first == m_paths.end() ? nullptr : energyCellOf(first->second.front());
    return energy ? energy->getClassStringB() : std::string();
}

std::string UnlockProcessor::getEnergizeColour() {
    const std::string name = getPreviewPathImageClass();
    // An empty preview class skips the data lookup and gives an empty colour.
    if (name.empty()) {
        return std::string();
    }
    const PathImageClass* const imageClass = ::getDataClass<PathImageClass>(name);
    return imageClass ? imageClass->energizeColour : std::string();
}

void UnlockProcessor::onCellRewardDone(IGameCell* cell) {
    // Removes every entry for the cell. GivingRewardsState finishes only once this list is empty.
    m_rewardList.erase(std::remove(m_rewardList.begin(), m_rewardList.end(), cell), m_rewardList.end());
}

bool UnlockProcessor::query(IGameCell* source, IGameCell* target) {
    UnlockProcessorState* const state = getCurrentState();
    // Whether a link is accepted depends on the current state; with no state the answer is false.
    return state ? state->query(source, target) : false;
}

int UnlockProcessor::addPoints(int points) {
    // Returns the amount passed in, not the new total.
    m_points += points;
    return points;
}

void UnlockProcessor::addCompletedPath(ICellPathSegment::SegmentList& path) {
    if (UnlockProcessorState* const state = getCurrentState()) {
        state->addCompletedPath(path);
    }
}

bool UnlockProcessor::update(float dt) {
    // Holds a reference for the whole frame, so the processor outlives anything in the tick that
    // drops other references to it.
    const engine::Ref<UnlockProcessor> keep(this);
    playPendingSounds();
    UnlockProcessorState* const state = getCurrentState();
    return state ? state->tick(dt) : false;
}

void UnlockProcessor::abort(IGameCell* cell, ICellPathSegment* segment) {
    if (UnlockProcessorState* const state = getCurrentState()) {
        state->abort(cell, segment);
    }
}

bool UnlockProcessor::isIdle() {
    UnlockProcessorState* const state = getCurrentState();
    // A processor without a current state counts as idle.
    return state ? state->isIdle() : true;
}

bool UnlockProcessor::isCollecting() {
    UnlockProcessorState* const state = getCurrentState();
    return state ? state->isCollecting() : false;
}

std::string UnlockProcessor::getLengthPopSound() {
    // The sound is picked by the number of distinct cells that count in the path length. Cells
    // forgotten after locking no longer count.
    return getDataClass()->getPopSound(static_cast<int>(m_lengthCells.size()));
}

ICellPathSegment* UnlockProcessor::nextSegment(UnlockSparkle* sparkle) {
    UnlockProcessorState* const state = getCurrentState();
    return state ? state->nextSegment(sparkle) : nullptr;
}

void UnlockProcessor::playPendingSounds() {
    if (m_pendingSounds.empty()) {
        return;
    }
    // The pending set is emptied before any sound plays, so names queued meanwhile wait for the
    // next update. Being a set, each name plays at most once per update.
    const std::set<std::string> names = std::move(m_pendingSounds);
    m_pendingSounds.clear();
    if (IVelmarisApp* const app = IVelmarisApp::getInstance()) {
        for (const std::string& name : names) {
            app->playSound(name, 1.0f, 1.0f);
        }
    }
}

// ---- collecting

UnlockProcessor::SegmentKey UnlockProcessor::keyOf(ICellPathSegment* segment) {
    // Keys are cached per segment. A segment shared by several paths gets the same key in each of
    // them, which makes duplicate paths comparable.
    if (const auto found = m_keys.find(segment); found != m_keys.end()) {
        return found->second;
    }
    SegmentKey key;
    // Sequence numbers are handed out in first-seen order. Column and row stay at their defaults
    // when the cell has no pot or the pot has no grid position.
    key.sequence = m_nextSequence++;
    IGameCell* const cell = cellOf(segment);
    IPotContents* const contents = cell ? cell->asPotContents() : nullptr;
    IPot* const pot = contents ? contents->getHost() : nullptr;
    if (const engine::Vector2<int>* const place = pot ? pot->getGridPosition() : nullptr) {
        key.column = place->x;
        key.row = place->y;
    }
    m_keys.emplace(segment, key);
    m_held.emplace_back(segment);
    return key;
}

void UnlockProcessor::InitState::addCompletedPath(const Path& path) {
    UnlockProcessor* const processor = owner;
    // The state is switched before the path is forwarded, so collectingState's enter queues the
    // preview sounds and starts the grace timer first.
    processor->switchState(&processor->collectingState);
    processor->collectingState.addCompletedPath(path);
}

void UnlockProcessor::CollectingPathsState::enter() {
    owner->addPendingSounds(owner->getDataClass()->previewSounds);
    graceTimer = owner->getDataClass()->loopCompleteGraceTime;
}

void UnlockProcessor::CollectingPathsState::addCompletedPath(const Path& path) {
    // A path that is empty, or that holds a null segment, is dropped without touching the timer.
    if (path.empty() || std::find(path.begin(), path.end(), nullptr) != path.end()) {
        return;
    }
    UnlockProcessor* const processor = owner;
    Path copy = path;
    // Orients each path so that its lower-keyed end comes first. A path reported from either end
    // then yields the same key list, and the count check below drops the repeat.
    if (processor->keyOf(copy.back()) < processor->keyOf(copy.front())) {
        std::reverse(copy.begin(), copy.end());
    }
    std::vector<SegmentKey> keys;
    keys.reserve(copy.size());
    for (ICellPathSegment* segment : copy) {
        keys.push_back(processor->keyOf(segment));
    }
    // A duplicate path neither restarts the grace timer nor replays the preview sounds.
    if (processor->m_paths.count(keys)) {
        return;
    }
    processor->addPendingSounds(processor->getDataClass()->previewSounds);
    graceTimer = processor->getDataClass()->loopCompleteGraceTime;
    // Endpoints are kept by key in a set, so two paths sharing an end count it once toward the
    // endpoint bonus.
    processor->m_endpoints.insert(keys.front());
    processor->m_endpoints.insert(keys.back());
    processor->m_paths.emplace(std::move(keys), copy);
    processor->collectPath(copy);
}

void UnlockProcessor::collectPath(const Path& path) {
    for (ICellPathSegment* segment : path) {
        collectSegment(segment);
    }
}

void UnlockProcessor::collectSegment(ICellPathSegment* segment) {
    if (ISceneObject* const object = segment->asObject()) {
        const engine::Vector2<float> centre = object->getSceneCenter();
        m_sumX += centre.x;
        m_sumY += centre.y;
        ++m_centreCount;
    }
    IGameCell* const cell = cellOf(segment);
    if (cell && m_distinctCells.insert(cell).second) {
        if (const CellClass* const cellClass = cell->getCellClass()) {
            countNames(m_pathTagCounts, cellClass->pathTags);
        }
    }
    segment->startPreview(this);
}

bool UnlockProcessor::CollectingPathsState::tick(float dt) {
    // If no path was ever accepted, the processor reports itself finished at once.
    if (owner->m_paths.empty()) {
        return true;
    }
    if (graceTimer < 0.0f) {
        return false;
    }
    // Each new path restarts the grace time. With a grace of 0.5 and frames of 0.2, the timer goes
    // 0.3, then 0.1, then −0.1, and the switch comes on the third tick.
    graceTimer -= dt;
    if (graceTimer < 0.0f) {
        owner->switchState(&owner->unlockingState);
    }
    return false;
}

// Any cell leaving while paths are still collecting ends every preview, drops every path and kills
// the processor, whichever cell it was.
void UnlockProcessor::CollectingPathsState::abort(IGameCell*, ICellPathSegment*) {
    UnlockProcessor* const processor = owner;
    processor->endPreviews();
    processor->m_paths.clear();
    processor->switchState(&processor->deadState);
}

void UnlockProcessor::endPreviews() {
    // A copy: ending a preview reaches the level, which may hand the processor news about the same cells.
    std::vector<Path> paths;
    // Paths are copied out first, then their previews are ended.
    for (const auto& [keys, path] : m_paths) {
        paths.push_back(path);
    }
    for (const Path& path : paths) {
        for (ICellPathSegment* segment : path) {
            segment->endPreview();
        }
    }
}

// ---- unlocking

void UnlockProcessor::UnlockingNetworkState::enter() {
    // The pre-reward delay starts here, but it only runs down once every sparkle has finished.
    preRewardTimer = owner->getDataClass()->preRewardDelay;
    owner->lockNetwork();
}

bool UnlockProcessor::UnlockingNetworkState::isIdle() {
    // The state is busy only while a combo emote that runComboEmote triggered is running.
    return !owner->m_comboEmote;
}

void UnlockProcessor::lockNetwork() {
    const UnlockProcessorClass& processorClass = *getDataClass();
    runComboEmote();
    addPendingSounds(processorClass.pathLockedInSounds);
    for (const auto& [keys, path] : m_paths) {
        for (ICellPathSegment* segment : path) {
            // A segment shared by several paths joins m_network once, in m_paths order and then
            // path order.
            if (!m_networkSet.insert(segment).second) {
                continue;
            }
            m_network.push_back(segment);
            IGameCell* const cell = cellOf(segment);
            // Only cells that count in the path length are kept, each cell once, for the length
            // stats, the endpoint-free pop sound and getLengthPopSound.
            if (cell && cell->countsInPathLength()) {
                m_lengthCells.insert(cell);
            }
        }
    }
    // Copies throughout: a cell's news may reach the processor again while the network locks.
    const std::vector<ICellPathSegment*> network = m_network;
    // Every segment is reserved before any endpoint is refreshed, so each refresh already sees the
    // whole reserved network.
    for (ICellPathSegment* segment : network) {
        segment->reserveHostForSparkle(this);
    }
    for (ICellPathSegment* segment : network) {
        segment->refreshHostEndpoints(this);
        IGameCell* const cell = cellOf(segment);
        // The wait set lists each network cell once. Cells linked later by query join it too.
        if (cell && std::find(m_waitSet.begin(), m_waitSet.end(), cell) == m_waitSet.end()) {
            m_waitSet.push_back(cell);
        }
    }
    launchSparkles();
    if (!processorClass.pathGameStats.empty()) {
        if (IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance()) {
            for (const std::string& stat : processorClass.pathGameStats) {
                // Each listed stat gets the network's length in counted cells.
                manager->addStat(stat, static_cast<float>(m_lengthCells.size()));
            }
        }
    }
    // The bonus is looked up by the number of distinct endpoint keys. It is taken after
    // launchSparkles has removed the start endpoint.
    m_points += processorClass.getEndpointBonus(static_cast<int>(m_endpoints.size()));
}

void UnlockProcessor::runComboEmote() {
    m_comboEmote = false;
    for (const UnlockProcessorClass::ComboEmote& emote : getDataClass()->comboEmotes) {
        // Only the first emote whose triggers include one met by the collected path-tag counts
        // fires. Later emotes are not checked, and m_comboEmote stays false when none fires.
        const bool met = std::any_of(emote.triggers.begin(), emote.triggers.end(), [this](const auto& trigger) {
            return checkNamedLimits(m_pathTagCounts, trigger);
        });
        if (!met) {
            continue;
        }
        if (IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance()) {
            for (const std::string& stat : emote.gameStats) {
                manager->addStat(stat, 1.0f);
            }
            manager->triggerMidasDudeEvent(emote.midasEvent);
        }
        m_comboEmote = true;
        return;
    }
}

void UnlockProcessor::launchSparkles() {
    if (m_paths.empty()) {
        return;
    }
    // The start is the first key of the first path in m_paths' order.
    const SegmentKey start = m_paths.begin()->first.front();
    std::set<ICellPathSegment*> covered;
    for (const auto& [keys, path] : m_paths) {
        // Every path that begins at the start endpoint gets a sparkle.
        if (keys.front() == start) {
            launchSparkle(path);
            covered.insert(path.begin(), path.end());
        }
    }
    // A path that does not begin at the start endpoint would leave its own cells waiting for a sparkle for ever;
    // every path that still holds a segment no sparkle runs over gets one of its own.
    for (const auto& [keys, path] : m_paths) {
        if (keys.front() == start) {
            continue;
        }
        if (std::any_of(path.begin(), path.end(), [&covered](ICellPathSegment* s) { return !covered.count(s); })) {
            launchSparkle(path);
            covered.insert(path.begin(), path.end());
        }
    }
    // The start endpoint is dropped from the set after the launches.
    m_endpoints.erase(start);
}

const UnlockProcessorClass::SparkleDesc& UnlockProcessor::pickSparkleDesc() const {
    const UnlockProcessorClass& processorClass = *getDataClass();
    const auto& sparkles = processorClass.sparkles;
    // The built-in description is used when the class lists no sparkles or its first entry has
    // none.
    if (sparkles.empty() || !sparkles.front().sparkle) {
        return defaultSparkleDesc();
    }
    if (sparkles.size() == 1) {
        return *sparkles.front().sparkle;
    }
    // A weighted pick over the total weight: the first entry whose cumulative weight reaches r
    // wins. With weights 1 and 3 (cumulative 1 and 4, total 4), r = 0.5 picks the first and r =
    // 2.5 the second.
    const float r =
        static_cast<float>(engine::rand()) / static_cast<float>(engine::kRandMax) * processorClass.sparkleTotalWeight;
    for (const UnlockProcessorClass::WeightedSparkle& entry : sparkles) {
        if (entry.cumulativeWeight >= r && entry.sparkle) {
            return *entry.sparkle;
        }
    }
    // Entries without a sparkle are passed over. If no entry matches, the last entry is used, or
    // the default when it has none.
    return sparkles.back().sparkle ? *sparkles.back().sparkle : defaultSparkleDesc();
}

void UnlockProcessor::launchSparkle(const Path& path) {
    const UnlockProcessorClass::SparkleDesc& desc = pickSparkleDesc();
    UnlockSparkle::Motion motion;
    // Each motion value is drawn on its own from its range, so two sparkles from one description
    // move differently.
    motion.maxSpeed = drawFrom(desc.maxSpeed);
    motion.accelDelay = drawFrom(desc.accelDelay);
    motion.accel = drawFrom(desc.accel);
    motion.delay = drawFrom(desc.delay);
    motion.speed = drawFrom(desc.speed);
    SparkleRun run;
    run.sparkle = new UnlockSparkle(this, desc.img, desc.fx, motion, desc.fireSound);
    run.path = path;
    // The total is the path's segment count, used as the denominator when reward delays are spread
    // along the run.
    run.total = static_cast<float>(path.size());
    m_runs.push_back(std::move(run));
    m_launchedPaths.push_back(path);
    ++m_launched;
}

// Null for a sparkle that is not in m_runs, such as one already removed as finished.
UnlockProcessor::SparkleRun* UnlockProcessor::runOf(UnlockSparkle* sparkle) {
    for (SparkleRun& run : m_runs) {
        if (run.sparkle.get() == sparkle) {
            return &run;
        }
    }
    return nullptr;
}

ICellPathSegment* UnlockProcessor::UnlockingNetworkState::nextSegment(UnlockSparkle* sparkle) {
    SparkleRun* const run = owner->runOf(sparkle);
    // Hands each segment of the run out once, in path order. Null once the path is used up or the
    // sparkle is unknown.
    if (!run || run->next >= run->path.size()) {
        return nullptr;
    }
    return run->path[run->next++];
}

bool UnlockProcessor::UnlockingNetworkState::query(IGameCell* source, IGameCell* target) {
    // A target that refuses the claim gets no link and is not waited for.
    if (!target || !target->claimForProcessor(owner)) {
        return false;
    }
    UnlockProcessor* const processor = owner;
    // operator[] makes an empty list for a source not yet seen. Repeated links are stored once.
    std::vector<IGameCell*>& linked = processor->m_links[source];
    if (std::find(linked.begin(), linked.end(), target) == linked.end()) {
        linked.push_back(target);
    }
    if (std::find(processor->m_waitSet.begin(), processor->m_waitSet.end(), target) == processor->m_waitSet.end()) {
        processor->m_waitSet.push_back(target);
    }
    return true;
}

bool UnlockProcessor::updateSparkles(float dt) {
    // The sparkles are updated from a copy: a notice may reach cells that call back into the processor.
    std::vector<engine::Ref<UnlockSparkle>> sparkles;
    for (const SparkleRun& run : m_runs) {
        sparkles.push_back(run.sparkle);
    }
    for (const engine::Ref<UnlockSparkle>& sparkle : sparkles) {
        // A finished sparkle is removed from m_runs. The copy keeps it referenced through its own
        // update call.
        if (sparkle->update(dt)) {
            m_runs.erase(std::remove_if(m_runs.begin(), m_runs.end(),
                                        [&sparkle](const SparkleRun& run) { return run.sparkle == sparkle; }),
                         m_runs.end());
        }
    }
    return m_runs.empty();
}

bool UnlockProcessor::waitSetReady() {
    // An empty wait set counts as ready.
    return std::all_of(m_waitSet.begin(), m_waitSet.end(), [](IGameCell* cell) { return cell->canBeReplaced(); });
}

bool UnlockProcessor::UnlockingNetworkState::tick(float dt) {
    UnlockProcessor* const processor = owner;
    // No paths means there is nothing to pay, so the processor is finished.
    if (processor->m_paths.empty()) {
        return true;
    }
    // Each stage waits in turn: all sparkles done, then the pre-reward delay, then every waited
    // cell replaceable.
    if (!processor->updateSparkles(dt)) {
        return false;
    }
    if (preRewardTimer > 0.0f) {
        preRewardTimer -= dt;
        return false;
    }
    if (processor->waitSetReady()) {
        processor->switchState(&processor->givingState);
    }
    return false;
}

void UnlockProcessor::UnlockingNetworkState::abort(IGameCell* cell, ICellPathSegment*) {
    // Here a leaving cell is only forgotten; the rest of the network goes on paying.
    owner->forgetCell(cell);
}

// A cell that leaves the board while the network pays is no longer waited for, nor reached through a link.
void UnlockProcessor::forgetCell(IGameCell* cell) {
    if (!cell) {
        return;
    }
    m_waitSet.erase(std::remove(m_waitSet.begin(), m_waitSet.end(), cell), m_waitSet.end());
    m_rewardList.erase(std::remove(m_rewardList.begin(), m_rewardList.end(), cell), m_rewardList.end());
    m_links.erase(cell);
    for (auto& [source, linked] : m_links) {
        linked.erase(std::remove(linked.begin(), linked.end(), cell), linked.end());
    }
    // The cell stays in m_scheduled and m_tagCounted, so it is never scheduled or tag-counted
    // again.
    m_lengthCells.erase(cell);
}

// ---- the sparkles' notices

void UnlockProcessor::collectLinked(IGameCell* cell, std::vector<IGameCell*>& linked) {
    // Breadth first over the links, each cell once, so links that lead back to a cell end.
    std::vector<IGameCell*> seen{cell};
    // Indexed rather than iterated because seen grows inside the loop. With links A→B and B→{A,C},
    // starting at A gives B then C.
    for (size_t i = 0; i < seen.size(); ++i) {
        const auto found = m_links.find(seen[i]);
        if (found == m_links.end()) {
            continue;
        }
        for (IGameCell* target : found->second) {
            if (std::find(seen.begin(), seen.end(), target) == seen.end()) {
                seen.push_back(target);
                linked.push_back(target);
            }
        }
    }
}

void UnlockProcessor::onSparkleEntered(ICellPathSegment* segment, UnlockSparkle*) {
    IPathHost* const host = segment ? segment->getHost() : nullptr;
    if (!host) {
        return;
    }
    // The sparkle's own cell is told first, then the linked cells in breadth-first order.
    host->onSparkleEntered(this);
    std::vector<IGameCell*> linked;
    collectLinked(host->asGameCell(), linked);
    for (IGameCell* cell : linked) {
        if (IPathHost* const other = cell->asPathHost()) {
            other->onSparkleEntered(this);
        }
    }
}

void UnlockProcessor::onSparkleCrossed(ICellPathSegment* segment, UnlockSparkle* sparkle, bool count) {
    IPathHost* const host = segment ? segment->getHost() : nullptr;
    if (!host) {
        return;
    }
    SparkleRun* const run = runOf(sparkle);
    // Only the crossed cell can advance the run's count. Linked cells pass false, and they take
    // their reward delay from the run's progress so far.
    crossCell(host, run, count);
    std::vector<IGameCell*> linked;
    collectLinked(host->asGameCell(), linked);
    for (IGameCell* other : linked) {
        if (IPathHost* const otherHost = other->asPathHost()) {
            crossCell(otherHost, run, false);
        }
    }
}

void UnlockProcessor::crossCell(IPathHost* host, SparkleRun* run, bool count) {
    host->onSparkleCrossed(this);
    IGameCell* const cell = host->asGameCell();
    if (const CellClass* const cellClass = cell ? cell->getCellClass() : nullptr) {
        const std::set<std::string> tags = cellClass->pathTags;
        for (const std::string& tag : tags) {
            onPathTag(tag, cell);
        }
    }
    if (count && run) {
        run->crossed += 1.0f;
    }
    scheduleCellReward(cell, run);
}

void UnlockProcessor::onSparkleExited(ICellPathSegment* segment, UnlockSparkle*) {
    IPathHost* const host = segment ? segment->getHost() : nullptr;
    if (!host) {
        return;
    }
    host->onSparkleExited(this);
    std::vector<IGameCell*> linked;
    collectLinked(host->asGameCell(), linked);
    for (IGameCell* cell : linked) {
        IPathHost* const other = cell->asPathHost();
        // A linked cell hears of the exit only while it has an active segment.
        if (other && other->getActiveSegment()) {
            other->onSparkleExited(this);
        }
    }
}

void UnlockProcessor::onSparkleLeft(ICellPathSegment* segment, UnlockSparkle*) {
    IPathHost* const host = segment ? segment->getHost() : nullptr;
    if (!host) {
        return;
    }
    // Leaving is passed on as onSparkleNotice, to the cell and to all its linked cells.
    host->onSparkleNotice(this);
    std::vector<IGameCell*> linked;
    collectLinked(host->asGameCell(), linked);
    for (IGameCell* cell : linked) {
        if (IPathHost* const other = cell->asPathHost()) {
            other->onSparkleNotice(this);
        }
    }
}

void UnlockProcessor::scheduleCellReward(IGameCell* cell, const SparkleRun* run) {
    // A cell is scheduled once per processor; later crossings, whether direct or through a link,
    // leave its delay alone.
    if (!cell || !m_scheduled.insert(cell).second) {
        return;
    }
    const engine::RandomRange& range = getDataClass()->rewardDelayRange;
    // The delay grows along the run. For a range of 0.2 to 1.0 with 3 of 6 crossed, the delay is
    // 0.2 + 0.5 × 0.8 + 0.01 = 0.61. Without a run the share is 0.
    const float share = run && run->total > 0.0f ? run->crossed / run->total : 0.0f;
    cell->setRewardDelay(range.min + share * (range.max - range.min) + 0.01f);
    m_rewardList.push_back(cell);
}

void UnlockProcessor::onPathTag(const std::string& tag, IGameCell* cell) {
    const std::vector<UnlockProcessorClass::TagEvent>& steps = getDataClass()->tagEvents;
    // Each cell scores at most one tag. With no tag events, or an empty tag, nothing happens.
    if (tag.empty() || steps.empty() || m_tagCounted.count(cell)) {
        return;
    }
    IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
    ILayeredSceneObject* const object = cell->asSceneObject();
    const engine::Vector2<float> centre = object ? object->getSceneCenter() : engine::Vector2<float>();
    // Steps are consumed in order, and a tag must match the current step. A tag that matches only
    // a later step scores nothing yet.
    if (m_tagCursor < steps.size()) {
        const UnlockProcessorClass::TagEvent& step = steps[m_tagCursor];
        if (!step.tags.count(tag)) {
            return;
        }
        ++m_tagCursor;
        m_tagCounted.insert(cell);
        // With steps worth 10 and 25, matches score 10 then 25, which leaves an increment of 15.
        // Past the last step, each matching cell adds 15 more: 40, then 55.
        m_tagIncrement = step.points - m_tagPoints;
        m_tagPoints = step.points;
        if (manager) {
            manager->fireScoringEvent(step.splat, centre, step.points, std::string());
        }
        return;
    }
    const UnlockProcessorClass::TagEvent& last = steps.back();
    if (!last.tags.count(tag)) {
        return;
    }
    m_tagCounted.insert(cell);
    m_tagPoints += m_tagIncrement;
    if (manager) {
        manager->fireScoringEvent(last.splat, centre, m_tagPoints, std::string());
    }
}

// ---- giving the rewards

void UnlockProcessor::GivingRewardsState::enter() {
    UnlockProcessor* const processor = owner;
    if (processor->m_level) {
        processor->m_level->forEachCellRefresh();
    }
    processor->addPendingSounds(processor->getDataClass()->rewardSounds);
    // Reward sounds are queued and then every listed cell's reward is hurried.
    processor->hurryRewards();
}

void UnlockProcessor::hurryRewards() {
    // A copy, because a hurried reward may report done and erase its cell from m_rewardList
    // mid-loop.
    const std::vector<IGameCell*> cells = m_rewardList;
    for (IGameCell* cell : cells) {
        cell->hurryReward();
    }
}

bool UnlockProcessor::GivingRewardsState::tick(float) {
    UnlockProcessor* const processor = owner;
    // Waits until every scheduled reward has reported done or its cell has been forgotten.
    if (!processor->m_rewardList.empty()) {
        return false;
    }
    // The order matters: the tally is fired before the cells are released, the finished signal
    // goes out before the state turns dead, and only then is true returned.
    processor->fireTally();
    processor->releaseCells();
    processor->m_finished.emit();
    processor->switchState(&processor->deadState);
    return true;
}

void UnlockProcessor::GivingRewardsState::abort(IGameCell* cell, ICellPathSegment*) {
    owner->forgetCell(cell);
}

// Fired with or without a name: the game manager credits the total of a name that is no event, and an empty name is
// none, so a processor without "tallysplat" still pays its paths into the score.
void UnlockProcessor::fireTally() {
    const std::string& splat = getDataClass()->tallySplat;
    IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
    if (!manager) {
        return;
    }
    // The splat is placed at the mean of the collected segment centres. The floor of 1 avoids a
    // division by zero; with no centres the sums stay 0, giving (0, 0).
    const float count = static_cast<float>(std::max(m_centreCount, 1));
    manager->fireScoringEvent(splat, engine::Vector2<float>(m_sumX / count, m_sumY / count), m_points, std::string());
}

void UnlockProcessor::releaseCells() {
    // Copies: a released cell may leave the board and tell the processor so.
    const std::vector<ICellPathSegment*> network = m_network;
    const std::map<IGameCell*, std::vector<IGameCell*>> links = m_links;
    // Each cell's reward is cleared once, even when it holds several network segments or is also a
    // link target.
    std::set<IGameCell*> released;
    for (ICellPathSegment* segment : network) {
        IGameCell* const cell = cellOf(segment);
        if (!cell) {
            continue;
        }
        std::vector<IGameCell*> targets;
        if (const auto found = links.find(cell); found != links.end()) {
            targets = found->second;
        }
        if (released.insert(cell).second) {
            cell->clearReward();
        }
        for (IGameCell* target : targets) {
            if (released.insert(target).second) {
                target->clearReward();
            }
        }
    }
    if (IVelmarisApp* const app = IVelmarisApp::getInstance()) {
        // The pop sound is played after release, using the length as it stands after any forgotten
        // cells.
        app->playSound(getLengthPopSound(), 1.0f, 1.0f);
    }
}
