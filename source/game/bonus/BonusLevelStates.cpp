// The bonus level's states from the intro to the self-destruction: fade-in, the ready-set-go count-in, play, the
// result with its gold count-out, and the fade-out.
#include "data/DataAccess.h"
#include "engine/Container.h"
#include "engine/ErrorReport.h"
#include "engine/Random.h"
#include "game/IGameAppServices.h"
#include "game/bonus/BonusLevel.h"
#include "game/bonus/BonusLevelThingySequence.h"
#include "game/hud/CoinFlip.h"
#include "game/level/ILevelHost.h"
#include "game/progression/IVelmarisGameMgr.h"
#include "tools/GenericScreen.h"
#include "tools/IVelmarisApp.h"
#include "tools/LayoutSource.h"
#include "tools/TextItem.h"
#include "tools/ThemedImage.h"
#include "tools/VelmarisScene.h"

#include <algorithm>
#include <set>
#include <string>

namespace {

// The screen position of a gold thingy's flight target: this far to either side and up from the clicked counter.
constexpr float kGoldThrowX = 300.0f;
constexpr float kGoldThrowY = -150.0f;
constexpr float kGoldSpeed = 250.0f;
constexpr float kGoldSpeedSpread = 50.0f;
constexpr float kGoldScale = 0.4f;
constexpr float kGoldEndScale = 0.0001f;
constexpr int kGoldKind = 1;
// What the developer's finish counts as clicked, and how much faster the rest of the sequence runs.
constexpr int kDebugClicked = 40;
constexpr float kDebugTimeMultiplier = 100.0f;

// Plays each name once, in the set's sorted order, all with the same volume arguments; nothing
// plays without an app.
void playBonusSounds(const std::set<std::string>& names) {
    IVelmarisApp* const app = IVelmarisApp::getInstance();
    if (!app) {
        return;
    }
    for (const std::string& name : names) {
        app->playSound(name, 1.0f, 1.0f);
    }
}

// An empty name plays nothing, so a level without that sound stays silent.
void playOneSound(const std::string& name) {
    if (IVelmarisApp* const app = IVelmarisApp::getInstance(); app && !name.empty()) {
        app->playSound(name, 1.0f, 1.0f);
    }
}

void stopMusic() {
    if (IGameAppServices* const services = IGameAppServices::getInstance()) {
        services->stopMusic();
    }
}

// Only ever sets a condition; nothing in this file clears one.
void setMidasCondition(const char* name) {
    if (IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance()) {
        manager->setMidasCondition(name, true);
    }
}

} // namespace

// ---- intro

void BonusLevel::LevelIntroState::enter() {
    // The level is held invisible while its intro layout shows. The fade-in state raises the
    // target only after the layout is done.
    owner->setFadeValue(0.0f);
    playBonusSounds(owner->getDataClass()->presentSounds);
    const BonusLevelClass& level = *owner->getDataClass();
    showLayout(level.levelIntro, LayoutSource::key("BONUS LEVEL", level.name, "levelintro").optional(), 0.1f, 0.5f,
               false, false, true);
}

void BonusLevel::LevelIntroState::onLayoutDone() {
    owner->setState(&owner->fadeInState);
}

// ---- fade-in

void BonusLevel::LevelFadeInState::enter() {
    // The building layer dims, the fade heads for 1 and the host starts its building sequence in
    // the same step, so both run during the fade.
    owner->setDarkened(true);
    owner->setFadeTarget(1.0f);
    if (ILevelHost* const host = owner->getHost()) {
        host->startBuildingSequence();
    }
}

void BonusLevel::LevelFadeInState::update(float) {
    // BonusLevel::update steps the fade before the state runs, so the count-in starts on the frame
    // the fade reaches 1.
    if (owner->getFadeLevel() >= 1.0f) {
        owner->setState(&owner->readySetGoState);
    }
}

// ---- ready, set, go

void BonusLevel::BonusLevelReadySetGoState::enter() {
    step = 0;
    // Set just below 0 so the first update fires "bready". With readySetGoTime 1.0, "bset" follows
    // just after 1 s, "bgo" 1 s later, and play 1 s after that.
    timer = -0.01f;
}

void BonusLevel::BonusLevelReadySetGoState::update(float dt) {
    if (timer < 0.0f) {
        owner->fireAnnouncement("bready");
    }
    timer += dt;
    // The comparison is strict, so each phase lasts until the timer passes readySetGoTime, not
    // until it reaches it.
    if (timer <= owner->getDataClass()->readySetGoTime) {
        return;
    }
    if (step == 0) {
        timer = 0.0f;
        step = 1;
        owner->fireAnnouncement("bset");
    } else if (step == 1) {
        timer = 0.0f;
        step = 2;
        owner->fireAnnouncement("bgo");
    } else {
        owner->setState(&owner->playingState);
    }
}

void BonusLevel::BonusLevelReadySetGoState::exit() {
    // Runs whenever the state is left, so none of the three items stays up during play.
    const BonusLevelClass& level = *owner->getDataClass();
    owner->showItem(level.readyAttach, false);
    owner->showItem(level.setAttach, false);
    owner->showItem(level.goAttach, false);
}

// ---- play

void BonusLevel::BonusLevelPlayingState::enter() {
    const BonusLevelClass& level = *owner->getDataClass();
    IGameAppServices* const services = IGameAppServices::getInstance();
    if (services) {
        services->setLastLevelEntry(std::string());
    }
    owner->m_musicName = level.music;
    // Keeps a delay that has not run out but rearms a spent, negative one to a tiny positive
    // value. Either way the music named above starts on the next update.
    owner->m_musicDelay = std::max(owner->m_musicDelay, 0.0001f);
    owner->m_sequence =
        instantiate<BonusLevelThingySequence, BonusLevelThingySequenceClass>(level.thingySequence, nullptr);
    if (BonusLevelThingySequence* const sequence = owner->m_sequence.get()) {
        sequence->setLevel(owner);
        sequence->setTimeMultiplier(level.sequenceTimeMult);
        // The sequence hangs under the screen's "sequenceattach" group, or else under the scene's
        // "bonuslevelthingies" layer; with neither, the error is fatal.
        engine::Container* attach = owner->m_screen ? owner->m_screen->getGroup("sequenceattach", true) : nullptr;
        if (!attach) {
            IVelmarisApp* const app = IVelmarisApp::getInstance();
            VelmarisScene* const scene = app ? app->getScene() : nullptr;
            attach = scene ? scene->getLayer("bonuslevelthingies") : nullptr;
        }
        if (!attach) {
            fatalErrorAt("BonusLevel", 379, "CANNOT FIND ATTACHPOINT FOR BONUSLEVELTHINGYSEQUENCE");
        }
        attach->addChild(sequence->getComponent());
    }
    owner->showItem(level.clickedTextAttach, true);
    owner->showItem(level.thingiesLeftGroup, true);
    if (owner->m_thingiesLeftText) {
        // Sets the initial thingies-left count; update refreshes it every frame.
        owner->m_thingiesLeftText->setNumber(owner->m_sequence ? owner->m_sequence->getRemainingEventCount() : 0, "");
    }
}

void BonusLevel::BonusLevelPlayingState::update(float dt) {
    BonusLevelThingySequence* const sequence = owner->m_sequence.get();
    if (owner->m_thingiesLeftText) {
        owner->m_thingiesLeftText->setNumber(sequence ? sequence->getRemainingEventCount() : 0, "");
    }
    // Without a sequence (its item was missing and the report silenced) there is nothing to play.
    if (sequence && !sequence->update(dt)) {
        return;
    }
    // The sequence's update returning true ends play. Its clicked count is copied first, because
    // isWon in the status state reads the copy.
    owner->m_clickedCount = sequence ? static_cast<float>(sequence->getClickedCount()) : 0.0f;
    owner->setState(&owner->statusState);
}

void BonusLevel::BonusLevelPlayingState::exit() {
    // Play ending by any path brings the building layer back.
    owner->setDarkened(false);
}

void BonusLevel::BonusLevelPlayingState::debugFinish() {
    if (BonusLevelThingySequence* const sequence = owner->m_sequence.get()) {
        sequence->setClickedCount(kDebugClicked);
        sequence->setTimeMultiplier(kDebugTimeMultiplier);
        sequence->updateClickedText();
    }
}

// ---- the result

BonusLevel::BonusLevelStatusState::~BonusLevelStatusState() = default;

void BonusLevel::BonusLevelStatusState::enter() {
    const BonusLevelClass& level = *owner->getDataClass();
    // Starting at -1 adds a second before the first gold thingy and before the status time can run
    // out.
    timer = -1.0f;
    goldCount = 0;
    stopMusic();
    // A lost round shows the fail item and plays the fail sound, and goldCount stays 0, so no gold
    // is thrown.
    if (!owner->isWon()) {
        setMidasCondition("bonuslevelfailed");
        owner->showItem(level.failAttach, true);
        playOneSound(level.failSound);
        return;
    }
    setMidasCondition("bonuslevelsucceeded");
    if (ILevelHost* const host = owner->getHost()) {
        // A win gives the host this level's building tier and clears the rank.
        host->setBuildingTier(level.buildingTier);
        host->setBuildingRank(std::string());
    }
    owner->showItem(level.congratsAttach, true);
    BonusLevelThingySequence* const sequence = owner->m_sequence.get();
    const int clicked = sequence ? sequence->getClickedCount() : 0;
    const int total = sequence ? sequence->getTotalCount() : 0;
    // A result below perfect plays only the complete sounds. A perfect one, such as 40 of 40, sets
    // goldCount to 40, so 40 gold thingies are thrown.
    if (clicked < total) {
        playBonusSounds(level.completeSounds);
        return;
    }
    playOneSound(level.perfectSound);
    owner->fireAnnouncement(level.perfectScoreEvent);
    goldCount = clicked;
}

void BonusLevel::BonusLevelStatusState::update(float dt) {
    timer += dt;
    const BonusLevelClass& level = *owner->getDataClass();
    // The state leaves only with no gold left to throw, no flight still in the air and statusTime
    // passed. Each throw resets the timer, so statusTime counts from the last throw.
    if (goldCount < 1 && flights.empty() && timer > level.statusTime) {
        owner->setState(&owner->fadeOutState);
        return;
    }
    std::vector<engine::Ref<CoinFlip>> flying;
    for (const engine::Ref<CoinFlip>& flight : flights) {
        // A flight whose update returns true is dropped.
        if (!flight->update(dt)) {
            flying.push_back(flight);
        }
    }
    flights.swap(flying);
    for (const engine::Ref<ThemedImage>& image : goldImages) {
        image->rotation += kGoldSpin * dt;
    }
    // One thingy is thrown per countInterval. With 0.1, the first goes at 1.1 s, since the timer
    // began at -1, and the rest follow about every 0.1 s.
    if (goldCount >= 1 && timer > level.countInterval) {
        throwGoldThingy();
    }
}

void BonusLevel::BonusLevelStatusState::throwGoldThingy() {
    const BonusLevelClass& level = *owner->getDataClass();
    --goldCount;
    // Flights start at the clicked counter's screen position and alternate right and left. A
    // counter at (400, 500) sends the first to (700, 350) and the next to (100, 350).
    const engine::Vector2<float> from = owner->itemPosition(level.clickedTextAttach);
    owner->fireScoringEvents(level.countScoreEvent, from);
    const engine::Ref<engine::Container> gold(new engine::Container("Perfect Bonus Thingy"));
    if (IGameAppServices* const services = IGameAppServices::getInstance()) {
        services->showFxScreen(level.countEffect, gold.get());
    }
    const engine::Ref<ThemedImage> image(new ThemedImage(level.goldThingyImage));
    image->setFlags(engine::kFlagRotated);
    image->setScale(kGoldScale);
    goldImages.push_back(image);
    gold->addChild(image.get());
    // r lies in 0..1, so the speed passed below ranges from 250 to 300; r = 0.5 gives 275.
    const float r = static_cast<float>(engine::rand()) / static_cast<float>(engine::kRandMax);
    const engine::Vector2<float> to(from.x + (flyRight ? kGoldThrowX : -kGoldThrowX), from.y + kGoldThrowY);
    flyRight = !flyRight;
    flights.emplace_back(
        new CoinFlip(gold.get(), kGoldKind, nullptr, kGoldSpeed + r * kGoldSpeedSpread, from, to, kGoldEndScale));
    timer = 0.0f;
    if (BonusLevelThingySequence* const sequence = owner->m_sequence.get()) {
        // Each throw takes one from the sequence's clicked count and redraws its text, so the
        // counter counts down to 0 while m_clickedCount keeps the result.
        sequence->setClickedCount(sequence->getClickedCount() - 1);
        sequence->updateClickedText();
    }
}

void BonusLevel::BonusLevelStatusState::exit() {
    // Leaving hides the fail item and lets go of every flight and gold image; the congratulations
    // item stays until the done state.
    owner->showItem(owner->getDataClass()->failAttach, false);
    flights.clear();
    goldImages.clear();
}

// ---- the end

void BonusLevel::LevelFadeOutState::enter() {
    stopMusic();
    // The fade target drops to 0 and BonusLevel::update steps it while this state waits one
    // fadetime. With fadetime 0.5 it is done after 0.5 s; with 0 or less it is done on the first
    // update, when the fade also jumps.
    timer = owner->getDataClass()->fadeTime;
    owner->setFadeTarget(0.0f);
}

void BonusLevel::LevelFadeOutState::update(float dt) {
    timer -= dt;
    if (timer <= 0.0f) {
        owner->setState(&owner->doneState);
    }
}

void BonusLevel::BonusLevelDoneState::enter() {
    const BonusLevelClass& level = *owner->getDataClass();
    // Both result items are hidden, whichever one the status state showed.
    owner->showItem(level.congratsAttach, false);
    owner->showItem(level.failAttach, false);
}

void BonusLevel::SelfDestructState::update(float) {
    // Once the level has faded out, its own hold goes; onSelfDestructTick's local hold keeps the
    // level alive until that tick ends.
    if (owner->getFadeLevel() <= 0.0f) {
        owner->m_selfHold = nullptr;
    }
}
