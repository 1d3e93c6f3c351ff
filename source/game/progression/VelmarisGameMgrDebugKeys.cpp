// The developer's keys of a running game (debug mode with Ctrl held): coins thrown onto or taken off the scale,
// the game's speed, test statistics and shortcuts through the level and the chapter; and the developer's coin
// flights they start.
#include "engine/Container.h"
#include "engine/Random.h"
#include "game/IGameAppServices.h"
#include "game/hud/ClickFrenzyMeter.h"
#include "game/hud/CoinFlip.h"
#include "game/hud/CoinScale.h"
#include "game/hud/CoinScaleStack.h"
#include "game/hud/VelmarisHUD.h"
#include "game/level/IGameLevel.h"
#include "game/level/INormalGameLevel.h"
#include "game/progression/GameStats.h"
#include "game/progression/IVelmarisChapter.h"
#include "game/progression/VelmarisGameMgr.h"
#include "tools/IVelmarisApp.h"
#include "tools/VelmarisScene.h"

#include <iterator>

namespace {

// The slowest step is 32: at a larger divisor a frame's dt falls below the precision of the game's running times
// (half a unit in the last place of a float of a few seconds), so their sums stop and the game stands still.
constexpr float kDivisors[] = {0.01f, 0.03f, 0.0625f, 0.25f, 1.0f, 4.0f, 16.0f, 32.0f};
// Index of the slowest step (32): 'S' climbs toward it and 'A' walks down toward index 0 (0.01).
constexpr int kLastDivisor = static_cast<int>(std::size(kDivisors)) - 1;
// Shift+S resets the index to kNormalSpeedStep, so that step must hold the undivided speed 1.0.
static_assert(kDivisors[VelmarisGameMgr::kNormalSpeedStep] == 1.0f);

// These are the key codes handleDeveloperKey and onDebugKeyUp receive. kOne to kThree must stay
// consecutive, because the default case maps key - kOne + 1 to a coin value from 1 to 3.
enum Key {
    kShift = 16,
    kSpace = 32,
    kOne = 49,
    kThree = 51,
    kA = 65,
    kC = 67,
    kD = 68,
    kG = 71,
    kJ = 74,
    kN = 78,
    kP = 80,
    kS = 83,
    kT = 84,
    kV = 86,
    kF10 = 121,
};

// Scales engine::rand by kRandMax to a fraction, which randomIn maps linearly: for example,
// randomIn(200, 800) at 0.5 gives 500.
float unitRandom() {
    return static_cast<float>(engine::rand()) / static_cast<float>(engine::kRandMax);
}

float randomIn(float low, float high) {
    return low + (high - low) * unitRandom();
}

} // namespace

// chord comes from the app services' Shift state and is false without services. m_shiftHeld is
// kept separately by the Shift key-down and key-up, and only the coin streaming modes read it.
void VelmarisGameMgr::handleDeveloperKey(int key) {
    IGameAppServices* const services = IGameAppServices::getInstance();
    const bool chord = services && services->isShiftHeld();
    INormalGameLevel* const normal = getCurrentLevel() ? getCurrentLevel()->asNormalLevel() : nullptr;
    CoinScale* const scale = m_hud ? m_hud->getCoinScale() : nullptr;
    switch (key) {
    // Pressing Shift while Space streams coins onto the scale turns the stream into taking coins
    // off. onDebugKeyUp turns it back when Shift is released.
    case kShift:
        m_shiftHeld = true;
        if (m_throwCoinsMode) {
            m_throwCoinsMode = false;
            m_takeCoinsMode = true;
        }
        break;
    // Setting the accumulator to 1 makes the next updateDeveloperCoins act at least twice: with dt
    // 0.016 its loop sees 1.016 and then 0.016.
    case kSpace:
        m_developerAccumulator = 1.0f;
        m_takeCoinsMode = m_shiftHeld;
        m_throwCoinsMode = !m_shiftHeld;
        break;
    case kA:
        // Ignored with Shift held, and at index 0 the divisor stays at 0.01.
        if (!chord && m_divisorIndex > 0) {
            timeDivisor = kDivisors[--m_divisorIndex];
        }
        break;
    case kC:
        // The flag is kept on the manager so the next press flips the scale's smooth type back
        // between 1 and 0.
        if (scale) {
            m_scaleSmoothing = !m_scaleSmoothing;
            scale->setSmoothType(m_scaleSmoothing ? 1 : 0);
        }
        break;
    case kD:
        if (!chord) {
            // Fires 'ctrldevent' with value 0 and no text, at x 200..800 and y 100..600.
            fireScoringEvent("ctrldevent", engine::Vector2<float>(randomIn(200.0f, 800.0f), randomIn(100.0f, 600.0f)),
                             0, std::string());
        }
        break;
    case kG:
        addTestStats();
        break;
    case kJ:
        if (normal) {
            normal->onCoinSpent();
        }
        break;
    case kN:
        // Shift+N ends the chapter whichever level is running.
        if (chord) {
            if (m_chapter) {
                m_chapter->requestChapterEnd();
            }
        } else if (normal) {
            // Plain N in a normal level throws as many random coins as the scale's goal cast to
            // int. Without a scale the count is 0.
            const int goal = scale ? static_cast<int>(scale->getGoal()) : 0;
            for (int i = 0; i < goal; ++i) {
                throwRandomCoin();
            }
        } else if (m_chapter) {
            m_chapter->skip();
        }
        break;
    case kP:
        // Counts a cell with no cell given, and only while a chapter exists.
        if (m_chapter && normal) {
            normal->onCellCounted(nullptr);
        }
        break;
    case kS:
        // Shift+S returns to normal speed. Plain S moves one step slower and stops at
        // kLastDivisor. Either way timeDivisor is rewritten from the table.
        if (chord) {
            m_divisorIndex = kNormalSpeedStep;
        } else if (m_divisorIndex < kLastDivisor) {
            ++m_divisorIndex;
        }
        timeDivisor = kDivisors[m_divisorIndex];
        break;
    case kT:
        if (!chord) {
            // A star of scale 1 to 3 with no launch speed, placed at x 700..800 and y 0..100.
            addStar(1.0f + 2.0f * unitRandom(), 0.0f,
                    engine::Vector2<float>(randomIn(700.0f, 800.0f), randomIn(0.0f, 100.0f)));
        }
        break;
    case kV:
        if (m_chapter) {
            m_chapter->refreshBuildingVisibility();
        }
        break;
    case kF10:
        if (IVelmarisApp* app = IVelmarisApp::getInstance()) {
            if (VelmarisScene* scene = app->getScene()) {
                scene->dump(0);
            }
        }
        break;
    default:
        // Shift+1, 2 or 3 throws a copper, silver or gold flip worth 1, 2 or 3 straight onto the
        // scale. For example, key 51 gives value 3 and kCoins[2].
        if (key >= kOne && key <= kThree && chord && scale) {
            static const char* const kCoins[] = {"copperCoinFlip", "silverCoinFlip", "goldCoinFlip"};
            const int value = key - kOne + 1;
            scale->throwCoin(kCoins[value - 1], value,
                             engine::Vector2<float>(randomIn(200.0f, 300.0f), randomIn(100.0f, 200.0f)), 1.0f,
                             std::string());
        }
        break;
    }
}

// Releasing Shift mid-stream turns taking back into throwing. Releasing Space ends both modes and
// rearms the accumulator for the next press.
void VelmarisGameMgr::onDebugKeyUp(int key) {
    if (key == kShift) {
        m_shiftHeld = false;
        if (m_takeCoinsMode) {
            m_takeCoinsMode = false;
            m_throwCoinsMode = true;
        }
    } else if (key == kSpace) {
        m_developerAccumulator = 1.0f;
        m_throwCoinsMode = false;
        m_takeCoinsMode = false;
    }
}

// Only the statistics a set declares: any other name is a fatal error of the set, and the data decides which
// statistics a game keeps.
void VelmarisGameMgr::addTestStats() {
    // Each test value goes to the chapter's stats and to the game's own. A set only receives a
    // name its map already holds, so a set lacking that name is skipped.
    GameStats* const sets[] = {m_chapter ? m_chapter->getStats() : nullptr, m_gameStats.get()};
    for (const auto& [name, value] : {std::pair<const char*, float>{"monsters", 5.0f},
                                      {"time", 100.0f},
                                      {"targettime", 110.0f},
                                      {"longestpath", 15.0f},
                                      {"bonusblocks", 200.0f},
                                      {"goldcoins", 80.0f},
                                      {"totalcoins", 90.0f},
                                      {"totalbonusitems", 90.0f},
                                      {"bonusitemsclicked", 80.0f}}) {
        for (GameStats* const stats : sets) {
            if (stats && stats->getStats().count(name) != 0) {
                stats->addValue(name, value);
            }
        }
    }
}

void VelmarisGameMgr::throwRandomCoin() {
    const VelmarisGameMgrClass& gameClass = *getDataClass();
    const std::vector<VelmarisGameMgrClass::RandomCoinEntry>& coins = gameClass.randomCoins;
    if (coins.empty()) {
        return;
    }
    // A single entry is used without drawing a number.
    const VelmarisGameMgrClass::RandomCoinEntry* picked = &coins.front();
    if (coins.size() > 1) {
        // Entries carry running totals. With weights 1 and 3 (totals 1 and 4), r = 2.5 picks the
        // second entry, the first whose total reaches r. coins.back() stands in if r exceeds every
        // total.
        const float r = unitRandom() * gameClass.randomCoinsTotalWeight;
        picked = &coins.back();
        for (const VelmarisGameMgrClass::RandomCoinEntry& entry : coins) {
            if (entry.totalWeight >= r) {
                picked = &entry;
                break;
            }
        }
    }
    // In a normal level the level pops the coin at x 200..800, y 100..600. Otherwise it goes
    // straight onto the HUD's scale, if there is one.
    const engine::Vector2<float> position(200.0f + 600.0f * unitRandom(), 100.0f + 500.0f * unitRandom());
    INormalGameLevel* const normal = getCurrentLevel() ? getCurrentLevel()->asNormalLevel() : nullptr;
    if (normal) {
        normal->popCoin(picked->coin->anim, picked->coin->value, position);
    } else if (CoinScale* scale = m_hud ? m_hud->getCoinScale() : nullptr) {
        scale->throwCoin(picked->coin->anim, picked->coin->value, position, 1.0f, std::string());
    }
}

void VelmarisGameMgr::flipCoinOffScale() {
    CoinScale* const scale = m_hud ? m_hud->getCoinScale() : nullptr;
    if (!scale) {
        return;
    }
    // Nothing flies when the scale names kNoStack, the stack is missing, or takeTopCoin finds no
    // coin.
    const int index = scale->pickStackToTakeFrom();
    CoinScaleStack* const stack = index == CoinScale::kNoStack ? nullptr : scale->getStack(index);
    std::string animation;
    engine::Vector2<float> start;
    int value = 0;
    if (!stack || !stack->takeTopCoin(animation, start, value)) {
        return;
    }
    const engine::Vector2<float> target(randomIn(100.0f, 800.0f), randomIn(0.0f, 600.0f));
    // The manager owns the flight in m_developerFlights, from the stack's top to a random target.
    // updateDeveloperCoins advances it each frame.
    m_developerFlights.push_back(engine::Ref<ICoinFlip>(
        new CoinFlip(animation, std::string(), value, nullptr, randomIn(275.0f, 400.0f), start, target, 1.0f)));
}

// Flights are updated even when neither mode is on, so coins already in the air finish.
void VelmarisGameMgr::updateDeveloperCoins(float dt) {
    if (m_throwCoinsMode || m_takeCoinsMode) {
        m_developerAccumulator += dt;
        // Acts once per whole or partial unit of the accumulator: for example, 2.3 gives three
        // coins.
        for (float v = m_developerAccumulator; v > 0.0f; v -= 1.0f) {
            if (m_throwCoinsMode) {
                throwRandomCoin();
            } else {
                flipCoinOffScale();
            }
        }
    }
    for (auto it = m_developerFlights.begin(); it != m_developerFlights.end();) {
        // A flight whose update returns true has finished and is erased. erase returns the
        // following iterator, so the walk goes on.
        it = (*it)->update(dt) ? m_developerFlights.erase(it) : std::next(it);
    }
}
