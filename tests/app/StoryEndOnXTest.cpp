// The shipped story's end on a real X server, against golden pictures: the first chapter's statistics page with a
// four-digit total, counted to its end although the player hurries it, the map after the first walk, the game-complete
// screen, the hero-mode notice and the high scores that the end opens on the title, left by the page arrow and Close.
// The first chapter is ended by the developer's chapter-end key as soon as its first level plays; the later two are
// won level by level (coins popped from the board, the building's rise hurried; the bridge's bonus level lost with
// nothing caught, the tower's finished by the developer's key), so that the bridge's statistics page counts a bonus
// level nothing was caught in, and the last level's "Well built!" leads into the story's end. Everything between is the
// real game's, on a stepped clock and a fixed seed, and every screen that waits is answered with Enter (Escape on the
// map).
#include "engine/Random.h"
#include "game/level/GameLevel.h"
#include "game/progression/GameStatsScreen.h"
#include "game/progression/ScreenCenter.h"
#include "game/progression/VelmarisMap.h"
#include "tests/app/GameOnX.h"
#include "tools/HighScoreScreen.h"
#include "tools/TextItem.h"
#include "tools/VelmarisScene.h"

#include <SDL.h>
#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

// Each frame is given this many frame intervals of game time: the screens' fades pass in a quarter of the frames.
constexpr std::uint64_t kEndClockSpeed = 4;
constexpr std::uint32_t kEndSeed = 2026;
// Frames between two handfuls of coins popped from a board, and the coins of a handful.
constexpr int kCoinFrames = 40;
constexpr int kCoinsAtOnce = 30;

// The player of the story's end: every frame it looks at the game and does what a player would next, and it takes
// the pictures at their moments.
class StoryEndOnXTest : public gametest::FramePlayerFixture {
protected:
    StoryEndOnXTest() { engine.updateSignal.connect(this, &StoryEndOnXTest::noteFrameTime); }

    // The game time a frame is given: on the stepped clock, the same for every frame.
    void noteFrameTime(engine::UpdateContext* context) { m_frameSeconds = context->dt; }

    // One frame of play; true once the run is back on the title after the last picture.
    bool playOn(VelmarisApp& app) {
        ++frame;
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        if (!game || app.getState() != &app.playState) {
            return pictures.count("hero_mode_unlocked") && onTitle(app);
        }
        chaptersSeen.insert(runningChapter() ? runningChapter()->getName() : std::string());
        if (game->getShownTooltip()) {
            pressNowAndThen(SDLK_RETURN, SDL_SCANCODE_RETURN);
            return false;
        }
        readBridgePage(*game);
        if (statsPageShows(*game)) {
            return false;
        }
        if (game->getState() == &game->mapState) {
            // The player watches the figure walk to the next chapter, then goes on; the first walk's end is pictured.
            VelmarisMap* const map = game->getInGameMap();
            if (map && map->getState() == &map->postMoveDelayState && settled("map", true)) {
                pressNowAndThen(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
            }
            return false;
        }
        VelmarisChapter* const chapter = runningChapter();
        if (!chapter) {
            return false;
        }
        // A chapter ended at once and levels won by popped coins leave few points: at the hero-mode notice the score
        // becomes 58,980, which with the last chapter's statistics page enters the relaxed games' table between its
        // third and fourth rows.
        if (pictures.count("hero_mode_unlocked") && !m_scored) {
            m_scored = true;
            game->addScore(kStoryScore - game->getScore());
        }
        watchStoryEndPanels(*chapter);
        if (chapter->getState() == &chapter->levelPlayState && chapter->getName() == "meadowford") {
            // The paths' time saved in the first chapter: 906 seconds, 4,530 points on its statistics page.
            if (!m_statsGiven) {
                m_statsGiven = true;
                game->addStat("targettime", 1000.0f);
                game->addStat("time", 94.0f);
            }
            chapter->requestChapterEnd();
            return false;
        }
        if (chapter->getState() == &chapter->levelPlayState) {
            winLevel(*chapter);
            return false;
        }
        if (chapter->getState() == &chapter->levelBuildingState) {
            chapter->skip();
            return false;
        }
        if (chapter->getState() == &chapter->postChapterState && chapter->getName() == "quillhill" &&
            !settled("game_complete", gametest::screenOpaque(chapter->postChapterState.screen))) {
            return false;
        }
        if (chapter->getState() == &chapter->checkHeroModeUnlock && chapter->checkHeroModeUnlock.screen &&
            !settled("hero_mode_unlocked", gametest::screenOpaque(chapter->checkHeroModeUnlock.screen))) {
            return false;
        }
        // "Well built!" is answered once it stands, as a reader would: a screen's fade-out only lowers its opacity, so
        // one closed while still fading in stands where its fade-in stopped until the fade-out falls below it.
        if (chapter->getState() == &chapter->levelPostBuildingState &&
            !gametest::screenOpaque(chapter->levelPostBuildingState.screen)) {
            return false;
        }
        pressNowAndThen(SDLK_RETURN, SDL_SCANCODE_RETURN);
        return false;
    }

    // True while the first statistics page in the journal counts; it is pictured once its total stands. The player
    // presses Enter once as it begins to count, as an impatient one would: that hurries the count, and the journal
    // stays until everything is counted.
    bool statsPageShows(VelmarisGameMgr& game) {
        VelmarisJournal* const journal = game.getJournal();
        if (pictures.count("chapter_stats") || !journal || journal->getJournalState() != &journal->readingState) {
            return false;
        }
        for (GenericScreen* const page : journal->getActivePages()) {
            if (auto* const stats = dynamic_cast<GameStatsScreen*>(page)) {
                if (stats->isPlaying() && !m_statsHurried) {
                    m_statsHurried = true;
                    gametest::pushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
                }
                if (settled("chapter_stats", stats->isFinished())) {
                    engine::Component* const caught = stats->getComponent("bonustext", true);
                    catchShown = caught && (caught->suppressedFlags & engine::kFlagVisible) == 0;
                    statsChapter = runningChapter() ? runningChapter()->getName() : std::string();
                }
                return true;
            }
        }
        return false;
    }

    // A board level is won by coins popped from its board now and then, as paths would pay them; the level's money
    // count goes on at Enter.
    void winLevel(VelmarisChapter& chapter) {
        IGameLevel* const level = chapter.levelPlayState.level.get();
        auto* const board = dynamic_cast<GameLevel*>(level);
        if (!board) {
            // The bridge's bonus level is lost, nothing caught; the tower's is finished by the developer's key.
            if (level && chapter.getName() != "reedmarsh" && m_bonusFinished.insert(chapter.getName()).second) {
                chapter.skip();
            }
            return;
        }
        if (board->getCurrentState() != &board->playState) {
            pressNowAndThen(SDLK_RETURN, SDL_SCANCODE_RETURN);
            return;
        }
        if (frame % kCoinFrames == 0) {
            for (int i = 0; i < kCoinsAtOnce; ++i) {
                board->popCoin("copperCoinFlip", 1,
                               engine::Vector2<float>(440.0f + 4.0f * static_cast<float>(i % 20), 320.0f));
            }
        }
    }

    // The bridge's statistics page once it has counted: what its bonus catch shows.
    void readBridgePage(VelmarisGameMgr& game) {
        VelmarisJournal* const journal = game.getJournal();
        VelmarisChapter* const chapter = runningChapter();
        if (!bridgeCatch.empty() || !journal || !chapter || chapter->getName() != "reedmarsh") {
            return;
        }
        for (GenericScreen* const page : journal->getActivePages()) {
            auto* const stats = dynamic_cast<GameStatsScreen*>(page);
            if (stats && stats->getStats() == chapter->getStats() && stats->isFinished()) {
                const TextItem* const text = stats->getTextItem("bonustext", true);
                const bool shown = text && (text->suppressedFlags & engine::kFlagVisible) == 0;
                bridgeCatch = shown ? text->getString() : "(hidden)";
            }
        }
    }

    // One of the story end's panels as the player sees it: when it first showed, and how opaque it was a frame ago.
    struct Panel {
        explicit Panel(const char* name) : role(name) {}
        const char* role;
        engine::Ref<GenericScreen> screen;
        std::uint64_t firstFrame = 0;
        float lastOpacity = 0.0f;
    };

    // From the last level's "Well built!" to the hero-mode notice, every frame: the order the story end's panels
    // appear in, whether each that shows is drawn above the HUD, and, while two show at once, whether the earlier one
    // is fading out, and how long the two show together against the time its fade-out takes.
    void watchStoryEndPanels(VelmarisChapter& chapter) {
        if (chapter.getName() != "quillhill") {
            return;
        }
        if (chapter.getState() == &chapter.levelPostBuildingState && chapter.isPastLastEntry() &&
            chapter.levelPostBuildingState.screen) {
            m_panels[0].screen = chapter.levelPostBuildingState.screen;
        }
        if (chapter.postChapterState.screen) {
            m_panels[1].screen = chapter.postChapterState.screen;
        }
        if (chapter.checkHeroModeUnlock.screen) {
            m_panels[2].screen = chapter.checkHeroModeUnlock.screen;
        }
        std::vector<Panel*> showing;
        for (Panel& panel : m_panels) {
            if (panel.screen && panel.screen->getParent() && panel.screen->getOpacity() > 0.0f) {
                showing.push_back(&panel);
                notePanelShown(panel);
            }
        }
        m_overlapSeconds = showing.size() > 1 ? m_overlapSeconds + m_frameSeconds : 0.0f;
        if (showing.size() > 1) {
            // Every panel but the newest must be on its way out, and gone once its fade-out (its screen's hide
            // transition) has run: the two show together no longer than that, give or take the frame the next panel
            // first showed in.
            const Panel* newest = *std::max_element(showing.begin(), showing.end(), [](const Panel* a, const Panel* b) {
                return a->firstFrame < b->firstFrame;
            });
            for (const Panel* panel : showing) {
                if (panel == newest) {
                    continue;
                }
                if (!fadingOut(*panel)) {
                    standingUnderTheNext.insert(panel->role);
                }
                crossFaded.insert(panel->role);
                if (m_overlapSeconds > panel->screen->getHideTime() + m_frameSeconds) {
                    outlastingItsFadeOut.insert(panel->role);
                }
            }
        }
        for (Panel& panel : m_panels) {
            panel.lastOpacity = panel.screen ? panel.screen->getOpacity() : 0.0f;
        }
    }

    void notePanelShown(Panel& panel) {
        if (panel.firstFrame == 0) {
            panel.firstFrame = frame;
            panelOrder.emplace_back(panel.role);
        }
        if (!drawnAboveTheHud(*panel.screen)) {
            panelsUnderTheHud.insert(panel.role);
        }
    }

    // Hiding, and lower than the frame before (or at its first frame of hiding).
    static bool fadingOut(const Panel& panel) {
        const float opacity = panel.screen->getOpacity();
        return panel.screen->getState() == GenericScreen::kHiding &&
               (opacity < panel.lastOpacity || panel.lastOpacity >= 1.0f);
    }

    static bool drawnAboveTheHud(GenericScreen& panel) {
        VelmarisApp* const app = getVelmarisAppObject();
        VelmarisScene* const scene = app ? app->getScene() : nullptr;
        engine::Container* const hud = scene ? scene->getLayer("hud") : nullptr;
        return hud && gametest::drawnOver(&panel, hud);
    }

    // The high-score journal that the end of the story opens on the title: once its scroll is open it is pictured.
    // Its way out is the page arrow to the hero table below, whose Close button then closes it; both are clicked
    // through the window.
    void closeTheHighScores() {
        const auto reading = [](VelmarisApp& app) {
            VelmarisJournal* const scores = app.getHighScoreJournal();
            return app.isScreenShown(scores) && scores->getJournalState() == &scores->readingState &&
                   scores->getOpenFraction() == 1.0f;
        };
        steps.push_back([this, reading](VelmarisApp& app) { return settled("high_scores_after_story", reading(app)); });
        steps.push_back([this](VelmarisApp& app) {
            HighScoreScreen* const table = app.getUntimedHighScores();
            for (int row = 1; row <= 12; ++row) {
                engine::Component* const glow = table->getComponent("rowhilight" + std::to_string(row), true);
                if (glow && (glow->suppressedFlags & engine::kFlagVisible) == 0) {
                    highlightedRow = row;
                }
            }
            clickJournalButton(app, "downbutton");
            return true;
        });
        steps.push_back([this, reading](VelmarisApp& app) {
            engine::Component* const close = app.getHighScoreJournal()->getComponent("okbutton", true);
            closeShown = close && close->isInteractive() && close->getOpacity() == 1.0f;
            return reading(app) && closeShown;
        });
        steps.push_back([](VelmarisApp& app) {
            clickJournalButton(app, "okbutton");
            return true;
        });
        steps.push_back([](VelmarisApp& app) { return onTitle(app) && !app.isScreenShown(app.getHighScoreJournal()); });
    }

    static void clickJournalButton(VelmarisApp& app, const char* name) {
        engine::Component* const button = app.getHighScoreJournal()->getComponent(name, true);
        gametest::pushClick(gametest::inWindow(app, getScreenCenter(button)));
    }

    static constexpr int kStoryScore = 58980;
    std::set<std::string> chaptersSeen;
    bool catchShown = false;
    std::string statsChapter;
    int highlightedRow = 0;
    bool closeShown = false;
    std::string bridgeCatch;
    std::vector<std::string> panelOrder;
    std::set<std::string> panelsUnderTheHud;
    std::set<std::string> standingUnderTheNext;
    // The panels that showed together with the next, and those that still showed after their fade-out had run.
    std::set<std::string> crossFaded;
    std::set<std::string> outlastingItsFadeOut;

private:
    bool m_scored = false;
    bool m_statsGiven = false;
    bool m_statsHurried = false;
    std::set<std::string> m_bonusFinished;
    Panel m_panels[3] = {Panel("well built"), Panel("story end"), Panel("hero-mode notice")};
    float m_frameSeconds = 0.0f;
    float m_overlapSeconds = 0.0f;
};

// Every chapter of the story in turn, each ended at once: the end of the last shows the game-complete screen and
// the hero-mode notice, and the title comes back with hero mode open.
TEST_F(StoryEndOnXTest, TheStoryEndsOnTheGameCompleteScreenAndOpensHeroMode) {
    bool heroUnlocked = false;
    // Two chapters won level by level take more frames than the default allows.
    giveUpFrame = 12000;
    enterName("Wren");
    steps.push_back([](VelmarisApp& app) {
        app.onTitleButton("startstorymode");
        return true;
    });
    steps.push_back([this](VelmarisApp& app) { return playOn(app); });
    steps.push_back([&](VelmarisApp& app) {
        heroUnlocked = app.getUserData()->heroModeUnlocked;
        return true;
    });
    closeTheHighScores();
    quitThroughTheDialog();

    if (!runStage(kEndClockSpeed, kEndSeed)) {
        GTEST_SKIP() << "run by run-game-stages.sh in a home of its own";
    }
    EXPECT_EQ(chaptersSeen, (std::set<std::string>{"meadowford", "reedmarsh", "quillhill"}));
    EXPECT_TRUE(heroUnlocked);
    // 58,980 is the fourth of the twelve rows, highlighted; below the relaxed table the hero table has Close.
    EXPECT_EQ(highlightedRow, 4);
    EXPECT_TRUE(closeShown);
    // The first page counted to its end, the one hurried: a journal that closed at the Enter leaves it unfinished.
    EXPECT_EQ(statsChapter, "meadowford") << "the journal closed before the first chapter's statistics were counted";
    EXPECT_TRUE(catchShown);
    // A bonus level nothing was caught in is a catch of 0 %, shown as soon as its line is counted.
    EXPECT_EQ(bridgeCatch, "0%");
    // "Well built!", the story's end and the hero-mode notice, in that order and above the HUD; each closed panel
    // fades out as the next fades in (their states close after delays shorter than a fade-out), and two show at once
    // no longer than the earlier one's fade-out takes.
    EXPECT_EQ(panelOrder, (std::vector<std::string>{"well built", "story end", "hero-mode notice"}));
    EXPECT_TRUE(panelsUnderTheHud.empty());
    EXPECT_TRUE(standingUnderTheNext.empty()) << "a closed panel stood while the next showed";
    EXPECT_EQ(crossFaded, (std::set<std::string>{"well built", "story end"}))
        << "a closed panel was gone before the next showed";
    EXPECT_TRUE(outlastingItsFadeOut.empty()) << "a closed panel showed beside the next longer than its fade-out";
    expectGoldens({"chapter_stats", "map", "game_complete", "hero_mode_unlocked", "high_scores_after_story"});
}

} // namespace
