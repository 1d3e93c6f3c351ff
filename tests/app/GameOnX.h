// The display tests' frame for the game on a real X server: the engine runs the shipped content from its build
// folder and, every frame, the current step of a list may act on the running game and answer whether it is done.
#pragma once

#include "app/GameApplication.h"
#include "dxdriver/EngineImpl.h"
#include "engine/Random.h"
#include "engine/UpdateContext.h"
#include "engine/sigslot.h"
#include "game/level/GameLevel.h"
#include "game/level/ILevelHost.h"
#include "game/progression/GameMode.h"
#include "game/progression/ScreenCenter.h"
#include "game/progression/VelmarisChapter.h"
#include "game/progression/VelmarisGameMgr.h"
#include "game/progression/VelmarisJournal.h"
#include "game/progression/VelmarisMap.h"
#include "game/shell/VelmarisApp.h"
#include "game/shell/VelmarisOptionScreen.h"
#include "game/shell/VelmarisUserData.h"
#include "plat/MouseMapping.h"
#include "plat/SdlWindow.h"
#include "tests/app/ShownCopy.h"
#include "tests/app/SteppedClock.h"
#include "tests/dxdriver/RecordingWindow.h"
#include "tests/support/HeadlessRender.h"
#include "tools/CheckBox.h"
#include "tools/EditBox.h"
#include "tools/TextItem.h"
#include "tools/VelmarisScene.h"

#include <SDL.h>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace gametest {

// A screen that has finished fading in.
inline bool screenOpaque(const engine::Ref<GenericScreen>& screen) {
    return screen && screen->getOpacity() > 0.99f;
}

// Whether top is drawn over bottom. A container draws its children in their order, so where the two chains of
// parents part, the later child is drawn over the other; false for components of two trees or one inside the other.
inline bool drawnOver(const engine::Component* top, const engine::Component* bottom) {
    const auto chain = [](const engine::Component* component) {
        std::vector<const engine::Component*> up;
        for (; component; component = component->getParent()) {
            up.insert(up.begin(), component);
        }
        return up;
    };
    const std::vector<const engine::Component*> over = chain(top);
    const std::vector<const engine::Component*> under = chain(bottom);
    std::size_t part = 0;
    while (part < over.size() && part < under.size() && over[part] == under[part]) {
        ++part;
    }
    if (part == 0 || part == over.size() || part == under.size()) {
        return false;
    }
    engine::Container* const parent = over[part]->getParent();
    for (int i = 0; i < parent->getChildCount(); ++i) {
        if (parent->getChild(i) == under[part]) {
            return true;
        }
        if (parent->getChild(i) == over[part]) {
            return false;
        }
    }
    return false;
}

// The heading of the story's first page: the first chapter's opening journal (its "introjournalpages"), which a new
// story shows on the sky before the chapter's intro card.
inline constexpr const char* kFirstPageTitle = "The Year of the Flood";

// Whether the game shows a chapter's opening journal: open in full over the sky, where the camera rests, before the
// chapter's intro card.
inline bool openingJournalOpen(VelmarisApp& app) {
    VelmarisGameMgr* const game = VelmarisGameMgr::get();
    VelmarisJournal* const journal = game ? game->getJournal() : nullptr;
    VelmarisScene* const scene = app.getScene();
    return journal && game->getState() == &game->chapterIntroState && journal->isVisibleInScene() &&
           journal->getJournalState() == &journal->readingState && journal->getOpenFraction() == 1.0f && scene &&
           scene->getRegionDistance("sky") == 0.0f;
}

// The shown text item of that string under the component, or null.
inline TextItem* shownText(engine::Component* component, const std::string& text) {
    if (auto* const item = dynamic_cast<TextItem*>(component); item && item->getString() == text) {
        return item->isVisibleInScene() ? item : nullptr;
    }
    auto* const container = dynamic_cast<engine::Container*>(component);
    for (int i = 0; container && i < container->getChildCount(); ++i) {
        if (TextItem* const found = shownText(container->getChild(i), text)) {
            return found;
        }
    }
    return nullptr;
}

// The chapter's opening journal, once open, is closed as its Close button (or Enter on its one page) closes it. A wait
// for the chapter's intro card calls it every frame.
inline void closeTheOpeningJournal(VelmarisApp& app) {
    if (openingJournalOpen(app)) {
        VelmarisGameMgr::get()->getJournal()->fireAction("ok");
    }
}

// Input as the window system delivers it: SDL's own events, read by the game's window on its next frame.
inline void pushKey(SDL_Keycode key, SDL_Scancode scancode) {
    for (const Uint32 type : {Uint32{SDL_KEYDOWN}, Uint32{SDL_KEYUP}}) {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = scancode;
        SDL_PushEvent(&event);
    }
}

// The pointer moved to a point of the window, as the window system reports it.
inline void pushMove(const engine::Vector2<int>& point) {
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = point.x;
    move.motion.y = point.y;
    SDL_PushEvent(&move);
}

// A click of the button at a point of the window, the pointer moved there first.
inline void pushClick(const engine::Vector2<int>& point, Uint8 button = SDL_BUTTON_LEFT) {
    pushMove(point);
    for (const Uint32 type : {Uint32{SDL_MOUSEBUTTONDOWN}, Uint32{SDL_MOUSEBUTTONUP}}) {
        SDL_Event event{};
        event.type = type;
        event.button.button = button;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = point.x;
        event.button.y = point.y;
        SDL_PushEvent(&event);
    }
}

// Where a point of the scene's camera space (where levels place their boards and bonus thingies) shows in the
// window.
inline engine::Vector2<int> inWindow(VelmarisApp& app, const engine::Vector2<float>& point) {
    engine::Vector2<float> camera(0.0f, 0.0f);
    if (VelmarisScene* const scene = app.getScene(); scene && scene->getCameraContainer()) {
        camera = scene->getCameraContainer()->getAbsolutePosition();
    }
    return {static_cast<int>(std::floor(point.x + camera.x)), static_cast<int>(std::floor(point.y + camera.y))};
}

// The game mode's chapter-select map, or null.
inline VelmarisMap* chapterSelectMap(VelmarisApp& app) {
    GameMode* const mode = app.getGameMode();
    return mode ? mode->getChapterSelectMap() : nullptr;
}

// The window point of a site's ring on the chapter-select map (of its play button for "play").
inline engine::Vector2<int> ringOf(VelmarisApp& app, const char* site) {
    VelmarisMap* const map = chapterSelectMap(app);
    const std::string name = std::string(site) + (std::string(site) == "play" ? "button" : "_button");
    engine::Component* const ring = map ? map->getScreen()->getComponent(name, true) : nullptr;
    return inWindow(app, getScreenCenter(ring));
}

// The stepped clock, and a window whose waits for events end at once, so that the time a frame waits passes on
// that clock alone.
inline void useSteppedClock(dxdriver::EngineImpl& engine, std::uint64_t speed) {
    dxdriver::EngineImpl::Platform platform;
    platform.createClock = [speed] { return std::make_unique<SteppedClock>(speed); };
    platform.createWindow = [](const std::string& title, int width, int height, std::string& error) {
        std::unique_ptr<plat::Window> real = plat::SdlWindow::create(title, width, height, error);
        if (!real) {
            return real;
        }
        auto window = std::make_unique<dxdrivertest::RecordingWindow>(std::move(real));
        window->setRealWaits(false);
        return std::unique_ptr<plat::Window>(std::move(window));
    };
    engine.setPlatform(std::move(platform));
}

// Runs the game; every frame, the current step may act and answer whether it is done.
class GameOnXFixture : public testing::Test, public sigslot::HasSlots {
protected:
    using Step = std::function<bool(VelmarisApp&)>;

    GameOnXFixture() : startFolder(std::filesystem::current_path().string()), m_previous(engine::gEngine) {
        std::filesystem::current_path(QUILLAMOOR_CONTENT);
        engine::gEngine = &engine;
        engine.updateSignal.connect(this, &GameOnXFixture::onUpdate);
    }
    ~GameOnXFixture() override { engine::gEngine = m_previous; }

    int run() { return engine.run("", createGameApplication); }

    void useSteppedClock(std::uint64_t speed = 1) { gametest::useSteppedClock(engine, speed); }

    // The picture of the last frame drawn, as presented.
    engine::Ref<dxdriver::EngineSurface> capture() {
        return gametest::shownCopy(*engine.getDisplay()->getBackSurface());
    }

    // Key presses through the X server to the game's window (found by this process's id, and focused
    // first), in xdotool's words; false when they could not be sent. The time limit only ends an xdotool
    // that hangs: its waits end on the window's state.
    static bool pressKeys(const std::string& keys) {
        const std::string command = "timeout 300 xdotool search --sync --all --limit 1 --pid " +
                                    std::to_string(getpid()) + " --name . windowfocus --sync " + keys;
        return std::system(command.c_str()) == 0;
    }

    void onUpdate(engine::UpdateContext* context) {
        VelmarisApp* const app = getVelmarisAppObject();
        // The loading thread takes the time it takes while frames run on: those frames count toward no limit.
        if (!app || app->getState() == &app->loadingState) {
            ++m_loadingFrames;
        }
        if (context->frameNumber > giveUpFrame + m_loadingFrames) {
            failedAt = next;
            engine.quit(0);
            return;
        }
        if (app && next < steps.size() && steps[next](*app)) {
            ++next;
            waited = 0;
        } else {
            ++waited;
        }
    }

    // The size the window shows on the X server.
    std::pair<int, int> windowSize() const {
        int width = 0;
        int height = 0;
        engine.getWindow()->drawableSize(width, height);
        return {width, height};
    }

    // A click on a component where it shows: one to one in a window, scaled in the whole screen.
    void clickShown(VelmarisApp& app, engine::Component* component) {
        const engine::Vector2<int> logical = inWindow(app, getScreenCenter(component));
        const auto [width, height] = windowSize();
        const plat::MousePoint at =
            plat::MouseMapping::letterboxed(engine.getScreenWidth(), engine.getScreenHeight(), width, height)
                .toWindow(logical.x, logical.y);
        pushClick(engine::Vector2<int>(at.x, at.y));
    }

    // The running game's chapter, or null.
    static VelmarisChapter* runningChapter() {
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        return game ? dynamic_cast<VelmarisChapter*>(game->getChapter()) : nullptr;
    }

    // One frame of the way into the running chapter's play: its opening journal closed and its intro card answered
    // once it stands, as their buttons do; true once the chapter plays its level.
    static bool intoTheChapter(VelmarisApp& app) {
        closeTheOpeningJournal(app);
        VelmarisChapter* const chapter = runningChapter();
        if (chapter && chapter->getState() == &chapter->preChapterState &&
            screenOpaque(chapter->preChapterState.screen)) {
            chapter->preChapterState.screen->fireAction("ok");
        }
        return chapter && chapter->getState() == &chapter->levelPlayState;
    }

    // The first start's name entry, answered with a name.
    void enterName(const char* name) {
        steps.push_back(
            [](VelmarisApp& app) { return onTitle(app) && app.isScreenShown(app.getUserManager()->getEntryScreen()); });
        steps.push_back([name](VelmarisApp& app) {
            GenericScreen* const entry = app.getUserManager()->getEntryScreen();
            if (auto* const box = dynamic_cast<EditBox*>(entry->getComponent("nameEntry", true))) {
                box->setString(name);
            }
            entry->fireAction("userEntryDone");
            return true;
        });
        steps.push_back([](VelmarisApp& app) { return !app.isScreenShown(app.getUserManager()->getEntryScreen()); });
    }

    // Done once the title is current and its main menu shown, a few frames on.
    static bool onTitle(VelmarisApp& app) {
        return app.getState() == &app.titleState && app.isScreenShown(app.getMainMenu());
    }
    Step waitFrames(int frames) {
        return [this, frames](VelmarisApp&) { return waited >= frames; };
    }

    // Whether the main menu's component of that name is shown (its hidden bit clear).
    static bool menuShows(VelmarisApp& app, const char* name) {
        engine::Component* const component = app.getMainMenu()->getComponent(name, true);
        return component && (component->suppressedFlags & engine::kFlagVisible) == 0;
    }

    static CheckBox* musicBox(VelmarisApp& app) {
        return dynamic_cast<CheckBox*>(app.getOptionScreen()->getComponent("musicOptionCheck", true));
    }

    // A title button that opens a journal; the journal is read, closed with the action and gone again, and
    // the title is still there. pages receives the journal's page count; whileOpen sees the open journal.
    void openAndCloseJournal(const char* button, VelmarisJournal* (VelmarisApp::*journal)() const,
                             const char* closeAction, std::size_t& pages,
                             std::function<void(VelmarisJournal&)> whileOpen = {}) {
        steps.push_back([button](VelmarisApp& app) {
            app.onTitleButton(button);
            return true;
        });
        steps.push_back([journal, &pages](VelmarisApp& app) {
            VelmarisJournal* const shown = (app.*journal)();
            pages = shown->getPages().size();
            return app.isScreenShown(shown) && shown->getJournalState() == &shown->readingState &&
                   shown->getOpenFraction() == 1.0f;
        });
        steps.push_back([journal, closeAction, whileOpen](VelmarisApp& app) {
            if (whileOpen) {
                whileOpen(*(app.*journal)());
            }
            (app.*journal)()->fireAction(closeAction);
            return true;
        });
        steps.push_back([journal](VelmarisApp& app) {
            VelmarisJournal* const closed = (app.*journal)();
            return !app.isScreenShown(closed) && closed->getJournalState() == &closed->transparentState;
        });
        steps.push_back(onTitle);
    }

    // What the title's Play shows on the way into the first level.
    struct FirstLevel {
        engine::Ref<dxdriver::EngineSurface> firstPage;
        // Where the story's first page draws its heading in the window; (-1, -1) when it draws none.
        engine::Vector2<int> firstPageTitleAt{-1, -1};
        engine::Ref<dxdriver::EngineSurface> intro;
        engine::Ref<dxdriver::EngineSurface> level;
        std::string chapterName;
        std::string levelName;
    };

    // The title's Play once the title is current: the story's first page, the first chapter's opening journal, is
    // captured a fixed number of frames after it has opened, with where its heading is drawn, and closed by its Close
    // button; the first chapter's intro card is captured a fixed number of frames after it has faded in, then closed,
    // and the first level a fixed number of frames into its play.
    void playIntoTheFirstLevel(FirstLevel& seen) {
        constexpr int kPageFrames = 30;
        constexpr int kIntroFrames = 30;
        constexpr int kPlayFrames = 150;
        steps.push_back([](VelmarisApp& app) {
            app.onTitleButton("startstorymode");
            return true;
        });
        steps.push_back(openingJournalOpen);
        steps.push_back(waitFrames(kPageFrames));
        steps.push_back([this, &seen](VelmarisApp& app) {
            seen.firstPage = capture();
            VelmarisJournal* const journal = VelmarisGameMgr::get()->getJournal();
            for (GenericScreen* const page : journal->getActivePages()) {
                if (TextItem* const title = shownText(page, kFirstPageTitle)) {
                    seen.firstPageTitleAt = inWindow(app, getScreenCenter(title));
                }
            }
            clickShown(app, journal->getComponent("okbutton", true));
            return true;
        });
        steps.push_back([](VelmarisApp&) {
            VelmarisChapter* const chapter = runningChapter();
            return chapter && chapter->getState() == &chapter->preChapterState && chapter->preChapterState.screen &&
                   chapter->preChapterState.screen->getOpacity() > 0.99f;
        });
        steps.push_back(waitFrames(kIntroFrames));
        steps.push_back([this, &seen](VelmarisApp&) {
            seen.intro = capture();
            VelmarisChapter* const chapter = runningChapter();
            seen.chapterName = chapter->getName();
            chapter->preChapterState.screen->fireAction("ok");
            return true;
        });
        steps.push_back([](VelmarisApp&) {
            VelmarisChapter* const chapter = runningChapter();
            return chapter && chapter->getState() == &chapter->levelPlayState;
        });
        steps.push_back(waitFrames(kPlayFrames));
        steps.push_back([this, &seen](VelmarisApp&) {
            seen.level = capture();
            seen.levelName = runningChapter()->getCurrentLevelName();
            return true;
        });
    }

    // The high-score table that a game's end opens on the title, read once open in full and closed by the player;
    // done once the title shows without it.
    void closeTheHighScores() {
        steps.push_back([](VelmarisApp& app) {
            VelmarisJournal* const scores = app.getHighScoreJournal();
            return app.isScreenShown(scores) && scores->getJournalState() == &scores->readingState &&
                   scores->getOpenFraction() == 1.0f;
        });
        steps.push_back([](VelmarisApp& app) {
            app.getHighScoreJournal()->fireAction("closejournal");
            return true;
        });
        steps.push_back([](VelmarisApp& app) { return onTitle(app) && !app.isScreenShown(app.getHighScoreJournal()); });
    }

    // The way out of a game played by the stage: back to the title, and the title's quit answered by its dialog.
    void returnToTitleAndQuit() {
        steps.push_back([](VelmarisApp& app) {
            app.returnToTitle(false);
            return true;
        });
        steps.push_back(onTitle);
        quitThroughTheDialog();
    }

    // Whether this start is a stage's, run by run-game-stages.sh in a home of its own.
    static bool isStageRun() { return std::getenv("QUILLAMOOR_GAME_STAGE") != nullptr; }
    // A stage that sends its input through the X server cannot play its road without xdotool, which
    // scripts/setup-deps installs: it fails rather than skip, so that a missing install shows.
    static bool stageLacksXdotool() { return isStageRun() && std::system("command -v xdotool >/dev/null") != 0; }
    static constexpr const char* kNoXdotool = "xdotool is not installed (scripts/setup-deps installs it)";

    // The stage's run on a stepped clock and a fixed seed, when run-game-stages.sh runs it in a home of its own;
    // false (nothing run) otherwise, and the caller skips.
    bool runStage(std::uint64_t clockSpeed, std::uint32_t seed) {
        if (!isStageRun()) {
            return false;
        }
        useSteppedClock(clockSpeed);
        engine::srand(seed);
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(failedAt, static_cast<std::size_t>(-1)) << "stuck at step " << failedAt;
        return true;
    }

    // The title's quit, answered by its dialog.
    void quitThroughTheDialog() {
        steps.push_back([](VelmarisApp& app) {
            app.onTitleButton("quit");
            return true;
        });
        steps.push_back(waitFrames(5));
        steps.push_back([](VelmarisApp& app) {
            app.onQuitConfirmButton("quityes");
            return true;
        });
    }

    // Where the test was started, for the pictures it writes (the run itself is in the content folder).
    const std::string startFolder;
    dxdriver::EngineImpl engine;
    std::vector<Step> steps;
    std::size_t next = 0;
    std::size_t failedAt = static_cast<std::size_t>(-1);
    int waited = 0;
    // A run still going this many frames after its loading is stuck: it ends and reports the step it waited on.
    std::uint64_t giveUpFrame = 3000;

private:
    engine::Engine* m_previous;
    std::uint64_t m_loadingFrames = 0;
};

// A stage that plays on frame by frame, as a player would, and takes its pictures at their moments.
class FramePlayerFixture : public GameOnXFixture {
protected:
    // Frames between two presses of a key on a screen that waits, and frames a picture's screen is left to settle.
    static constexpr int kKeyFrames = 12;
    static constexpr int kSettleFrames = 20;

    // Whether the picture of that name is taken: once its moment has come, it is taken a few frames on.
    bool settled(const std::string& shot, bool ready) {
        if (pictures.count(shot)) {
            return true;
        }
        if (!ready || ++m_settling[shot] < kSettleFrames) {
            return false;
        }
        pictures[shot] = capture();
        return true;
    }

    // Pops the level's best rank's coins from its board, as paths would pay them, once for each entry of the
    // chapter; a few more, as a kraken on the board eats a coin now and then.
    void payBestRankOnce(const VelmarisChapter& chapter, GameLevel& level) {
        constexpr int kSpareCoins = 3;
        if (!m_paid.insert(chapter.getCurrentEntry()).second) {
            return;
        }
        std::set<BuildingTierRank> ranks;
        level.loadTierRanks(ranks);
        const int coins = ranks.empty() ? 0 : ranks.rbegin()->value + kSpareCoins;
        for (int i = 0; i < coins; ++i) {
            level.popCoin("copperCoinFlip", 1,
                          engine::Vector2<float>(440.0f + 4.0f * static_cast<float>(i % 20), 320.0f));
        }
    }

    // The chapter's level in play when it is a board level; otherwise one frame of the way to it: a bonus level and
    // a building's rise are skipped, and screens that wait are answered with Return.
    GameLevel* boardLevelOrWalkOn(VelmarisChapter& chapter) {
        if (chapter.getState() == &chapter.levelPlayState && chapter.levelPlayState.level) {
            if (auto* const level = dynamic_cast<GameLevel*>(chapter.levelPlayState.level.get())) {
                return level;
            }
            if (m_skipped.insert(chapter.getCurrentEntry()).second) {
                chapter.skip();
            }
        } else if (chapter.getState() == &chapter.levelBuildingState) {
            chapter.skip();
            return nullptr;
        }
        pressNowAndThen(SDLK_RETURN, SDL_SCANCODE_RETURN);
        return nullptr;
    }

    // True while the game shows its map between chapters: once the figure has walked on, Escape leaves it.
    bool leaveTheMapOnceItRests(VelmarisGameMgr& game) {
        if (game.getState() != &game.mapState) {
            return false;
        }
        VelmarisMap* const map = game.getInGameMap();
        if (map && map->getState() == &map->postMoveDelayState) {
            pressNowAndThen(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
        }
        return true;
    }

    void pressNowAndThen(SDL_Keycode key, SDL_Scancode scancode) {
        if (frame % kKeyFrames == 0) {
            gametest::pushKey(key, scancode);
        }
    }

    // Each picture taken against its golden of the same name.
    void expectGoldens(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            expectGolden(name, name);
        }
    }

    // The picture taken as shot against the golden of that name: two roads to one frame share their golden.
    void expectGolden(const std::string& shot, const std::string& golden) {
        ASSERT_TRUE(pictures[shot]) << shot << " was never shown";
        const testsupport::GoldenResult result = testsupport::compareWithGolden(
            *pictures[shot], QUILLAMOOR_FIXTURES "/app/" + golden + ".png", startFolder, shot);
        EXPECT_TRUE(result.same) << result.message;
    }

    std::map<std::string, engine::Ref<dxdriver::EngineSurface>> pictures;
    // Frames played so far; the stage counts them.
    std::uint64_t frame = 0;

private:
    std::map<std::string, int> m_settling;
    std::set<std::size_t> m_paid;
    // The chapter entries whose level was skipped.
    std::set<std::size_t> m_skipped;
};

} // namespace gametest
