// GameStatsScreen: the counting sequence in fixed steps of 1/30 s, its states and its scoring events.
#include "game/progression/GameStatsScreen.h"

#include "data/ClassNameOf.h"
#include "data/InstanceFactoryRegistry.h"
#include "engine/ErrorReport.h"
#include "engine/UpdateContext.h"
#include "game/progression/GameStats.h"
#include "game/progression/IVelmarisGameMgr.h"
#include "game/progression/ScreenCenter.h"
#include "game/progression/VelmarisGameMgr.h"
#include "game/shell/ShellFunctions.h"
#include "tools/IVelmarisApp.h"
#include "tools/LayoutSource.h"
#include "tools/RequiredLayouts.h"
#include "tools/TextItem.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Toward zero, held inside the integers (a NaN counts as 0), so a count always finishes and never overflows.
int clampedInt(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    // Truncating and clamping in double keeps INT_MIN and INT_MAX exact, while in float INT_MAX
    // would round up to 2147483648, outside int's range. So 3e9 gives 2147483647 and -2.7 gives
    // -2.
    const double whole = std::trunc(static_cast<double>(value));
    return static_cast<int>(std::clamp(whole, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// A set kFlagVisible in suppressedFlags hides the component and a cleared one lets it show again.
// A null component, such as a layout item that was not found, is ignored.
void setHiddenBit(engine::Component* component, bool hidden) {
    if (!component) {
        return;
    }
    if (hidden) {
        component->suppressedFlags |= engine::kFlagVisible;
    } else {
        component->suppressedFlags &= ~engine::kFlagVisible;
    }
}

} // namespace

// Every statistic's text item and medal starts hidden and is uncovered only when its count begins
// or its medal is won. The total shows 0, and the screen waits in the inactive state until play.
GameStatsScreen::GameStatsScreen(GameStatsScreenClass* statsClass)
    : VelmarisClassInstance<GameStatsScreenClass>(statsClass) {
    IVelmarisApp* const app = IVelmarisApp::getInstance();
    // Without an application the layout loads with no theme.
    loadLayout(statsClass->layout, app ? app->getTheme() : nullptr);
    checkLayout(*this, layouts::kStatistics.source(statsClass->name), statsClass->layout);
    for (const DisplayStatDesc& stat : statsClass->displayStats) {
        if (!stat.layoutAttach.empty()) {
            setHiddenBit(getComponent(stat.layoutAttach, true), true);
        }
        if (!stat.medalAttach.empty()) {
            setHiddenBit(getComponent(stat.medalAttach, true), true);
        }
    }
    showScore(0.0f);
    setState(&inactiveState);
}

GameStatsScreen::~GameStatsScreen() = default;

// Returns null when the data class is not a GameStatsScreenClass; the persist key is unused.
AbstractClassInstance* GameStatsScreen::create(IBaseDataClass& dataClass, engine::PersistKey*) {
    auto* const statsClass = dynamic_cast<GameStatsScreenClass*>(&dataClass);
    return statsClass ? new GameStatsScreen(statsClass) : nullptr;
}

void GameStatsScreen::registerFactory() {
    InstanceFactoryRegistry::instance().registerFactory(classNameOf<GameStatsScreenClass>(), &GameStatsScreen::create);
}

void GameStatsScreen::setStats(GameStats* stats) {
    // Without a set, every operand is evaluated with each statistic read as 0.
    m_stats = stats;
}

void GameStatsScreen::setTitle(const std::string& title) {
    if (TextItem* item = getTextItem("statstitle", true)) {
        item->setString(title);
    }
}

// Shows m_total plus extra in the Normal format. While a statistic counts, extra is the points it
// has counted so far; once those points are added to m_total it is called with 0. Nothing happens
// without a score attach or its text item.
void GameStatsScreen::showScore(float extra) {
    const std::string& attach = getDataClass()->scoreAttach;
    if (attach.empty()) {
        return;
    }
    if (TextItem* item = getTextItem(attach, true)) {
        item->setString(formatStatValue(StatDisplayFormat::Normal, m_total + extra));
    }
}

// After the done state play does nothing. After stop it only lifts the pause, so the sequence
// carries on where it was. Otherwise it starts at the opening half-second delay, which selects the
// first statistic again.
void GameStatsScreen::play() {
    if (m_done) {
        return;
    }
    if (m_paused) {
        m_paused = false;
        return;
    }
    setState(&delayState);
}

void GameStatsScreen::update(engine::UpdateContext* ctx) {
    // A null context advances by zero.
    advance(ctx ? ctx->dt : 0.0f);
}

void GameStatsScreen::advance(float dt) {
    if (m_paused) {
        return;
    }
    // Time is scaled by the screen's speed and, when the global manager is the VelmarisGameMgr,
    // divided by its timeDivisor if that is positive.
    float scaled = dt * m_speed;
    if (IVelmarisGameMgr::getInstance() == VelmarisGameMgr::get() && VelmarisGameMgr::get()) {
        const float divisor = VelmarisGameMgr::get()->timeDivisor;
        scaled = divisor > 0.0f ? scaled / divisor : scaled;
    }
    // Leftover time carries over to the next call, and steps run only while more than one whole
    // step is stored. With dt 0.05 one step runs and about 0.0167 s waits.
    m_stepTime += scaled;
    while (m_stepTime > kStep) {
        // Each step counts down every pending medal's delay and shows the medal once the delay
        // reaches zero; the entry stays in the map afterwards.
        for (auto& [component, left] : m_medalDelays) {
            left -= kStep;
            if (left <= 0.0f) {
                setHiddenBit(component, false);
            }
        }
        if (m_machine.current) {
            m_machine.current->update(kStep);
        }
        m_stepTime -= kStep;
    }
    // At most one tick sound plays per call, the one requested last and at its pitch, so a frame
    // that runs many steps does not pile up sounds.
    if (!m_pendingTick.empty()) {
        if (IVelmarisApp* app = IVelmarisApp::getInstance()) {
            app->playSound(m_pendingTick, 1.0f, m_pendingPitch);
        }
        m_pendingTick.clear();
        m_pendingPitch = 1.0f;
    }
}

// Null once m_current is past the last declared statistic, which is how the states learn the
// sequence has run out.
const DisplayStatDesc* GameStatsScreen::currentStat() const {
    const std::vector<DisplayStatDesc>& stats = getDataClass()->displayStats;
    return m_current < stats.size() ? &stats[m_current] : nullptr;
}

// An operand against the shown statistics; without a set every statistic reads 0.
float GameStatsScreen::evaluate(const std::string& operand) const {
    struct NoStats : IStatValues {
        float getStatValue(const std::string&) const override { return 0.0f; }
    };
    static const NoStats none;
    const DisplayStatDesc* const stat = currentStat();
    // Without a current statistic any operand reads 0.
    if (!stat) {
        return 0.0f;
    }
    const float value =
        getDataClass()->evaluate(operand, *stat, m_stats ? static_cast<const IStatValues&>(*m_stats) : none);
    // Infinite or NaN results become 0, so counts, lengths and thresholds stay finite.
    return std::isfinite(value) ? value : 0.0f;
}

// Nothing fires without a game manager or with an empty event list. A null component fires at (0,
// 0); otherwise the event fires at the component's screen centre or at its position below the
// coordinate root.
void GameStatsScreen::fireAt(const std::string& events, engine::Component* at, bool centre, int value) {
    IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
    if (!manager || events.empty()) {
        return;
    }
    engine::Vector2<float> position(0.0f, 0.0f);
    if (at) {
        position = centre ? getScreenCenter(at) : positionBelowCoordinateRoot(at);
    }
    manager->fireScoringEvent(events, position, value, "");
}

// ---- States ----------------------------------------------------------------------------------------------------

void GameStatsScreen::GameStatsScreenDelayState::enter() {
    // Half-second opening pause before the first statistic.
    delay = 0.5f;
    elapsed = 0.0f;
}

void GameStatsScreen::GameStatsScreenDelayState::onDelayDone() {
    // Each start of the sequence goes back to the first statistic.
    owner->m_current = 0;
    // A screen without statistics goes straight to its final delay.
    owner->setState(owner->currentStat() ? static_cast<GameStatsScreenState*>(&owner->preStatDelayState)
                                         : static_cast<GameStatsScreenState*>(&owner->postAllStatsDelayState));
}

void GameStatsScreen::GameStatsScreenPreStatDelayState::enter() {
    // currentStat is not null here, because both transitions into this state check it first.
    delay = owner->currentStat()->preCountDelay;
    elapsed = 0.0f;
}

void GameStatsScreen::GameStatsScreenPreStatDelayState::onDelayDone() {
    owner->setState(&owner->doingStatState);
}

void GameStatsScreen::GameStatsScreenDoingStatState::enter() {
    const DisplayStatDesc& stat = *owner->currentStat();
    lastShown = 0.0f;
    lastCounted = 0.0f;
    finished = false;
    // Points are counted in whole score units, so "__score" is floored, while "__display" keeps
    // its fraction for the text.
    scoreEnd = std::floor(owner->evaluate("__score"));
    scoreStart = 0.0f;
    shownEnd = owner->evaluate("__display");
    shownStart = 0.0f;
    threshold = owner->evaluate(stat.medalThreshold);
    const float countTime = stat.countLength(shownEnd, scoreEnd);
    // A count speed of 0 or less, or a value out of range, never counts for ever.
    const float length = std::isfinite(countTime) ? std::clamp(countTime, 0.0f, 3600.0f) : 0.0f;
    if (TextItem* item = stat.layoutAttach.empty() ? nullptr : owner->getTextItem(stat.layoutAttach, true)) {
        item->setString(formatStatValue(stat.displayFormat, shownStart));
        setHiddenBit(item, false);
        // An instant count fires the fail event at the item's centre with value 0, but only when
        // the statistic has a text item.
        if (length == 0.0f) {
            owner->fireAt(stat.failScoreEvent, item, true, 0);
        }
    }
    // The delay runs a hundredth of a second past the count length, so even an instant count keeps
    // a positive delay.
    delay = length + 0.01f;
    elapsed = 0.0f;
}

void GameStatsScreen::GameStatsScreenDoingStatState::update(float dt) {
    // Delay::update comes first, so a finish it reports through onDelayDone is handled at the end
    // of this same step, after the final values are drawn.
    Delay::update(dt);
    const DisplayStatDesc& stat = *owner->currentStat();
    const float t = delay > 0.0f ? elapsed / delay : 1.0f;
    bool tick = false;
    if (TextItem* item = stat.layoutAttach.empty() ? nullptr : owner->getTextItem(stat.layoutAttach, true)) {
        const float shown = shownStart + (shownEnd - shownStart) * t;
        // A tick is due whenever the shown value crosses a whole number: 2.9 to 3.2 ticks, 3.2 to
        // 3.8 does not.
        tick = std::floor(shown) != std::floor(lastShown);
        item->setString(formatStatValue(stat.displayFormat, shown));
        lastShown = shown;
    }
    const float counted = scoreStart + (scoreEnd - scoreStart) * t;
    // The medal fires once, on the step where the counted value first reaches the threshold. With
    // threshold 5, lastCounted 4.6 and counted 5.1 it fires, and the next step starts from 5.1. A
    // threshold of 0 or less never fires, since lastCounted starts at 0.
    if (!stat.medalAttach.empty() && threshold > lastCounted && counted >= threshold) {
        engine::Component* const medal = owner->getComponent(stat.medalAttach, true);
        if (!medal) {
            fatalErrorf("COULD NOT FIND MEDAL ATTACH \"%s\"!", stat.medalAttach.c_str());
        }
        owner->fireAt(stat.medalScoreEvent, medal, false, 0);
        // advance shows the medal image medalImageDelay seconds later.
        owner->m_medalDelays[medal] = stat.medalImageDelay;
    }
    lastCounted = counted;
    // Points counted so far are whole units times pointsPerScoreUnit: with 100 per unit and 3.7
    // counted, the total shows 300 more.
    owner->showScore(static_cast<float>(clampedInt(counted)) * stat.pointsPerScoreUnit);
    if (tick) {
        // The pitch slides from the range's min to its max as the count goes on.
        owner->m_pendingPitch = stat.tickPitchRange.min + (stat.tickPitchRange.max - stat.tickPitchRange.min) * t;
        owner->m_pendingTick = stat.tickSound;
    }
    if (finished) {
        // The floored scoreEnd's points join m_total, and showScore(0) then shows the new total.
        owner->m_total += stat.pointsPerScoreUnit * scoreEnd;
        owner->showScore(0.0f);
        finished = false;
        owner->setState(&owner->postStatDelayState);
    }
}

void GameStatsScreen::GameStatsScreenPostStatDelayState::enter() {
    delay = owner->currentStat()->postCountDelay;
    elapsed = 0.0f;
}

void GameStatsScreen::GameStatsScreenPostStatDelayState::onDelayDone() {
    // Moves to the next statistic, or to the final delay once none is left.
    ++owner->m_current;
    owner->setState(owner->currentStat() ? static_cast<GameStatsScreenState*>(&owner->preStatDelayState)
                                         : static_cast<GameStatsScreenState*>(&owner->postAllStatsDelayState));
}

void GameStatsScreen::GameStatsScreenPostAllStatsDelayState::enter() {
    // A one-second closing pause; the final event fires as it begins, carrying the total cut to an
    // int.
    delay = 1.0f;
    elapsed = 0.0f;
    const GameStatsScreenClass& statsClass = *owner->getDataClass();
    engine::Component* const scoreItem =
        statsClass.scoreAttach.empty() ? nullptr : owner->getComponent(statsClass.scoreAttach, true);
    // Without the total's item the event goes off at the screen's own centre.
    owner->fireAt(statsClass.finalScoreEvent, scoreItem ? scoreItem : owner, true, clampedInt(owner->m_total));
}

void GameStatsScreen::GameStatsScreenPostAllStatsDelayState::onDelayDone() {
    owner->setState(&owner->doneState);
}

void GameStatsScreen::GameStatsScreenDoneState::enter() {
    // m_done makes any later play return without restarting the sequence.
    owner->m_done = true;
}
