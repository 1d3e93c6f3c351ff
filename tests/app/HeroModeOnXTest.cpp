// Hero mode opened on a real X server, against golden pictures: started in the home where the story has just ended
// (run after the story's end in the same stage), the title shows the Hero Mode button open; a click with the mouse
// through the window starts the hero game, and its first level plays to its end, won by popping coins up to the best
// rank's cost from the board as paths would pay them. Everything between is the real game's, on a stepped clock and a
// fixed seed; tips and screens that wait are answered with Enter.
#include "engine/Random.h"
#include "game/level/GameLevel.h"
#include "game/progression/GameMode.h"
#include "game/progression/ScreenCenter.h"
#include "game/shell/VelmarisTooltip.h"
#include "tests/app/GameOnX.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <string>

namespace {

constexpr std::uint64_t kHeroClockSpeed = 4;
constexpr std::uint32_t kHeroSeed = 2026;

class HeroModeOnXTest : public gametest::FramePlayerFixture {
protected:
    // One frame of the hero game; true once its first level has been won and has left the play.
    bool playOn(VelmarisApp&) {
        ++frame;
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        VelmarisChapter* const chapter = runningChapter();
        if (!game || !chapter) {
            return false;
        }
        heroChapter = chapter->getName();
        if (game->getShownTooltip()) {
            pressNowAndThen(SDLK_RETURN, SDL_SCANCODE_RETURN);
            return false;
        }
        if (chapter->getState() == &chapter->levelPlayState) {
            auto* const level = dynamic_cast<GameLevel*>(chapter->levelPlayState.level.get());
            if (!level) {
                return false;
            }
            heroLevel = chapter->getCurrentLevelName();
            if (level->getCurrentState() == &level->playState && settled("hero_level", true)) {
                payBestRankOnce(*chapter, *level);
            } else if (level->getCurrentState() == &level->countMoneyState) {
                levelWon = true;
                pressNowAndThen(SDLK_RETURN, SDL_SCANCODE_RETURN);
            }
            return false;
        }
        if (levelWon) {
            return true;
        }
        pressNowAndThen(SDLK_RETURN, SDL_SCANCODE_RETURN);
        return false;
    }

    std::string heroChapter;
    std::string heroLevel;
    bool levelWon = false;
};

// The title offers Hero Mode after the story; the real button, clicked, starts the hero game (not the locked hint),
// and the hero game's first level is won.
TEST_F(HeroModeOnXTest, HeroModeOpensOnTheTitleAndItsFirstLevelPlaysToItsEnd) {
    bool hintShown = false;
    steps.push_back([this](VelmarisApp& app) {
        return settled("title_hero_mode", onTitle(app) && app.getUserData() && menuShows(app, "heromodeenabled"));
    });
    steps.push_back([](VelmarisApp& app) {
        engine::Component* const button = app.getMainMenu()->getComponent("heromodeenabled", true);
        gametest::pushClick(gametest::inWindow(app, getScreenCenter(button)));
        return true;
    });
    steps.push_back([&](VelmarisApp& app) {
        hintShown = hintShown || menuShows(app, "heromodelockedhint");
        GameMode* const mode = app.getGameMode();
        return mode && app.getState() == &app.playState;
    });
    steps.push_back([this](VelmarisApp& app) { return playOn(app); });
    returnToTitleAndQuit();

    if (!runStage(kHeroClockSpeed, kHeroSeed)) {
        GTEST_SKIP() << "run by run-game-stages.sh in a home of its own";
    }
    EXPECT_FALSE(hintShown) << "the click reached the locked button";
    EXPECT_EQ(heroChapter, "heromeadow");
    EXPECT_EQ(heroLevel, "heromeadow01");
    EXPECT_TRUE(levelWon);
    expectGoldens({"title_hero_mode", "hero_level"});
}

} // namespace
