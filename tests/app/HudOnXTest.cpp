// The HUD's instruments on a real X server, as a player meets them, on a stepped clock and a fixed seed. In the first
// level the star meter is filled as star rewards fill it; its lit button, clicked through the window, starts a click
// frenzy, whose cell clicks (through the window too) pay out until the stars have burnt out. In meadow07, the first
// level with the jackpot chest, every path that pays makes the miller tap the chest: his animation spends a jackpot
// at each tap until none is left, the chest falls away and the time cells on the board turn into bonus cells. The
// stage pays the paths as finished paths do (the level's processor-finished call) and puts the stars in as star
// rewards do; everything else is the game's own. Tips are closed with Enter.
#include "data/MessageMap.h"
#include "data/classes/CellClass.h"
#include "data/classes/CharacterClasses.h"
#include "devtools/boardplayer/BoardPlayer.h"
#include "engine/Random.h"
#include "game/IGameAppServices.h"
#include "game/board/Gameboard.h"
#include "game/board/IGameCell.h"
#include "game/board/IPot.h"
#include "game/hud/ClickFrenzyMeter.h"
#include "game/hud/JackpotChest.h"
#include "game/hud/MidasDude.h"
#include "game/hud/MidasDudeVisual.h"
#include "game/hud/VelmarisHUD.h"
#include "game/level/GameLevel.h"
#include "game/progression/GameMode.h"
#include "game/progression/ScreenCenter.h"
#include "game/shell/VelmarisTooltip.h"
#include "tests/app/GameOnX.h"
#include "tools/TextItem.h"

#include <SDL.h>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t kHudClockSpeed = 4;
constexpr std::uint32_t kHudSeed = 2026;
// The chest level, and where its stage starts the chapter.
constexpr const char* kChestLevel = "meadow07";
// Frames between two clicks on a cell in a frenzy, and where the hand rests between them: over the sky.
constexpr int kFrenzyClickFrames = 10;
const engine::Vector2<int> kHandAtRest(640, 40);

class HudOnXTest : public gametest::FramePlayerFixture {
protected:
    static VelmarisHUD* hud() {
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        return game ? game->getHUD() : nullptr;
    }

    // The running level once it plays (not in its intro, its counts or a frenzy), or null.
    static GameLevel* levelInPlay() {
        VelmarisChapter* const chapter = runningChapter();
        if (!chapter || chapter->getState() != &chapter->levelPlayState) {
            return nullptr;
        }
        auto* const level = dynamic_cast<GameLevel*>(chapter->levelPlayState.level.get());
        return level && level->getCurrentState() == &level->playState ? level : nullptr;
    }

    static bool crownShown() {
        engine::Component* const crown = hud() ? hud()->getScreen()->getComponent("crown", true) : nullptr;
        return crown && crown->getOpacity() == 1.0f;
    }

    // The story begins; the game's own event log is kept from its start.
    void startStory() {
        enterName("Wren");
        steps.push_back([this](VelmarisApp& app) {
            app.onTitleButton("startstorymode");
            if (GameMode* const mode = app.getGameMode()) {
                mode->eventSignal.connect(this, &HudOnXTest::record);
            }
            return true;
        });
    }

    // The story's first page is closed and the chapter's intro card answered, after the chapter is told to start at
    // the level of that name.
    void answerTheIntro(const char* startLevel = nullptr) {
        steps.push_back([startLevel](VelmarisApp& app) {
            gametest::closeTheOpeningJournal(app);
            VelmarisChapter* const chapter = runningChapter();
            if (!chapter || chapter->getState() != &chapter->preChapterState ||
                !gametest::screenOpaque(chapter->preChapterState.screen)) {
                return false;
            }
            if (startLevel) {
                chapter->findResumeLevel(startLevel);
            }
            chapter->preChapterState.screen->fireAction("ok");
            return true;
        });
    }

    // Tips are read and closed with Enter; true while one shows.
    bool closeTips() {
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        if (!game || !game->getShownTooltip()) {
            return false;
        }
        tipsShown.insert(game->getShownTooltip()->getName());
        pressNowAndThen(SDLK_RETURN, SDL_SCANCODE_RETURN);
        return true;
    }

    void record(const std::string& event) { events.push_back(event); }
    bool logged(const std::string& event) const {
        return std::find(events.begin(), events.end(), event) != events.end();
    }

    std::vector<std::string> events;
    std::set<std::string> tipsShown;
};

// The meter's frenzy as the level sees it: its states in the order they came.
struct FrenzyRun {
    std::vector<std::string> levelStates;

    void note(GameLevel& level) {
        const char* const state = level.getCurrentState() == &level.clickFrenzyState           ? "frenzy"
                                  : level.getCurrentState() == &level.clickFrenzyCooldownState ? "cooldown"
                                  : level.getCurrentState() == &level.playState                ? "play"
                                                                                               : "other";
        if (levelStates.empty() || levelStates.back() != state) {
            levelStates.push_back(state);
        }
    }
};

// Eight stars land in the meter's row: the score is doubled and the crown settles on the scoreboard, and the frenzy
// button lights up. A click on it through the window starts the frenzy: the level takes clicks as payouts, a cell
// clicked through the window ends the meter's intro, the stars burn out one by one, and play goes on with the meter
// empty and the crown gone.
TEST_F(HudOnXTest, TheLitFrenzyButtonClickedThroughTheWindowStartsAFrenzyThatBurnsTheStars) {
    constexpr int kStars = 8;
    constexpr int kSplatFrames = 6;
    FrenzyRun frenzy;
    int starsWhenReady = 0;
    bool crownBeforeFrenzy = false;
    bool crownAfterFrenzy = true;
    int starsAfterFrenzy = -1;
    startStory();
    answerTheIntro();
    steps.push_back([](VelmarisApp&) { return levelInPlay() != nullptr; });
    steps.push_back([](VelmarisApp&) {
        ClickFrenzyMeter* const meter = hud()->getClickFrenzyMeter();
        for (int i = 0; i < kStars; ++i) {
            meter->addStar(1.0f, 0.0f, engine::Vector2<float>(420.0f + 20.0f * static_cast<float>(i), 300.0f));
        }
        return true;
    });
    // The row full, the crown on the scoreboard and the button lit; the picture once the tips are closed.
    steps.push_back([&](VelmarisApp&) {
        ++frame;
        ClickFrenzyMeter* const meter = hud()->getClickFrenzyMeter();
        if (closeTips()) {
            return false;
        }
        const bool ready = meter->getState() == &meter->readyState && meter->getFilledCount() == kStars &&
                           meter->isMeterFull() && crownShown();
        starsWhenReady = meter->getFilledCount();
        crownBeforeFrenzy = crownShown();
        return settled("frenzy_ready", ready);
    });
    steps.push_back([](VelmarisApp& app) {
        engine::Component* const button = hud()->getClickFrenzyMeter()->getScreen()->getComponent("button_ready", true);
        const engine::Vector2<float> centre = getScreenCenter(button);
        gametest::pushClick(gametest::inWindow(app, centre));
        return true;
    });
    steps.push_back([&](VelmarisApp&) {
        VelmarisChapter* const chapter = runningChapter();
        auto* const level = dynamic_cast<GameLevel*>(chapter->levelPlayState.level.get());
        frenzy.note(*level);
        return level->getCurrentState() == &level->clickFrenzyState;
    });
    steps.push_back(waitFrames(kSplatFrames));
    steps.push_back([this](VelmarisApp&) {
        pictures["frenzy_started"] = capture();
        return true;
    });
    // A cell clicked in the frenzy, once its tip is read, ends the meter's intro; the stars then burn out and play
    // goes on. The cell is not the middle one, whose pot holds the frenzy's tip and takes a click for it while the tip
    // waits; the hand leaves the board after each click.
    steps.push_back([&](VelmarisApp& app) {
        ++frame;
        auto* const level = dynamic_cast<GameLevel*>(runningChapter()->levelPlayState.level.get());
        frenzy.note(*level);
        ClickFrenzyMeter* const meter = hud()->getClickFrenzyMeter();
        if (closeTips()) {
            return false;
        }
        if (meter->getState() == &meter->introState && frame % kFrenzyClickFrames == 0) {
            IPot* const pot = level->getBoard()->getPot(1, 1);
            auto* const cell = pot ? dynamic_cast<IGameCell*>(pot->getContents()) : nullptr;
            engine::Vector2<int> point;
            if (cell && boardplayer::clickPoint(*level, cell, point)) {
                gametest::pushClick(gametest::inWindow(
                    app, engine::Vector2<float>(static_cast<float>(point.x), static_cast<float>(point.y))));
                gametest::pushMove(kHandAtRest);
            }
        }
        if (level->getCurrentState() != &level->playState || meter->getState() != &meter->notReadyState) {
            return false;
        }
        starsAfterFrenzy = meter->getFilledCount();
        crownAfterFrenzy = crownShown();
        return true;
    });
    returnToTitleAndQuit();

    if (!runStage(kHudClockSpeed, kHudSeed)) {
        GTEST_SKIP() << "run by run-game-stages.sh in a home of its own";
    }
    EXPECT_EQ(starsWhenReady, kStars);
    EXPECT_TRUE(crownBeforeFrenzy) << "a full star row shows the crown";
    EXPECT_EQ(frenzy.levelStates, (std::vector<std::string>{"play", "frenzy", "cooldown", "play"}));
    EXPECT_EQ(starsAfterFrenzy, 0);
    EXPECT_FALSE(crownAfterFrenzy);
    EXPECT_TRUE(logged("splat clickfrenzystart")) << "the frenzy's words never showed";
    EXPECT_TRUE(logged("scoring event scoremultup"));
    EXPECT_TRUE(logged("splat continuechange")) << "the continues counter never glinted";
    for (const char* tip : {"clickfrenzymetertooltip", "scoremult", "clickfrenzytooltip"}) {
        EXPECT_TRUE(tipsShown.count(tip)) << "the tip \"" << tip << "\" never showed";
    }
    expectGoldens({"frenzy_ready", "frenzy_started"});
}

// In the chest level every paid path makes the miller tap the chest; each tap's message, sent by his animation,
// spends a jackpot, and the counter on the chest follows. The last one lost, the chest falls away and the time cells
// on the board become bonus cells.
TEST_F(HudOnXTest, TheMillersTapsSpendTheJackpotChestAndItsTimeCellsTurnIntoBonusCells) {
    int jackpotsAtStart = 0;
    std::string counterAtStart;
    int paid = 0;
    int taps = 0;
    int tapsByTheAnimation = 0;
    std::vector<int> jackpotsAfterTaps;
    std::vector<IPot*> timeCellPots;
    std::size_t timeCellsAfter = 1;
    std::vector<std::string> classesAfter;
    std::string levelName;
    sigslot::signal0* tapped = nullptr;
    struct TapListener : sigslot::HasSlots {
        std::function<void()> heard;
        void onTapped() { heard(); }
    } listener;
    // The first tap is pictured as the miller's hand comes down on the lid.
    listener.heard = [&] {
        if (++taps == 1) {
            pictures["chest_tapping"] = capture();
        }
        MidasDude* const miller = hud()->getMidasDude();
        const MidasDudeVisual* const visual = miller ? miller->getCurrentVisual() : nullptr;
        if (dynamic_cast<const MidasDudeVisualAnim*>(visual) &&
            visual->getDefinition()->animationEvent == "chesttapped" && miller->getCurrentEventName() == "tapchest") {
            ++tapsByTheAnimation;
        }
    };
    startStory();
    answerTheIntro(kChestLevel);
    // The chest faded in over the level, its count on its tag.
    steps.push_back([&](VelmarisApp&) {
        GameLevel* const level = levelInPlay();
        JackpotChest* const chest = hud() ? hud()->getJackpotChest() : nullptr;
        if (!level || !chest || !chest->getState() || !chest->getState()->isIdle()) {
            return false;
        }
        levelName = runningChapter()->getCurrentLevelName();
        jackpotsAtStart = level->getJackpots();
        counterAtStart = hud()->getScreen()->getTextItem("jackpots", true)->getString();
        tapped = &messageSignal("chesttapped", IGameAppServices::getInstance()->getMessageMap());
        tapped->connect(&listener, &TapListener::onTapped);
        return true;
    });
    // A path pays each time the tap before has spent its jackpot, until the chest is lost.
    steps.push_back([&](VelmarisApp&) {
        ++frame;
        closeTips();
        GameLevel* const level = levelInPlay();
        if (!level) {
            return false;
        }
        if (jackpotsAfterTaps.size() < static_cast<std::size_t>(taps)) {
            jackpotsAfterTaps.push_back(level->getJackpots());
        }
        if (level->getJackpots() == 1 && timeCellPots.empty()) {
            for (IGameCell* cell : level->getTimeCells()) {
                timeCellPots.push_back(cell->asPotContents()->getHost());
            }
        }
        if (level->getJackpots() == 0) {
            return true;
        }
        if (!level->isPayoutPending() && level->getJackpots() == jackpotsAtStart - paid) {
            level->onProcessorFinished();
            ++paid;
        }
        return false;
    });
    // The chest falls off the screen; the time cells left on the board are bonus cells once they have turned.
    steps.push_back([&](VelmarisApp&) {
        closeTips();
        GameLevel* const level = levelInPlay();
        JackpotChest* const chest = hud()->getJackpotChest();
        if (!level || chest->getState() != &chest->disabledState || !level->getTimeCells().empty()) {
            return false;
        }
        timeCellsAfter = level->getTimeCells().size();
        classesAfter.clear();
        for (IPot* pot : timeCellPots) {
            auto* const cell = dynamic_cast<IGameCell*>(pot->getContents());
            classesAfter.push_back(cell && cell->getCellClass() ? cell->getCellClass()->name : "none");
        }
        return settled("chest_lost", true);
    });
    steps.push_back([&](VelmarisApp&) {
        tapped->disconnect(&listener);
        return true;
    });
    returnToTitleAndQuit();

    if (!runStage(kHudClockSpeed, kHudSeed)) {
        GTEST_SKIP() << "run by run-game-stages.sh in a home of its own";
    }
    EXPECT_EQ(levelName, kChestLevel);
    ASSERT_GE(jackpotsAtStart, 1);
    EXPECT_EQ(counterAtStart, std::to_string(jackpotsAtStart));
    EXPECT_EQ(taps, jackpotsAtStart);
    EXPECT_EQ(tapsByTheAnimation, taps) << "a jackpot was spent, but not by the miller's tap";
    ASSERT_FALSE(jackpotsAfterTaps.empty());
    EXPECT_EQ(jackpotsAfterTaps.front(), jackpotsAtStart - 1);
    EXPECT_TRUE(logged("scoring event lostbonuschest"));
    EXPECT_TRUE(logged("splat jackpotglint"));
    ASSERT_FALSE(timeCellPots.empty()) << "no time cell was on the board when the chest was lost";
    EXPECT_EQ(timeCellsAfter, 0u);
    EXPECT_EQ(classesAfter, std::vector<std::string>(timeCellPots.size(), "bonuscell"));
    expectGoldens({"chest_tapping", "chest_lost"});
}

} // namespace
