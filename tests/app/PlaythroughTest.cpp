// The story played on the real program under Xvfb, in two starts that share one home (run-playthrough.sh): the
// first enters a name, plays the first chapter and is killed in the middle of a level of the second; the second start
// goes on from the saved game at that level to the end of the story and the high-score table. Everything
// the player does enters through the window as SDL events: clicks on the board's cells, chosen by the board player
// levelcheck uses, on the frenzy button once it lights up, and keys on the screens between levels. The clock runs
// several times faster than the frames say, and nothing waits for the machine's time. The game's own event log of
// both starts is kept beside the home, and at the end it must show every mechanism the story is built from.
#include "app/GameApplication.h"
#include "data/classes/BonusLevelClasses.h"
#include "devtools/boardplayer/BoardPlayer.h"
#include "dxdriver/EngineImpl.h"
#include "engine/Random.h"
#include "engine/UpdateContext.h"
#include "game/bonus/BonusLevel.h"
#include "game/bonus/BonusLevelThingy.h"
#include "game/bonus/BonusLevelThingySequence.h"
#include "game/hud/ClickFrenzyMeter.h"
#include "game/hud/VelmarisHUD.h"
#include "game/level/GameLevel.h"
#include "game/progression/GameMode.h"
#include "game/progression/ScreenCenter.h"
#include "game/progression/VelmarisChapter.h"
#include "game/progression/VelmarisGameMgr.h"
#include "game/progression/VelmarisJournal.h"
#include "game/progression/VelmarisMap.h"
#include "game/shell/VelmarisApp.h"
#include "game/shell/VelmarisUserData.h"
#include "game/shell/VelmarisUserManager.h"
#include "tests/app/GameOnX.h"
#include "tests/app/ShownCopy.h"
#include "tests/support/HeadlessRender.h"
#include "tools/HighScoreScreen.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#ifdef QUILLAMOOR_COVERAGE
// libgcov's: writes the counts gathered so far.
extern "C" void __gcov_dump(void);
#endif

namespace {

// Each frame is given about this many times the frame interval (a sixtieth of a second): about 0.32 s, just under the
// longest step the engine gives a frame (0.33 s), so no time is lost to that bound. The game's moving parts step
// in fixed slices or clamp their own steps, so a long frame plays as a run of short ones would.
constexpr std::uint64_t kClockSpeed = 19;
// A stage of the game (the game's and the chapter's states) that lasts longer than this, in game seconds, is stuck.
// A level is won once the board has brought chains enough to join, which takes up to about ten minutes; the loading
// at the start, on this fast clock, about as long.
constexpr float kStuckSeconds = 1500.0f;
// Seconds of game time the player spends reading a tip before closing it.
constexpr float kReadTipSeconds = 1.5f;
// Between two key presses on the screens between levels, in game seconds: screens fade in over half a second.
constexpr float kKeyPause = 0.8f;
// Between two clicks on a bonus level's thingies, in game seconds.
constexpr float kBonusClickPause = 0.25f;
// Where the pointer rests between moves: beside the board, over the sky.
constexpr int kRestX = 700;
constexpr int kRestY = 120;
constexpr const char* kPlayerName = "Rowan";
// The seed the run is measured with. The run follows the game's random draws, so a change to what the game draws
// (the splats of a path's points draw theirs, the jackpots' and frenzy clicks' points theirs, the sparks where two
// tracks clash theirs, a first-time tip its pause, the frames the story's first page is open) moves every later board.
// With this seed the whole story ends (the bonus levels lost) and every mechanism of the table below is met; of seeds 1
// to 24 no other does (measured since the miller says a won level's lines, which draws his looks and words anew). Most
// often no frenzy clicks a storm cell (hill03's storm cell pays on a path before the frenzy comes); with some seeds no
// siren stays on its board until it sings or no medusa zaps (7 misses only the zap, 14 only the song), the lucky cells
// never give their star (one draw in four; 15 misses only that) or the crown never shows; with seeds 2, 3 and 4 Reed
// Marsh's second level is lost, with 23 Quill Hill's first.
constexpr std::uint32_t kSeed = 18;

void pushText(const std::string& text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::snprintf(event.text.text, sizeof event.text.text, "%s", text.c_str());
    SDL_PushEvent(&event);
}

VelmarisChapter* runningChapter() {
    VelmarisGameMgr* const game = VelmarisGameMgr::get();
    return game ? dynamic_cast<VelmarisChapter*>(game->getChapter()) : nullptr;
}

// The normal level in play, or null (none, a bonus level, or one that is over).
GameLevel* levelInPlay() {
    VelmarisChapter* const chapter = runningChapter();
    if (!chapter || chapter->getState() != &chapter->levelPlayState || !chapter->levelPlayState.level) {
        return nullptr;
    }
    return dynamic_cast<GameLevel*>(chapter->levelPlayState.level.get());
}

// The bonus level in play, or null.
BonusLevel* bonusInPlay() {
    VelmarisChapter* const chapter = runningChapter();
    if (!chapter || chapter->getState() != &chapter->levelPlayState || !chapter->levelPlayState.level) {
        return nullptr;
    }
    return dynamic_cast<BonusLevel*>(chapter->levelPlayState.level.get());
}

// One level as the run saw it.
struct PlayedLevel {
    std::string chapter;
    std::string level;
    bool won = false;
    // Game seconds from its first frame in play to its end, its fades included.
    float seconds = 0.0f;
    int moves = 0;
    // Moves that were turns of a chain that joins two gems (the rest are random turns and frenzy clicks).
    int plannedMoves = 0;
    // A bonus level may be lost without harm: the game goes on.
    bool bonus = false;
};

// What the first start leaves for the second: where it was killed and the score the level began with.
struct KillNote {
    std::string chapter;
    std::string level;
    int score = -1;
};

std::string notePath() {
    const char* home = std::getenv("XDG_DATA_HOME");
    return std::string(home ? home : ".") + "/playthrough-kill.txt";
}

// The game's event log of both starts, a line an entry, each written out at once so that the kill loses none.
std::string eventLogPath() {
    const char* home = std::getenv("XDG_DATA_HOME");
    return std::string(home ? home : ".") + "/playthrough-events.txt";
}

std::vector<std::string> readEventLog() {
    std::vector<std::string> lines;
    std::ifstream in(eventLogPath());
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

bool startsWith(const std::string& line, const std::string& start) {
    return line.compare(0, start.size(), start) == 0;
}

// What a line adds to the score, by its " pays N".
int paysIn(const std::string& line) {
    const std::size_t at = line.rfind(" pays ");
    return at == std::string::npos ? 0 : std::atoi(line.c_str() + at + 6);
}

// Each won level's score, from the score it began with, went up by exactly what its lines paid; the levels whose
// sums differ are named. A level's lines are those after its last start, so a level begun again after the kill
// counts from its new start.
std::string levelsMisscored(const std::vector<std::string>& log) {
    std::string wrong;
    std::string level;
    long long paid = 0;
    for (const std::string& line : log) {
        if (startsWith(line, "level start ")) {
            level = line.substr(12);
            paid = 0;
        } else if (startsWith(line, "level won, score ")) {
            long long from = 0;
            long long to = 0;
            std::sscanf(line.c_str(), "level won, score %lld to %lld", &from, &to);
            if (to - from != paid) {
                wrong += " " + level + " (" + std::to_string(to - from) + " scored, " + std::to_string(paid) + " paid)";
            }
        } else {
            paid += paysIn(line);
        }
    }
    return wrong;
}

// One mechanism and the log lines that prove it: a line that holds `first`, and when `then` is given a later line
// that holds it.
struct Mechanism {
    const char* name;
    const char* first;
    const char* then;
};

bool logShows(const std::vector<std::string>& log, const Mechanism& mechanism) {
    const auto first = std::find_if(log.begin(), log.end(), [&](const std::string& line) {
        return line.find(mechanism.first) != std::string::npos;
    });
    if (first == log.end() || !mechanism.then) {
        return first != log.end();
    }
    return std::any_of(first, log.end(),
                       [&](const std::string& line) { return line.find(mechanism.then) != std::string::npos; });
}

class PlaythroughTest : public testing::Test, public sigslot::HasSlots {
protected:
    PlaythroughTest() : startFolder(std::filesystem::current_path().string()), m_previous(engine::gEngine) {
        std::filesystem::current_path(QUILLAMOOR_CONTENT);
        engine::gEngine = &engine;
        engine.updateSignal.connect(this, &PlaythroughTest::onUpdate);
        gametest::useSteppedClock(engine, kClockSpeed);
    }
    ~PlaythroughTest() override { engine::gEngine = m_previous; }

    bool skipUnlessStaged() const { return std::getenv("QUILLAMOOR_GAME_STAGE") == nullptr; }

    // The game from the seed, or from QUILLAMOOR_PLAYTHROUGH_SEED where it is set.
    int run(std::uint32_t measuredSeed = kSeed) {
        const char* seed = std::getenv("QUILLAMOOR_PLAYTHROUGH_SEED");
        engine::srand(seed ? static_cast<std::uint32_t>(std::strtoul(seed, nullptr, 10)) : measuredSeed);
        return engine.run("", createGameApplication);
    }

    // The game's place as the player would name it: the game's state, the chapter and its state.
    static std::string stageOf(VelmarisApp& app) {
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        if (!game || app.getState() != &app.playState) {
            return app.getState() == &app.titleState ? "title" : "shell";
        }
        std::string stage = game->getState() ? game->getState()->getName() : "none";
        if (VelmarisChapter* const chapter = runningChapter()) {
            stage += std::string(" ") + chapter->getName() + " " +
                     (chapter->getState() ? chapter->getState()->getName() : "none");
        }
        return stage;
    }

    void onUpdate(engine::UpdateContext* context) {
        VelmarisApp* const app = getVelmarisAppObject();
        if (!app || done) {
            return;
        }
        if (GameMode* const mode = app->getGameMode(); mode && mode != loggedMode) {
            mode->eventSignal.connect(this, &PlaythroughTest::keepEvent);
            loggedMode = mode;
        }
        const float dt = context->dt;
        frameDt = dt;
        gameSeconds += dt;
        ++frames;
        VelmarisChapter* const chapter = runningChapter();
        chapterSeconds[chapter ? chapter->getName() : std::string("(between chapters)")] += dt;
        const std::string stage = stageOf(*app);
        if (stage != lastStage) {
            // Each stage is listed with the music that played at its end.
            if (!lastStage.empty()) {
                stages.push_back(lastStage + " [music " + lastMusic + "]");
            }
            lastStage = stage;
            stageSeconds = 0.0f;
        }
        lastMusic = app->getCurrentMusicName();
        stageSeconds += dt;
        if (stageSeconds > kStuckSeconds) {
            stuckAt = stage;
            stuckPicture = gametest::shownCopy(*engine.getDisplay()->getBackSurface());
            engine.quit(1);
            done = true;
            return;
        }
        noteScoreboardAtRest();
        if (onFrame && onFrame(*app)) {
            return;
        }
        if (VelmarisGameMgr::get() && VelmarisGameMgr::get()->getShownTooltip()) {
            closeTip(dt);
            return;
        }
        if (GameLevel* const level = levelInPlay()) {
            playLevel(*app, *level);
            return;
        }
        if (BonusLevel* const bonus = bonusInPlay()) {
            playBonus(*app, *bonus);
            return;
        }
        if (current) {
            std::printf("%s %s %s in %.1f s, %d moves, %d planned (frame %llu)\n", current->chapter.c_str(),
                        current->level.c_str(), current->won ? "won" : "lost", current->seconds, current->moves,
                        current->plannedMoves, static_cast<unsigned long long>(frames));
            std::fflush(stdout);
        }
        current = nullptr;
        act(*app, dt);
    }

    // Wherever the scoreboard rests (at each chapter's end after the chapter bonus among others) it reads the score,
    // the game paying in tens (contentlint's score check). The first misreading of each chapter is kept.
    void noteScoreboardAtRest() {
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        VelmarisHUD* const hud = game ? game->getHUD() : nullptr;
        if (!hud || hud->getShownScore() != VelmarisHUD::rollUpTarget(game->getScore()) ||
            hud->getShownScore() == game->getScore()) {
            return;
        }
        VelmarisChapter* const chapter = runningChapter();
        scoreboardMisreads.emplace(chapter ? chapter->getName() : std::string("(between chapters)"),
                                   std::to_string(hud->getShownScore()) + " for the score " +
                                       std::to_string(game->getScore()));
    }

    std::string misreadsText() const {
        std::string text;
        for (const auto& [chapter, misread] : scoreboardMisreads) {
            text += "\n  " + chapter + ": " + misread;
        }
        return text;
    }

    // The level's line in the run's record, begun on its first frame in play.
    void track(IGameLevel& level) {
        VelmarisChapter* const chapter = runningChapter();
        if (!current || current->level != chapter->getCurrentLevelName()) {
            played.push_back(PlayedLevel{chapter->getName(), chapter->getCurrentLevelName()});
            current = &played.back();
            current->bonus = dynamic_cast<BonusLevel*>(&level) != nullptr;
            levelStartScore = VelmarisGameMgr::get()->getScore();
            player = boardplayer::Player();
        }
        current->won = level.isWon();
        current->seconds += frameDt;
    }

    // A shown tip pauses the game until it is closed: the player reads it for a moment and presses Enter, the tip's
    // default action.
    void closeTip(float dt) {
        tipSeconds += dt;
        if (tipSeconds < kReadTipSeconds) {
            return;
        }
        tipSeconds = 0.0f;
        gametest::pushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
    }

    void keepEvent(const std::string& event) {
        eventLog << event << std::endl;
        events.push_back(event);
    }
    bool logged(const std::string& part) const {
        return std::any_of(events.begin(), events.end(),
                           [&](const std::string& line) { return line.find(part) != std::string::npos; });
    }

    // The board player's moves, made while paths pay out as a person plays on, and its clicks in a frenzy.
    void playLevel(VelmarisApp& app, GameLevel& level) {
        track(level);
        // The coin count after a won level waits for the player to go on.
        if (level.getCurrentState() == &level.countMoneyState) {
            act(app, frameDt, true);
            return;
        }
        clickTheLitFrenzyButton(app);
        const std::vector<boardplayer::BoardMove> moves = player.update(level, frameDt);
        for (const boardplayer::BoardMove& move : moves) {
            // Clicks on a turning cell add to its turn, so a whole turn goes in at once.
            for (int i = 0; i < move.clicks; ++i) {
                clickCell(app, level, move.cell, move.button == 1 ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT);
            }
            ++current->moves;
            current->plannedMoves += move.planned ? 1 : 0;
        }
        // The hand leaves the board while the player looks again: a hovered cell is not idle.
        if (!moves.empty()) {
            gametest::pushMove(engine::Vector2<int>(kRestX, kRestY));
        }
    }

    // A player who sees the frenzy button light up clicks it, once a moment has passed.
    void clickTheLitFrenzyButton(VelmarisApp& app) {
        VelmarisHUD* const hud = VelmarisGameMgr::get()->getHUD();
        ClickFrenzyMeter* const meter = hud ? hud->getClickFrenzyMeter() : nullptr;
        if (!meter || meter->getState() != &meter->readyState || !clicksFrenzyButton) {
            frenzyReadySeconds = 0.0f;
            return;
        }
        frenzyReadySeconds += frameDt;
        if (frenzyReadySeconds < kReadTipSeconds) {
            return;
        }
        frenzyReadySeconds = 0.0f;
        if (engine::Component* const button = meter->getScreen()->getComponent("button_ready", true)) {
            gametest::pushClick(gametest::inWindow(app, getScreenCenter(button)));
            gametest::pushMove(engine::Vector2<int>(kRestX, kRestY));
        }
    }

    void clickCell(VelmarisApp& app, GameLevel& level, IGameCell* cell, Uint8 button) {
        engine::Vector2<int> point;
        if (cell && boardplayer::clickPoint(level, cell, point)) {
            gametest::pushClick(gametest::inWindow(app, engine::Vector2<float>(static_cast<float>(point.x),
                                                                               static_cast<float>(point.y))),
                                button);
        }
    }

    // A click on a flying thingy that is worth one, a few times a second.
    void playBonus(VelmarisApp& app, BonusLevel& bonus) {
        track(bonus);
        bonusWait -= frameDt;
        BonusLevelThingySequence* const sequence = bonus.getSequence();
        if (bonusWait > 0.0f || !sequence) {
            return;
        }
        bonusWait = kBonusClickPause;
        for (const engine::Ref<BonusLevelThingy>& thingy : sequence->getThingies()) {
            if (!thingy->isClicked() && !thingy->hasLanded() && !thingy->getThingyClass()->nasty) {
                gametest::pushClick(gametest::inWindow(app, thingy->getScreenPosition()), SDL_BUTTON_LEFT);
                ++bonusClicks;
                return;
            }
        }
    }

    // Between levels: the name on the entry screen, then Enter whenever a screen waits (Escape on the map, whose
    // Enter is not bound), a key every so often.
    void act(VelmarisApp& app, float dt, bool inLevel = false) {
        keyWait -= dt;
        if (keyWait > 0.0f || !pressing) {
            return;
        }
        keyWait = kKeyPause;
        if (!app.getUserManager()) {
            return;
        }
        if (app.isScreenShown(app.getUserManager()->getEntryScreen())) {
            if (!nameTyped) {
                pushText(kPlayerName);
                nameTyped = true;
            }
            gametest::pushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
            return;
        }
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        if (game && game->getState() == &game->mapState) {
            // The player watches the figure walk to the next chapter before going on.
            VelmarisMap* const map = game->getInGameMap();
            if (map && map->getState() == &map->postMoveDelayState) {
                gametest::pushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
            }
            return;
        }
        VelmarisChapter* const chapter = runningChapter();
        // A bonus level plays out on its own; a building being built is watched.
        if (!inLevel && chapter &&
            (chapter->getState() == &chapter->levelPlayState || chapter->getState() == &chapter->levelBuildingState)) {
            return;
        }
        gametest::pushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
    }

    std::string report() const {
        std::ostringstream out;
        out << frames << " frames, " << gameSeconds << " s of game time, " << bonusClicks
            << " clicks on bonus levels\n";
        for (const PlayedLevel& level : played) {
            out << "  " << level.chapter << " " << level.level << (level.won ? " won" : " lost") << " in "
                << level.seconds << " s, " << level.moves << " moves, " << level.plannedMoves << " planned\n";
        }
        for (const auto& [chapter, seconds] : chapterSeconds) {
            out << "  " << chapter << ": " << seconds << " s of game time\n";
        }
        out << "stages:\n";
        for (const std::string& stage : stages) {
            out << "  " << stage << "\n";
        }
        out << "  " << lastStage << " [music " << lastMusic << "]\n";
        return out.str();
    }

    void expectGolden(const engine::Ref<dxdriver::EngineSurface>& picture, const std::string& name) {
        ASSERT_TRUE(picture) << name << " was never shown";
        const testsupport::GoldenResult golden =
            testsupport::compareWithGolden(*picture, QUILLAMOOR_FIXTURES "/app/" + name + ".png", startFolder, name);
        EXPECT_TRUE(golden.same) << golden.message;
    }

    engine::Ref<dxdriver::EngineSurface> capture() {
        return gametest::shownCopy(*engine.getDisplay()->getBackSurface());
    }

    const std::string startFolder;
    dxdriver::EngineImpl engine;
    // Called first every frame; true when it has acted for the frame.
    std::function<bool(VelmarisApp&)> onFrame;
    bool pressing = true;
    bool done = false;
    bool nameTyped = false;
    float keyWait = kKeyPause;
    boardplayer::Player player;
    float tipSeconds = 0.0f;
    float frameDt = 0.0f;
    float bonusWait = 0.0f;
    int bonusClicks = 0;
    float gameSeconds = 0.0f;
    std::map<std::string, float> chapterSeconds;
    float stageSeconds = 0.0f;
    std::uint64_t frames = 0;
    std::string lastStage;
    std::string lastMusic;
    std::vector<std::string> stages;
    std::string stuckAt;
    engine::Ref<dxdriver::EngineSurface> stuckPicture;
    std::vector<PlayedLevel> played;
    PlayedLevel* current = nullptr;
    int levelStartScore = 0;
    // By chapter: the scoreboard at rest and the score it should read.
    std::map<std::string, std::string> scoreboardMisreads;
    float frenzyReadySeconds = 0.0f;
    bool clicksFrenzyButton = true;
    GameMode* loggedMode = nullptr;
    std::ofstream eventLog{eventLogPath(), std::ios::app};
    // This start's log lines.
    std::vector<std::string> events;

private:
    engine::Engine* m_previous;
};

bool sawStage(const std::vector<std::string>& stages, const std::string& part) {
    return std::any_of(stages.begin(), stages.end(),
                       [&](const std::string& stage) { return stage.find(part) != std::string::npos; });
}

// The first start: the name entry, the whole first chapter with its intro, levels, bonus levels, building and
// outro, the map, then the second chapter, in whose second level the process is killed as a power cut would end it:
// no save, no shutdown. The level it was killed in and the score that level began with are left beside the home for
// the second start.
TEST_F(PlaythroughTest, FromTheNameEntryIntoALaterChapterUntilKilled) {
    if (skipUnlessStaged()) {
        GTEST_SKIP() << "run by run-playthrough.sh, which gives the two starts one home";
    }
    constexpr const char* kKillChapter = "reedmarsh";
    constexpr const char* kKillLevel = "reed02";
    // Seconds of play in that level before the cut: long enough for its first paths to pay, short enough that the
    // player cannot win it first (it spends part of its time in a frenzy, which is not play).
    float killIn = 4.0f;
    bool reachedTheKill = false;
    onFrame = [&](VelmarisApp&) {
        GameLevel* const level = levelInPlay();
        VelmarisChapter* const chapter = runningChapter();
        if (!level || chapter->getName() != kKillChapter || chapter->getCurrentLevelName() != kKillLevel ||
            level->getCurrentState() != &level->playState) {
            return false;
        }
        killIn -= frameDt;
        if (killIn > 0.0f) {
            return false;
        }
        reachedTheKill = true;
        // A killed start tells nothing: with a misreading it ends instead, and says so.
        if (!scoreboardMisreads.empty()) {
            engine.quit(1);
            done = true;
            return true;
        }
        std::ofstream note(notePath());
        note << chapter->getName() << " " << chapter->getCurrentLevelName() << " " << levelStartScore << "\n";
        note.close();
        std::fputs(report().c_str(), stdout);
        std::fflush(stdout);
#ifdef QUILLAMOOR_COVERAGE
        // Counts are written at exit, which a killed process never reaches: what only this start ran would be
        // missing from the coverage list.
        __gcov_dump();
#endif
        std::raise(SIGKILL);
        return true;
    };
    run();
    EXPECT_TRUE(scoreboardMisreads.empty()) << "the scoreboard at rest read other than the score:" << misreadsText();
    if (!reachedTheKill) {
        ADD_FAILURE() << "the run ended before it reached " << kKillChapter << " " << kKillLevel
                      << (stuckAt.empty() ? "" : "; stuck at " + stuckAt) << "\n"
                      << report();
    }
    if (stuckPicture) {
        testsupport::savePng(*stuckPicture, startFolder + "/playthrough_stuck.png");
    }
}

// The second start, in the same home: the stored player is not asked for a name, Play (Enter on the title) asks
// whether to go on with the saved game, and Enter goes on at the level the first start was killed in, with the
// score that level began with. The player plays on through the last chapter to the game-complete screen and the
// notice that hero mode is open, and the game returns to the title with the story's high-score table showing the
// player's final score. The player then closes the window and Enter answers the question.
TEST_F(PlaythroughTest, GoesOnAfterTheKillToTheEndOfTheStory) {
    if (skipUnlessStaged()) {
        GTEST_SKIP() << "run by run-playthrough.sh after the start that is killed";
    }
    KillNote note;
    {
        std::ifstream in(notePath());
        ASSERT_TRUE(in >> note.chapter >> note.level >> note.score)
            << "no note from the killed start at " << notePath();
    }
    std::string firstChapter;
    std::string firstLevel;
    int firstScore = -1;
    bool entryShown = false;
    bool tableShown = false;
    // The player's best score in the story's table when it is shown; -1 when the player is not in it.
    int tableScore = -1;
    bool heroOpen = false;
    int afterTable = 0;
    onFrame = [&](VelmarisApp& app) {
        entryShown = entryShown || (app.getUserManager() && app.isScreenShown(app.getUserManager()->getEntryScreen()));
        heroOpen = app.getUserData() && app.getUserData()->heroModeUnlocked;
        GameLevel* const level = levelInPlay();
        if (level && firstLevel.empty()) {
            firstChapter = runningChapter()->getName();
            firstLevel = runningChapter()->getCurrentLevelName();
            firstScore = VelmarisGameMgr::get()->getScore();
        }
        if (!tableShown && app.getState() == &app.titleState && app.getHighScoreJournal() &&
            app.isScreenShown(app.getHighScoreJournal())) {
            tableShown = true;
            pressing = false;
            if (HighScoreScreen* const table = app.getUntimedHighScores()) {
                for (const auto& [score, users] : table->getTable()) {
                    if (std::find(users.begin(), users.end(), kPlayerName) != users.end()) {
                        tableScore = std::max(tableScore, score);
                    }
                }
            }
        }
        if (!tableShown) {
            return false;
        }
        // The table is read for a moment, then the window's close box and the answer to the question.
        ++afterTable;
        if (afterTable == 20) {
            SDL_Event close{};
            close.type = SDL_QUIT;
            SDL_PushEvent(&close);
        } else if (afterTable == 40) {
            gametest::pushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
        } else if (afterTable > 400) {
            stuckAt = "the quit from the title";
            engine.quit(1);
            done = true;
        }
        return true;
    };
    EXPECT_EQ(run(), 0);
    std::fputs(report().c_str(), stdout);
    if (stuckPicture) {
        testsupport::savePng(*stuckPicture, startFolder + "/playthrough_stuck.png");
    }
    EXPECT_TRUE(stuckAt.empty()) << "stuck at " << stuckAt;
    EXPECT_FALSE(entryShown) << "the stored player was asked for a name again";
    EXPECT_EQ(firstChapter, note.chapter);
    EXPECT_EQ(firstLevel, note.level);
    EXPECT_EQ(firstScore, note.score);
    for (const PlayedLevel& level : played) {
        EXPECT_TRUE(level.won || level.bonus) << level.chapter << " " << level.level << " was lost";
    }
    EXPECT_TRUE(sawStage(stages, "quillhill PostChapter")) << "the game-complete screen was never shown";
    EXPECT_TRUE(sawStage(stages, "quillhill CheckHeroModeUnlock"));
    EXPECT_TRUE(heroOpen) << "finishing the story left hero mode locked";
    EXPECT_TRUE(tableShown) << "the high-score table was not shown at the end of the story";
    EXPECT_GT(tableScore, note.score) << kPlayerName
                                      << "'s score at the end of the story is not in the story's high-score table";
    EXPECT_TRUE(scoreboardMisreads.empty()) << "the scoreboard at rest read other than the score:" << misreadsText();

    // The mechanisms, each shown by the game's own log of both starts (left beside the test's pictures to read).
    const std::vector<std::string> log = readEventLog();
    std::filesystem::copy_file(eventLogPath(), startFolder + "/playthrough_events.txt",
                               std::filesystem::copy_options::overwrite_existing);
    const Mechanism mechanisms[] = {
        {"a path's tally", "scoring event pathtally pays ", nullptr},
        {"a frenzy started by its button", "click frenzy started by its button", nullptr},
        {"a jackpot spent by the miller's tap", " sends chesttapped", "jackpot spent, "},
        {"a splat", "splat ", nullptr},
        {"a random reward", "random reward ", nullptr},
        {"a reward sequence", "reward sequence ", nullptr},
        {"a coin", "reward luckycoin action popcoin", nullptr},
        {"a star", "reward luckystar action star", nullptr},
        {"a frenzy's lightning bolt", "reward stormfrenzy action frenzylightning", nullptr},
        {"the crown", "crown shown", nullptr},
        {"an animation's message", " sends ", nullptr},
        {"a jackpot that pays", "scoring event jackpot pays ", nullptr},
        {"a frenzy click that pays", "scoring event frenzycellclick pays ", nullptr},
        {"a grow star with its picture", "grow star hud_growstar", nullptr},
        {"a siren's song", "siren sings", nullptr},
        {"a medusa's zap", "medusa zaps ", nullptr},
    };
    std::string missing;
    for (const Mechanism& mechanism : mechanisms) {
        if (!logShows(log, mechanism)) {
            missing += std::string("\n  ") + mechanism.name;
        }
    }
    const std::string misscored = levelsMisscored(log);
    if (!misscored.empty()) {
        missing += "\n  a score that is what the level paid:" + misscored;
    }
    EXPECT_TRUE(missing.empty()) << "the game's log (" << log.size() << " lines) does not show:" << missing;
}

// The mechanisms the story's player passes by, sought by a player who plays where they are: in Meadowford's chest
// level it joins a path through a time cell, then plays on until the miller's taps have spent the chest and the time
// cell left turns into a bonus cell; the chapter and the next are then ended by the developer's key; in Quill Hill
// it joins three gems of a colour into the junction's arms, plays its level to the end and the bonus level after
// it, and joins a path through the storm cell of the next. The rest (tips, screens, the frenzy, the levels' ends)
// is played as in the story.
TEST_F(PlaythroughTest, MechanismsOnTheWay) {
    if (skipUnlessStaged()) {
        GTEST_SKIP() << "run by run-game-stages.sh in a home of its own";
    }
    constexpr const char* kChestLevel = "meadow07";
    constexpr const char* kJunctionLevel = "hill02";
    constexpr const char* kStormLevel = "hill03";
    constexpr const char* kTimeReward = "reward time_bonus action time";
    constexpr const char* kCombo = "combo path joined on ";
    constexpr const char* kBolt = "reward stormbolt action lightning";
    // With this seed Meadowford's chest level joins a time cell and then loses its chest (of seeds 1 to 12, 7 does too;
    // measured since the first chapter opens on the story's first page). QUILLAMOOR_PLAYTHROUGH_SEED tries another.
    constexpr std::uint32_t kMeadowfordSeed = 1;
    // With this seed the junction's arms can be joined in one colour and the storm cell's bolt strikes (with 5 too;
    // with 1 the arms join but no bolt strikes, measured since the miller says a won level's lines, which draws his
    // looks and words anew; with 3, 4 and 6 to 16 the arms never join); QUILLAMOOR_QUILLHILL_SEED tries another.
    constexpr std::uint32_t kQuillHillSeed = 2;
    constexpr const char* kTurned = "time cell turned into a bonus cell";
    std::set<std::string> introsAnswered;
    onFrame = [&](VelmarisApp&) {
        VelmarisChapter* const chapter = runningChapter();
        if (!chapter) {
            return false;
        }
        const std::string name = chapter->getName();
        if (chapter->getState() == &chapter->preChapterState && introsAnswered.insert(name).second) {
            if (name == "meadowford") {
                chapter->findResumeLevel(kChestLevel);
            } else if (name == "quillhill") {
                chapter->findResumeLevel(kJunctionLevel);
                // Quill Hill's boards are drawn from a seed of their own, so that what the game draws in Meadowford
                // (a splat more or less) does not decide whether the junction and the storm cell can be reached.
                const char* seed = std::getenv("QUILLAMOOR_QUILLHILL_SEED");
                engine::srand(seed ? static_cast<std::uint32_t>(std::strtoul(seed, nullptr, 10)) : kQuillHillSeed);
            }
            return false;
        }
        GameLevel* const level = levelInPlay();
        if (!level) {
            return false;
        }
        const std::string levelName = chapter->getCurrentLevelName();
        // In the chest level the frenzy, whose clicks soon win it, is left alone, and once one time cell has paid
        // the others are kept for the chest's loss.
        clicksFrenzyButton = levelName != kChestLevel;
        boardplayer::Aim aim;
        if (levelName == kChestLevel) {
            (logged(kTimeReward) ? aim.avoid : aim.through) = "timecell";
        } else if (levelName == kJunctionLevel && !logged(kCombo)) {
            aim.junction = "junction";
        } else if (levelName == kStormLevel && !logged(kBolt)) {
            aim.through = "storm";
        }
        player.aimAt(aim);
        if (name == "reedmarsh" || (name == "meadowford" && (logged(kTurned) || levelName != kChestLevel))) {
            chapter->requestChapterEnd();
            return false;
        }
        if (name == "quillhill" && levelName != kJunctionLevel && (levelName != kStormLevel || logged(kBolt))) {
            done = true;
            engine.quit(0);
            return true;
        }
        return false;
    };
    EXPECT_EQ(run(kMeadowfordSeed), 0);
    std::fputs(report().c_str(), stdout);
    EXPECT_TRUE(stuckAt.empty()) << "stuck at " << stuckAt;
    std::filesystem::copy_file(eventLogPath(), startFolder + "/mechanisms_events.txt",
                               std::filesystem::copy_options::overwrite_existing);
    const Mechanism mechanisms[] = {
        {"a jackpot spent by the miller's tap", " sends chesttapped", "jackpot spent, "},
        {"the chest lost, its time cells turned into bonus cells", "jackpot spent, 0 left", kTurned},
        {"a time cell's reward", kTimeReward, nullptr},
        {"a combo path", kCombo, nullptr},
        {"a storm cell's bolt", kBolt, nullptr},
    };
    std::string missing;
    for (const Mechanism& mechanism : mechanisms) {
        if (!logShows(events, mechanism)) {
            missing += std::string("\n  ") + mechanism.name;
        }
    }
    EXPECT_TRUE(missing.empty()) << "the game's log (" << events.size() << " lines) does not show:" << missing;
}

} // namespace
