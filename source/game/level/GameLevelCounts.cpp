// The level's counts after a won level: the remaining time into points, the jackpots into scoring events, and the
// coins on the scale thrown into the bar of the building's tiers.
#include "data/classes/ApplicationClasses.h"
#include "engine/Component.h"
#include "engine/ErrorReport.h"
#include "engine/Random.h"
#include "game/hud/CoinFlip.h"
#include "game/level/GameLevel.h"
#include "game/level/ILevelHUD.h"
#include "game/level/ILevelHost.h"
#include "game/progression/IGameMode.h"
#include "game/progression/IVelmarisChapter.h"
#include "game/progression/IVelmarisGameMgr.h"
#include "game/shell/IShellApp.h"
#include "game/shell/ShellFunctions.h"
#include "tools/GenericScreen.h"
#include "tools/IVelmarisApp.h"
#include "tools/LayoutSource.h"
#include "tools/RectangleItem.h"
#include "tools/RequiredLayouts.h"
#include "tools/ScenePlaces.h"
#include "tools/TextItem.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The bar counts as arrived this close to its target, so float steps always close the count.
constexpr float kBarTolerance = 0.001f;
// A tier without a bar position of its own sits this far past the one before.
constexpr float kTierSpacing = 0.33f;

void fireAppEvent(const std::string& name, engine::Component* at) {
    IShellApp* const shell = IShellApp::getInstance();
    if (shell && !name.empty()) {
        fireEventAtComponent(at, *shell, name);
    }
}

float uniform() {
    return static_cast<float>(engine::rand()) / 32767.0f;
}

bool untimedPlay() {
    IGameMode* const mode = IGameMode::getInstance();
    GameModeClass* const modeClass = mode ? mode->getGameModeClass() : nullptr;
    return !(modeClass && modeClass->timedMode);
}

} // namespace

void GameLevel::LevelCountState::onLayoutDone() {
    owner->chooseNextPostLevelState(this);
}

// ---- the time count

float GameLevel::LevelTimeCountState::durationFor(float timeLeft) {
    // Longer stretches of time left take longer to count. More than 30 s counts over 3 s, more
    // than 15 s over 2 s and more than 10 s over 1 s. Anything else, 0 included, counts over half
    // a second. For example, 20 s left counts in 2 s.
    if (timeLeft > 30.0f) {
        return 3.0f;
    }
    if (timeLeft > 15.0f) {
        return 2.0f;
    }
    return timeLeft > 10.0f ? 1.0f : 0.5f;
}

void GameLevel::LevelTimeCountState::enter() {
    GameLevel& level = *owner;
    const GameLevelClass& data = *level.getDataClass();
    ILevelHUD* const hud = level.getHUD();
    pointRemainder = 0.0f;
    pointsCounted = 0;
    // Time left is the HUD timer's total minus its elapsed time, clamped at 0 so an overrun timer
    // never counts negative points. Without a HUD there is nothing to count.
    timeLeft = hud ? std::max(0.0f, hud->getTimerTotal() - hud->getTimerElapsed()) : 0.0f;
    if (IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance()) {
        if (inUntimedGame()) {
            // The cool-down has counted the level's play time as both: only the time left is saved.
            manager->addStat("targettime", timeLeft);
        } else {
            // In a timed game the stats keep the level's full time as the target and the time
            // actually used as the play time.
            manager->addStat("targettime", data.levelTime);
            manager->addStat("time", data.levelTime - timeLeft);
        }
    }
    speed = 1.0f;
    // doneTimer is the pause, in scaled seconds, between the end of the count and the layout
    // closing.
    doneTimer = 1.0f;
    showLayout(data.timeCountLayout, LayoutSource::screen("LEVEL", data.name, "postleveltimecounter"), 0.01f, 0.5f,
               false, false, true);
    countDuration = durationFor(timeLeft);
    // A negative countTime marks the count as not started: update counts nothing until countTime
    // is 0 or more.
    countTime = -1.0f;
    if (sigslot::signal0* const tick = hud ? hud->getTimerBonusTickSignal() : nullptr) {
        // Each tick of the HUD's timer bonus reaches onBonusTick. onLayoutDone disconnects it
        // again.
        tick->connect(this, &LevelTimeCountState::onBonusTick);
    }
    if (hud) {
        hud->startTimerBonusCount();
    }
    if (TextItem* const text = screen ? screen->getTextItem("timestring", true) : nullptr) {
        // The time text starts at 0 and rolls up toward the time left as update counts.
        text->setTime(0, true);
    }
}

void GameLevel::LevelTimeCountState::onBonusTick() {
    if (IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance()) {
        // Each bonus tick grows a star at the layout's stargrow item, scaled by the level class's
        // bonusTimeGrowStarScale. Without a screen the star gets a null place.
        manager->spawnGrowStar(screen ? screen->getComponent("stargrow", true) : nullptr, false,
                               owner->getDataClass()->bonusTimeGrowStarScale);
    }
}

void GameLevel::LevelTimeCountState::update(float dt) {
    GameLevel& level = *owner;
    const GameLevelClass& data = *level.getDataClass();
    // The scaled step drives the count and also the base layout update at the end.
    const float s = speed * dt;
    const bool counting = countTime >= 0.0f;
    // p0 is the fraction counted before this frame. This frame pays for the growth from p0 to p.
    const float p0 = counting ? countTime / countDuration : 0.0f;
    if (counting && p0 < 1.0f) {
        countTime += s;
        // Clamped at 1 so the last frame pays only up to the full time left.
        const float p = std::min(countTime / countDuration, 1.0f);
        if (ILevelHUD* const hud = level.getHUD()) {
            hud->setTimerProgress(p);
        }
        playAppSound(data.timeTickSound);
        TextItem* const text = screen ? screen->getTextItem("timestring", true) : nullptr;
        if (text) {
            // Minutes always: the count rolls up from 0:00 past the first minute in one form.
            text->setTime(static_cast<int>(std::ceil(timeLeft * p)), true);
        }
        IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
        const float multiplier = manager ? manager->getScoreMultiplier() : 1.0f;
        // Points grow linearly with the fraction, so the whole count pays pointsPerSecond ×
        // timeLeft. Fractions carry over in pointRemainder, so no part is lost between frames.
        // Example: 10 points per second, 20 s left and a step from p 0.5 to 0.55 give 0.05 × 200 =
        // 10 points plus the remainder.
        const float v = (p - p0) * data.pointsPerSecond * timeLeft + pointRemainder;
        const float whole = std::floor(v);
        pointRemainder = v - whole;
        if (manager) {
            // The whole points are multiplied by the manager's score multiplier, then truncated to
            // int. A multiplier of 1.5 turns 3 whole points into 4.
            pointsCounted += static_cast<int>(whole * multiplier);
            manager->addScore(static_cast<int>(whole * multiplier));
        }
        // This runs only on the frame that reaches the full time, because the next frame fails the
        // p0 < 1 check.
        if (p >= 1.0f) {
            fireAppEvent(data.timeDoneFx, text);
            // A fractional remainder left at the end is rounded up to one more point, times the
            // multiplier.
            if (pointRemainder > 0.0f && manager) {
                pointsCounted += static_cast<int>(multiplier);
                manager->addScore(static_cast<int>(multiplier));
            }
            if (manager) {
                manager->logEvent("time left pays " + std::to_string(pointsCounted));
            }
        }
    }
    // Once the count is full, doneTimer runs down. The layout closes exactly once, on the frame
    // doneTimer crosses from above zero to zero or below.
    if (countTime >= 0.0f && countTime / countDuration >= 1.0f) {
        const float before = doneTimer;
        doneTimer -= s;
        if (before > 0.0f && doneTimer <= 0.0f) {
            closeLayout();
        }
    }
    LevelLayoutState::update(s);
}

void GameLevel::LevelTimeCountState::onLayoutDone() {
    GameLevel& level = *owner;
    ILevelHUD* const hud = level.getHUD();
    if (sigslot::signal0* const tick = hud ? hud->getTimerBonusTickSignal() : nullptr) {
        // Disconnecting first keeps bonus ticks from reaching this state after it has moved on.
        tick->disconnect(this);
    }
    // The HUD timer is reset only for timed levels.
    if (hud && level.isTimed()) {
        hud->resetTimer();
    }
    level.chooseNextPostLevelState(this);
}

// ---- the jackpot count

void GameLevel::LevelJackpotCountState::enter() {
    GameLevel& level = *owner;
    ILevelHUD* const hud = level.getHUD();
    // Without jackpots, or without a chest on the HUD to open and count them from, the state ends at once.
    if (level.m_jackpots <= 0 || !hud || !hud->hasJackpotChest()) {
        phaseTimer = 100.0f;
        showLayout(std::string(), LayoutSource(), 0.01f, 0.5f, false, false, true);
        return;
    }
    // phaseTimer −1 and phase 0 keep update idle until onLayoutShown starts phase 1.
    phaseTimer = -1.0f;
    // The number of jackpot events fired comes from the level class's jackpotBonus. m_jackpots
    // only sets the number shown.
    jackpotsLeft = level.getDataClass()->jackpotBonus;
    speed = 1.0f;
    phase = 0;
    showLayout(kJackpotCountLayout, layouts::kJackpotCount.source(level.getDataClass()->name), 0.5f, 0.5f, false, false,
               true);
    if (TextItem* const text = screen ? screen->getTextItem("jackpotstring", true) : nullptr) {
        text->setNumber(level.m_jackpots);
    }
}

void GameLevel::LevelJackpotCountState::onLayoutShown() {
    // When the layout is shown, the chest lock pops and phase 1 waits 1.2 s before opening the
    // chest.
    phaseTimer = 1.2f;
    phase = 1;
    if (ILevelHUD* const hud = owner->getHUD()) {
        hud->popChestLock();
    }
}

void GameLevel::LevelJackpotCountState::onAction(const std::string&) {
    // Any action hurries the rest of the count fivefold. Repeated actions leave it at 5 rather
    // than compounding.
    speed = 5.0f;
    if (IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance()) {
        manager->logEvent("jackpot count hurried");
    }
}

engine::Component* GameLevel::LevelJackpotCountState::splatItem() const {
    // The splat point comes from jackpotsplatattach if the layout has one, otherwise from the
    // jackpot text, and is null without a screen.
    if (!screen) {
        return nullptr;
    }
    engine::Component* const attach = screen->getComponent("jackpotsplatattach", true);
    return attach ? attach : screen->getComponent("jackpotstring", true);
}

void GameLevel::LevelJackpotCountState::fireJackpot() {
    engine::Component* const item = splatItem();
    IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
    if (!item || !manager) {
        return;
    }
    // A point of the item's bounds as they stand in its parent's coordinates, used as it is.
    const engine::Rect<float> bounds = item->getBounds();
    const float x = bounds.left + uniform() * (bounds.right - bounds.left);
    const float y = bounds.top + uniform() * (bounds.bottom - bounds.top);
    manager->fireScoringEvent("jackpot", engine::Vector2<float>(x, y), 0, std::string());
}

void GameLevel::LevelJackpotCountState::firePostJackpot() {
    engine::Component* const item = splatItem();
    IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
    if (!item || !manager) {
        return;
    }
    const engine::Rect<float> bounds = item->getBounds();
    // Unlike fireJackpot, this event is placed at the centre of the item's bounds, offset by its
    // parent's screen position.
    const engine::Vector2<float> parent = screenPositionOf(item->getParent());
    manager->fireScoringEvent("postjackpot",
                              engine::Vector2<float>(parent.x + (bounds.left + bounds.right) * 0.5f,
                                                     parent.y + (bounds.top + bounds.bottom) * 0.5f),
                              0, std::string());
}

void GameLevel::LevelJackpotCountState::update(float dt) {
    ILevelHUD* const hud = owner->getHUD();
    // Nothing advances without a manager, a HUD and a screen, but the base update still runs.
    if (IVelmarisGameMgr::getInstance() && hud && screen) {
        const float t = dt * speed;
        // Phases run in order. 1 waits, then opens the chest; 2 waits for the chest to report
        // open; 3 pauses 1 s. 4 fires one jackpot every 0.07 s after a 0.5 s wait; 5 fires the
        // post-jackpot event after 1 s; 6 waits 1 s and closes the layout. All timers run on
        // hurried time.
        switch (phase) {
        case 1:
            phaseTimer -= t;
            if (phaseTimer < 0.0f) {
                phase = 2;
                hud->openChest();
            }
            break;
        case 2:
            if (hud->isChestOpen()) {
                phase = 3;
                phaseTimer = 1.0f;
            }
            break;
        case 3:
            phaseTimer -= t;
            if (phaseTimer < 0.0f) {
                phase = 4;
                phaseTimer = 0.5f;
            }
            break;
        case 4:
            phaseTimer -= t;
            if (phaseTimer < 0.0f) {
                // Example: with jackpotBonus 3, phase 4 fires at 0.5 s, then 0.07 s and 0.14 s
                // later, and moves to phase 5 on the third shot.
                phaseTimer = 0.07f;
                if (jackpotsLeft > 0) {
                    --jackpotsLeft;
                    fireJackpot();
                }
                // Checked after the decrement, so with jackpotsLeft 0 from the start, phase 5
                // follows the first wait without firing anything.
                if (jackpotsLeft < 1) {
                    phase = 5;
                    phaseTimer = 1.0f;
                }
            }
            break;
        case 5:
            phaseTimer -= t;
            if (phaseTimer < 0.0f) {
                firePostJackpot();
                phaseTimer = 1.0f;
                phase = 6;
            }
            break;
        case 6:
            phaseTimer -= t;
            if (phaseTimer < 0.0f) {
                // A huge timer keeps phase 6 from closing the layout a second time.
                phaseTimer = 100000.0f;
                hud->clearChestLockPop();
                closeLayout();
            }
            break;
        default:
            break;
        }
    }
    // The base update gets the unscaled dt here, unlike in the time and money counts.
    LevelLayoutState::update(dt);
}

// ---- the money count

float GameLevel::LevelCountMoneyState::targetFor(const std::vector<Tier>& tiers, float n, int goal, float barMax,
                                                 float barLength, size_t& reached) {
    // Returns the bar x for a count of n, with n and the thresholds both measured past the goal.
    // reached becomes the last tier, in set order, whose shifted threshold is at or below n, or 0
    // if none is.
    reached = 0;
    if (tiers.empty()) {
        return 0.0f;
    }
    // Every tier is checked, not just up to the first miss, so reached ends as the highest index
    // that qualifies.
    for (size_t i = 0; i < tiers.size(); ++i) {
        if (static_cast<float>(tiers[i].threshold - goal) <= n) {
            reached = i;
        }
    }
    const Tier& tier = tiers[reached];
    const bool last = reached + 1 == tiers.size();
    // The last tier measures its way to the bar's end in the same shifted units as the bar's maximum.
    const float from = static_cast<float>(tier.threshold - goal);
    const float to = last ? barMax : static_cast<float>(tiers[reached + 1].threshold - goal);
    const float endX = last ? barLength : static_cast<float>(tiers[reached + 1].x);
    // Equal thresholds, or a bar maximum at the last tier's threshold (no extra value for the star), count as the
    // whole way once the count stands on them: a goal met exactly at the last tier fills the bar.
    float fraction = 0.0f;
    if (to > from) {
        fraction = n > from ? std::min((n - from) / (to - from), 1.0f) : 0.0f;
    } else if (n >= from) {
        fraction = 1.0f;
    }
    // Interpolates from the tier's x toward the next tier's x, or toward the bar length for the
    // last tier. Example: tiers at thresholds 10 and 20 with x 0 and 100, and goal 10. n 5 gives
    // from 0, to 10, fraction 0.5 and x 50.
    return static_cast<float>(tier.x) + fraction * (endX - static_cast<float>(tier.x));
}

void GameLevel::LevelCountMoneyState::enter() {
    GameLevel& level = *owner;
    coinRemainder = 0.0f;
    speed = 1.0f;
    coinLanded = false;
    started = false;
    barX = 0.0f;
    flights.clear();
    showLayout(kCoinMeterLayout, layouts::kCoinMeter.source(level.getDataClass()->name), 0.5f, 0.5f, false, false,
               true);
    // The debug text is looked up optionally and cleared if it is a text item.
    debugText = screen ? screen->getTextItem("countupdebugtext", true) : nullptr;
    if (TextItem* const text = dynamic_cast<TextItem*>(debugText.get())) {
        text->setOpacity(1.0f);
        text->setString(std::string());
    }
    // setUpBar looks its items up on the screen, so it needs the layout shown above.
    setUpBar();
    // The per-value coin counts restart here. throwCoins fills them and takeResultString reads
    // them.
    level.m_coinCounts.clear();
    coinsCounted = 0;
    showCoinsCounted();
    skipping = false;
    starGrown = false;
    level.m_musicName = level.getDataClass()->buildingMusic;
    // The building music is queued to start almost at once.
    level.m_musicDelay = 0.001f;
    // advanceBar lights tiers from nextTier upward.
    nextTier = 0;
}

void GameLevel::LevelCountMoneyState::setUpBar() {
    GameLevel& level = *owner;
    const GameLevelClass& data = *level.getDataClass();
    const int goal = data.coinsToComplete;
    bar = screen ? screen->getComponent("countupbar", true) : nullptr;
    // A layout without countupbar, barstart or barend is a fatal error.
    if (!bar) {
        fatalErrorf("POSTLEVEL LAYOUT NEEDS \"countupbar\"!");
    }
    const engine::Rect<float> bounds = bar->getBounds();
    // barWidth is the bar's unscaled width: its drawn width divided by its x scale. A zero scale
    // leaves 0, which turns off stretching in advanceBar.
    barWidth = bar->getScale().x > 0.0f ? (bounds.right - bounds.left) / bar->getScale().x : 0.0f;
    // The bar starts at a near-zero x scale, and advanceBar widens it.
    bar->setScale(0.000001f, bar->getScale().y);
    bar->setSmoothType(1);
    engine::Component* const start = screen->getComponent("barstart", true);
    engine::Component* const end = screen->getComponent("barend", true);
    if (!start || !end) {
        fatalErrorf("POSTLEVEL LAYOUT NEEDS BARSTART AND BAREND!");
    }
    barLength = end->getPosition().x - start->getPosition().x;

    std::set<BuildingTierRank> ranks;
    level.loadTierRanks(ranks);
    // The zone table is picked by whether play is untimed.
    const auto zones = data.meterZones.find(untimedPlay());
    tiers.clear();
    // f starts one spacing below 0, so a first tier without a zone of its own sits at 0. Each
    // later tier without a zone sits kTierSpacing past the one before. Example: three tiers
    // without zones land at 0, 0.33 and 0.66 of the bar length.
    float f = -kTierSpacing;
    engine::Component* previous = nullptr;
    for (const BuildingTierRank& rank : ranks) {
        Tier tier{rank.rankName, rank.value, rank.meterZone, 0, rank.scoreEvent, rank.worldPoints, rank.tierId};
        const bool own = zones != data.meterZones.end() && zones->second.count(rank.rankName);
        f = own ? zones->second.at(rank.rankName) : f + kTierSpacing;
        const float x = f * barLength;
        engine::Component* const item = screen->getComponent(tier.item, true);
        if (item) {
            item->setPosition(engine::Vector2<float>(x, item->getPosition().y));
        }
        // Each tier's rectangle, if it is one, stretches to the next tier's x. The last one
        // stretches to the bar's end after the loop.
        stretchTo(previous, x);
        previous = item;
        tier.x = static_cast<int>(x);
        tiers.push_back(tier);
    }
    stretchTo(previous, barLength);
    const float lastThreshold = tiers.empty() ? static_cast<float>(goal) : static_cast<float>(tiers.back().threshold);
    // barMax is the last tier's threshold plus the bonus star's extra value, shifted by the goal
    // like n. Example: goal 50, last threshold 80 and extra 20 give 50.
    barMax = lastThreshold + data.bonusStarExtraValue - static_cast<float>(goal);
    ILevelHUD* const hud = level.getHUD();
    const float landedValue = hud ? hud->getLandedValue() : 0.0f;
    // n is the landed value past the goal, capped at barMax and floored. A value below the first
    // tier's shifted threshold leaves the target at the first tier's x.
    const float n = std::floor(std::min(barMax, landedValue - static_cast<float>(goal)));
    size_t reached = 0;
    targetX = targetFor(tiers, n, goal, barMax, barLength, reached);
    if (!tiers.empty()) {
        // The host and the level record the reached rank before any coin flies.
        if (level.m_host) {
            level.m_host->setBuildingRank(tiers[reached].key);
        }
        for (const BuildingTierRank& rank : ranks) {
            // m_rankReached is set only when a rank name matches the reached tier's key.
            if (rank.rankName == tiers[reached].key) {
                level.m_reachedRank = rank;
                level.m_rankReached = true;
            }
        }
    }
    // A count time of 0 or less throws every coin and fills the bar in the first frame.
    const float countTime = data.coinMeterCountTime > 0.0f ? data.coinMeterCountTime : 1e-6f;
    const float coins = hud ? hud->getLandedCoins() : 0.0f;
    // Coins and bar move at rates that finish both within the count time. Example: 30 coins over 2
    // s throws 15 per second.
    coinsPerSecond = coins / countTime;
    barSpeed = targetX / countTime;
    coinLandItem = screen->getComponent("coinland", true);
}

void GameLevel::LevelCountMoneyState::stretchTo(engine::Component* item, float x) {
    // A tier drawn as a rectangle spans the bar from its own x to the next tier's (the last one to the bar's end).
    auto* const rectangle = dynamic_cast<RectangleItem*>(item);
    if (!rectangle) {
        return;
    }
    const engine::Rect<float> rect = rectangle->getBounds();
    // Width is clamped at 0, so a tier placed past the next one gets an empty rectangle. The
    // rectangle keeps its left edge and vertical extent.
    const float width = std::max(x - rectangle->getPosition().x, 0.0f);
    rectangle->setRect(rect.left, rect.top, rect.left + width, rect.bottom);
}

void GameLevel::LevelCountMoneyState::onLayoutShown() {
    // Coins are thrown only after the layout has shown.
    started = true;
    owner->playSounds(owner->getDataClass()->onScaleThrowSounds);
}

void GameLevel::LevelCountMoneyState::onAction(const std::string&) {
    // The first action multiplies speed by 5 and turns on skipping, and later actions do nothing.
    // While skipping, new coins make no flights, and the layout may close once the count is done.
    if (!skipping) {
        skipping = true;
        speed *= 5.0f;
    }
}

void GameLevel::LevelCountMoneyState::update(float dt) {
    GameLevel& level = *owner;
    const float s = speed * dt;
    if (started) {
        // Coins are thrown at coinsPerSecond of scaled time, with fractions carried to the next
        // frame. At 15 per second and a 0.1 s step, 1.5 coins gives 1 now and keeps 0.5.
        const float c = s * coinsPerSecond + coinRemainder;
        const float k = std::floor(c);
        coinRemainder = c - k;
        throwCoins(static_cast<int>(k));
        for (auto it = flights.begin(); it != flights.end();) {
            auto* const flight = dynamic_cast<CoinFlip*>(it->get());
            // A flight is dropped when it is not a CoinFlip or when its update reports it
            // finished.
            if (!flight || flight->update(s)) {
                it = flights.erase(it);
            } else {
                ++it;
            }
        }
    }
    // advanceBar is called every frame but does nothing until the first coin has landed.
    advanceBar(s);
    ILevelHUD* const hud = level.getHUD();
    const bool scaleEmpty = !hud || static_cast<int>(hud->getLandedCoins()) == 0;
    // The count is done when no flight is in the air, the scale holds no coins and the bar has
    // reached its target within tolerance.
    if (flights.empty() && scaleEmpty && std::fabs(barX - targetX) <= kBarTolerance) {
        IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
        if (manager) {
            manager->updateGrowStars();
        }
        // The layout closes by itself only while skipping, with no grow stars left and countdown
        // below 0.
        if ((!manager || manager->getGrowStarCount() == 0) && skipping && countdown < 0.0f) {
            closeLayout();
        }
    }
    LevelLayoutState::update(s);
}

void GameLevel::LevelCountMoneyState::throwCoins(int count) {
    GameLevel& level = *owner;
    ILevelHUD* const hud = level.getHUD();
    if (!hud || count <= 0) {
        return;
    }
    bool taken = false;
    std::string bestAnimation;
    engine::Vector2<float> bestPosition(0.0f, 0.0f);
    int bestValue = 0;
    for (int i = 0; i < count; ++i) {
        std::string animation;
        engine::Vector2<float> position(0.0f, 0.0f);
        int value = 0;
        // A coin the HUD cannot hand over is skipped, so fewer than count coins may be taken.
        if (!hud->takeCoinFromScale(animation, position, value)) {
            continue;
        }
        ++level.m_coinCounts[value];
        ++coinsCounted;
        // Of the coins taken this call, only the highest-valued one flies, and the first one taken
        // wins ties.
        if (!taken || value > bestValue) {
            bestAnimation = animation;
            bestPosition = position;
            bestValue = value;
        }
        taken = true;
    }
    if (taken) {
        showCoinsCounted();
    }
    // Once the star has grown, no more flights start.
    if (!taken || starGrown) {
        return;
    }
    // While skipping, no flight is made: the landing counts as done at once, which starts the bar.
    if (skipping) {
        onCoinLanded();
        return;
    }
    const GameLevelClass& data = *level.getDataClass();
    if (IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance()) {
        manager->fireScoringEvent("popacoin", bestPosition, 0, std::string());
    }
    level.playSounds(data.soundsOnCoinThrow);
    // The flight height is 400 less a random share of 125.
    const float height = 400.0f - 125.0f * uniform();
    const engine::Ref<CoinFlip> flight(new CoinFlip(bestAnimation, std::string(), 0, nullptr, height, bestPosition,
                                                    screenPositionOf(coinLandItem.get()), 1.0f));
    flight->landed.connect(this, &LevelCountMoneyState::onCoinLandedKind);
    // flights holds the flight so update can step it and drop it when it finishes.
    flights.emplace_back(flight.get());
}

void GameLevel::LevelCountMoneyState::showCoinsCounted() {
    if (!screen) {
        return;
    }
    if (TextItem* const text = screen->getTextItem("coinscounted", true)) {
        text->setNumber(coinsCounted);
    }
    // The layout words the count for one coin and for any other number apart; only the one that fits shows.
    engine::setShown(screen->getComponent("coincountedword", true), coinsCounted == 1);
    engine::setShown(screen->getComponent("coinscountedword", true), coinsCounted != 1);
}

void GameLevel::LevelCountMoneyState::showRankReached(size_t tier) {
    if (!screen) {
        return;
    }
    for (size_t i = 0; i < tiers.size(); ++i) {
        // Only the given tier's "reached" item is shown, and every other tier's is hidden.
        engine::setShown(screen->getComponent("reached" + tiers[i].key, true), i == tier);
    }
}

void GameLevel::LevelCountMoneyState::onCoinLanded() {
    // The first landing starts the bar. While skipping, the landing effect and sounds are left
    // out.
    coinLanded = true;
    if (skipping) {
        return;
    }
    const GameLevelClass& data = *owner->getDataClass();
    fireAppEvent(data.fxOnCoinLand, coinLandItem.get());
    owner->playSounds(data.soundsOnCoinLand);
}

void GameLevel::LevelCountMoneyState::advanceBar(float s) {
    if (!coinLanded || !bar) {
        return;
    }
    // barX grows at barSpeed and stops at targetX.
    barX = std::min(barX + barSpeed * s, targetX);
    // A bar without width or length has nothing to stretch; the count goes on without it.
    if (barWidth > 0.0f && barLength > 0.0f) {
        // The scale makes the bar's drawn width equal barX, capped at the bar length. Example:
        // width 200, length 400 and barX 100 give scale 0.5, which draws 100.
        bar->setScale(barLength / barWidth * std::min(barX / barLength, 1.0f), bar->getScale().y);
    }
    // Every tier the bar passed this frame is handled in order, so a fast bar can light several at
    // once.
    while (nextTier < tiers.size() && static_cast<float>(tiers[nextTier].x) <= barX + kBarTolerance) {
        const Tier& tier = tiers[nextTier++];
        IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
        engine::Component* const active = screen ? screen->getComponent("active" + tier.key, true) : nullptr;
        // Most ranks name no event of their own.
        if (active && manager && !tier.scoreEvent.empty()) {
            manager->fireScoringEvent(tier.scoreEvent, screenPositionOf(active), 0, std::string());
        }
        // The award does not hang on the tier's lamp: a layout without one still pays its world points.
        IVelmarisChapter* const chapter = manager ? manager->getChapter() : nullptr;
        if (chapter && !tier.award.empty() && tier.worldPoints > 0) {
            chapter->setWorldPoints(tier.award, tier.worldPoints);
        }
        if (active) {
            active->setOpacity(1.0f);
        }
        // showRankReached hides all but the tier just lit.
        showRankReached(nextTier - 1);
    }
    // The star grows once, after every tier is lit and the bar reaches its end.
    if (nextTier == tiers.size() && !starGrown && barX + kBarTolerance >= barLength) {
        if (IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance()) {
            manager->spawnGrowStar(screen ? screen->getComponent("stargrow", true) : nullptr, true, 1.0f);
        }
        starGrown = true;
    }
}

void GameLevel::LevelCountMoneyState::exit() {
    // Flights are dropped before the base exit, so coins still in the air end with the state.
    flights.clear();
    LevelLayoutState::exit();
}
