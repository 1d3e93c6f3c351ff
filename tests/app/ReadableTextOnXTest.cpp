// The words a player reads in Meadowford's first levels, on a real X server against golden pictures: the first tip's
// bubble, the question before a game goes back to the title, a timed level's timer shown as text and the miller's
// longest line on the first board of seven columns, and that board again once the line has gone, without a trace of
// it. Levels are won by popping their best rank's coins from the board, as paths would pay them; bonus levels and
// building stages are skipped as the developer's key skips them; tips and waiting screens are answered with Enter. The
// run is the real game's, on a stepped clock and a fixed seed.
#include "data/DataAccess.h"
#include "data/classes/ApplicationClasses.h"
#include "data/classes/CharacterClasses.h"
#include "engine/Random.h"
#include "game/board/Gameboard.h"
#include "game/board/IGameCell.h"
#include "game/board/IPot.h"
#include "game/bonus/BonusLevel.h"
#include "game/hud/MidasDude.h"
#include "game/hud/VelmarisHUD.h"
#include "game/level/GameLevel.h"
#include "game/progression/VelmarisMap.h"
#include "game/shell/VelmarisOptions.h"
#include "tests/app/GameOnX.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

constexpr std::uint64_t kReadingClockSpeed = 4;
constexpr std::uint32_t kReadingSeed = 2026;
// Frames the pause menu is left to settle before a button of it is used.
constexpr int kMenuFrames = 30;
// Frames the first level plays before its first gem's tip is asked for.
constexpr int kTipFrames = 60;
// Frames a timed level plays before its timer is pictured.
constexpr int kTimerFrames = 60;
// The level whose board is the first of seven columns, and the timed level before it.
constexpr const char* kTimedLevel = "meadow04";
constexpr const char* kWideLevel = "meadow05";
// The miller's longest line.
constexpr const char* kLongestQuote = "midas.idle1";

class ReadableTextOnXTest : public gametest::FramePlayerFixture {
protected:
    // One frame of play; true once the miller's line on the wide board is pictured.
    bool playOn(VelmarisApp& app) {
        ++frame;
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        if (!game || app.getState() != &app.playState) {
            return false;
        }
        VelmarisChapter* const chapter = runningChapter();
        if (game->getShownTooltip()) {
            if (settled("tip_bubble", true)) {
                pressNowAndThen(SDLK_RETURN, SDL_SCANCODE_RETURN);
            }
            return false;
        }
        if (askBackToTitle(app, *game)) {
            return false;
        }
        if (game->getState() == &game->mapState) {
            pressNowAndThen(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
            return false;
        }
        if (!chapter) {
            return false;
        }
        GameLevel* const level = boardLevelOrWalkOn(*chapter);
        return level && playLevel(*game, *chapter, *level);
    }

    // The first level: once its tip is closed, Escape pauses it and the pause menu's "Title" asks first; the question
    // is pictured and answered with "Stay", and the level plays on.
    bool askBackToTitle(VelmarisApp& app, VelmarisGameMgr& game) {
        if (!pictures.count("tip_bubble") || m_ask == Ask::Done) {
            return false;
        }
        const bool paused = game.getState() == &game.pauseState && app.isScreenShown(game.getInGameMenu());
        switch (m_ask) {
        case Ask::Pause:
            if (game.getState() == &game.playState) {
                game.handleDebugKey(27);
                m_ask = Ask::Title;
                m_askFrames = 0;
            }
            break;
        case Ask::Title:
            if (paused && ++m_askFrames >= kMenuFrames) {
                game.getInGameMenu()->fireAction("quitgame");
                m_ask = Ask::Question;
            }
            break;
        case Ask::Question:
            if (settled("back_to_title", game.getState() == &game.endGameConfirmState &&
                                             gametest::screenOpaque(game.endGameConfirmState.screen))) {
                game.endGameConfirmState.screen->fireAction("endgameno");
                m_ask = Ask::PlayOn;
                m_askFrames = 0;
            }
            break;
        case Ask::PlayOn:
            if (paused && ++m_askFrames >= kMenuFrames) {
                game.getInGameMenu()->fireAction("resumegame");
                m_ask = Ask::Done;
            }
            break;
        case Ask::Done:
            break;
        }
        return true;
    }

    // The coins, once play has begun; the money count goes on at Enter. The timed level's timer and the miller's
    // line on the wide board are pictured first.
    bool playLevel(VelmarisGameMgr& game, VelmarisChapter& chapter, GameLevel& level) {
        if (level.getCurrentState() != &level.playState) {
            pressNowAndThen(SDLK_RETURN, SDL_SCANCODE_RETURN);
            return false;
        }
        const std::string name = chapter.getCurrentLevelName();
        if (!m_tipAsked) {
            // The first gem's tip, over the gem at the board's place (0, 1), as the level's first spawn shows it.
            IPot* const pot =
                ++m_firstLevelFrames >= kTipFrames && level.getBoard() ? level.getBoard()->getPot(0, 1) : nullptr;
            auto* const cell = pot ? dynamic_cast<IGameCell*>(pot->getContents()) : nullptr;
            m_tipAsked = cell && game.triggerTooltipsFor("firstgem", cell->asTooltipFocus());
            return false;
        }
        if (name == kTimedLevel && !pictures.count("timer_text")) {
            settled("timer_text", ++m_timedFrames >= kTimerFrames);
            return false;
        }
        if (name == kWideLevel) {
            return millerSpeaks(game);
        }
        if (m_ask == Ask::Done) {
            payBestRankOnce(chapter, level);
        }
        return false;
    }

    bool millerSpeaks(VelmarisGameMgr& game) {
        MidasDude* const miller = game.getHUD() ? game.getHUD()->getMidasDude() : nullptr;
        if (!miller) {
            return false;
        }
        // Once, and again while a tip keeps quotes away.
        if (!pictures.count("miller_quote_wide") && (!m_quoteShown || !miller->isQuoteShowing())) {
            m_quoteShown = true;
            m_quote.text = kLongestQuote;
            miller->showQuote(&m_quote, 100.0f);
        }
        if (!pictures.count("miller_quote_wide")) {
            quoteShowing = miller->isQuoteShowing();
            if (settled("miller_quote_wide", quoteShowing)) {
                quoteShown = miller->getQuoteTextItem() ? miller->getQuoteTextItem()->getString() : std::string();
                const GameStringClass* const longest = DataAccess::instance()->getGameString(kLongestQuote);
                longestQuote = longest ? longest->text : std::string("(no such string)");
            }
            return false;
        }
        // The quote is taken away again: nothing of its bubble or its words may stay behind.
        if (miller->isQuoteShowing()) {
            miller->hideQuote();
        }
        return settled("miller_quote_gone", true);
    }

    bool quoteShowing = false;
    // The words in the miller's bubble as its picture is taken, and those of his longest line.
    std::string quoteShown;
    std::string longestQuote;

private:
    enum class Ask { Pause, Title, Question, PlayOn, Done };
    Ask m_ask = Ask::Pause;
    int m_askFrames = 0;
    bool m_tipAsked = false;
    int m_firstLevelFrames = 0;
    int m_timedFrames = 0;
    bool m_quoteShown = false;
    MidasDudeQuote m_quote;
};

TEST_F(ReadableTextOnXTest, TipsQuestionsTimerAndMillerAreDarkOnTheirPlatesAndWhole) {
    enterName("Wren");
    steps.push_back([](VelmarisApp& app) {
        app.getOptions()->setShowTimerText(true);
        app.onTitleButton("startstorymode");
        return true;
    });
    steps.push_back([this](VelmarisApp& app) { return playOn(app); });
    returnToTitleAndQuit();

    giveUpFrame = 6000;
    if (!runStage(kReadingClockSpeed, kReadingSeed)) {
        GTEST_SKIP() << "run by run-game-stages.sh in a home of its own";
    }
    EXPECT_TRUE(quoteShowing);
    // His longest line, not one his state says over it: a line that shows holds his state, so one said by a state
    // that was left would stay.
    EXPECT_EQ(quoteShown, longestQuote);
    expectGoldens({"tip_bubble", "back_to_title", "timer_text", "miller_quote_wide", "miller_quote_gone"});
}

} // namespace
