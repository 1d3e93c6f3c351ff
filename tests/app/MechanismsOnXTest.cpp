// Mechanisms of the shipped game that the story's player passes by, each met through the window in a short stage
// of its own home: the options' custom cursor and a second player on the title; the mouse wheel on a pot and the
// HUD's Menu button in the first level, and there a tip under the pause menu a lost focus opens; in the marsh a
// pandora box opened by a path and a clock run out twice, the continue spent between, until the game is over with its
// checkpoint restored; the spinner's shake at the end of the pause a click began, the star glob's and the acid glob's
// acid, the junction's hub turned by a click, and two colours' tracks turned to clash; in the chest's first level the
// miller asleep, the pause menu's options and map, and the jackpot count hurried; and the window in a window
// manager's hands: full screen from the options, the overlay's close and restore boxes, the window minimised and given
// back. Earlier chapters are ended as the developer's chapter-end key ends them, a chapter resumes at the level
// wanted, and the board is played by the board player levelcheck plays with. The game's own event log and state are
// the check.
#include "data/Direction.h"
#include "data/PathId.h"
#include "data/classes/CellClass.h"
#include "devtools/boardplayer/BoardPlayer.h"
#include "engine/Random.h"
#include "game/board/CSpinnerCell.h"
#include "game/board/Gameboard.h"
#include "game/board/ICellPathSegment.h"
#include "game/board/IGameCell.h"
#include "game/board/IPathHost.h"
#include "game/board/IPot.h"
#include "game/hud/MidasDude.h"
#include "game/hud/VelmarisHUD.h"
#include "game/level/GameLevel.h"
#include "game/level/ILevelHUD.h"
#include "game/progression/GameMode.h"
#include "game/progression/ScreenCenter.h"
#include "game/progression/VelmarisMap.h"
#include "game/shell/UserList.h"
#include "game/shell/VelmarisDebugManager.h"
#include "game/shell/VelmarisOptions.h"
#include "game/shell/VelmarisTooltip.h"
#include "game/shell/VelmarisUserManager.h"
#include "plat/MouseMapping.h"
#include "tests/app/GameOnX.h"
#include "tools/TextItem.h"

#include <SDL.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr std::uint32_t kSeed = 2026;
// The tricksters' road follows the game's random draws up to hill02, whose board must offer two colours' tracks to
// clash: with this seed it does (of seeds 1 to 12, 2, 4, 5, 6, 8, 10 and 12 too; measured since the miller says a won
// level's lines, which draws his looks and words anew).
constexpr std::uint32_t kTrickstersSeed = 1;
// Each frame is given several frame intervals, as the playthrough's clock does, so that levels play out in few frames.
constexpr std::uint64_t kPlayClockSpeed = 8;
// Where the pointer rests between moves: beside the board, over the sky.
constexpr int kRestX = 700;
constexpr int kRestY = 120;
constexpr int kSides = 6;

void pushText(const std::string& text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::snprintf(event.text.text, sizeof event.text.text, "%s", text.c_str());
    SDL_PushEvent(&event);
}

// A turn of the wheel by notches (negative: towards the player) where the pointer is.
void pushWheel(int notches) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = notches;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&event);
}

// The window losing or regaining the keyboard focus, as the window system reports it.
void pushFocus(bool gained) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&event);
}

// Where the tip's bubble stands in the window: its bounds, moved by its layer's place on the screen.
engine::Rect<float> tipInWindow(VelmarisTooltip& tip) {
    engine::Component* const bubble = tip.getComponent();
    const engine::Vector2<float> layer =
        bubble->getParent() ? bubble->getParent()->getAbsolutePosition() : engine::Vector2<float>(0.0f, 0.0f);
    const engine::Rect<float>& bounds = bubble->getBounds();
    return {bounds.left + layer.x, bounds.top + layer.y, bounds.right + layer.x, bounds.bottom + layer.y};
}

// The normal level in play, or null.
GameLevel* levelInPlay() {
    VelmarisGameMgr* const game = VelmarisGameMgr::get();
    auto* const chapter = game ? dynamic_cast<VelmarisChapter*>(game->getChapter()) : nullptr;
    if (!chapter || chapter->getState() != &chapter->levelPlayState || !chapter->levelPlayState.level) {
        return nullptr;
    }
    return dynamic_cast<GameLevel*>(chapter->levelPlayState.level.get());
}

// The first cell of the class on the level's board, or null.
IGameCell* firstCellOf(GameLevel& level, const std::string& cellClass) {
    Gameboard* const board = level.getBoard();
    if (!board) {
        return nullptr;
    }
    for (IPot* const pot : board->getPots()) {
        IPotContents* const contents = pot->getContents();
        IGameCell* const cell = contents ? contents->asGameCell() : nullptr;
        if (cell && cell->getCellClass() && cell->getCellClass()->name == cellClass) {
            return cell;
        }
    }
    return nullptr;
}

// The segment of the cell at rest in the pot, or null.
ICellPathSegment* restingSegment(IPot* pot) {
    IPotContents* const contents = pot ? pot->getContents() : nullptr;
    IGameCell* const cell = contents ? contents->asGameCell() : nullptr;
    IPathHost* const host = cell && cell->isIdle() ? cell->asPathHost() : nullptr;
    return host ? host->getSegment() : nullptr;
}

bool joinsSide(ICellPathSegment& segment, int side, int steps = 0) {
    const std::string& digits = segment.getPathId().getDigits();
    return std::any_of(digits.begin(), digits.end(), [&](char digit) {
        return digit >= '0' && digit <= '5' && (digit - '0' + steps) % kSides == side;
    });
}

// A turn of a plain cell at rest that joins two lit tracks of different colours facing it, so that one colour meets
// the other at one of its ends: the cell and the steps clockwise; false when the board offers none.
bool findClashTurn(GameLevel& level, IGameCell*& found, int& steps) {
    Gameboard* const board = level.getBoard();
    for (IPot* const pot : board ? board->getPots() : std::vector<IPot*>()) {
        ICellPathSegment* const segment = restingSegment(pot);
        IGameCell* const cell = segment ? pot->getContents()->asGameCell() : nullptr;
        if (!cell || cell->asEnergyCell() || segment->isComboPath() || segment->getEnergizeRank() != 0 ||
            (cell->getCellClass() && cell->getCellClass()->noRotate)) {
            continue;
        }
        int rank[kSides] = {};
        for (int side = 0; side < kSides; ++side) {
            ICellPathSegment* const next = restingSegment(pot->getNeighbour(Direction::fromIndex(side)));
            rank[side] = next && joinsSide(*next, (side + 3) % kSides) ? next->getEnergizeRank() : 0;
        }
        for (int turn = 1; turn < kSides; ++turn) {
            for (int a = 0; a < kSides; ++a) {
                for (int b = 0; b < kSides; ++b) {
                    if (rank[a] > 0 && rank[b] > 0 && rank[a] != rank[b] && joinsSide(*segment, a, turn) &&
                        joinsSide(*segment, b, turn)) {
                        found = cell;
                        steps = turn;
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

class MechanismsOnXTest : public gametest::FramePlayerFixture {
protected:
    MechanismsOnXTest() {
        engine.updateSignal.connect(this, &MechanismsOnXTest::follow);
        engine.keyDownSignal.connect(this, &MechanismsOnXTest::countKey);
    }

    void countKey(int key) { ++keysDown[key]; }

    // The game's record is followed from the first frame its mode is there; each frame's time is kept for the
    // board player.
    void follow(engine::UpdateContext* context) {
        frameDt = context->dt;
        VelmarisApp* const app = getVelmarisAppObject();
        GameMode* const mode = app ? app->getGameMode() : nullptr;
        if (mode && mode != m_followed) {
            mode->eventSignal.connect(this, &MechanismsOnXTest::keepEvent);
            m_followed = mode;
        }
    }
    void keepEvent(const std::string& event) { events.push_back(event); }

    // How many lines of the record hold the text.
    int logged(const std::string& part) const {
        return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const std::string& line) {
            return line.find(part) != std::string::npos;
        }));
    }
    // Whether a line holds first and a later one then.
    bool loggedInOrder(const std::string& first, const std::string& then) const {
        const auto at = std::find_if(events.begin(), events.end(),
                                     [&](const std::string& line) { return line.find(first) != std::string::npos; });
        return at != events.end() && std::any_of(at, events.end(), [&](const std::string& line) {
                   return line.find(then) != std::string::npos;
               });
    }

    // Whether the lines holding each part come in this order (others between).
    bool loggedInSequence(std::initializer_list<const char*> parts) const {
        auto at = events.begin();
        for (const char* part : parts) {
            at = std::find_if(at, events.end(),
                              [&](const std::string& line) { return line.find(part) != std::string::npos; });
            if (at == events.end()) {
                return false;
            }
            ++at;
        }
        return true;
    }

    // A click on a component of a screen, where it shows in the window.
    static void clickOn(VelmarisApp& app, engine::Component* component) {
        gametest::pushClick(gametest::inWindow(app, getScreenCenter(component)));
    }

    static void clickCell(VelmarisApp& app, GameLevel& level, IGameCell* cell, Uint8 button = SDL_BUTTON_RIGHT) {
        engine::Vector2<int> point;
        if (cell && boardplayer::clickPoint(level, cell, point)) {
            gametest::pushClick(gametest::inWindow(app, engine::Vector2<float>(static_cast<float>(point.x),
                                                                               static_cast<float>(point.y))),
                                button);
        }
    }

    // The board player's moves of this frame, clicked through the window.
    void playBoard(VelmarisApp& app, GameLevel& level, const boardplayer::Aim& aim = {}) {
        IGameCell* clashing = nullptr;
        int steps = 0;
        if (seekClash && logged("tracks clash, ")) {
            // The sparks, a moment on, kept to look at.
            settled("tricksters_clash", true);
        }
        clashWait -= frameDt;
        if (seekClash && clashWait <= 0.0f && !logged("tracks clash, ") && findClashTurn(level, clashing, steps)) {
            // The turn is watched a moment before another is sought.
            clashWait = 1.0f;
            for (int i = 0; i < (steps <= 3 ? steps : kSides - steps); ++i) {
                clickCell(app, level, clashing, steps <= 3 ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT);
            }
            gametest::pushMove(engine::Vector2<int>(kRestX, kRestY));
            return;
        }
        player.aimAt(aim);
        const std::vector<boardplayer::BoardMove> moves = player.update(level, frameDt);
        for (const boardplayer::BoardMove& move : moves) {
            for (int i = 0; i < move.clicks; ++i) {
                clickCell(app, level, move.cell, move.button == 1 ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT);
            }
        }
        if (!moves.empty()) {
            gametest::pushMove(engine::Vector2<int>(kRestX, kRestY));
        }
    }

    // One frame of the way to a level of a chapter; the level once it plays. Chapters before it end as the
    // chapter-end key ends them, the chapter resumes at the level, tips are closed and screens that wait are
    // answered with Enter (Escape on the map, whose Enter is not bound); any other level is won by its best rank's
    // coins, popped from its board.
    GameLevel* walkTo(const std::string& chapterName, const std::string& levelName) {
        ++frame;
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        if (game && leaveTheMapOnceItRests(*game)) {
            return nullptr;
        }
        if (game && game->getShownTooltip()) {
            pressNowAndThen(SDLK_RETURN, SDL_SCANCODE_RETURN);
            return nullptr;
        }
        VelmarisChapter* const chapter = runningChapter();
        if (!chapter) {
            return nullptr;
        }
        if (chapter->getName() != chapterName) {
            if (chapter->getState() == &chapter->levelPlayState) {
                chapter->requestChapterEnd();
            } else {
                pressNowAndThen(SDLK_RETURN, SDL_SCANCODE_RETURN);
            }
            return nullptr;
        }
        if (chapter->getState() == &chapter->preChapterState && m_resumed != chapterName) {
            m_resumed = chapterName;
            chapter->findResumeLevel(levelName);
        }
        GameLevel* const level = levelInPlay();
        if (level && chapter->getCurrentLevelName() == levelName) {
            return level->getCurrentState() == &level->playState ? level : nullptr;
        }
        if (level) {
            if (level->getCurrentState() != &level->playState) {
                pressNowAndThen(SDLK_RETURN, SDL_SCANCODE_RETURN);
            } else {
                payBestRankOnce(*chapter, *level);
            }
            return nullptr;
        }
        boardLevelOrWalkOn(*chapter);
        return nullptr;
    }

    void startStory() {
        steps.push_back([](VelmarisApp& app) {
            app.onTitleButton("startstorymode");
            return true;
        });
    }

    // The story's game left through the in-game menu, then the title's quit.
    void leaveTheGameAndQuit() {
        steps.push_back([](VelmarisApp&) {
            VelmarisGameMgr* const game = VelmarisGameMgr::get();
            if (game->getState() == &game->playState && !game->getShownTooltip()) {
                game->requestPause();
            }
            return game->getState() == &game->pauseState;
        });
        steps.push_back(waitFrames(10));
        steps.push_back([](VelmarisApp&) {
            VelmarisGameMgr::get()->getInGameMenu()->fireAction("quitgame");
            return true;
        });
        steps.push_back([](VelmarisApp&) {
            VelmarisGameMgr* const game = VelmarisGameMgr::get();
            return game->getState() == &game->endGameConfirmState &&
                   gametest::screenOpaque(game->endGameConfirmState.screen);
        });
        steps.push_back([](VelmarisApp&) {
            VelmarisGameMgr::get()->endGameConfirmState.screen->fireAction("endgameyes");
            return true;
        });
        steps.push_back(onTitle);
        quitThroughTheDialog();
    }

    // The record that shows every mechanism named, or the names of those it does not show.
    std::string missing(std::initializer_list<std::pair<const char*, const char*>> mechanisms) const {
        std::string absent;
        for (const auto& [name, line] : mechanisms) {
            if (!logged(line)) {
                absent += std::string("\n  ") + name;
            }
        }
        return absent;
    }

    // The record, left beside the test's pictures to read.
    void keepLog(const std::string& name) const {
        std::ofstream out(startFolder + "/" + name + "_events.txt");
        for (const std::string& line : events) {
            out << line << "\n";
        }
    }

    std::vector<std::string> events;
    std::map<int, int> keysDown;
    boardplayer::Player player;
    float frameDt = 0.0f;
    // Whether the player turns a cell to make two colours clash where the board offers it, until they have.
    bool seekClash = false;
    float clashWait = 0.0f;

private:
    GameMode* m_followed = nullptr;
    std::string m_resumed;
};

// On the title: the options' custom cursor ticked by a click and kept; then the player screen, where "New" makes a
// second player, named by the keyboard, and "Play" goes on with that player, whose name the title then shows.
TEST_F(MechanismsOnXTest, ShellChoicesTickTheCursorAndSwitchToASecondPlayer) {
    bool cursorBefore = true;
    bool cursorAfter = false;
    bool cursorTicked = false;
    std::string playerAfter;
    std::string shownName;
    std::size_t players = 0;
    const auto component = [](GenericScreen* screen, const char* name) {
        return screen ? screen->getComponent(name, true) : nullptr;
    };
    enterName("Wren");
    steps.push_back(waitFrames(kSettleFrames));
    steps.push_back([&](VelmarisApp& app) {
        cursorBefore = app.getOptions()->getUseCustomCursor();
        clickOn(app, component(app.getMainMenu(), "options"));
        return true;
    });
    steps.push_back([](VelmarisApp& app) { return gametest::screenOpaque(app.getOptionScreen()); });
    steps.push_back([&](VelmarisApp& app) {
        clickOn(app, component(app.getOptionScreen(), "customCursorOptionCheck"));
        return true;
    });
    steps.push_back([](VelmarisApp& app) { return app.getOptions()->getUseCustomCursor(); });
    steps.push_back([&](VelmarisApp& app) {
        cursorAfter = true;
        cursorTicked =
            dynamic_cast<CheckBox*>(component(app.getOptionScreen(), "customCursorOptionCheck"))->isChecked();
        clickOn(app, component(app.getOptionScreen(), "done"));
        return true;
    });
    steps.push_back(onTitle);
    steps.push_back(waitFrames(kSettleFrames));
    steps.push_back([&](VelmarisApp& app) {
        clickOn(app, component(app.getMainMenu(), "manageusers"));
        return true;
    });
    steps.push_back([](VelmarisApp& app) { return gametest::screenOpaque(app.getUserManager()->getSelectScreen()); });
    steps.push_back([&](VelmarisApp& app) {
        clickOn(app, component(app.getUserManager()->getSelectScreen(), "new"));
        return true;
    });
    steps.push_back([](VelmarisApp& app) { return gametest::screenOpaque(app.getUserManager()->getEntryScreen()); });
    steps.push_back([](VelmarisApp&) {
        pushText("Moss");
        gametest::pushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
        return true;
    });
    steps.push_back([](VelmarisApp& app) {
        return !app.isScreenShown(app.getUserManager()->getEntryScreen()) &&
               gametest::screenOpaque(app.getUserManager()->getSelectScreen());
    });
    steps.push_back(waitFrames(kKeyFrames));
    steps.push_back([&](VelmarisApp& app) {
        clickOn(app, component(app.getUserManager()->getSelectScreen(), "select"));
        return true;
    });
    steps.push_back(
        [](VelmarisApp& app) { return onTitle(app) && !app.isScreenShown(app.getUserManager()->getSelectScreen()); });
    steps.push_back(waitFrames(kSettleFrames));
    steps.push_back([&](VelmarisApp& app) {
        playerAfter = getCurrentUserName();
        players = static_cast<std::size_t>(getUserList().getCount());
        if (TextItem* const name = app.getMainMenu()->getTextItem("currentUserName", true)) {
            shownName = name->getString();
        }
        return true;
    });
    quitThroughTheDialog();

    if (!runStage(1, kSeed)) {
        GTEST_SKIP() << "run by run-game-stages.sh in a home of its own";
    }
    EXPECT_FALSE(cursorBefore);
    EXPECT_TRUE(cursorAfter) << "the click on the box left the custom cursor off";
    EXPECT_TRUE(cursorTicked);
    EXPECT_EQ(players, 2u);
    EXPECT_EQ(playerAfter, "Moss");
    EXPECT_EQ(shownName, "Moss");
}

// The first level: the wheel turned over a pot turns its cell, and the HUD's Menu button pauses the game under the
// in-game menu, which Escape closes again.
TEST_F(MechanismsOnXTest, LevelControlsTurnAPotByTheWheelAndOpenTheMenu) {
    bool paused = false;
    bool resumed = false;
    enterName("Wren");
    startStory();
    steps.push_back([&](VelmarisApp&) { return walkTo("meadowford", "meadow01") != nullptr; });
    steps.push_back(waitFrames(kSettleFrames));
    steps.push_back([&](VelmarisApp& app) {
        GameLevel* const level = levelInPlay();
        engine::Vector2<int> point;
        IPot* const pot = level->getBoard()->getPot(2, 2);
        IPotContents* const contents = pot ? pot->getContents() : nullptr;
        if (contents && boardplayer::clickPoint(*level, contents->asGameCell(), point)) {
            gametest::pushMove(gametest::inWindow(
                app, engine::Vector2<float>(static_cast<float>(point.x), static_cast<float>(point.y))));
            pushWheel(-1);
        }
        return true;
    });
    steps.push_back([&](VelmarisApp&) { return logged("wheel on a pot") > 0; });
    steps.push_back(waitFrames(kSettleFrames));
    steps.push_back([&](VelmarisApp& app) {
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        if (game->getShownTooltip()) {
            game->dismissAllTooltips();
            return false;
        }
        clickOn(app, game->getHUD()->getScreen()->getComponent("menuBtn", true));
        return true;
    });
    steps.push_back([&](VelmarisApp& app) {
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        paused = game->getState() == &game->pauseState && app.isScreenShown(game->getInGameMenu());
        return paused;
    });
    steps.push_back(waitFrames(kSettleFrames));
    steps.push_back([](VelmarisApp&) {
        gametest::pushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
        return true;
    });
    steps.push_back([&](VelmarisApp&) {
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        resumed = game->getState() == &game->playState;
        return resumed;
    });
    leaveTheGameAndQuit();

    if (!runStage(kPlayClockSpeed, kSeed)) {
        GTEST_SKIP() << "run by run-game-stages.sh in a home of its own";
    }
    keepLog("level_controls");
    EXPECT_TRUE(paused);
    EXPECT_TRUE(resumed);
    const std::string absent = missing({{"the wheel on a pot", "wheel on a pot, -1 notches"},
                                        {"the HUD's Menu button", "in-game menu asked for by the HUD"}});
    EXPECT_TRUE(absent.empty()) << "the game's log (" << events.size() << " lines) does not show:" << absent;
}

// The first level with the junction's tip open where the pause menu shows. The window loses the focus, which pauses
// the game under the in-game menu whatever is open: the camera slides to the sky and the tip goes with the board,
// so that no part of it stands over the sky beside the menu or under its "Back to the title?" question, both drawn
// over it in the scene's order; "Play on" brings the board back with the tip whole where it was. Escape then closes
// the tip and opens no menu: a tip pauses the game, and the pause keys do nothing during a pause. Then the quit
// question opens on the board as coins fly to the scale: the HUD goes on under the question, and the tip the scale
// asks for as they land pauses the game and takes the input, so it is drawn over the question; Escape closes it
// and the question is answered.
TEST_F(MechanismsOnXTest, TipGoesWithTheBoardUnderThePauseMenuAndOverTheQuitQuestion) {
    // Where the window shows the point the tip points at from its upper-left corner: left on the screen under the
    // pause menu, its bubble's left edge and tail would stand beside the menu's panel, over the sky.
    const engine::Vector2<float> tipAnchor(100.0f, 200.0f);
    constexpr int kCoinsToTheScale = 4;
    engine::Rect<float> tipOpenAt;
    bool tipUnderMenu = false;
    bool menuOverTip = false;
    bool questionOverTip = false;
    bool tipOverSkyUnderMenu = true;
    bool tipOverSkyUnderQuestion = true;
    bool tipAfterPlayOn = false;
    bool menuAfterEscape = true;
    bool scaleTipBeforeQuestion = false;
    bool scaleTipOverQuestion = false;
    bool questionAnswered = false;
    const auto shownTip = [](const char* name) {
        VelmarisTooltip* const tip = VelmarisGameMgr::get()->getShownTooltip();
        return tip && tip->getName() == name ? tip : nullptr;
    };
    // Whether any part of the tip shows in the window.
    const auto tipInView = [this](VelmarisTooltip* tip) {
        if (!tip || !tip->getComponent()->isVisibleInScene()) {
            return false;
        }
        const engine::Rect<float> at = tipInWindow(*tip);
        return at.right > 0.0f && at.bottom > 0.0f && at.left < static_cast<float>(engine.getScreenWidth()) &&
               at.top < static_cast<float>(engine.getScreenHeight());
    };
    enterName("Wren");
    startStory();
    steps.push_back([&](VelmarisApp&) { return walkTo("meadowford", "meadow01") != nullptr; });
    steps.push_back([&](VelmarisApp& app) {
        ++frame;
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        if (game->getShownTooltip()) {
            pressNowAndThen(SDLK_RETURN, SDL_SCANCODE_RETURN);
            return false;
        }
        // A tip points at a place of the scene's camera space: the window's point less the camera's offset.
        const engine::Vector2<float>& camera = app.getScene()->getCameraContainer()->getPosition();
        return game->getState() == &game->playState && game->triggerTooltipsAt("junction", tipAnchor - camera);
    });
    steps.push_back([&](VelmarisApp&) {
        ++frame;
        VelmarisTooltip* const tip = shownTip("junction");
        if (!tip && VelmarisGameMgr::get()->getShownTooltip()) {
            // A tip the level asked for first.
            pressNowAndThen(SDLK_RETURN, SDL_SCANCODE_RETURN);
        }
        const bool open = tip && tip->getComponent()->getChildCount() > 0;
        if (open) {
            tipOpenAt = tipInWindow(*tip);
        }
        return settled("tip_open", open);
    });
    steps.push_back([](VelmarisApp&) {
        pushFocus(false);
        return true;
    });
    steps.push_back([&](VelmarisApp& app) {
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        return settled("tip_under_pause_menu", game->getState() == &game->pauseState &&
                                                   gametest::screenOpaque(game->getInGameMenu()) &&
                                                   app.getScene()->getRegionDistance("sky") == 0.0f);
    });
    steps.push_back([&](VelmarisApp&) {
        pushFocus(true);
        VelmarisTooltip* const tip = shownTip("junction");
        tipUnderMenu = tip != nullptr;
        menuOverTip = tip && gametest::drawnOver(VelmarisGameMgr::get()->getInGameMenu(), tip->getComponent());
        tipOverSkyUnderMenu = tipInView(tip);
        VelmarisGameMgr::get()->getInGameMenu()->fireAction("quitgame");
        return true;
    });
    steps.push_back([&](VelmarisApp&) {
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        return settled("tip_under_back_to_title", game->getState() == &game->endGameConfirmState &&
                                                      gametest::screenOpaque(game->endGameConfirmState.screen));
    });
    steps.push_back([&](VelmarisApp&) {
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        VelmarisTooltip* const tip = shownTip("junction");
        questionOverTip = tip && gametest::drawnOver(game->endGameConfirmState.screen.get(), tip->getComponent());
        tipOverSkyUnderQuestion = tipInView(tip);
        game->endGameConfirmState.screen->fireAction("endgameno");
        return true;
    });
    steps.push_back([](VelmarisApp&) {
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        return game->getState() == &game->pauseState;
    });
    steps.push_back([](VelmarisApp&) {
        VelmarisGameMgr::get()->getInGameMenu()->fireAction("resumegame");
        return true;
    });
    steps.push_back([&](VelmarisApp& app) {
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        VelmarisTooltip* const tip = shownTip("junction");
        tipAfterPlayOn = tip && tipInView(tip) && tipInWindow(*tip) == tipOpenAt;
        return settled("tip_after_play_on",
                       !app.isScreenShown(game->getInGameMenu()) && app.getScene()->getRegionDistance("land") == 0.0f);
    });
    steps.push_back([](VelmarisApp&) {
        gametest::pushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
        return true;
    });
    steps.push_back([](VelmarisApp&) {
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        return !game->getShownTooltip() && game->getState() == &game->playState;
    });
    steps.push_back(waitFrames(kSettleFrames));
    steps.push_back([&](VelmarisApp& app) {
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        menuAfterEscape = app.isScreenShown(game->getInGameMenu()) || game->getState() != &game->playState;
        return true;
    });
    // The coins thrown as the window overlay's close box asks to quit: they land under the question.
    steps.push_back([&](VelmarisApp& app) {
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        GameLevel* const level = levelInPlay();
        if (!level || game->getState() != &game->playState || game->getShownTooltip() || !level->isObjectSetEmpty()) {
            return false;
        }
        for (int i = 0; i < kCoinsToTheScale; ++i) {
            level->popCoin("copperCoinFlip", 1, engine::Vector2<float>(440.0f + 4.0f * static_cast<float>(i), 920.0f));
        }
        app.onWindowOverlayButton("fsclose");
        return true;
    });
    steps.push_back([&](VelmarisApp& app) {
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        const bool asked = game->quitConfirmState.screen != nullptr;
        scaleTipBeforeQuestion = scaleTipBeforeQuestion || (!asked && game->getShownTooltip());
        return asked && gametest::screenOpaque(game->quitConfirmState.screen) &&
               app.getScene()->getRegionDistance("land") == 0.0f;
    });
    steps.push_back([&](VelmarisApp&) {
        VelmarisTooltip* const tip = shownTip("coinscale");
        return settled("tip_over_quit_question",
                       tip && tip->getBackground() &&
                           gametest::screenOpaque(engine::Ref<GenericScreen>(tip->getBackground())));
    });
    steps.push_back([&](VelmarisApp&) {
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        VelmarisTooltip* const tip = shownTip("coinscale");
        scaleTipOverQuestion = tip && game->quitConfirmState.screen &&
                               gametest::drawnOver(tip->getComponent(), game->quitConfirmState.screen.get());
        gametest::pushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
        return true;
    });
    steps.push_back([](VelmarisApp&) { return !VelmarisGameMgr::get()->getShownTooltip(); });
    steps.push_back([&](VelmarisApp&) {
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        if (game->getState() == &game->quitConfirmState) {
            game->quitConfirmState.screen->fireAction("quitno");
            questionAnswered = true;
        }
        return game->getState() == &game->playState;
    });
    leaveTheGameAndQuit();

    if (!runStage(kPlayClockSpeed, kSeed)) {
        GTEST_SKIP() << "run by run-game-stages.sh in a home of its own";
    }
    // Kept to look at.
    for (const char* name : {"tip_open", "tip_under_pause_menu", "tip_under_back_to_title", "tip_after_play_on",
                             "tip_over_quit_question"}) {
        if (pictures[name]) {
            testsupport::savePng(*pictures[name], startFolder + "/" + name + ".png");
        }
    }
    EXPECT_TRUE(tipUnderMenu) << "the tip went away as the pause menu opened";
    EXPECT_TRUE(menuOverTip) << "the tip is drawn over the pause menu";
    EXPECT_TRUE(questionOverTip) << "the tip is drawn over the question before the title";
    EXPECT_FALSE(tipOverSkyUnderMenu) << "the tip stands over the sky beside the pause menu";
    EXPECT_FALSE(tipOverSkyUnderQuestion) << "the tip stands over the sky under the question before the title";
    EXPECT_TRUE(tipAfterPlayOn) << "the tip was gone, or not where it was, when the game played on";
    EXPECT_FALSE(menuAfterEscape) << "Escape on the tip opened the pause menu";
    EXPECT_FALSE(scaleTipBeforeQuestion) << "the scale's tip came before the quit question";
    EXPECT_TRUE(scaleTipOverQuestion) << "the tip asked for under the quit question is drawn under it";
    EXPECT_TRUE(questionAnswered) << "the quit question was gone once the tip closed";
}

// The marsh's first clock: a path through the pandora box opens it; then the clock runs out, Enter spends the one
// continue, the level plays again and its clock runs out once more: the game is over, the chapter's checkpoint
// restored, and the game-over screen leads back to the title.
TEST_F(MechanismsOnXTest, ContinueSpentThenGameOverRestoresTheCheckpoint) {
    bool questionAsked = false;
    enterName("Wren");
    startStory();
    steps.push_back([&](VelmarisApp& app) {
        GameLevel* const level = walkTo("reedmarsh", "reed02");
        if (level && !logged("pandora opens into ")) {
            boardplayer::Aim aim;
            aim.through = "pandora";
            playBoard(app, *level, aim);
        }
        return logged("pandora opens into ") > 0;
    });
    // The clock runs out twice; between, the question's Enter spends the continue.
    steps.push_back([&](VelmarisApp&) {
        ++frame;
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        if (!game) {
            return false;
        }
        if (game->getState() == &game->gameOverState) {
            return true;
        }
        if (game->getShownTooltip()) {
            pressNowAndThen(SDLK_RETURN, SDL_SCANCODE_RETURN);
            return false;
        }
        VelmarisChapter* const chapter = runningChapter();
        GameLevel* const level = levelInPlay();
        if (level && level->getCurrentState() == &level->playState) {
            ILevelHUD* const hud = game->getLevelHUD();
            hud->setTimerElapsed(hud->getTimerTotal());
        } else if (chapter && chapter->getState() != &chapter->levelPlayState) {
            questionAsked = questionAsked || chapter->getState() == &chapter->checkContinueState;
            pressNowAndThen(SDLK_RETURN, SDL_SCANCODE_RETURN);
        }
        return false;
    });
    // The game-over screen, then the high-score table it opens on the title, each closed by Enter.
    steps.push_back([&](VelmarisApp& app) {
        ++frame;
        const bool tableShown = app.getHighScoreJournal() && app.isScreenShown(app.getHighScoreJournal());
        if (app.getState() == &app.titleState && !tableShown) {
            return true;
        }
        pressNowAndThen(SDLK_RETURN, SDL_SCANCODE_RETURN);
        return false;
    });
    steps.push_back(onTitle);
    quitThroughTheDialog();

    giveUpFrame = 6000;
    if (!runStage(kPlayClockSpeed, kSeed)) {
        GTEST_SKIP() << "run by run-game-stages.sh in a home of its own";
    }
    keepLog("continue_spent");
    EXPECT_TRUE(questionAsked);
    const std::string absent = missing({{"a pandora box opened", "pandora opens into "},
                                        {"the continue spent", "continue question ok"},
                                        {"the game over", "game over"},
                                        {"the checkpoint restored", "checkpoint restored reedmarsh"}});
    EXPECT_TRUE(absent.empty()) << "the game's log (" << events.size() << " lines) does not show:" << absent;
    EXPECT_EQ(logged("continue question ok"), 1);
    EXPECT_EQ(logged("level lost"), 2);
    EXPECT_TRUE(loggedInOrder("continue question ok", "game over"));
    EXPECT_TRUE(loggedInOrder("game over", "checkpoint restored reedmarsh"));
}

// The tricksters: in the marsh's arches a click pauses the spinner, which shakes as its pause ends; on the hill the
// star glob spits at stars the developer's star key grew, the junction's hub turns at a click, and the acid glob
// spits at the coins the board player's paths throw on the scale. Meanwhile, wherever the board offers it, a cell is
// turned so that tracks of two colours meet and spark.
TEST_F(MechanismsOnXTest, TrickstersShakeSpitAndTurn) {
    bool keysSent = true;
    seekClash = true;
    enterName("Wren");
    startStory();
    steps.push_back([&](VelmarisApp& app) {
        GameLevel* const level = walkTo("reedmarsh", "reed03");
        auto* const spinner = dynamic_cast<CSpinnerCell*>(level ? firstCellOf(*level, "spinner") : nullptr);
        if (!spinner || !(spinner->isSpinning() || spinner->isIdle())) {
            return false;
        }
        clickCell(app, *level, spinner);
        gametest::pushMove(engine::Vector2<int>(kRestX, kRestY));
        return true;
    });
    steps.push_back([&](VelmarisApp&) {
        walkTo("reedmarsh", "reed03");
        return logged("spinner shakes, its pause ending") > 0;
    });
    // On the hill's first level: the switch word, stars grown by Ctrl+T, the word again (a right click crushes a
    // cell while the debug keys are on).
    steps.push_back([&](VelmarisApp&) { return walkTo("quillhill", "hill01") != nullptr; });
    steps.push_back([&](VelmarisApp&) {
        keysSent = pressKeys("keydown ctrl+shift key t o r n q u i l keyup shift+ctrl") && keysSent;
        keysSent = pressKeys("key ctrl+t ctrl+t ctrl+t") && keysSent;
        keysSent = pressKeys("keydown ctrl+shift key t o r n q u i l keyup shift+ctrl") && keysSent;
        return true;
    });
    // Both words typed: the word's last letter twice, and the debug keys off again.
    steps.push_back(
        [&](VelmarisApp&) { return keysDown['L'] >= 2 && !VelmarisDebugManager::getInstance()->isDebugMode(); });
    steps.push_back([&](VelmarisApp& app) {
        if (GameLevel* const level = walkTo("quillhill", "hill01")) {
            playBoard(app, *level);
        }
        return logged("acid lands on the meter's star") > 0;
    });
    steps.push_back([&](VelmarisApp& app) {
        GameLevel* const level = walkTo("quillhill", "hill02");
        IGameCell* const junction = level ? firstCellOf(*level, "junction") : nullptr;
        if (!junction || !junction->isIdle()) {
            return false;
        }
        clickCell(app, *level, junction);
        gametest::pushMove(engine::Vector2<int>(kRestX, kRestY));
        return true;
    });
    steps.push_back([&](VelmarisApp& app) {
        if (GameLevel* const level = walkTo("quillhill", "hill02")) {
            playBoard(app, *level);
        }
        return logged("acid lands on the scale's coins") > 0 && logged("layer hub turned to frame") > 0 &&
               logged("tracks clash, ") > 0 && pictures.count("tricksters_clash") > 0;
    });
    leaveTheGameAndQuit();

    if (stageLacksXdotool()) {
        FAIL() << kNoXdotool;
    }
    giveUpFrame = 12000;
    if (!runStage(kPlayClockSpeed, kTrickstersSeed)) {
        GTEST_SKIP() << "run by run-game-stages.sh in a home of its own";
    }
    keepLog("tricksters");
    if (pictures["tricksters_clash"]) {
        testsupport::savePng(*pictures["tricksters_clash"], startFolder + "/tricksters_clash.png");
    }
    EXPECT_TRUE(keysSent);
    const std::string absent = missing({{"the spinner's shake", "spinner shakes, its pause ending"},
                                        {"acid on the meter's stars", "acid lands on the meter's star"},
                                        {"the junction's hub turned", "layer hub turned to frame"},
                                        {"acid on the scale's coins", "acid lands on the scale's coins"},
                                        {"two colours' tracks clashing", "tracks clash, clashspark shown"}});
    EXPECT_TRUE(absent.empty()) << "the game's log (" << events.size() << " lines) does not show:" << absent;
}

// The first level with the jackpot chest, left alone: no click and no wheel, tips closed by Enter as they come. The
// miller falls asleep and his slide show runs. Escape then pauses the game, and the pause menu's Options and Map
// open over it and close again. The level is won by its best rank's coins, and a click on the jackpot count's panel
// hurries the count.
TEST_F(MechanismsOnXTest, LevelRoadsSleepPauseMenuAndHurriedCount) {
    std::string characterState;
    bool asleep = false;
    bool optionsOverPause = false;
    bool optionsClosed = false;
    bool mapOverPause = false;
    bool mapClosed = false;
    bool resumed = false;
    int jackpotsAtCount = 0;
    float countSpeed = 0.0f;
    const auto inGameMenuButton = [](const char* name) {
        return VelmarisGameMgr::get()->getInGameMenu()->getComponent(name, true);
    };
    enterName("Wren");
    startStory();
    steps.push_back([&](VelmarisApp&) { return walkTo("meadowford", "meadow07") != nullptr; });
    steps.push_back([&](VelmarisApp&) {
        walkTo("meadowford", "meadow07");
        if (!loggedInSequence({"character falls asleep", "slide show shows midas_sleep1",
                               "slide show shows midas_sleep2", "slide show shows midas_sleep3"})) {
            return false;
        }
        MidasDude* const miller = VelmarisGameMgr::get()->getHUD()->getMidasDude();
        characterState = miller->getActiveStateName();
        asleep = miller->getConditions().count("sleep") == 1;
        return true;
    });
    steps.push_back([](VelmarisApp&) {
        gametest::pushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
        return true;
    });
    steps.push_back([](VelmarisApp& app) {
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        return game->getState() == &game->pauseState && gametest::screenOpaque(game->getInGameMenu()) &&
               app.getScene()->getRegionDistance("sky") == 0.0f;
    });
    steps.push_back([&](VelmarisApp& app) {
        clickOn(app, inGameMenuButton("optionsmenu"));
        return true;
    });
    steps.push_back([&](VelmarisApp& app) {
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        optionsOverPause = game->getState() == &game->pauseState && app.isScreenShown(game->getInGameMenu());
        return gametest::screenOpaque(app.getOptionScreen());
    });
    steps.push_back([](VelmarisApp& app) {
        clickOn(app, app.getOptionScreen()->getComponent("done", true));
        return true;
    });
    steps.push_back([&](VelmarisApp& app) {
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        optionsClosed = game->getState() == &game->pauseState && app.isScreenShown(game->getInGameMenu());
        return !app.isScreenShown(app.getOptionScreen());
    });
    steps.push_back(waitFrames(kSettleFrames));
    steps.push_back([&](VelmarisApp& app) {
        clickOn(app, inGameMenuButton("showmap"));
        return true;
    });
    steps.push_back([&](VelmarisApp&) {
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        VelmarisMap* const map = game->getInGameMap();
        mapOverPause = game->getState() == &game->inGameMapState;
        return mapOverPause && map->getState() == &map->showingState;
    });
    steps.push_back(waitFrames(kSettleFrames));
    steps.push_back([](VelmarisApp& app) {
        clickOn(app, VelmarisGameMgr::get()->getInGameMap()->getScreen()->getComponent("continuebutton", true));
        return true;
    });
    steps.push_back([&](VelmarisApp&) {
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        mapClosed = game->getState() == &game->pauseState;
        return mapClosed;
    });
    steps.push_back(waitFrames(kSettleFrames));
    steps.push_back([&](VelmarisApp& app) {
        clickOn(app, inGameMenuButton("resumegame"));
        return true;
    });
    steps.push_back([&](VelmarisApp&) {
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        resumed = game->getState() == &game->playState;
        return resumed && levelInPlay() && levelInPlay()->getCurrentState() == &levelInPlay()->playState;
    });
    steps.push_back([&](VelmarisApp&) {
        payBestRankOnce(*runningChapter(), *levelInPlay());
        return true;
    });
    // Nothing is pressed until the count's panel is clicked: Enter would hurry it as well.
    steps.push_back([&](VelmarisApp&) {
        GameLevel* const level = dynamic_cast<GameLevel*>(VelmarisGameMgr::get()->getCurrentLevel());
        if (!level || level->getCurrentState() != &level->jackpotCountState ||
            !gametest::screenOpaque(level->jackpotCountState.screen)) {
            return false;
        }
        jackpotsAtCount = level->getJackpots();
        return true;
    });
    steps.push_back([](VelmarisApp& app) {
        auto* const level = dynamic_cast<GameLevel*>(VelmarisGameMgr::get()->getCurrentLevel());
        clickOn(app, level->jackpotCountState.screen->getComponent("hurrypanel", true));
        return true;
    });
    steps.push_back([&](VelmarisApp&) {
        auto* const level = dynamic_cast<GameLevel*>(VelmarisGameMgr::get()->getCurrentLevel());
        if (level && level->getCurrentState() == &level->jackpotCountState) {
            countSpeed = level->jackpotCountState.speed;
            return false;
        }
        return true;
    });
    leaveTheGameAndQuit();

    if (!runStage(kPlayClockSpeed, kSeed)) {
        GTEST_SKIP() << "run by run-game-stages.sh in a home of its own";
    }
    keepLog("level_roads");
    EXPECT_EQ(characterState, "sleep");
    EXPECT_TRUE(asleep);
    EXPECT_TRUE(optionsOverPause) << "the pause menu's Options left the pause";
    EXPECT_TRUE(optionsClosed) << "closing the options left the pause menu";
    EXPECT_TRUE(mapOverPause);
    EXPECT_TRUE(mapClosed);
    EXPECT_TRUE(resumed);
    EXPECT_GE(jackpotsAtCount, 1);
    EXPECT_EQ(countSpeed, 5.0f);
    EXPECT_EQ(logged("jackpot count hurried"), 1);
    EXPECT_TRUE(loggedInOrder("jackpot count hurried", "scoring event postjackpot"));
    const std::string absent = missing({{"the in-game map opened", "overlay InGameMap"},
                                        {"the in-game map closed", "overlay closed InGameMap"},
                                        {"the jackpots paid", "scoring event jackpot pays"}});
    EXPECT_TRUE(absent.empty()) << "the game's log (" << events.size() << " lines) does not show:" << absent;
}

// What the window stage saw of the window and the game, frame by frame and as the window manager acted.
struct WindowSeen {
    std::pair<int, int> desktop;
    std::pair<int, int> fullScreenWindow;
    bool optionKept = false;
    bool boxTicked = false;
    bool overlayShown = false;
    bool quitAsked = false;
    bool stayed = false;
    std::pair<int, int> windowAfterRestoreBox;
    bool optionCleared = false;
    bool overlayHidden = false;
    bool minimiseSent = false;
    bool minimised = false;
    bool pausedWhileMinimised = false;
    bool displayDownWhileMinimised = false;
    bool unfocusedWhileMinimised = false;
    bool restoreSent = false;
    std::pair<int, int> restoredWindow;
    bool fullScreenAfterRestore = false;
    bool pausedAfterRestore = false;
    bool focusedAfterRestore = false;
};

// The window in a window manager's hands (the stage runs with one, run-with-window-manager.sh), as a player has it
// there: the manager's requests go through xdotool, as its taskbar would send them.
class WindowModesOnXTest : public MechanismsOnXTest {
protected:
    std::pair<int, int> gameSize() { return {engine.getScreenWidth(), engine.getScreenHeight()}; }
    static std::pair<int, int> desktopSize() {
        SDL_DisplayMode mode{};
        return SDL_GetDesktopDisplayMode(0, &mode) == 0 ? std::pair{mode.w, mode.h} : std::pair{0, 0};
    }

    // A request to the window manager about the game's window (found by this process's id), in xdotool's words; in
    // the background when the game must run on meanwhile. False when it could not be sent. The time limit only ends
    // an xdotool that hangs.
    static bool askWindowManager(const std::string& request, bool background) {
        std::string command = "timeout 300 xdotool search --sync --all --limit 1 --pid " + std::to_string(getpid()) +
                              " --name . " + request;
        if (background) {
            command = "(" + command + ") >/dev/null 2>&1 &";
        }
        return std::system(command.c_str()) == 0;
    }

    static bool overlayShows(VelmarisApp& app) {
        engine::Container* const layer = app.getScene()->getLayer("windowoverlay");
        engine::Component* const restore = app.getWindowOverlay()->getComponent("restore", true);
        engine::Component* const close = app.getWindowOverlay()->getComponent("close", true);
        return layer && restore && close && (layer->suppressedFlags & engine::kFlagVisible) == 0 &&
               (restore->suppressedFlags & engine::kFlagVisible) == 0 &&
               (close->suppressedFlags & engine::kFlagVisible) == 0;
    }

    // Connected once the game runs, so that these see the minimise after the game has taken it: no frame runs while
    // the window is minimised, so the game's state is read here, and the window manager is asked for the window back
    // only once the game has seen it go.
    void watchMinimise() {
        engine.minimizeSignal.connect(this, &WindowModesOnXTest::onMinimised);
        engine.activateSignal.connect(this, &WindowModesOnXTest::onActivated);
    }
    void onMinimised() {
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        VelmarisApp* const app = getVelmarisAppObject();
        if (seen.minimised || !game || !app) {
            return;
        }
        seen.minimised = engine.getWindow()->isMinimized();
        seen.pausedWhileMinimised = game->getState() == &game->pauseState && app->isScreenShown(game->getInGameMenu());
        seen.displayDownWhileMinimised = !engine.getDisplay()->isUp();
    }
    // The focus goes with the window, right after the minimise.
    void onActivated(bool active) {
        VelmarisApp* const app = getVelmarisAppObject();
        if (active || !seen.minimised || seen.restoreSent || !app) {
            return;
        }
        seen.unfocusedWhileMinimised = !app->isFocused();
        seen.restoreSent = askWindowManager("windowactivate --sync", true);
    }

    WindowSeen seen;
};

// The options' full-screen box fills the screen; there the window overlay's close box asks the quit question, which
// "Stay" answers. In the first level the window manager minimises the window: the game pauses under its menu, its
// display is taken down and the focus is gone. Given back, the window fills the screen again over the paused game,
// and the overlay's restore box puts the game back into its window.
TEST_F(WindowModesOnXTest, FullScreenFromTheOptionsMinimisedAndRestored) {
    enterName("Wren");
    steps.push_back(waitFrames(kSettleFrames));
    steps.push_back([&](VelmarisApp& app) {
        seen.desktop = desktopSize();
        clickShown(app, app.getMainMenu()->getComponent("options", true));
        return true;
    });
    steps.push_back([](VelmarisApp& app) { return gametest::screenOpaque(app.getOptionScreen()); });
    steps.push_back([&](VelmarisApp& app) {
        clickShown(app, app.getOptionScreen()->getComponent("fullScreenOptionCheck", true));
        return true;
    });
    // The window manager gives the window the whole screen.
    steps.push_back([&](VelmarisApp&) {
        seen.fullScreenWindow = windowSize();
        return engine.isFullScreen() && seen.fullScreenWindow == seen.desktop;
    });
    steps.push_back(waitFrames(kSettleFrames));
    steps.push_back([&](VelmarisApp& app) {
        seen.optionKept = app.getOptions()->getFullScreen();
        seen.boxTicked =
            dynamic_cast<CheckBox*>(app.getOptionScreen()->getComponent("fullScreenOptionCheck", true))->isChecked();
        seen.overlayShown = overlayShows(app);
        clickShown(app, app.getOptionScreen()->getComponent("done", true));
        return true;
    });
    steps.push_back([](VelmarisApp& app) { return onTitle(app) && !app.isScreenShown(app.getOptionScreen()); });
    steps.push_back(waitFrames(kSettleFrames));
    steps.push_back([&](VelmarisApp& app) {
        clickShown(app, app.getWindowOverlay()->getComponent("close", true));
        return true;
    });
    steps.push_back([&](VelmarisApp& app) {
        seen.quitAsked = gametest::screenOpaque(app.getQuitConfirm());
        return seen.quitAsked;
    });
    steps.push_back([&](VelmarisApp& app) {
        clickShown(app, app.getQuitConfirm()->getComponent("quitno", true));
        return true;
    });
    steps.push_back([&](VelmarisApp& app) {
        seen.stayed = onTitle(app) && !app.isQuitRequested();
        return !app.isScreenShown(app.getQuitConfirm());
    });
    startStory();
    steps.push_back([&](VelmarisApp&) { return walkTo("meadowford", "meadow01") != nullptr; });
    steps.push_back(waitFrames(kSettleFrames));
    steps.push_back([&](VelmarisApp&) {
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        if (game->getShownTooltip()) {
            game->dismissAllTooltips();
            return false;
        }
        if (game->getState() != &game->playState) {
            return false;
        }
        watchMinimise();
        seen.minimiseSent = askWindowManager("windowminimize", false);
        return true;
    });
    // Back from the window manager: the window fills the screen again.
    steps.push_back([&](VelmarisApp&) {
        seen.restoredWindow = windowSize();
        return seen.restoreSent && !engine.getWindow()->isMinimized() && engine.getDisplay()->isUsable() &&
               seen.restoredWindow == seen.desktop;
    });
    steps.push_back(waitFrames(kSettleFrames));
    steps.push_back([&](VelmarisApp& app) {
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        seen.fullScreenAfterRestore = engine.isFullScreen() && app.getOptions()->getFullScreen() && overlayShows(app);
        seen.pausedAfterRestore = game->getState() == &game->pauseState && app.isScreenShown(game->getInGameMenu());
        seen.focusedAfterRestore = app.isFocused();
        clickShown(app, app.getWindowOverlay()->getComponent("restore", true));
        return true;
    });
    steps.push_back([&](VelmarisApp&) {
        seen.windowAfterRestoreBox = windowSize();
        return !engine.isFullScreen() && seen.windowAfterRestoreBox == gameSize();
    });
    steps.push_back([&](VelmarisApp& app) {
        seen.optionCleared = !app.getOptions()->getFullScreen();
        seen.overlayHidden = !overlayShows(app);
        return true;
    });
    leaveTheGameAndQuit();

    if (stageLacksXdotool()) {
        FAIL() << kNoXdotool;
    }
    if (!runStage(kPlayClockSpeed, kSeed)) {
        GTEST_SKIP() << "run by run-game-stages.sh in a home of its own";
    }
    keepLog("window_modes");
    EXPECT_EQ(seen.fullScreenWindow, seen.desktop) << "the window did not fill the screen";
    EXPECT_TRUE(seen.optionKept);
    EXPECT_TRUE(seen.boxTicked);
    EXPECT_TRUE(seen.overlayShown);
    EXPECT_TRUE(seen.quitAsked);
    EXPECT_TRUE(seen.stayed);
    EXPECT_TRUE(seen.minimiseSent);
    EXPECT_TRUE(seen.minimised);
    EXPECT_TRUE(seen.pausedWhileMinimised) << "minimised, the game went on";
    EXPECT_TRUE(seen.displayDownWhileMinimised);
    EXPECT_TRUE(seen.unfocusedWhileMinimised);
    EXPECT_TRUE(seen.restoreSent);
    EXPECT_EQ(seen.restoredWindow, seen.desktop);
    EXPECT_TRUE(seen.fullScreenAfterRestore) << "restored, the game had left full screen";
    EXPECT_TRUE(seen.pausedAfterRestore);
    EXPECT_TRUE(seen.focusedAfterRestore);
    EXPECT_EQ(seen.windowAfterRestoreBox, gameSize());
    EXPECT_TRUE(seen.optionCleared);
    EXPECT_TRUE(seen.overlayHidden);
    EXPECT_EQ(logged("pause menu open"), 1);
}

} // namespace
