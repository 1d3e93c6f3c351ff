// The application's services to the game in the real program on a real X server: the effects the shell's tools
// and the HUD fire by name reach the scene's "fx" layer, the journal's frame time follows the game's divisor, and
// every service the running game reads is set while it runs and cleared when its owner ends. The run is the real
// game's on the shipped content, on a stepped clock and a fixed seed; the developer keys go to the engine's key
// signals, as the window's key events do.
#include "engine/Random.h"
#include "game/IGameAppServices.h"
#include "game/hud/CoinFlightMaker.h"
#include "game/hud/GameTimer.h"
#include "game/hud/JackpotChest.h"
#include "game/hud/VelmarisHUD.h"
#include "game/progression/GameMode.h"
#include "game/progression/IGameFrameHost.h"
#include "game/progression/IGameMode.h"
#include "game/progression/IVelmarisGameMgr.h"
#include "game/shell/IShellApp.h"
#include "game/shell/VelmarisDebugManager.h"
#include "tests/app/GameOnX.h"
#include "tools/IVelmarisApp.h"
#include "tools/ParticleSystem.h"

#include <SDL.h>
#include <cctype>
#include <cstdlib>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>

namespace {

// The screens' fades pass in a quarter of the frames.
constexpr std::uint64_t kServicesClockSpeed = 4;
constexpr std::uint32_t kServicesSeed = 2026;
// The developer's key that slows the game down one step (to a divisor of 4 from normal speed).
constexpr int kKeyS = 'S';

// What the game reads of the program's services at one moment.
struct Services {
    IShellApp* shell = nullptr;
    IVelmarisApp* app = nullptr;
    IVelmarisGameMgr* game = nullptr;
    IGameMode* mode = nullptr;
    IGameFrameHost* host = nullptr;
    IGameAppServices* appServices = nullptr;
    ICoinFlightMaker* coinFlights = nullptr;

    static Services now() {
        return {IShellApp::getInstance(),       IVelmarisApp::getInstance(),   IVelmarisGameMgr::getInstance(),
                IGameMode::getInstance(),       IGameFrameHost::getInstance(), IGameAppServices::getInstance(),
                ICoinFlightMaker::getInstance()};
    }
};

class ShellServicesOnXTest : public gametest::FramePlayerFixture {
protected:
    ShellServicesOnXTest() { engine.updateSignal.connect(this, &ShellServicesOnXTest::recordFrame); }

    // Connected after the steps' own listener: a step sees the time of the frame before it.
    void recordFrame(engine::UpdateContext* context) { lastDt = context->dt; }

    // Keys as the window delivers them: all down in order, then all up.
    void press(std::initializer_list<int> keys) {
        for (const int key : keys) {
            engine.keyDownSignal.emit(key);
        }
        for (const int key : keys) {
            engine.keyUpSignal.emit(key);
        }
    }

    void typeSwitchWord() {
        engine.keyDownSignal.emit(VelmarisDebugManager::kKeyControl);
        engine.keyDownSignal.emit(VelmarisDebugManager::kKeyShift);
        for (const char* letter = VelmarisDebugManager::kSwitchWord; *letter; ++letter) {
            press({std::toupper(static_cast<unsigned char>(*letter))});
        }
        engine.keyUpSignal.emit(VelmarisDebugManager::kKeyShift);
        engine.keyUpSignal.emit(VelmarisDebugManager::kKeyControl);
    }

    static engine::Container* fxLayer(VelmarisApp& app) { return app.getScene()->getLayer("fx"); }

    // The effect the last call added to the "fx" layer, when it added exactly one particle effect.
    static ParticleSystem* addedEffect(VelmarisApp& app, int before) {
        engine::Container* const layer = fxLayer(app);
        if (layer->getChildCount() != before + 1) {
            return nullptr;
        }
        return dynamic_cast<ParticleSystem*>(layer->getChild(before));
    }

    float lastDt = 0.0f;
};

// The switch word on the title sends "bonusFx" to (400, 300); in the first level the game timer's broken freeze and
// the jackpot chest's thaw each send "icedebris" through the running game, shown where they are in the window; at the
// chapter's end the journal opens at a quarter of its speed once the developer's slow-down key has set the game's
// divisor to 4. When the program ends with the game still running, every service but the program-wide coin-flight maker
// is gone.
TEST_F(ShellServicesOnXTest, EffectsReachTheSceneAndTheJournalRunsOnTheGamesTime) {
    engine::Vector2<float> switchWordEffectAt(-1.0f, -1.0f);
    bool debugModeOn = false;
    // Where the effects of the HUD's two callers show in the window, when they show.
    engine::Vector2<float> timerEffectAt(-1.0f, -1.0f);
    engine::Vector2<float> chestEffectAt(-1.0f, -1.0f);
    Services whilePlaying;
    VelmarisApp* runningApp = nullptr;
    GameMode* runningMode = nullptr;
    float divisorAnswered = 0.0f;
    float openingStep = 0.0f;
    float expectedStep = 0.0f;
    float openingBefore = 0.0f;
    enterName("Wren");
    steps.push_back([&](VelmarisApp& app) {
        const int before = fxLayer(app)->getChildCount();
        typeSwitchWord();
        debugModeOn = VelmarisDebugManager::getInstance()->isDebugMode();
        if (ParticleSystem* const effect = addedEffect(app, before)) {
            switchWordEffectAt = effect->getAbsolutePosition();
        }
        return true;
    });
    steps.push_back([](VelmarisApp& app) {
        app.onTitleButton("startstorymode");
        return true;
    });
    // The story's first page is closed and the chapter's intro card answered.
    steps.push_back(intoTheChapter);
    steps.push_back([&](VelmarisApp& app) {
        whilePlaying = Services::now();
        runningApp = &app;
        runningMode = app.getGameMode();
        VelmarisGameMgr::get()->addFreeze(0.05f);
        return true;
    });
    steps.push_back([&](VelmarisApp& app) {
        VelmarisHUD* const hud = VelmarisGameMgr::get()->getHUD();
        if (hud->getTimerFreezeLeft() > 0.0f) {
            return false;
        }
        int before = fxLayer(app)->getChildCount();
        hud->breakTimerFreeze();
        if (ParticleSystem* const effect = addedEffect(app, before)) {
            timerEffectAt = effect->getAbsolutePosition();
        }

        JackpotChest* const chest = hud->getJackpotChest();
        chest->setFrozen(true, false, false);
        before = fxLayer(app)->getChildCount();
        chest->setFrozen(false, true, true);
        if (ParticleSystem* const effect = addedEffect(app, before)) {
            chestEffectAt = effect->getAbsolutePosition();
        }
        runningChapter()->requestChapterEnd();
        return true;
    });
    // The chapter's screens are answered with Enter until the game's journal opens with the chapter's last pages.
    steps.push_back([&](VelmarisApp&) {
        ++frame;
        VelmarisJournal* const journal = VelmarisGameMgr::get()->getJournal();
        if (journal->getJournalState() != &journal->openingState || journal->getOpenFraction() > 0.5f) {
            pressNowAndThen(SDLK_RETURN, SDL_SCANCODE_RETURN);
            return false;
        }
        press({VelmarisDebugManager::kKeyControl, kKeyS});
        divisorAnswered = IShellApp::getInstance()->getGameTimeDivisor();
        openingBefore = journal->opening;
        return true;
    });
    steps.push_back([&](VelmarisApp&) {
        VelmarisJournal* const journal = VelmarisGameMgr::get()->getJournal();
        openingStep = journal->opening - openingBefore;
        expectedStep = journal->openingSpeed * lastDt / 4.0f;
        press({VelmarisDebugManager::kKeyControl, VelmarisDebugManager::kKeyShift, kKeyS});
        engine.quit(0);
        return true;
    });

    if (!runStage(kServicesClockSpeed, kServicesSeed)) {
        GTEST_SKIP() << "run by run-game-stages.sh in a home of its own";
    }

    EXPECT_TRUE(debugModeOn);
    EXPECT_EQ(switchWordEffectAt, engine::Vector2<float>(400.0f, 300.0f));
    // The camera looks at the land: the scene positions of the timer and the chest are a region below the sky.
    for (const auto& [at, what] : {std::pair{timerEffectAt, "the game timer's \"icedebris\""},
                                   std::pair{chestEffectAt, "the jackpot chest's \"icedebris\""}}) {
        EXPECT_TRUE(at.x >= 0.0f && at.x < 800.0f && at.y >= 0.0f && at.y < 600.0f)
            << what << " at " << at.x << ", " << at.y;
    }

    EXPECT_EQ(divisorAnswered, 4.0f);
    EXPECT_GT(openingStep, 0.0f);
    EXPECT_NEAR(openingStep, expectedStep, expectedStep * 1e-3f);

    ASSERT_NE(runningApp, nullptr);
    EXPECT_EQ(whilePlaying.shell, static_cast<IShellApp*>(runningApp));
    EXPECT_EQ(whilePlaying.app, static_cast<IVelmarisApp*>(runningApp));
    EXPECT_EQ(whilePlaying.host, static_cast<IGameFrameHost*>(runningApp));
    EXPECT_NE(whilePlaying.appServices, nullptr);
    EXPECT_NE(whilePlaying.game, nullptr);
    EXPECT_EQ(whilePlaying.mode, static_cast<IGameMode*>(runningMode));
    EXPECT_NE(whilePlaying.coinFlights, nullptr);

    const Services after = Services::now();
    EXPECT_EQ(after.shell, nullptr);
    EXPECT_EQ(after.app, nullptr);
    EXPECT_EQ(after.game, nullptr);
    EXPECT_EQ(after.mode, nullptr);
    EXPECT_EQ(after.host, nullptr);
    EXPECT_EQ(after.appServices, nullptr);
    // Registered with the game's factories for the whole program run.
    EXPECT_EQ(after.coinFlights, whilePlaying.coinFlights);
}

} // namespace
