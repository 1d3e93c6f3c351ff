// The chapter's states: its two data sets loaded on the loading thread, the intro layout, the wait for the coin
// statues, each level in play, the building's turn, the level's outro, the continue question, the outro layout and
// the hero-mode unlock.
#include "data/DataAccess.h"
#include "data/DataSet.h"
#include "data/DataSetLoaderClass.h"
#include "data/ILoadingThread.h"
#include "engine/Container.h"
#include "engine/ErrorReport.h"
#include "engine/PersistSave.h"
#include "game/IGameAppServices.h"
#include "game/hud/CoinScale.h"
#include "game/hud/VelmarisHUD.h"
#include "game/level/IGameLevel.h"
#include "game/level/ILevelHUD.h"
#include "game/progression/GameProgress.h"
#include "game/progression/GameStats.h"
#include "game/progression/IGameFrameHost.h"
#include "game/progression/IGameMode.h"
#include "game/progression/VelmarisBuilding.h"
#include "game/progression/VelmarisChapter.h"
#include "game/progression/VelmarisGameMgr.h"
#include "tools/ISceneObject.h"
#include "tools/IVelmarisApp.h"
#include "tools/LayoutSource.h"
#include "tools/RequiredLayouts.h"
#include "tools/TextItem.h"

#include <string>

namespace {

// The continue question's text that ends in the number of continues held; its layout string is the label.
constexpr const char* kContinuesLeftText = "continuesleft";

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return std::string();
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

void setLastLevelEntry(const std::string& entry) {
    if (IGameAppServices* services = IGameAppServices::getInstance()) {
        services->setLastLevelEntry(entry);
    }
}

// Some stack of the coin scale still receives a coin or an acid glob.
bool coinScaleBusy() {
    VelmarisGameMgr* const game = VelmarisGameMgr::get();
    ILevelHUD* const hud = game ? game->getLevelHUD() : nullptr;
    return hud && hud->hasCoinScale() && hud->isCoinScaleReceiving();
}

} // namespace

// ---- Loading ---------------------------------------------------------------------------------------------------

void VelmarisChapter::InitialChapterState::startLoading() {
    owner->setState(&owner->loadingChapterPreDataState);
}

// A set without a name counts as loaded at the next update.
void VelmarisChapter::LoadingState::startLoader(const std::string& name, int priority) {
    loaded = false;
    setName = name;
    engine::setShown(owner->m_loadingImage.get(), true);
    loader = nullptr;
    if (name.empty()) {
        return;
    }
    loader = instantiate<ILoadingThread, DataSetLoaderClass>(name, nullptr);
    if (!loader) {
        fatalErrorf("CAN'T FIND DATASET \"%s\" FOR CHAPTER", name.c_str());
    }
    loader->start(priority);
}

// Polled once a frame; the main thread never waits for the loading thread.
void VelmarisChapter::LoadingState::update(float) {
    if (loader && loader->isWaiting()) {
        loader->resume();
    }
    loaded = !loader || loader->isFinished();
    if (loader) {
        if (const std::string error = loader->getError(); !error.empty()) {
            fatalErrorf("%s", error.c_str());
        }
    }
    engine::setShown(owner->m_loadingImage.get(), !loaded);
    if (loaded && loader) {
        const engine::Ref<IVelmarisDataSet> set(loader->takeDataSet());
        loader = nullptr;
        if (auto* const dataSet = dynamic_cast<DataSet*>(set.get())) {
            DataAccess::instance()->pushDataSet(dataSet, setName);
        }
    }
}

// A loader still at work when the chapter moves on (or goes) is stopped and joined, never left running.
void VelmarisChapter::LoadingState::exit() {
    if (loader) {
        loader->stopAndWait();
        loader = nullptr;
    }
}

void VelmarisChapter::LoadingChapterPreDataState::enter() {
    startLoader(owner->getDataClass()->chapterPreDataSet, 0);
}

void VelmarisChapter::LoadingChapterPreDataState::loadData() {
    owner->setState(&owner->loadingChapterDataState);
}

void VelmarisChapter::LoadingChapterDataState::enter() {
    startLoader(owner->getDataClass()->chapterDataSet, 1);
}

void VelmarisChapter::LoadingChapterDataState::beginChapter() {
    owner->setState(&owner->preChapterState);
}

// ---- Intro -----------------------------------------------------------------------------------------------------

void VelmarisChapter::PreChapterState::enter() {
    if (VelmarisGameMgr* game = VelmarisGameMgr::get()) {
        for (const auto& [name, value] : owner->getDataClass()->autoStats) {
            const std::string stat = trimmed(name);
            if (owner->m_stats) {
                owner->m_stats->addValue(stat, value);
            }
            if (GameStats* gameStats = game->getGameStats()) {
                gameStats->addValue(stat, value);
            }
        }
    }
    const VelmarisChapterClass& chapter = *owner->getDataClass();
    showLayout(chapter.introLayout, LayoutSource::key("CHAPTER", chapter.name, "introlayout").optional(),
               chapter.preChapterDelay, 0.5f, false, false, true);
}

void VelmarisChapter::PreChapterState::onLayoutDone() {
    if (owner->isPastLastEntry()) {
        owner->setState(&owner->postChapterState);
    } else {
        owner->setState(&owner->levelStatuesThrowingCoinsState);
    }
}

// ---- Levels ----------------------------------------------------------------------------------------------------

// The building's coin statues throw before a normal level; a bonus level or the chapter's end starts at once.
void VelmarisChapter::LevelStatuesThrowingCoinsState::enter() {
    if (VelmarisGameMgr* game = VelmarisGameMgr::get()) {
        game->setMidasCondition("bonuslevelsucceeded", false);
        game->setMidasCondition("bonuslevelfailed", false);
        // Tips queued by the level just ended speak of a board that is gone.
        game->dismissAllTooltips();
    }
    setLastLevelEntry(std::string());
    const bool bonusOrEnd =
        owner->isPastLastEntry() || owner->getDataClass()->levelProgression[owner->m_currentEntry] == kBonusEntry;
    statuesDone = bonusOrEnd || !owner->m_building;
    if (!statuesDone) {
        owner->m_building->startThrowingCoins().connect(this, &LevelStatuesThrowingCoinsState::onCoinsDone);
    }
}

void VelmarisChapter::LevelStatuesThrowingCoinsState::update(float) {
    if (statuesDone && !coinScaleBusy()) {
        owner->setState(&owner->levelPlayState);
    }
}

void VelmarisChapter::LevelPlayState::enter() {
    VelmarisGameMgr* const game = VelmarisGameMgr::get();
    owner->m_levelStartScore = game ? game->getScore() : 0;
    owner->m_won = false;
    if (VelmarisBuilding* building = owner->m_building.get()) {
        if (VelmarisBuilding::BuildingState* state = building->getState()) {
            state->acknowledge();
        }
    }
    level = owner->createCurrentLevel();
    owner->m_level = level;
    owner->m_prohibitedTooltipGroups.clear();
    if (!level) {
        owner->m_won = true;
        owner->m_lostWithContinue = false;
        owner->setState(&owner->checkHeroModeUnlock);
        return;
    }
    level->getProhibitedTooltips(owner->m_prohibitedTooltipGroups);
    const std::string& entry = owner->getDataClass()->levelProgression[owner->m_currentEntry];
    const bool bonus = entry == kBonusEntry;
    levelKind = bonus ? "BONUS LEVEL" : "LEVEL";
    // A bonus level's name is the game's, not the chapter's entry.
    levelName = bonus && game ? game->getCurrentBonusLevel() : entry;
    owner->logEvent("level start " + entry);
    level->start(owner);
    if (GenericScreen* screen = level->getScreen()) {
        IGameFrameHost* const host = IGameFrameHost::getInstance();
        if (TextItem* build = host ? screen->getTextItem("dbgbuild", true) : nullptr) {
            build->setString(host->getVersionText());
        }
        if (TextItem* name = screen->getTextItem("dbglevelname", true)) {
            name->setString(owner->getDataClass()->levelProgression[owner->m_currentEntry]);
        }
    }
    if (ISceneObject* object = level->asSceneObject()) {
        if (engine::Container* component = object->getComponent()) {
            owner->m_node->addChild(component);
        }
    }
    // The HUD binds the level: its timer, coin goal, jackpots and star meter.
    if (VelmarisHUD* const hud = game ? game->getHUD() : nullptr) {
        hud->attachLevel(level.get());
    }
}

void VelmarisChapter::LevelPlayState::exit() {
    owner->m_level = nullptr;
    VelmarisGameMgr* const game = VelmarisGameMgr::get();
    if (VelmarisHUD* const hud = level && game ? game->getHUD() : nullptr) {
        hud->detachLevel(level.get());
    }
    if (level) {
        level->selfDestruct();
    }
    level = nullptr;
}

void VelmarisChapter::LevelPlayState::update(float dt) {
    if (owner->m_endRequested) {
        owner->finishLevel();
        owner->m_endRequested = false;
        owner->setState(&owner->postChapterState);
        return;
    }
    level->update(dt);
    if (!level->isDone()) {
        return;
    }
    owner->m_won = level->isWon();
    owner->m_lostWithContinue = !owner->m_won && level->offersContinue();
    VelmarisGameMgr* const game = VelmarisGameMgr::get();
    owner->logEvent((owner->m_won ? "level won" : (owner->m_lostWithContinue ? "level lost, continue" : "level lost")) +
                    std::string(", score ") + std::to_string(owner->m_levelStartScore) + " to " +
                    std::to_string(game ? game->getScore() : owner->m_levelStartScore));
    if (owner->m_won) {
        owner->m_outroLayout = level->getSucceedOutro();
        const char* const key = level->asBonusLevel() ? "succeedoutro" : "successpostlevellayout";
        owner->m_outroSource = LayoutSource::key(levelKind, levelName, key).optional();
        owner->finishLevel();
        if (level->countsMoney()) {
            owner->setState(&owner->levelBuildingState);
        } else {
            owner->setState(&owner->levelPostBuildingState);
        }
        return;
    }
    if (!owner->m_lostWithContinue) {
        // The chapter moves on past the lost level.
        owner->advanceLevel();
        owner->persistAll();
    }
    owner->m_outroLayout = level->getFailOutro();
    owner->m_outroSource = LayoutSource::key(levelKind, levelName, "failoutro").optional();
    owner->setState(&owner->levelPostBuildingState);
}

bool VelmarisChapter::LevelPlayState::canShowTooltips() {
    return !level || level->isObjectSetEmpty();
}

bool VelmarisChapter::LevelPlayState::isLevelFadedIn() {
    return level && level->isFadedIn();
}

void VelmarisChapter::LevelPlayState::onMouseDown(int x, int y, int button) {
    if (level) {
        level->onMouseDown(engine::Vector2<int>(x, y), button);
    }
}

void VelmarisChapter::LevelPlayState::onMouseWheel(int x, int y, int delta) {
    if (level) {
        level->onMouseWheel(engine::Vector2<int>(x, y), delta);
    }
}

void VelmarisChapter::LevelPlayState::skip() {
    if (level) {
        level->debugFinish();
    }
}

// The building plays the rank the level chose; a chapter without a building is done at once.
void VelmarisChapter::LevelBuildingState::enter() {
    if (VelmarisGameMgr* game = VelmarisGameMgr::get()) {
        game->setMidasCondition("bonuslevelsucceeded", false);
    }
    VelmarisBuilding* const building = owner->m_building.get();
    buildingDone = !building;
    owner->m_buildingTier.clear();
    owner->m_buildingRank.clear();
    if (building) {
        building->tierDoneSignal.connect(this, &LevelBuildingState::onTierDone);
        // A building the level never put in its idle state has no sequence to wait for.
        if (VelmarisBuilding::BuildingState* state = building->getState()) {
            state->begin();
        } else {
            buildingDone = true;
        }
    }
}

void VelmarisChapter::LevelBuildingState::skip() {
    if (owner->m_building) {
        owner->m_building->hurry();
    }
}

void VelmarisChapter::LevelBuildingState::update(float) {
    if (buildingDone) {
        owner->setState(&owner->levelPostBuildingState);
    }
}

void VelmarisChapter::LevelPostBuildingState::enter() {
    showLayout(owner->m_outroLayout, owner->m_outroSource, 0.00001f, 0.5f, false, false, false);
}

void VelmarisChapter::LevelPostBuildingState::onLayoutDone() {
    setLastLevelEntry(std::string());
    VelmarisBuilding* const building = owner->m_building.get();
    if (const VelmarisBuildingTierClass* tier = building ? building->getCurrentTier() : nullptr) {
        building->reveal(tier->postFinish, VelmarisBuilding::kYear);
    }
    VelmarisGameMgr* const game = VelmarisGameMgr::get();
    if (owner->m_lostWithContinue) {
        const bool continuesLeft = game && game->getContinues() > 0;
        owner->setState(continuesLeft ? static_cast<ChapterState*>(&owner->checkContinueState)
                                      : static_cast<ChapterState*>(&owner->chapterDoneState));
    } else if (owner->isPastLastEntry()) {
        owner->setState(&owner->postChapterState);
    } else {
        owner->setState(&owner->levelStatuesThrowingCoinsState);
    }
}

// ---- The continue question -------------------------------------------------------------------------------------

void VelmarisChapter::CheckContinueState::enter() {
    VelmarisGameMgr* const game = VelmarisGameMgr::get();
    IGameFrameHost* const host = IGameFrameHost::getInstance();
    const bool highScore = game && host && host->isHighScore(game->getScore(), IGameMode::isTimedMode());
    const RequiredLayout& question = highScore ? layouts::kAskContinue : layouts::kAskContinueNoHighScore;
    showLayout(question.file, question.source(owner->getDataClass()->name), 0.01f, 0.5f, false, false, true);
    // The player weighs the question by the continues held before this one is spent.
    if (TextItem* const left = screen && game ? screen->getTextItem(kContinuesLeftText, true) : nullptr) {
        left->setNumber(game->getContinues(), left->getString());
    }
}

// "ok" spends a continue and plays the level again; "no" (the cancel key's action too) ends the game with its
// score entered. Any other action is ignored: it never spends a continue.
void VelmarisChapter::CheckContinueState::onAction(const std::string& action) {
    VelmarisGameMgr* const game = VelmarisGameMgr::get();
    owner->logEvent("continue question " + action);
    if (action == "no") {
        IGameFrameHost* const host = IGameFrameHost::getInstance();
        // One save: a kill in between would continue a game whose score is already in the table, to enter it twice.
        engine::PersistSave save(game ? game->getPersistKey() : nullptr);
        if (game && host) {
            host->addHighScore(host->getCurrentUserName(), game->getScore(), !IGameMode::isTimedMode());
        }
        if (game) {
            game->endGame();
        }
        save.commit();
        // The question leaves with the game: once the chapter is gone nothing would pop it, and it would stand over
        // the next game's level on the land's menu stack.
        if (IVelmarisApp* const app = screen ? IVelmarisApp::getInstance() : nullptr) {
            app->popScreen(screen.get());
        }
        if (host) {
            host->returnToTitle(true);
        }
        return;
    }
    if (action != "ok") {
        return;
    }
    if (game) {
        // The replay starts from an empty scale, as the lost level did.
        VelmarisHUD* const hud = game->getHUD();
        if (CoinScale* const scale = hud ? hud->getCoinScale() : nullptr) {
            scale->createStacks();
            scale->markDirty();
            scale->update(0.0f);
        }
        game->useContinue();
        if (hud) {
            hud->setContinues(game->getContinues());
        }
        game->getProgress().score = owner->m_levelStartScore;
    }
    closeLayout();
}

void VelmarisChapter::CheckContinueState::onLayoutDone() {
    owner->m_lostWithContinue = false;
    owner->setState(&owner->levelStatuesThrowingCoinsState);
}

// ---- End of the chapter ----------------------------------------------------------------------------------------

void VelmarisChapter::PostChapterState::enter() {
    const VelmarisChapterClass& chapter = *owner->getDataClass();
    showLayout(chapter.outroLayout, LayoutSource::key("CHAPTER", chapter.name, "outrolayout").optional(), 0.01f, 0.5f,
               false, false, true);
    if (IGameAppServices* services = IGameAppServices::getInstance()) {
        services->setMusic(owner->getDataClass()->outroMusic);
    }
}

void VelmarisChapter::PostChapterState::onLayoutDone() {
    owner->setState(&owner->checkHeroModeUnlock);
}

void VelmarisChapter::CheckHeroModeUnlock::enter() {
    IGameFrameHost* const host = IGameFrameHost::getInstance();
    if (owner->isSuccess() && owner->getDataClass()->unlocksHeroMode && host && host->unlockHeroMode()) {
        showLayout(kHeroModeUnlockedLayout, layouts::kHeroModeUnlocked.source(owner->getDataClass()->name), 0.05f, 0.5f,
                   false, false, true);
        if (VelmarisGameMgr* game = VelmarisGameMgr::get()) {
            game->fireScoringEvent("heromodeunlock", engine::Vector2<float>(0.0f, 0.0f), 0, std::string());
        }
        return;
    }
    showLayout(std::string(), LayoutSource(), 0.05f, 0.5f, false, false, true);
}

void VelmarisChapter::CheckHeroModeUnlock::onLayoutDone() {
    owner->setState(&owner->chapterDoneState);
}
