// The developer's keys in the real program on a real X server, pressed through the X server as a developer types
// them: the switch word, Ctrl+G's test statistics, the speed keys with their bounds, the word typed again while the
// debug keys are on, Ctrl+click's effect, the copper, silver and gold coins of Ctrl+Shift+1, 2 and 3 with the silver
// and the gold coin drawn where they lie on the scale, and a next game at normal speed. The run is the shipped story's
// first level, on a stepped clock and a fixed seed, in a home of its own.
#include "engine/Image.h"
#include "engine/Random.h"
#include "game/hud/CoinScale.h"
#include "game/hud/CoinScaleStack.h"
#include "game/hud/VelmarisHUD.h"
#include "game/level/IGameLevel.h"
#include "game/progression/GameMode.h"
#include "game/progression/GameStats.h"
#include "game/progression/ScreenCenter.h"
#include "game/shell/IShellApp.h"
#include "game/shell/VelmarisDebugManager.h"
#include "tests/app/GameOnX.h"
#include "tools/ParticleSystem.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::uint32_t kDebugKeysSeed = 2026;
constexpr int kDebugPlayFrames = 300;
// A point of the level's sky, away from the board, the HUD and its buttons.
constexpr int kClickX = 270;
constexpr int kClickY = 120;
// Frames after the coin chords until the coins are pictured in flight.
constexpr int kCoinFlightFrames = 24;
// Frames after the last chord's coin has landed until the frame that shows the coins is taken: the frame of the landing
// was drawn before it.
constexpr int kCoinLandedFrames = 2;

// A pixel as the surface stores it (0xAARRGGBB), without its alpha: a picture of the window is opaque everywhere.
std::uint32_t colourAt(dxdriver::EngineSurface& surface, const engine::Vector2<int>& point) {
    const std::uint32_t pixel = surface.lockAll()->row(point.y)[point.x];
    surface.unlock();
    return pixel & 0x00ffffffu;
}

// How far from where its bounds put it a coin's middle may be drawn, in pixels either way, and how far a colour drawn
// there may stray from its picture's, in each channel. A coin lands at a random offset of up to two pixels either side
// of its stack (the stacks' "coinxoffsetrange"), which the game draws between whole pixels as the random draws before
// it fall.
constexpr int kCoinMiddleReach = 2;
constexpr int kCoinColourSlack = 8;

// The most two colours differ by in one channel.
int colourDistance(std::uint32_t a, std::uint32_t b) {
    int most = 0;
    for (const int shift : {0, 8, 16}) {
        most =
            std::max(most, std::abs(static_cast<int>((a >> shift) & 0xffu) - static_cast<int>((b >> shift) & 0xffu)));
    }
    return most;
}

// The colour of the window within reach of the point that comes nearest to the colour wanted, and where it is.
std::pair<std::uint32_t, engine::Vector2<int>> nearestColour(dxdriver::EngineSurface& surface,
                                                             const engine::Vector2<int>& point, std::uint32_t wanted) {
    std::pair<std::uint32_t, engine::Vector2<int>> nearest{colourAt(surface, point), point};
    for (int dy = -kCoinMiddleReach; dy <= kCoinMiddleReach; ++dy) {
        for (int dx = -kCoinMiddleReach; dx <= kCoinMiddleReach; ++dx) {
            const engine::Vector2<int> at(point.x + dx, point.y + dy);
            if (at.x < 0 || at.y < 0 || at.x >= surface.getWidth() || at.y >= surface.getHeight()) {
                continue;
            }
            const std::uint32_t colour = colourAt(surface, at);
            if (colourDistance(colour, wanted) < colourDistance(nearest.first, wanted)) {
                nearest = {colour, at};
            }
        }
    }
    return nearest;
}

// A coin on the scale: the colour of the middle of its own picture, and the colour the window shows nearest to it
// within reach of where that middle lies, and where; the two differ when the coin is not drawn there or something
// covers it.
struct DrawnCoin {
    std::uint32_t own = 0;
    std::uint32_t shown = 0;
    engine::Vector2<int> at;
};

class DebugKeysOnXTest : public gametest::GameOnXFixture {
protected:
    DebugKeysOnXTest() { engine.keyDownSignal.connect(this, &DebugKeysOnXTest::countKey); }

    void countKey(int key) { ++keysDown[key]; }

    // Sends the keys and answers a step that waits until the game has seen count more presses of key.
    Step pressAndAwait(const std::string& keys, int key, int count) {
        return [this, keys, key, count](VelmarisApp&) {
            awaited = keysDown[key] + count;
            keysSent = pressKeys(keys) && keysSent;
            return true;
        };
    }
    Step awaitKeys(int key) {
        return [this, key](VelmarisApp&) { return keysDown[key] >= awaited; };
    }

    static float divisor() { return IShellApp::getInstance()->getGameTimeDivisor(); }
    static bool debugMode() { return VelmarisDebugManager::getInstance()->isDebugMode(); }

    // The coins the chords throw that have landed on the scale, each by its animation: whether its picture has frames.
    static std::map<std::string, bool> landedCoinPictures() {
        std::map<std::string, bool> pictured;
        CoinScale* const scale = VelmarisGameMgr::get()->getHUD()->getCoinScale();
        for (int i = 0; scale && i < scale->getStackCount(); ++i) {
            for (const CoinScaleStack::Coin& coin : scale->getStack(i)->getCoins()) {
                const auto* const image = dynamic_cast<const engine::Image*>(coin.image.get());
                pictured[coin.animation] = image && image->getSurface();
            }
        }
        return pictured;
    }

    // The coins on the scale in the frame shown, each by its animation; a coin without a picture is left out.
    static std::map<std::string, DrawnCoin> drawnCoins(VelmarisApp& app, dxdriver::EngineSurface& frame) {
        std::map<std::string, DrawnCoin> drawn;
        CoinScale* const scale = VelmarisGameMgr::get()->getHUD()->getCoinScale();
        for (int i = 0; scale && i < scale->getStackCount(); ++i) {
            for (const CoinScaleStack::Coin& coin : scale->getStack(i)->getCoins()) {
                const auto* const image = dynamic_cast<const engine::Image*>(coin.image.get());
                auto* const picture = image ? dynamic_cast<dxdriver::EngineSurface*>(image->getSurface()) : nullptr;
                if (!picture) {
                    continue;
                }
                const engine::Vector2<int> middle(picture->getWidth() / 2, picture->getHeight() / 2);
                const std::uint32_t own = colourAt(*picture, middle);
                const auto [shown, at] =
                    nearestColour(frame, gametest::inWindow(app, getScreenCenter(coin.image.get())), own);
                drawn[coin.animation] = {own, shown, at};
            }
        }
        return drawn;
    }

    // The statistics of the running game and of its chapter that Ctrl+G feeds, by name.
    static std::map<std::string, float> testStats() {
        std::map<std::string, float> values;
        for (const auto& [prefix, stats] : {std::pair{"game ", VelmarisGameMgr::get()->getGameStats()},
                                            std::pair{"chapter ", runningChapter()->getStats()}}) {
            for (const char* name : {"time", "targettime", "totalbonusitems", "bonusitemsclicked"}) {
                values[prefix + std::string(name)] = stats->getValue(name);
            }
        }
        return values;
    }

    void typeSwitchWord() {
        steps.push_back(pressAndAwait("keydown ctrl+shift key t o r n q u i l keyup shift+ctrl", 'L', 1));
        steps.push_back(awaitKeys('L'));
    }

    std::map<int, int> keysDown;
    int awaited = 0;
    bool keysSent = true;
};

TEST_F(DebugKeysOnXTest, DebugKeysThroughTheXServer) {
    std::map<std::string, float> statsBefore;
    std::map<std::string, float> statsAfter;
    std::vector<float> divisors;
    float playTimeBefore = 0.0f;
    float playTimeSlowest = 0.0f;
    bool debugAfterWord = false;
    bool debugAfterSecondWord = true;
    bool flatFillAfterWord = true;
    bool stillPlaying = false;
    std::string levelBefore;
    std::string levelAfter;
    int effectsBefore = 0;
    engine::Vector2<float> effectAt(-1.0f, -1.0f);
    float nextGameDivisor = 0.0f;
    engine::Ref<dxdriver::EngineSurface> coinsFlying;
    engine::Ref<dxdriver::EngineSurface> coinsLanded;
    std::map<std::string, bool> coinPictures;
    std::map<std::string, DrawnCoin> coinsDrawn;
    const auto recordDivisor = [&](VelmarisApp&) {
        divisors.push_back(divisor());
        return true;
    };

    enterName("Wren");
    steps.push_back([](VelmarisApp& app) {
        // No tips: the one the first coins on the scale open would cover the coins landed there.
        app.getUserData()->showTooltips = false;
        app.onTitleButton("startstorymode");
        return true;
    });
    // The story's first page is closed and the chapter's intro card answered.
    steps.push_back(intoTheChapter);
    // Some seconds into the level: a running time this long no longer grows by a dt below its precision.
    steps.push_back(waitFrames(kDebugPlayFrames));
    typeSwitchWord();
    steps.push_back([&](VelmarisApp&) {
        debugAfterWord = debugMode();
        statsBefore = testStats();
        return true;
    });

    // Ctrl+G: the declared statistics grow by their test values, and the game plays on.
    steps.push_back(pressAndAwait("key ctrl+g", 'G', 1));
    steps.push_back(awaitKeys('G'));
    steps.push_back([&](VelmarisApp&) {
        statsAfter = testStats();
        return true;
    });

    // Slower twice, faster once, slower six times (the slowest step holds), back to normal.
    steps.push_back(pressAndAwait("key ctrl+s ctrl+s", 'S', 2));
    steps.push_back(awaitKeys('S'));
    steps.push_back(recordDivisor);
    steps.push_back(pressAndAwait("key ctrl+a", 'A', 1));
    steps.push_back(awaitKeys('A'));
    steps.push_back(recordDivisor);
    steps.push_back(pressAndAwait("key ctrl+s ctrl+s ctrl+s ctrl+s ctrl+s ctrl+s", 'S', 6));
    steps.push_back(awaitKeys('S'));
    steps.push_back([&](VelmarisApp& app) {
        playTimeBefore = runningChapter()->getLevel()->getProgress();
        return recordDivisor(app);
    });
    steps.push_back(waitFrames(30));
    steps.push_back([&](VelmarisApp&) {
        playTimeSlowest = runningChapter()->getLevel()->getProgress();
        return true;
    });
    steps.push_back(pressAndAwait("key ctrl+shift+s", 'S', 1));
    steps.push_back(awaitKeys('S'));
    steps.push_back(recordDivisor);

    // The word again with the debug keys on: its O and N are letters of the word, not the flat-fill view and the
    // chapter's end.
    steps.push_back([&](VelmarisApp&) {
        levelBefore = runningChapter()->getCurrentLevelName();
        return true;
    });
    typeSwitchWord();
    steps.push_back(waitFrames(30));
    steps.push_back([&](VelmarisApp& app) {
        debugAfterSecondWord = debugMode();
        flatFillAfterWord = app.getScene()->debugFlatFillView;
        VelmarisChapter* const chapter = runningChapter();
        stillPlaying = chapter->getState() == &chapter->levelPlayState;
        levelAfter = chapter->getCurrentLevelName();
        return true;
    });
    typeSwitchWord();

    // Ctrl+click: the effect "bonusFx" where the pointer is.
    steps.push_back([&](VelmarisApp& app) {
        effectsBefore = app.getScene()->getLayer("fx")->getChildCount();
        keysSent = pressKeys("keydown ctrl mousemove --window %1 --sync " + std::to_string(kClickX) + " " +
                             std::to_string(kClickY) + " click 1 keyup ctrl") &&
                   keysSent;
        return true;
    });
    steps.push_back([&](VelmarisApp& app) {
        engine::Container* const fx = app.getScene()->getLayer("fx");
        for (int i = effectsBefore; i < fx->getChildCount(); ++i) {
            if (auto* const effect = dynamic_cast<ParticleSystem*>(fx->getChild(i))) {
                effectAt = effect->getAbsolutePosition();
                return true;
            }
        }
        return false;
    });

    // Ctrl+Shift+1, 2 and 3: a copper, a silver and a gold coin fly onto the scale, each with its picture; the frame
    // in flight is kept to look at, and the frame after they have landed shows the silver and the gold coin on the
    // scale.
    steps.push_back(pressAndAwait("key ctrl+shift+1 ctrl+shift+2 ctrl+shift+3", '3', 1));
    steps.push_back(awaitKeys('3'));
    steps.push_back(waitFrames(kCoinFlightFrames));
    steps.push_back([&](VelmarisApp&) {
        coinsFlying = capture();
        return true;
    });
    steps.push_back([&](VelmarisApp&) {
        coinPictures = landedCoinPictures();
        return coinPictures.size() == 3;
    });
    steps.push_back(waitFrames(kCoinLandedFrames));
    steps.push_back([&](VelmarisApp& app) {
        coinsLanded = capture();
        coinsDrawn = drawnCoins(app, *coinsLanded);
        return true;
    });

    // A slower game, ended; the next one starts at normal speed.
    steps.push_back(pressAndAwait("key ctrl+s", 'S', 1));
    steps.push_back(awaitKeys('S'));
    steps.push_back(recordDivisor);
    steps.push_back([](VelmarisApp& app) {
        app.returnToTitle(false);
        return true;
    });
    steps.push_back(onTitle);
    steps.push_back([](VelmarisApp& app) {
        app.onTitleButton("startstorymode");
        return true;
    });
    steps.push_back([&](VelmarisApp& app) {
        GameMode* const mode = app.getGameMode();
        if (mode && mode->getState() == &mode->checkNewGameState &&
            gametest::screenOpaque(mode->checkNewGameState.screen)) {
            mode->checkNewGameState.screen->fireAction("newgame");
        }
        if (!runningChapter()) {
            return false;
        }
        nextGameDivisor = divisor();
        engine.quit(0);
        return true;
    });

    if (stageLacksXdotool()) {
        FAIL() << kNoXdotool;
    }
    if (!runStage(1, kDebugKeysSeed)) {
        GTEST_SKIP() << "run by run-game-stages.sh in a home of its own";
    }
    EXPECT_TRUE(keysSent);
    EXPECT_TRUE(debugAfterWord);

    // Only the declared statistics Ctrl+G names, in both sets.
    const std::map<std::string, float> added = {
        {"time", 100.0f}, {"targettime", 110.0f}, {"totalbonusitems", 90.0f}, {"bonusitemsclicked", 80.0f}};
    for (const char* set : {"game ", "chapter "}) {
        for (const auto& [name, value] : added) {
            const std::string key = set + name;
            EXPECT_FLOAT_EQ(statsAfter[key] - statsBefore[key], value) << key;
        }
    }

    const std::vector<float> expectedDivisors = {16.0f, 4.0f, 32.0f, 1.0f, 4.0f};
    EXPECT_EQ(divisors, expectedDivisors);
    EXPECT_GT(playTimeSlowest, playTimeBefore)
        << "the level's time stood still at the slowest speed: " << playTimeBefore << " " << playTimeSlowest;

    EXPECT_FALSE(debugAfterSecondWord);
    EXPECT_FALSE(flatFillAfterWord) << "the word's O switched the flat-fill view";
    EXPECT_TRUE(stillPlaying) << "the word's N ended the chapter";
    EXPECT_EQ(levelAfter, levelBefore);

    EXPECT_EQ(effectAt, engine::Vector2<float>(kClickX, kClickY));
    const std::map<std::string, bool> pictured = {
        {"copperCoinFlip", true}, {"silverCoinFlip", true}, {"goldCoinFlip", true}};
    EXPECT_EQ(coinPictures, pictured) << "each chord's coin lies on the scale with its picture (true) or without";
    for (const char* animation : {"silverCoinFlip", "goldCoinFlip"}) {
        const auto found = coinsDrawn.find(animation);
        ASSERT_NE(found, coinsDrawn.end()) << animation << " lies on the scale without a picture";
        const DrawnCoin& coin = found->second;
        EXPECT_LE(colourDistance(coin.shown, coin.own), kCoinColourSlack)
            << animation << " is not drawn on the scale: nearest its middle, at (" << coin.at.x << ", " << coin.at.y
            << "), the window shows " << std::hex << coin.shown << ", the coin's picture is " << coin.own;
    }
    // Kept to look at.
    if (coinsFlying) {
        testsupport::savePng(*coinsFlying, startFolder + "/debug_coins_flying.png");
    }
    if (coinsLanded) {
        testsupport::savePng(*coinsLanded, startFolder + "/debug_coins_landed.png");
    }
    EXPECT_EQ(nextGameDivisor, 1.0f);
}

} // namespace
