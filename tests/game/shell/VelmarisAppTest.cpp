// The application object without a window: the throttle, the quit routing, the loading frames, the application as
// the running game's host, the music stack and the title's web address.
#include "game/shell/VelmarisApp.h"

#include "data/DataAccess.h"
#include "data/ClassNameOf.h"
#include "data/DataSet.h"
#include "data/DataSetLoaderClass.h"
#include "data/classes/SceneClasses.h"
#include "engine/AppDescriptor.h"
#include "engine/Exception.h"
#include "engine/PersistKey.h"
#include "engine/UpdateContext.h"
#include "game/progression/GameMode.h"
#include "game/progression/IGameFrameHost.h"
#include "game/progression/VelmarisGameMgr.h"
#include "game/shell/VelmarisDebugManager.h"
#include "game/shell/VelmarisOptions.h"
#include "game/shell/VelmarisUserData.h"
#include "tests/game/progression/GameMgrFixture.h"
#include "tests/game/shell/ShellTestEngine.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/FakeMusicBackend.h"
#include "tools/BassMusicPlayer.h"
#include "tools/GameMusicClip.h"
#include "tools/GenericScreen.h"
#include "tools/MouseCursorMgr.h"
#include "tools/TextItem.h"
#include "tools/Theme.h"
#include "tools/VelmarisScene.h"
#include "tools/VelmarisTheme.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

class RecordingEngine : public shelltest::MemoryShellEngine {
public:
    void setTargetFps(int fps) override { targetFps = fps; }
    void wakeForFrame() override { ++wakes; }
    // A display whose mode the test (as the window manager) may change behind the game's back.
    void setFullScreen(bool on) override { fullScreen = on; }
    bool isFullScreen() override { return fullScreen; }
    void setLogging(bool on) override { logging = on; }
    const engine::CmdLineParser* getCommandLine() override { return &commandLine; }
    int targetFps = 0;
    int wakes = 0;
    bool fullScreen = false;
    bool logging = false;
    engine::CmdLineParser commandLine;
};

// A loader whose answers the test sets frame by frame.
class FakeLoader : public engine::Object, public ILoadingThread {
public:
    bool allowsUpdate() override { return updates; }
    void start(int) override {}
    void resume() override { ++resumes; }
    bool isFinished() override { return finished; }
    bool waitUntilFinished(int) override { return finished; }
    bool isWaiting() override { return waiting; }
    float getProgress() override { return 0.5f; }
    std::string getError() override { return error; }
    std::string getCurrentJobName() override { return job; }
    IVelmarisDataSet* takeDataSet() override {
        ++taken;
        return nullptr;
    }
    void requestStop() override {}
    bool stopAndWait() override {
        ++stops;
        return true;
    }

    bool updates = true;
    bool finished = false;
    bool waiting = false;
    std::string error;
    std::string job;
    int resumes = 0;
    int taken = 0;
    int stops = 0;
};

struct VelmarisAppTest : ::testing::Test {
    VelmarisAppTest() {
        engine.setLooseFiles(true);
        engine.addFile("config/datasets.xml", "<velmarisdata/>");
        VelmarisTheme::registerThemeFactory();
        DataAccess::instance();
        appClass->targetFps = 60;
        appClass->lowPriorityTargetFps = 10;
        app = new VelmarisApp(appClass.get(), nullptr);
    }
    ~VelmarisAppTest() override {
        app = nullptr;
        DataAccess::resetInstance();
    }

    // Runs the loading state's frame with the fake loader and the job text.
    void loadingFrame() { app->loadingState.update(1.0f / 60); }

    RecordingEngine engine;
    engine::Ref<VelmarisAppClass> appClass{new VelmarisAppClass()};
    engine::Ref<VelmarisApp> app;
};

TEST_F(VelmarisAppTest, TheThrottleReasonsAndTheForcedRateSetTheTarget) {
    struct Step {
        const char* what;
        std::string reason;
        bool add;
        bool force;
        int expected;
    };
    const Step steps[] = {
        {"loading starts", "loading", true, false, 10},  {"focus lost", "focus", true, false, 10},
        {"loading ends", "loading", false, false, 10},   {"a slide forces", "", true, true, 60},
        {"loading again", "loading", true, true, 60},    {"the slide ends", "", false, false, 10},
        {"focus back", "focus", false, false, 10},       {"loading ends", "loading", false, false, 60},
        {"focus back twice", "focus", false, false, 60},
    };
    for (const Step& step : steps) {
        if (step.reason.empty()) {
            app->setFullFrameRate(step.force);
        } else {
            app->setThrottleReason(step.reason, step.add);
        }
        EXPECT_EQ(engine.targetFps, step.expected) << step.what;
    }
}

TEST_F(VelmarisAppTest, AQuitRequestDuringLoadingEndsAtOnceAndOnTheTitleItWaitsForQueuedScreens) {
    // The loading state's answer (entering it for real needs the window and the data sets).
    app->loadingState.owner = app.get();
    app->loadingState.onCloseRequested();
    EXPECT_EQ(engine.quitCode, 0);
    EXPECT_FALSE(app->isQuitRequested());

    engine.quitCode = -1;
    app->setState(&app->titleState);
    app->requestClose();
    EXPECT_TRUE(app->isQuitRequested());
    EXPECT_EQ(engine.quitCode, -1);
    // A screen queued for removal holds the request for one frame; the next frame answers it.
    const engine::Ref<GenericScreen> queued(new GenericScreen());
    app->popScreen(queued.get());
    app->update(nullptr);
    EXPECT_TRUE(app->isQuitRequested());
    app->update(nullptr);
    EXPECT_FALSE(app->isQuitRequested());

    app->onQuitConfirmButton("quitno");
    EXPECT_EQ(engine.quitCode, -1);
    // Back on the title from a game that never started, a pending request is cancelled, not answered.
    app->requestClose();
    app->cancelQuit();
    EXPECT_FALSE(app->isQuitRequested());
    app->onQuitConfirmButton("quityes");
    EXPECT_EQ(engine.quitCode, 0);
}

TEST_F(VelmarisAppTest, ALoaderIsStoppedAndJoinedAtShutdown) {
    const engine::Ref<FakeLoader> loader(new FakeLoader());
    app->loadingState.loader = loader;
    app->loadingState.onShutdown();
    EXPECT_EQ(loader->stops, 1);
}

TEST_F(VelmarisAppTest, QuittingFromTheTitleSavesTheOptions) {
    engine::AppDescriptor descriptor;
    app->createOptions(descriptor);
    app->getOptions()->setMusicEnabled(false);
    app->setState(&app->titleState);
    app->requestClose();
    app->shutdown();
    EXPECT_EQ(app->getOptions(), nullptr);
    const engine::Ref<VelmarisOptions> reread(new VelmarisOptions());
    reread->load();
    EXPECT_FALSE(reread->getMusicEnabled());
}

TEST_F(VelmarisAppTest, ALoaderErrorIsReportedAsItStandsNeverAsAFormat) {
    testsupport::ErrorCapture capture;
    const engine::Ref<FakeLoader> loader(new FakeLoader());
    loader->error = "%n%s%x";
    app->loadingState.owner = app.get();
    app->loadingState.loader = loader;
    try {
        loadingFrame();
        FAIL() << "the error did not stop the loading";
    } catch (const engine::Exception& e) {
        EXPECT_NE(std::string(e.what()).find("%n%s%x"), std::string::npos) << e.what();
    }
}

TEST_F(VelmarisAppTest, TheLoadingFramesShowTheJobAndResumeAWaitingLoaderOneFrameLater) {
    const engine::Ref<FakeLoader> loader(new FakeLoader());
    app->loadingState.owner = app.get();
    app->loadingState.loader = loader;
    app->loadingState.loadingScreen = new GenericScreen();
    const engine::Ref<TextItem> job(new TextItem());
    app->loadingState.loadingScreen->registerTextItem(job.get(), "job");

    // Each step that only waits for the next frame asks for that frame at once.
    const int wakesBefore = engine.wakes;
    loader->job = "Strings";
    loader->waiting = true;
    loadingFrame();
    EXPECT_EQ(job->getString(), "Loading Strings");
    EXPECT_EQ(loader->resumes, 0);
    EXPECT_EQ(engine.wakes - wakesBefore, 1);
    loadingFrame();
    EXPECT_EQ(loader->resumes, 1);
    loader->waiting = false;
    loadingFrame();
    EXPECT_EQ(loader->resumes, 1);
    EXPECT_EQ(engine.wakes - wakesBefore, 1);

    // The first finished frame only says so; the screens come with the next one.
    loader->finished = true;
    loadingFrame();
    EXPECT_EQ(job->getString(), "Initializing Game");
    EXPECT_EQ(loader->taken, 0);
    EXPECT_TRUE(app->loadingState.initializingShown);
    EXPECT_EQ(engine.wakes - wakesBefore, 2);

    // A "noupdate" job holds the application's updates.
    loader->updates = false;
    EXPECT_FALSE(app->loadingState.allowsUpdate());
}

// The application as the running game's host: it holds the game mode it starts until the slide back to the title has
// ended, hands the quit to the engine and the focus to the running game, and unlocks hero mode once a player.
TEST_F(VelmarisAppTest, AsTheGamesHostItHoldsTheModeAndHandsOnQuitFocusAndHeroMode) {
    gametest::GameWorld world(engine);
    world.gameClass->autoPauseOnBlur = true;
    IGameFrameHost::setInstance(app.get());

    EXPECT_FALSE(app->unlockHeroMode()) << "no player yet";
    app->setUser("Heather");
    EXPECT_TRUE(app->unlockHeroMode());
    EXPECT_FALSE(app->unlockHeroMode()) << "already unlocked";
    app->setUser("Moss");
    EXPECT_FALSE(app->getUserData()->heroModeUnlocked);
    app->setUser("Heather");
    EXPECT_TRUE(app->getUserData()->heroModeUnlocked) << "kept in the player's keys";

    ASSERT_TRUE(app->startGameMode(false));
    GameMode* const mode = app->getGameMode();
    ASSERT_NE(mode, nullptr);
    for (int frame = 0; frame < 5; ++frame) {
        app->playState.update(0.1f);
    }
    auto* const game = dynamic_cast<VelmarisGameMgr*>(IVelmarisGameMgr::getInstance());
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game, mode->getGame());

    app->onFocusChanged(false);
    EXPECT_TRUE(game->isBlurPausePending());
    EXPECT_EQ(engine.targetFps, 10);
    app->onFocusChanged(true);
    EXPECT_FALSE(game->isBlurPausePending());
    EXPECT_EQ(engine.targetFps, 60);

    app->quit(4);
    EXPECT_EQ(engine.quitCode, 4);

    // Back to the title: the mode and its game stay until the camera's slide to the sky has ended.
    app->returnToTitle(false);
    EXPECT_EQ(app->getGameMode(), mode);
    EXPECT_EQ(IVelmarisGameMgr::getInstance(), game);
    app->resettingToTitleState.onRegionChanged();
    EXPECT_EQ(app->getGameMode(), nullptr);
    EXPECT_EQ(IVelmarisGameMgr::getInstance(), nullptr);
    app = nullptr;
}

// During a game an event the game's objects send goes through the game's scoring events, which may score, count or
// show it; an empty name does nothing there either.
TEST_F(VelmarisAppTest, DuringAGameAnEventIsFiredAsTheGamesScoringEvent) {
    gametest::GameWorld world(engine);
    IGameFrameHost::setInstance(app.get());
    app->setUser("Heather");
    ASSERT_TRUE(app->startGameMode(false));
    for (int frame = 0; frame < 5; ++frame) {
        app->playState.update(0.1f);
    }
    auto* const game = dynamic_cast<VelmarisGameMgr*>(IVelmarisGameMgr::getInstance());
    ASSERT_NE(game, nullptr);
    struct Recorder : sigslot::HasSlots {
        std::vector<std::string> events;
        void record(const std::string& event) { events.push_back(event); }
    } recorder;
    game->eventSignal.connect(&recorder, &Recorder::record);
    app->fireEvent("", {10.0f, 20.0f});
    app->fireEvent("chime", {10.0f, 20.0f});
    // No effect and no event of that name: the game's last resort, a sound.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"sound chime"}));
    app->returnToTitle(false);
    app->resettingToTitleState.onRegionChanged();
    app = nullptr;
}

// The title menu shows again while the camera slides back from a game: until that game's mode is dropped its
// buttons do nothing, so no second game starts over the one that is ending. Before there is a player (the first
// start's name entry not yet open), Play starts nothing: a game is kept under its player.
TEST_F(VelmarisAppTest, TitleButtonsDoNothingUntilTheGameModeIsDropped) {
    gametest::GameWorld world(engine);
    IGameFrameHost::setInstance(app.get());
    for (const char* action : {"startstorymode", "startheromode"}) {
        app->onTitleButton(action);
        EXPECT_EQ(app->getGameMode(), nullptr) << action;
    }
    app->setUser("Heather");
    app->onTitleButton("startstorymode");
    GameMode* const story = app->getGameMode();
    ASSERT_NE(story, nullptr);
    app->returnToTitle(false);
    for (const char* action : {"startheromode", "startstorymode", "quit"}) {
        app->onTitleButton(action);
        EXPECT_EQ(app->getGameMode(), story) << action;
        EXPECT_FALSE(app->isQuitRequested()) << action;
    }
    app->resettingToTitleState.onRegionChanged();
    ASSERT_EQ(app->getGameMode(), nullptr);
    app->onTitleButton("startheromode");
    ASSERT_NE(app->getGameMode(), nullptr);
    EXPECT_EQ(app->getGameMode()->getDataClass()->name, "hero");
    app->returnToTitle(false);
    app->resettingToTitleState.onRegionChanged();
    app = nullptr;
}

// The display's mode changed by someone else (the window manager, a lost display) becomes the option at the next
// frame, unsaved, as the game's own switches do.
TEST_F(VelmarisAppTest, TheFullScreenOptionFollowsTheDisplaysActualModeWithoutASave) {
    engine::AppDescriptor descriptor;
    app->createOptions(descriptor);
    VelmarisOptions* const options = app->getOptions();
    ASSERT_NE(options, nullptr);
    const engine::Ref<engine::PersistKey> key(engine.openAppPersistKey());
    engine::UpdateContext frame;
    frame.dt = 1.0f / 60;
    for (const bool fullScreen : {true, false, true}) {
        engine.fullScreen = fullScreen;
        app->update(&frame);
        EXPECT_EQ(options->getFullScreen(), fullScreen);
        EXPECT_EQ(engine.fullScreen, fullScreen) << "the game asked for another mode";
        EXPECT_EQ(key->getInt("FullScreen", -1), -1) << "saved";
    }
}

// The application's own start-up on the test engine: its scene, debug manager and cursor manager from the data,
// and a loading state whose loader is the test's.
struct StartedAppTest : VelmarisAppTest {
    struct Loader : FakeLoader, AbstractClassInstance {};
    struct LoaderClass : DataSetLoaderClass {
        AbstractClassInstance* createInstance(engine::PersistKey*) override { return new Loader(); }
    };

    StartedAppTest() {
        VelmarisScene::registerFactory();
        VelmarisDebugManager::registerFactory();
        MouseCursorMgr::registerFactory();
        const engine::Ref<VelmarisSceneClass> scene(new VelmarisSceneClass());
        scene->regions["sky"] = new VelmarisSceneRegionClass();
        scene->regions["land"] = new VelmarisSceneRegionClass();
        scene->regions["land"]->position = {0.0f, 600.0f};
        // The menu stacks' layers, which a frame's update reaches, and the effects' layer.
        for (const char* layer : {"skymenu", "skymenu_under", "darken_sky", "skymenupopup", "darken_skypopup", "menu",
                                  "menu_under", "darken", "menupopup", "darkenpopup", "fx"}) {
            scene->layers[layer] = new VelmarisSceneLayerClass();
            scene->layerOrder.push_back(layer);
        }
        classes->addItem(classNameOf<VelmarisSceneClass>() + " / scene", scene.get());
        classes->addItem(classNameOf<VelmarisDebugManagerClass>() + " / std", new VelmarisDebugManagerClass());
        classes->addItem(classNameOf<MouseCursorMgrClass>() + " / std", new MouseCursorMgrClass());
        classes->addItem(classNameOf<DataSetLoaderClass>() + " / base", new LoaderClass());
        DataAccess::instance()->pushDataSet(classes.get(), "");
        appClass->sceneClass = "scene";
        appClass->initialDataSet = "base";
        appClass->loadingScreenLayout = "layouts/loading.xml";
        engine.addFile("layouts/loading.xml", "<screen/>");
    }
    ~StartedAppTest() override {
        app->shutdown();
        VelmarisDebugManager::releaseInstance();
    }

    void start(const char* commandLine) {
        engine.commandLine.parse(commandLine);
        app->init(&engine);
    }
    void press(std::initializer_list<int> keys) {
        for (const int key : keys) {
            engine.keyDownSignal.emit(key);
        }
        for (const int key : keys) {
            engine.keyUpSignal.emit(key);
        }
    }

    engine::Ref<DataSet> classes{new DataSet("classes", 0)};
};

// While a "noupdate" job loads, the application holds the scene's own frame work: from the frame after the loader
// says so, a shake stands still and a slide never ends; both go on once the job is done.
TEST_F(StartedAppTest, ANoUpdateLoadHoldsTheScenesShakeAndSlide) {
    start("quillamoor");
    auto* const loader = dynamic_cast<FakeLoader*>(app->loadingState.loader.get());
    VelmarisScene* const scene = app->getScene();
    ASSERT_TRUE(loader && scene);
    engine::UpdateContext frame;
    frame.dt = 0.5f;
    scene->shakeMagnitude = 10.0f;
    scene->shakeDecay = 2.0f;
    loader->updates = false;
    engine.updateSignal.emit(&frame);
    EXPECT_FALSE(scene->updatesAllowed);
    EXPECT_EQ(scene->shakeMagnitude, 9.0f) << "the scene ran before the application's answer";
    const engine::Vector2<float> shaken = scene->getShakeContainer()->getPosition();
    scene->slideToRegion(1.0f, "land");
    for (int i = 0; i < 4; ++i) {
        engine.updateSignal.emit(&frame);
    }
    EXPECT_EQ(scene->shakeMagnitude, 9.0f);
    EXPECT_EQ(scene->getShakeContainer()->getPosition(), shaken);
    EXPECT_TRUE(scene->isSliding());

    loader->updates = true;
    engine.updateSignal.emit(&frame);
    EXPECT_TRUE(scene->updatesAllowed);
    engine.updateSignal.emit(&frame);
    EXPECT_EQ(scene->shakeMagnitude, 8.0f);
    EXPECT_FALSE(scene->isSliding());
}

// The engine's shutdown notice reaches the current state as a close request from init until shutdown: loading ends
// at once, a game is asked.
TEST_F(StartedAppTest, TheEnginesShutdownNoticeIsTheCurrentStatesCloseRequestUntilShutdown) {
    start("quillamoor");
    engine.shutdownSignal.emit();
    EXPECT_EQ(engine.quitCode, 0);

    engine.quitCode = -1;
    app->setState(&app->playState);
    engine.shutdownSignal.emit();
    EXPECT_TRUE(app->isQuitRequested());
    EXPECT_EQ(engine.quitCode, -1);

    app->setQuitRequested(false);
    app->shutdown();
    engine.shutdownSignal.emit();
    EXPECT_FALSE(app->isQuitRequested());
}

struct StartSwitches {
    const char* commandLine;
    bool debugActions;
    bool logging;
};

class LoggingTest : public StartedAppTest, public testing::WithParamInterface<StartSwitches> {};

TEST_P(LoggingTest, LoggingFollowsTheLogSwitchApartFromTheDebugActions) {
    start(GetParam().commandLine);
    VelmarisDebugManager* const debug = VelmarisDebugManager::getInstance();
    ASSERT_NE(debug, nullptr);
    EXPECT_EQ(debug->isDebugMode(), GetParam().debugActions);
    EXPECT_EQ(debug->isLogging(), GetParam().logging);
    EXPECT_EQ(engine.logging, GetParam().logging);
}

INSTANTIATE_TEST_SUITE_P(Switches, LoggingTest,
                         testing::Values(StartSwitches{"quillamoor -log", false, true},
                                         StartSwitches{"quillamoor -tornquil", true, false},
                                         StartSwitches{"quillamoor -tornquil -log", true, true},
                                         StartSwitches{"quillamoor", false, false}));

TEST_F(StartedAppTest, CtrlOAndCtrlShiftOToggleTheScenesTwoViewsOnlyWithTheDebugActions) {
    start("quillamoor");
    VelmarisScene* const scene = app->getScene();
    ASSERT_NE(scene, nullptr);
    press({VelmarisDebugManager::kKeyControl, 'O'});
    EXPECT_FALSE(scene->debugOverdrawView || scene->debugFlatFillView);

    VelmarisDebugManager::getInstance()->setDebugMode(true);
    struct Step {
        std::initializer_list<int> keys;
        bool overdraw;
        bool flatFill;
    };
    for (const Step& step : {Step{{'O'}, false, false},
                             Step{{VelmarisDebugManager::kKeyControl, 'O'}, true, false},
                             Step{{VelmarisDebugManager::kKeyControl, VelmarisDebugManager::kKeyShift, 'O'}, true, true},
                             Step{{VelmarisDebugManager::kKeyControl, 'O'}, false, true},
                             Step{{VelmarisDebugManager::kKeyControl, VelmarisDebugManager::kKeyShift, 'O'}, false,
                                  false}}) {
        press(step.keys);
        EXPECT_EQ(scene->debugOverdrawView, step.overdraw);
        EXPECT_EQ(scene->debugFlatFillView, step.flatFill);
    }
}

struct MusicTest : VelmarisAppTest {
    MusicTest() {
        Theme* const theme = app->getTheme();
        for (const char* name : {"title", "map", "chapter"}) {
            theme->addMusic(name, std::string("music/") + name + ".ogg", 0.1f, 0.1f, 1.0f, 0, true);
        }
        player = new BassMusicPlayer(std::make_unique<testsupport::FakeMusicBackend>(record));
        app->setMusicPlayer(player.get());
    }
    ~MusicTest() override { app->setMusicPlayer(nullptr); }

    // The clip the player was last asked to play.
    std::string playing() {
        GameMusicClip* const clip =
            player->getPendingDescriptor() ? player->getPendingDescriptor() : player->getCurrentDescriptor();
        return clip ? clip->getFile() : "";
    }

    testsupport::FakeMusicBackend::Record record;
    engine::Ref<BassMusicPlayer> player;
};

TEST_F(MusicTest, TheTopOfTheStackPlays) {
    struct Step {
        const char* op;
        std::string name;
        std::string current;
        std::string file;
    };
    const Step steps[] = {
        {"set", "title", "title", "music/title.ogg"}, {"push", "map", "map", "music/map.ogg"},
        {"push", "map", "map", "music/map.ogg"},      {"pop", "", "map", "music/map.ogg"},
        {"pop", "", "title", "music/title.ogg"},      {"push", "", "", ""},
        {"pop", "", "title", "music/title.ogg"},      {"push", "nosuch", "nosuch", ""},
        {"pop", "", "title", "music/title.ogg"},      {"pop", "", "title", "music/title.ogg"},
        {"pop", "", "title", "music/title.ogg"},      {"set", "chapter", "chapter", "music/chapter.ogg"},
    };
    for (const Step& step : steps) {
        const std::string op = step.op;
        if (op == "set") {
            app->setMusic(step.name);
        } else if (op == "push") {
            app->pushMusic(step.name);
        } else {
            app->popMusic();
        }
        EXPECT_EQ(app->getCurrentMusicName(), step.current) << op << " " << step.name;
        if (!step.file.empty()) {
            EXPECT_EQ(playing(), step.file) << op << " " << step.name;
        }
    }
}

// Each time "__rand" becomes the top it picks anew, a clip other than the one played last before it; which clip that
// is depends on the generator, so only the promise is asserted, over several rounds.
TEST_F(MusicTest, RandomMusicNeverRepeatsTheLastClip) {
    app->setMusic("map");
    ASSERT_EQ(playing(), "music/map.ogg");
    app->setMusic("__rand");
    EXPECT_NE(playing(), "");
    EXPECT_NE(playing(), "music/map.ogg");
    EXPECT_EQ(app->getCurrentMusicName(), "__rand");
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        app->pushMusic("title");
        ASSERT_EQ(playing(), "music/title.ogg");
        app->pushMusic("__rand");
        EXPECT_NE(playing(), "");
        EXPECT_NE(playing(), "music/title.ogg");
        EXPECT_EQ(app->getCurrentMusicName(), "__rand");
        app->popMusic();
        app->popMusic();
    }
}

TEST_F(MusicTest, StoppingKeepsTheNameSoTheSameNameDoesNotRestart) {
    app->setMusic("title");
    app->stopMusic();
    EXPECT_EQ(app->getCurrentMusicName(), "title");
    app->setMusic("title");
    EXPECT_EQ(app->getCurrentMusicName(), "title");
}

TEST(VisitUrlTest, OnlyPlainWebAddressesOpenAndTheOpenerGetsTheArgumentVector) {
    const struct {
        std::string url;
        VisitUrlOutcome outcome;
    } cases[] = {
        {"", VisitUrlOutcome::Nothing},
        {"http:/", VisitUrlOutcome::Nothing},
        {"ftp://example.org/", VisitUrlOutcome::BadUrl},
        {"javascript:alert(1)", VisitUrlOutcome::BadUrl},
        {"http://exa mple.org/", VisitUrlOutcome::BadUrl},
        {"http://example.org/\x01", VisitUrlOutcome::BadUrl},
        {"https:///path", VisitUrlOutcome::BadUrl},
        {"http://user@:80/", VisitUrlOutcome::BadUrl},
        {"https://" + std::string(2048, 'a'), VisitUrlOutcome::BadUrl},
        {"HTTPS://x", VisitUrlOutcome::Opened},
        {"http://example.org:8080/more?x=1", VisitUrlOutcome::Opened},
    };
    for (const auto& c : cases) {
        std::vector<std::vector<std::string>> calls;
        std::vector<std::string> order;
        const VisitUrlOutcome outcome = visitUrl(
            c.url,
            [&](const std::vector<std::string>& argv) {
                calls.push_back(argv);
                order.push_back("open");
                return true;
            },
            [&] { order.push_back("leave full screen"); });
        EXPECT_EQ(outcome, c.outcome) << c.url;
        if (c.outcome == VisitUrlOutcome::Opened) {
            ASSERT_EQ(calls.size(), 1u) << c.url;
            EXPECT_EQ(calls[0], (std::vector<std::string>{"xdg-open", c.url}));
            EXPECT_EQ(order, (std::vector<std::string>{"leave full screen", "open"}));
        } else {
            EXPECT_TRUE(order.empty()) << c.url;
        }
    }
}

} // namespace
