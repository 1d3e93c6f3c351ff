// VelmarisGameMgr: the score and its continue thresholds, the named score multipliers, and the one entry through
// which the game fires scoring events, with its fallbacks to a splat, an effect screen, a sound and the score.
#include "data/DataAccess.h"
#include "data/ElementReaders.h"
#include "data/ErrorSuppressionStack.h"
#include "data/classes/HudInstrumentClasses.h"
#include "engine/Component.h"
#include "game/IGameAppServices.h"
#include "game/hud/VelmarisHUD.h"
#include "game/level/VelmarisScoringEvent.h"
#include "game/progression/SoundShortcuts.h"
#include "game/progression/VelmarisGameMgr.h"
#include "game/shell/ShellFunctions.h"
#include "tools/ScoringText.h"
#include "tools/Splat.h"
#include "tools/SplatFactory.h"
#include "tools/TextItem.h"

#include <climits>
#include <iterator>
#include <string>

namespace {

// What a fired name adds to the score, as its log line says it: only points above 0 count.
std::string paysText(int points) {
    return points > 0 ? " pays " + std::to_string(points) : std::string();
}

} // namespace

void VelmarisGameMgr::addScore(int points) {
    if (points <= 0) {
        return;
    }
    // A score held at the top of the integers rather than wrapped to a negative one.
    m_progress.score = m_progress.score > INT_MAX - points ? INT_MAX : m_progress.score + points;
    if (m_progress.score < m_nextThreshold) {
        return;
    }
    const std::set<int>& thresholds = getDataClass()->continueThresholds;
    const int old = m_nextThreshold;
    if (m_thresholdPos != thresholds.end()) {
        ++m_thresholdPos;
    }
    if (m_thresholdPos != thresholds.end()) {
        m_nextThreshold = *m_thresholdPos;
        m_thresholdStep = *m_thresholdPos - old;
    } else {
        m_nextThreshold = old > INT_MAX - m_thresholdStep ? INT_MAX : old + m_thresholdStep;
    }
    ++m_progress.continues;
    if (m_hud) {
        m_hud->setContinues(m_progress.continues);
    }
    logEvent("continue awarded, " + std::to_string(m_progress.continues) + " held");
}

void VelmarisGameMgr::addScoreCallback(int points) {
    if (VelmarisGameMgr* manager = get()) {
        manager->addScore(points);
    }
}

void VelmarisGameMgr::initContinueThresholds(int score) {
    const std::set<int>& thresholds = getDataClass()->continueThresholds;
    m_thresholdStep = 1;
    m_thresholdPos = thresholds.begin();
    // The class always holds at least one threshold; an empty set (a record made in code) awards none.
    m_nextThreshold = m_thresholdPos != thresholds.end() ? *m_thresholdPos : INT_MAX;
    while (m_thresholdPos != thresholds.end() && *m_thresholdPos < score) {
        const int previous = *m_thresholdPos;
        ++m_thresholdPos;
        if (m_thresholdPos != thresholds.end()) {
            m_nextThreshold = *m_thresholdPos;
            m_thresholdStep = *m_thresholdPos - previous;
        }
    }
    // In 64 bits, so a threshold near the top of the integers never wraps.
    if (m_nextThreshold < score) {
        const long long steps =
            (static_cast<long long>(score) - m_nextThreshold + m_thresholdStep - 1) / m_thresholdStep;
        const long long next = m_nextThreshold + steps * m_thresholdStep;
        m_nextThreshold = next > INT_MAX ? INT_MAX : static_cast<int>(next);
    }
}

void VelmarisGameMgr::setScoreMultiplier(const std::string& name, float factor, bool flag) {
    if (factor == 1.0f) {
        m_scoreMultipliers.erase(name);
    } else {
        m_scoreMultipliers[name] = factor;
    }
    m_totalMultiplier = 1.0f;
    if (m_multipliersActive) {
        for (const auto& [entry, value] : m_scoreMultipliers) {
            m_totalMultiplier *= value;
        }
    }
    if (m_hud) {
        m_hud->setScoreMultiplier(m_totalMultiplier, flag);
    }
}

void VelmarisGameMgr::setScoreMultipliersActive(bool active) {
    m_multipliersActive = active;
    setScoreMultiplier("", 1.0f, true);
}

engine::Ref<VelmarisScoringEvent> VelmarisGameMgr::fireScoringEvent(const std::string& names,
                                                                    const engine::Vector2<float>& position, int value,
                                                                    const std::string& text) {
    if (names.find(',') == std::string::npos) {
        return fireOneScoringEvent(names, position, value, text);
    }
    std::set<std::string> list;
    splitList(true, list, names);
    // Only the last one's answer goes back: each earlier event ends (and credits its amount) before the next fires.
    for (auto name = list.begin(); name != list.end(); ++name) {
        if (std::next(name) == list.end()) {
            return fireOneScoringEvent(*name, position, value, text);
        }
        fireOneScoringEvent(*name, position, value, text);
    }
    return nullptr;
}

engine::Ref<VelmarisScoringEvent> VelmarisGameMgr::fireOneScoringEvent(const std::string& name,
                                                                       const engine::Vector2<float>& position,
                                                                       int value, const std::string& text) {
    engine::Ref<VelmarisScoringEvent> event;
    {
        const ErrorSuppressionScope silent;
        event = instantiate<VelmarisScoringEvent, VelmarisScoringEventClass>(name, nullptr);
    }
    if (event) {
        logEvent("scoring event " + name + paysText(event->getDataClass()->getAmount(value, m_totalMultiplier)));
        event->fire(position, value, text, m_totalMultiplier);
        // Also one with nothing left to show: a caller may hold it (the chest keeps its lock pop to kill it later),
        // and one that does not lets it end at once.
        return event;
    }
    const Splat::Callback callback = value != 0 ? Splat::Callback(&VelmarisGameMgr::addScoreCallback) : nullptr;
    if (spawnSplat(name, position, callback, text, value)) {
        logEvent("splat " + name + paysText(value));
        return nullptr;
    }
    bool shown = false;
    if (!name.empty()) {
        if (IGameAppServices* services = IGameAppServices::getInstance()) {
            if (showFxScreenAt(*services, nullptr, name, position)) {
                shown = true;
                logEvent("effect " + name + paysText(value));
            }
        }
        if (!shown) {
            playSound(name);
            logEvent("sound " + name + paysText(value));
        }
    } else if (value > 0) {
        logEvent("unnamed scoring" + paysText(value));
    }
    addScore(value);
    return nullptr;
}

Splat* VelmarisGameMgr::spawnSplat(const std::string& name, const engine::Vector2<float>& position,
                                   Splat::Callback callback, const std::string& format, int value) {
    if (!m_splatFactory) {
        return nullptr;
    }
    Splat* const splat = m_splatFactory->createSplat(name, position.x, position.y, std::move(callback), value);
    if (!splat) {
        return nullptr;
    }
    // Our own formatter: a text from data is never a printf format.
    const std::string shown = format.empty() ? splat->formatValue(value) : formatScoringText(format, value);
    if (!shown.empty()) {
        if (TextItem* item = splat->createTextItem()) {
            item->setString(shown);
        }
        splat->updateBounds();
    }
    return splat;
}
