// Headless runs of the game frame from scripted input files over fake chapters whose levels are won or lost on
// command: title, story mode, intro, play, outro, map, the next chapter, the end or game over and the title again.
// Each run's event log must match its expected file; and from every waiting state the scripted exit input reaches
// the next state within a bounded number of frames.
#include "data/ClassNameOf.h"
#include "data/DataAccess.h"
#include "engine/Ref.h"
#include "game/progression/GameMode.h"
#include "game/shell/VelmarisUserData.h"
#include "tests/game/progression/GameMgrFixture.h"
#include "tools/GenericScreen.h"
#include "tools/HighScoreScreen.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace gametest {
namespace {

using engine::Ref;

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The title, the game mode it starts and the game inside it, driven by script lines:
//   story | hero       the title's story or hero button: the mode is restored and started
//   frames N           N frames of 0.1 s
//   win | lose         the current chapter ends with or without success
//   score N            the game scores N points
//   level              the chapter finishes a level and stores the game (as the chapter does)
//   key CODE           a key goes down
//   menu ACTION        an action of the in-game menu
//   action ACTION      an action of the screen of the current layout state (game over, the dialogs, the question)
//   quit               the window's close button
class GameFrameRunner : public GameMgrFixture, public sigslot::HasSlots {
protected:
    GameFrameRunner() {
        DataAccess::instance()->setPersistRoot(DataAccess::kUserRoot, m_modeKey.get());
        m_host.onTitle = [this](bool highScores) {
            log(highScores ? "title with high scores" : "title");
            m_returnPending = true;
        };
        m_host.onHighScore = [this](int score) { log("high score entered " + std::to_string(score)); };
        m_host.onQuit = [this](int code) { log("program ends " + std::to_string(code)); };
    }
    ~GameFrameRunner() override {
        m_mode = nullptr;
        DataAccess::instance()->setPersistRoot(DataAccess::kUserRoot, nullptr);
    }

    void log(const std::string& line) { m_events.push_back(line); }
    void record(const std::string& line) { log(line); }

    VelmarisGameMgr* game() { return m_mode ? m_mode->getGame() : nullptr; }

    void frame() {
        m_host.tick();
        if (m_mode) {
            m_mode->update(0.1f);
        }
        // The application releases the mode (and the game with it) once it is back at the title.
        if (m_returnPending) {
            m_returnPending = false;
            m_mode = nullptr;
        }
    }

    void fireLayoutAction(const std::string& action) {
        GenericScreen* screen = nullptr;
        if (VelmarisGameMgr* manager = game()) {
            if (manager->getState() == &manager->gameOverState) {
                screen = manager->gameOverState.getScreen();
            } else if (manager->getState() == &manager->quitConfirmState) {
                screen = manager->quitConfirmState.getScreen();
            } else if (manager->getState() == &manager->endGameConfirmState) {
                screen = manager->endGameConfirmState.getScreen();
            }
        } else if (m_mode && m_mode->getState() == &m_mode->checkNewGameState) {
            screen = m_mode->checkNewGameState.getScreen();
        }
        ASSERT_NE(screen, nullptr) << "no screen for " << action;
        screen->actionSignal.emit(action);
    }

    void run(const std::string& script) {
        std::istringstream lines(script);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.empty() || line[0] == '#') {
                continue;
            }
            std::istringstream words(line);
            std::string command;
            std::string argument;
            words >> command >> argument;
            log("> " + line);
            if (command == "story" || command == "hero") {
                m_mode = restoreInstance<GameMode, GameModeClass>(command + "mode", command, DataAccess::kUserRoot);
                m_mode->eventSignal.connect(this, &GameFrameRunner::record);
                m_mode->start();
            } else if (command == "frames") {
                for (int i = std::stoi(argument); i > 0; --i) {
                    frame();
                }
            } else if (command == "win" || command == "lose") {
                testsupport::FakeChapter* const current = chapter(*game());
                current->done = true;
                current->success = command == "win";
            } else if (command == "level") {
                testsupport::FakeChapter* const current = chapter(*game());
                current->finishLevel();
                game()->saveAll();
                m_mode->setContinuing(current->getName());
            } else if (command == "score") {
                game()->addScore(std::stoi(argument));
            } else if (command == "key") {
                game()->handleDebugKey(std::stoi(argument));
            } else if (command == "menu") {
                game()->pauseState.onMenuCommand(argument);
            } else if (command == "action") {
                fireLayoutAction(argument);
            } else if (command == "quit") {
                m_mode->onQuitRequest();
            } else {
                ADD_FAILURE() << "unknown script line " << line;
            }
        }
    }

    std::string eventLog() const {
        std::string text;
        for (const std::string& event : m_events) {
            text += event + "\n";
        }
        return text;
    }

    void expectRun(const std::string& name) {
        const std::string dir = std::string(QUILLAMOOR_FIXTURES) + "/progression/gameframe/";
        run(readFile(dir + name + ".script"));
        const std::string expected = readFile(dir + name + ".log");
        EXPECT_EQ(eventLog(), expected);
        if (eventLog() != expected) {
            std::ofstream(name + ".actual.log") << eventLog();
        }
    }

    Ref<GameMode> m_mode;
    bool m_returnPending = false;
};

TEST_F(GameFrameRunner, AStoryGameRunsThroughEveryChapterToTheTitle) {
    expectRun("story_complete");
}

TEST_F(GameFrameRunner, ALostChapterRestoresTheCheckpointAndEndsInGameOver) {
    expectRun("story_lost");
}

TEST_F(GameFrameRunner, AStoredGameAsksTheQuestionAndContinues) {
    expectRun("story_continue");
}

// From each waiting state its exit input reaches the next state within a bounded number of frames.
TEST_F(GameFrameRunner, EveryWaitingStateLeavesOnItsExitInput) {
    struct Case {
        std::string setup;
        std::string exitInput;
        std::string waitingState;
    };
    const std::vector<Case> cases{
        {"key 27\nframes 3", "menu resumegame", "Pause"},
        {"key 27\nframes 3\nmenu quitgame\nframes 1", "action ok", "EndGameConfirm"},
        {"quit\nframes 1", "action ok", "QuitConfirm"},
        {"key 27\nframes 3\nmenu showmap", "frames 0", "InGameMap"},
        {"lose\nframes 1", "action gameoverpost", "GameOver"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waitingState);
        m_events.clear();
        run("story\nframes 5\n" + c.setup);
        ASSERT_NE(game(), nullptr);
        ASSERT_EQ(std::string(game()->getState()->getName()), c.waitingState) << eventLog();
        VelmarisGameMgr::GameState* const waiting = game()->getState();
        run(c.exitInput);
        int frames = 0;
        while (game() && game()->getState() == waiting && frames < 40) {
            frame();
            ++frames;
        }
        EXPECT_LT(frames, 40) << eventLog();
        m_mode = nullptr;
        // Each case starts a game of its own.
        m_modeKey->deleteSubKey("gamemode:storymode", true);
    }
}

// Every finished game, won to the end or lost, enters its score in the table of its mode: the untimed table for the
// story, the timed one for hero mode.
TEST_F(GameFrameRunner, EveryEndedGameFeedsTheHighScoreTableOfItsMode) {
    struct Case {
        std::string mode;
        std::string ending;
        bool untimed;
    };
    const std::string allWon = "win\nframes 6\nwin\nframes 6\nwin\nframes 6";
    const std::string lost = "lose\nframes 2\naction gameoverpost\nframes 3";
    const std::vector<Case> cases{
        {"story", allWon, true}, {"hero", allWon, false}, {"story", lost, true}, {"hero", lost, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode + ": " + c.ending);
        m_host.highScores.clear();
        m_returnPending = false;
        run(c.mode + "\nframes 4\nscore 1500\n" + c.ending);
        ASSERT_EQ(m_host.highScores.size(), 1u) << eventLog();
        EXPECT_EQ(m_host.highScores[0].score, 1500);
        EXPECT_EQ(m_host.highScores[0].untimed, c.untimed);
        EXPECT_EQ(m_host.highScores[0].user, m_host.userName);
        EXPECT_EQ(game(), nullptr) << "the game ended at the title";
        m_mode = nullptr;
        m_modeKey->deleteSubKey("gamemode:" + c.mode + "mode", true);
    }
}

// A game that ends over a table whose lowest row is 4000 is told by the score it ended with, not by the checkpoint's
// score it falls back to: 9000 reaches the screen that offers the high-score entry, and its "gameoverpost" puts 9000
// in the table and opens it on the title; 3000 gets the screen without the entry.
TEST_F(GameFrameRunner, AGameOverWithAPlaceInTheTableOffersTheHighScoreEntry) {
    struct Case {
        int lostLevelScore;
        const char* layout;
        int lowestRow;
    };
    const std::vector<Case> cases{{7000, VelmarisGameMgr::kGameOverLayout, 9000},
                                  {1000, VelmarisGameMgr::kGameOverNoHighScoreLayout, 4000}};
    m_engine.addFile("layouts/scores.xml", "<screen/>");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lostLevelScore);
        const Ref<HighScoreScreenClass> tableClass(new HighScoreScreenClass());
        tableClass->layout = "layouts/scores.xml";
        tableClass->maxEntries = 3;
        tableClass->defaultEntries = {{20000, {"ann"}}, {10000, {"bob"}}, {4000, {"cy"}}};
        const Ref<engine::PersistKey> tableKey(m_engine.openChildPersistKey(m_modeKey.get(), "scores"));
        tableKey->setInt("new", 1);
        const Ref<HighScoreScreen> table(new HighScoreScreen(tableClass.get(), tableKey.get()));
        m_host.highScoreRule = [&](int score, bool) { return table->isHighScore(score); };
        m_host.onHighScore = [&](int score) { table->addScore(score, m_host.userName); };
        m_host.titles.clear();

        run("story\nframes 4\nscore 2000\nwin\nframes 6\nscore " + std::to_string(c.lostLevelScore) +
            "\nlose\nframes 2");
        ASSERT_NE(game(), nullptr);
        ASSERT_EQ(game()->getState(), &game()->gameOverState) << eventLog();
        EXPECT_EQ(game()->getScore(), 2000) << "the checkpoint took the score back";
        ASSERT_NE(game()->gameOverState.getScreen(), nullptr);
        EXPECT_EQ(game()->gameOverState.getScreen()->getName(), c.layout);

        run("action gameoverpost\nframes 3");
        EXPECT_EQ(m_host.titles, std::vector<bool>{true});
        EXPECT_EQ(table->getTable().rbegin()->first, c.lowestRow);
        m_mode = nullptr;
        m_host.highScoreRule = nullptr;
        m_host.onHighScore = nullptr;
        m_modeKey->deleteSubKey("gamemode:storymode", true);
    }
}

// The pause and the in-game map are paused states; the quit and end-game questions are not, though they hold the
// game: Escape over them opens no menu, and a second quit request quits.
TEST_F(GameFrameRunner, OnlyThePauseAndTheMapArePausedStates) {
    struct Case {
        std::string setup;
        std::string state;
        bool paused;
    };
    const std::vector<Case> cases{
        {"key 27\nframes 3", "Pause", true},
        {"key 27\nframes 3\nmenu showmap", "InGameMap", true},
        {"key 27\nframes 3\nmenu quitgame\nframes 1", "EndGameConfirm", false},
        {"quit\nframes 1", "QuitConfirm", false},
        {"key 27\nframes 3\nquit\nframes 1", "QuitConfirm", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup);
        m_events.clear();
        run("story\nframes 5\n" + c.setup);
        ASSERT_NE(game(), nullptr);
        ASSERT_STREQ(game()->getState()->getName(), c.state.c_str()) << eventLog();
        EXPECT_EQ(game()->isPaused(), c.paused);
        run("key 27\nkey 32");
        EXPECT_FALSE(game()->isPauseRequested());
        m_mode = nullptr;
        m_modeKey->deleteSubKey("gamemode:storymode", true);
    }
}

// A screen that pauses play and closes while the quit question covers its pause still ends that pause once the
// question is answered; a screen that opens under the question over play pauses over it, and a second quit request
// from that pause quits rather than asking again.
TEST_F(GameFrameRunner, ScreensUnderTheQuitQuestionKeepThePauseInStep) {
    const Ref<GenericScreen> modal(new GenericScreen("layouts/quit.xml", nullptr));
    run("story\nframes 5");
    game()->showModalScreen(modal.get());
    run("frames 1\nquit\nframes 1");
    ASSERT_STREQ(game()->getState()->getName(), "QuitConfirm");
    game()->onModalScreenClosed(modal.get());
    run("action ok\nframes 3");
    EXPECT_STREQ(game()->getState()->getName(), "Play") << eventLog();

    run("quit\nframes 1");
    ASSERT_STREQ(game()->getState()->getName(), "QuitConfirm");
    game()->showModalScreen(modal.get());
    EXPECT_STREQ(game()->getState()->getName(), "Pause");
    EXPECT_TRUE(m_host.quits.empty());
    run("quit");
    EXPECT_EQ(m_host.quits, std::vector<int>{0});
    EXPECT_STREQ(game()->getState()->getName(), "Pause");
}

// The play state adds its frames to the user's play time; the pause adds nothing.
TEST_F(GameFrameRunner, OnlyPlayCountsTheUsersPlayTime) {
    const Ref<VelmarisUserDataFactory> factory(new VelmarisUserDataFactory());
    const Ref<VelmarisUserData> user(new VelmarisUserData(factory.get(), nullptr));
    run("story\nframes 5");
    ASSERT_STREQ(game()->getState()->getName(), "Play");
    const float before = user->userTime;
    run("frames 10");
    EXPECT_NEAR(user->userTime - before, 1.0f, 1e-4f);
    run("key 27\nframes 10");
    ASSERT_STREQ(game()->getState()->getName(), "Pause");
    EXPECT_NEAR(user->userTime - before, 1.0f, 1e-4f);
}

// A click with the developer's debug mode on and Ctrl held shows the effect "bonusFx" where it lands, and still
// reaches the state; without either it shows nothing.
TEST_F(GameFrameRunner, ADebugClickShowsTheBonusEffectWhereItLands) {
    struct Case {
        bool debugMode;
        bool ctrl;
        bool shown;
    };
    const std::vector<Case> cases{{true, true, true}, {true, false, false}, {false, true, false}};
    run("story\nframes 5");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.debugMode) + std::to_string(c.ctrl));
        m_services.firedEvents.clear();
        m_services.debugMode = c.debugMode;
        m_services.ctrl = c.ctrl;
        const std::size_t clicks = chapter(*game())->clicks.size();
        game()->onMouseDown(engine::Vector2<int>(120, 80));
        EXPECT_EQ(chapter(*game())->clicks.size(), clicks + 1);
        if (c.shown) {
            ASSERT_EQ(m_services.firedEvents.size(), 1u);
            EXPECT_EQ(m_services.firedEvents[0].first, "bonusFx");
            EXPECT_EQ(m_services.firedEvents[0].second.x, 120.0f);
            EXPECT_EQ(m_services.firedEvents[0].second.y, 80.0f);
        } else {
            EXPECT_TRUE(m_services.firedEvents.empty());
        }
    }
}

// The in-game menu's options open over the pause, which holds while they are up (the camera stays on the sky)
// and ends only when the player plays on.
TEST_F(GameFrameRunner, TheOptionsOpenOverThePauseWhichHoldsUntilThePlayerPlaysOn) {
    run("story\nframes 5\nkey 27\nframes 3\nmenu optionsmenu\nframes 10");
    ASSERT_NE(game(), nullptr);
    EXPECT_EQ(m_host.optionsScreens, 1);
    EXPECT_STREQ(game()->getState()->getName(), "Pause");
    EXPECT_EQ(m_host.region, "sky");
    run("menu resumegame\nframes 5");
    EXPECT_STREQ(game()->getState()->getName(), "Play");
    EXPECT_EQ(m_host.optionsScreens, 1);
}

} // namespace
} // namespace gametest

namespace gametest {
namespace {

// The game mode's way from the title: a stored game asks the question; "alwayschapsel" offers the chapter select
// (without a map there is nothing to pick on, and the game starts at once); "newgame" forgets the stored game
// before the play starts; any other answer sends the player back to the title.
TEST_F(GameFrameRunner, TheGameModeFlowFollowsTheStoredGameTheChapterSelectAndTheAnswer) {
    struct Case {
        bool storedGame;
        bool alwaysChapterSelect;
        std::string answer;
        std::vector<std::string> modeStates;
        bool gameForgotten;
    };
    const std::vector<Case> cases{
        {false, false, "", {"CheckNewGame", "ModePlay"}, true},
        {false, true, "", {"CheckNewGame", "ChapterSelect", "ModePlay"}, true},
        {true, false, "continuegame", {"CheckNewGame", "ModePlay"}, false},
        {true, true, "continuegame", {"CheckNewGame", "ModePlay"}, false},
        {true, false, "newgame", {"CheckNewGame", "ModePlay"}, true},
        {true, true, "newgame", {"CheckNewGame", "ChapterSelect", "ModePlay"}, true},
        {true, false, "escapekey", {"CheckNewGame", "ModeKill"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.storedGame) + std::to_string(c.alwaysChapterSelect) + c.answer);
        m_modeKey->deleteSubKey("gamemode:storymode", true);
        if (c.storedGame || c.alwaysChapterSelect) {
            run("story\nframes 4\nscore 50\nlevel");
            m_mode->setAlwaysChapterSelect(c.alwaysChapterSelect);
            if (!c.storedGame) {
                m_mode->newGame();
            }
            m_mode = nullptr;
        }
        m_events.clear();
        run("story\nframes 2");
        if (!c.answer.empty()) {
            run("action " + c.answer);
        }
        run("frames 3");
        std::vector<std::string> states;
        bool forgotten = false;
        for (const std::string& event : m_events) {
            if (event.rfind("mode ", 0) == 0) {
                states.push_back(event.substr(5));
            }
            forgotten = forgotten || event == "new game";
        }
        EXPECT_EQ(states, c.modeStates);
        EXPECT_EQ(forgotten, c.gameForgotten);
        if (c.answer == "continuegame") {
            ASSERT_NE(game(), nullptr);
            EXPECT_EQ(game()->getScore(), 50);
        }
        m_mode = nullptr;
    }
}

} // namespace
} // namespace gametest
