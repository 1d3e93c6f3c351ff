// The building's states: hidden between levels, one tier's sequence (pre-rank delay, the rank, post-rank delay,
// tier done) and the coin statues' throwing.
#include "engine/Component.h"
#include "engine/Container.h"
#include "engine/ErrorReport.h"
#include "engine/Text.h"
#include "game/level/IGameLevel.h"
#include "game/progression/IVelmarisChapter.h"
#include "game/progression/IVelmarisGameMgr.h"
#include "game/progression/SoundShortcuts.h"
#include "game/progression/VelmarisBuilding.h"

namespace {

// The four bits that hide a group; the idle state's exit clears them from the main group and sets
// them on the attach group.
constexpr uint32_t kStateHiddenBits =
    engine::kFlagVisible | engine::kFlagNeedsUpdate | engine::kFlagBoundsDirty | engine::kFlagChildrenChanged;

// The rank of the current tier named by the building's current rank name, or null.
const VelmarisBuildingTierRankClass* currentRank(const VelmarisBuilding& building) {
    const VelmarisBuildingTierClass* const tier = building.getCurrentTier();
    if (!tier) {
        return nullptr;
    }
    // Looked up by the building's current rank name. A missing name yields null rather than a
    // default; DoingRank supplies the copper fallback itself.
    const auto found = tier->ranks.find(building.getCurrentRankName());
    return found == tier->ranks.end() ? nullptr : found->second.get();
}

// The sequence states play the tier startTier chose; a begin without one is a fault of the level's data.
const VelmarisBuildingTierClass& requireTier(const VelmarisBuilding& building) {
    const VelmarisBuildingTierClass* const tier = building.getCurrentTier();
    if (!tier) {
        const VelmarisBuildingClass& buildingClass = *building.getDataClass();
        fatalErrorf("BUILDING %s (layout %s) BEGAN A TIER SEQUENCE WITHOUT A TIER: the level named no building tier",
                    buildingClass.name.c_str(), buildingClass.layout.c_str());
    }
    return *tier;
}

} // namespace

// ---- Idle ------------------------------------------------------------------------------------------------------

void VelmarisBuilding::BuildingIdleState::enter() {
    // m_idle marks the building idle; resetDone is cleared so each stay in idle resets the pieces
    // once.
    owner->m_idle = true;
    resetDone = false;
}

void VelmarisBuilding::BuildingIdleState::update(float) {
    if (resetDone) {
        return;
    }
    IVelmarisGameMgr* const game = IVelmarisGameMgr::getInstance();
    IVelmarisChapter* const chapter = game ? game->getChapter() : nullptr;
    IGameLevel* const level = chapter ? chapter->getLevel() : nullptr;
    // The reset waits until the running level's fade level is exactly 1. If the game manager,
    // chapter or level is missing, it keeps waiting on later updates.
    if (level && level->getFadeLevel() == 1.0f) {
        resetDone = true;
        owner->resetComponents();
    }
}

void VelmarisBuilding::BuildingIdleState::begin() {
    // The tier is checked before leaving idle, so a begin without a tier stops here rather than in
    // a state's enter.
    requireTier(*owner);
    owner->setState(&owner->preRankDelay);
}

void VelmarisBuilding::BuildingIdleState::exit() {
    // Leaving idle shows the main group at full opacity and hides the attach group at 0.
    owner->m_idle = false;
    if (engine::Container* main = owner->m_mainGroup.get()) {
        main->suppressedFlags &= ~kStateHiddenBits;
        main->setOpacity(1.0f);
    }
    if (engine::Container* attach = owner->m_attachGroup.get()) {
        attach->suppressedFlags |= kStateHiddenBits;
        attach->setOpacity(0.0f);
    }
}

// ---- One tier's sequence ---------------------------------------------------------------------------------------

void VelmarisBuilding::PreRankDelay::enter() {
    // The full tier is revealed over the whole sequence: with rank time 4, pre-rank delay 1 and
    // post-rank delay 2 it takes 7 seconds. A missing rank counts as 0.
    const VelmarisBuildingClass& buildingClass = *owner->getDataClass();
    const VelmarisBuildingTierRankClass* const rank = currentRank(*owner);
    const float rankTime = rank ? rank->rankTime : 0.0f;
    owner->reveal(requireTier(*owner).fullTier, rankTime + buildingClass.postRankDelay + buildingClass.preRankDelay);
    timer = 0.0f;
}

void VelmarisBuilding::PreRankDelay::update(float dt) {
    const float delay = owner->getDataClass()->preRankDelay;
    // Reveals the pre-delay pieces on the first update after enter resets the timer. If that
    // update's dt is 0, the timer stays 0 and the reveal repeats until time moves.
    if (timer == 0.0f) {
        owner->reveal(requireTier(*owner).preDelay, delay);
    }
    timer += dt;
    // Strictly past the delay: with delay 1 and steps of 0.5, the rank starts on the third update.
    if (timer > delay) {
        owner->setState(&owner->doingRank);
    }
}

std::string VelmarisBuilding::PreRankDelay::getDebugValue() const {
    return engine::formatString("%2.2f", static_cast<double>(timer));
}

void VelmarisBuilding::DoingRank::enter() {
    timer = 0.0f;
    const VelmarisBuildingTierClass& tier = requireTier(*owner);
    // An unknown current rank falls back to the tier's copper rank; with neither, the error is
    // fatal.
    rank = currentRank(*owner);
    if (!rank) {
        const auto copper = tier.ranks.find("copper");
        rank = copper == tier.ranks.end() ? nullptr : copper->second.get();
    }
    if (!rank) {
        fatalErrorf("CAN'T FIND TIER RANK %s (tried defaulting to copper)", owner->getCurrentRankName().c_str());
    }
    // The rank's start sound is queued, and the tier's common pieces and the rank's own pieces are
    // revealed over the rank time. The character event goes to the game manager when one is named.
    owner->queueSound(rank->startSound);
    owner->reveal(tier.rankCommon, rank->rankTime);
    owner->reveal(rank->components, rank->rankTime);
    if (!rank->characterEvent.empty()) {
        if (IVelmarisGameMgr* game = IVelmarisGameMgr::getInstance()) {
            game->triggerMidasEvent(rank->characterEvent);
        }
    }
}

void VelmarisBuilding::DoingRank::update(float dt) {
    timer += dt;
    // Uses the rank kept by enter, so the copper fallback also sets the length of this state.
    if (timer > rank->rankTime) {
        owner->setState(&owner->postRankDelay);
    }
}

void VelmarisBuilding::PostRankDelay::enter() {
    // Post-rank pieces are revealed over the class's post-rank delay, which update then also waits
    // out.
    timer = 0.0f;
    owner->reveal(requireTier(*owner).postDelay, owner->getDataClass()->postRankDelay);
}

void VelmarisBuilding::PostRankDelay::update(float dt) {
    timer += dt;
    if (timer > owner->getDataClass()->postRankDelay) {
        owner->setState(&owner->tierDone);
    }
}

std::string VelmarisBuilding::PostRankDelay::getDebugValue() const {
    return engine::formatString("%2.2f", static_cast<double>(timer));
}

// The completion sounds are played directly, not queued: they sound also while the building is hurried.
void VelmarisBuilding::BuildingTierDone::enter() {
    // signalled is cleared on each entry, so the tier-done signal goes out once per completed
    // tier.
    signalled = false;
    for (const std::string& sound : owner->getDataClass()->completeSounds) {
        playSound(sound);
    }
    // The finish pieces are revealed with length kYear.
    owner->reveal(requireTier(*owner).finish, kYear);
}

void VelmarisBuilding::BuildingTierDone::update(float) {
    // Emitted from the first update rather than from enter, so listeners are called outside the
    // state change that entered this state.
    if (!signalled) {
        signalled = true;
        owner->tierDoneSignal.emit();
    }
}

void VelmarisBuilding::BuildingTierDone::acknowledge() {
    // The tier is cleared before returning to idle; idle's enter then rearms the piece reset.
    owner->clearCurrentTier();
    owner->setState(&owner->idleState);
}

// ---- Coin statues ----------------------------------------------------------------------------------------------

void VelmarisBuilding::ThrowingBonusCoins::enter() {
    // One throw per statue, each starting at a random point of its first period; the list is
    // emptied only by update.
    for (const auto& [name, statue] : owner->m_statues) {
        throws.emplace_back(statue.get());
    }
}

void VelmarisBuilding::ThrowingBonusCoins::update(float dt) {
    // Each coin fires a scoring event at its point; with no game manager, the coin still counts as
    // thrown.
    const CoinThrow::Thrower thrower = [](const engine::Vector2<float>& point) {
        if (IVelmarisGameMgr* game = IVelmarisGameMgr::getInstance()) {
            game->fireScoringEvent("bonusstatuecoin", point, 0, std::string());
        }
    };
    for (auto it = throws.begin(); it != throws.end();) {
        // erase returns the next iterator, so finished throws are dropped without invalidating the
        // loop.
        it = it->advance(dt, thrower) ? throws.erase(it) : std::next(it);
    }
    // With no statues, the first update goes straight back to idle, and exit then emits
    // coinsDoneSignal.
    if (throws.empty()) {
        owner->setState(&owner->idleState);
    }
}

void VelmarisBuilding::ThrowingBonusCoins::exit() {
    owner->coinsDoneSignal.emit();
}
