// The commenting character's conditions, events, states, sleep and visual switching.
#include "game/hud/MidasDude.h"

#include "data/ClassNameOf.h"
#include "data/InstanceFactoryRegistry.h"
#include "data/PrintLog.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Surface.h"
#include "game/hud/MidasDudeVisual.h"
#include "game/level/INormalGameLevel.h"
#include "game/progression/IVelmarisGameMgr.h"
#include "tools/GenericScreen.h"
#include "tools/IVelmarisApp.h"
#include "tools/LayoutSource.h"
#include "tools/RequiredLayouts.h"

namespace {

// The condition that updateSleepTimer sets and clears; setCondition lets this name through without
// waking him, so falling asleep does not reset the idle time it came from.
constexpr const char* kSleepCondition = "sleep";
// The fallback state, desired whenever no condition in the priority list has a state of its own; a
// class that lacks it leaves the desired state null.
constexpr const char* kBaseState = "__base";
// Draws of a visual that try to differ from the last one.
constexpr int kVisualDraws = 5;

} // namespace

MidasDude::MidasDude(MidasDudeClass* dataClass) : VelmarisClassInstance<MidasDudeClass>(dataClass) {
    container->setName("MidasDude");
}

MidasDude::~MidasDude() {
    // The cached visuals hold the character as a plain pointer; they go first.
    if (m_currentVisual) {
        // Disconnected before the references drop, so the visuals' finishedSignal no longer leads
        // to onVisualFinished while they are torn down.
        m_currentVisual->finishedSignal.disconnect(this);
    }
    m_currentVisual = nullptr;
    m_visualCache.clear();
}

AbstractClassInstance* MidasDude::create(IBaseDataClass& dataClass, engine::PersistKey*) {
    auto* const dudeClass = dynamic_cast<MidasDudeClass*>(&dataClass);
    // Any data class that is not a MidasDudeClass yields no instance.
    return dudeClass ? new MidasDude(dudeClass) : nullptr;
}

void MidasDude::registerFactory() {
    InstanceFactoryRegistry::instance().registerFactory(classNameOf<MidasDudeClass>(), &MidasDude::create);
}

void MidasDude::attach() {
    const MidasDudeClass& dude = *getDataClass();
    IVelmarisApp* const app = IVelmarisApp::getInstance();
    // Without an app the screen is built with no theme.
    m_screen = engine::Ref<GenericScreen>(new GenericScreen(dude.quoteLayout, app ? app->getTheme() : nullptr));
    // The bubble and the visuals hang in the layout: without it the first quote would stop the game naming no file.
    checkLayout(*m_screen, layouts::kCharacterQuote.source(dude.name), dude.quoteLayout);
    // Every visual element starts hidden; startVisual shows the one that plays.
    for (const std::string& element : dude.visualElements) {
        m_screen->hideComponent(element);
    }
    container->addChild(m_screen.get());
    // Each press, release and wheel turn counts as activity and wakes him; without an engine
    // nothing is listened to.
    if (engine::gEngine) {
        engine::gEngine->leftDownSignal.connect(this, &MidasDude::onMouseButton);
        engine::gEngine->leftUpSignal.connect(this, &MidasDude::onMouseButton);
        engine::gEngine->rightDownSignal.connect(this, &MidasDude::onMouseButton);
        engine::gEngine->rightUpSignal.connect(this, &MidasDude::onMouseButton);
        engine::gEngine->wheelSignal.connect(this, &MidasDude::onMouseWheel);
    }
    // Needs m_screen, built above, to hang the bubble image in its attach group.
    setupQuoteBubble();
    // An empty name clears "sleep" and the idle time and chooses the desired state, so the first
    // chooseNextState has one to take.
    setCondition(std::string(), false);
    // With an empty queue and no state yet, isInState is false, so this always enters the in-state
    // state.
    chooseNextState();
}

void MidasDude::update(float dt) {
    updateSleepTimer(dt);
    // Positive only while a shown quote is timed; the states wait on m_quoteShowing, so hiding
    // here is what lets them move on.
    if (m_quoteTimer > 0.0f) {
        m_quoteTimer -= dt;
        if (m_quoteTimer <= 0.0f) {
            hideQuote();
        }
    }
    if (m_currentVisual) {
        // Held: a finished visual's listener may start another one.
        const engine::Ref<MidasDudeVisual> visual = m_currentVisual;
        visual->update(dt);
    }
    if (MidasDudeState* const state = m_stateMachine.getState()) {
        state->update(dt);
    }
    // A visual that finished and was not replaced this frame starts again: the pending pick from
    // the switch timer if there is one, else the last definition picked.
    if (!m_visualRunning) {
        startVisual(nullptr);
    }
}

void MidasDude::updateSleepTimer(float dt) {
    const float sleepTime = getDataClass()->sleepTime;
    const bool wasAsleep = m_idleTime >= sleepTime;
    IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
    IGameLevel* const level = manager ? manager->getCurrentLevel() : nullptr;
    // Idle time grows only while the current level plays normally; any other frame sets it back to
    // zero. With sleepTime 30 and dt 0.5, 29.8 becomes 30.3, asleep flips, and "sleep" is set
    // once.
    if (level && level->isPlayingNormally()) {
        m_idleTime += dt;
    } else {
        m_idleTime = 0.0f;
    }
    const bool asleep = m_idleTime >= sleepTime;
    if (asleep != wasAsleep) {
        if (asleep) {
            logGameEvent("character falls asleep");
        }
        setCondition(kSleepCondition, asleep);
    }
}

void MidasDude::setCondition(const std::string& name, bool on) {
    if (on) {
        m_conditions.insert(name);
    } else {
        m_conditions.erase(name);
    }
    // Any other condition counts as activity: "sleep" is erased directly, not through a recursive
    // setCondition, and the idle time restarts.
    if (name != kSleepCondition) {
        m_conditions.erase(kSleepCondition);
        m_idleTime = 0.0f;
    }
    chooseDesiredState();
}

void MidasDude::chooseDesiredState() {
    const MidasDudeClass& dude = *getDataClass();
    const std::vector<std::string>& priority = dude.statePriority;
    // The last name in the priority list ranks highest. With priority [a, b] and conditions {a,
    // b}, b wins; when the class has no state for b, a does.
    for (auto name = priority.rbegin(); name != priority.rend(); ++name) {
        if (!m_conditions.count(*name)) {
            continue;
        }
        if (const auto state = dude.states.find(*name); state != dude.states.end()) {
            m_desiredState = state->second;
            m_desiredStateName = *name;
            return;
        }
    }
    const auto base = dude.states.find(kBaseState);
    // A class without "__base" leaves the desired state null, though its name is still "__base".
    m_desiredState = base != dude.states.end() ? base->second : engine::Ref<MidasDudeStateClass>();
    m_desiredStateName = kBaseState;
}

void MidasDude::resetConditions() {
    m_conditions.clear();
    chooseDesiredState();
}

void MidasDude::resetIdle() {
    m_idleTime = 0.0f;
    // Only a present "sleep" is cleared, so the desired state is chosen again just when it
    // changes.
    if (m_conditions.count(kSleepCondition)) {
        setCondition(kSleepCondition, false);
    }
}

void MidasDude::onMouseActivity() {
    resetIdle();
}

void MidasDude::onMouseButton(const engine::Vector2<int>&) {
    onMouseActivity();
}

void MidasDude::onMouseWheel(const engine::Vector2<int>&, int) {
    onMouseActivity();
}

MidasDudeEventClass* MidasDude::findEvent(const std::string& name) const {
    if (m_activeState) {
        // An event of the active state overrides the class's event of the same name.
        if (const auto found = m_activeState->events.find(name); found != m_activeState->events.end()) {
            return found->second.get();
        }
    }
    const auto& events = getDataClass()->events;
    const auto found = events.find(name);
    return found != events.end() ? found->second.get() : nullptr;
}

void MidasDude::triggerEvent(const std::string& name) {
    // Empty names return before the wake-up; any other name wakes him even when it is unknown or
    // ignored.
    if (name.empty()) {
        return;
    }
    resetIdle();
    MidasDudeEventClass* const event = findEvent(name);
    if (!event || event->ignore) {
        return;
    }
    if (event->interrupt) {
        // The flag lets the current state or event leave while its visual still runs, and hiding
        // the quote removes the other wait; earlier queued events are dropped and only this one
        // stays.
        m_interrupted = true;
        hideQuote();
        m_eventQueue.clear();
    }
    m_eventQueue.push_back(QueuedEvent{name, engine::Ref<MidasDudeEventClass>(event)});
}

bool MidasDude::chooseNextState() {
    // Queued events always come first; taking one clears the interrupt flag.
    if (!m_eventQueue.empty()) {
        m_currentEvent = m_eventQueue.front().event;
        m_currentEventName = m_eventQueue.front().name;
        m_eventQueue.pop_front();
        m_interrupted = false;
        m_stateMachine.setState(&m_inEventState);
        return true;
    }
    // Staying in the same state returns false without re-entering it, so its visual and quote
    // timers keep going; leaving an event always re-enters, as isInState is false there.
    if (m_desiredState == m_activeState && m_desiredStateName == m_activeStateName && isInState()) {
        return false;
    }
    m_activeState = m_desiredState;
    m_activeStateName = m_desiredStateName;
    m_currentEvent = nullptr;
    m_currentEventName.clear();
    m_stateMachine.setState(&m_inStateState);
    return true;
}

MidasDudeVisual* MidasDude::createVisual(MidasDudeVisualClass* definition) {
    // One visual per definition, kept for the character's life; an unknown kind makes an image
    // visual.
    engine::Ref<MidasDudeVisual>& cached = m_visualCache[definition];
    if (!cached) {
        switch (definition->kind) {
        case MidasDudeVisualClass::kSlideShow:
            cached = engine::Ref<MidasDudeVisual>(new MidasDudeVisualSlideShow(definition, this));
            break;
        case MidasDudeVisualClass::kAnimation:
            cached = engine::Ref<MidasDudeVisual>(new MidasDudeVisualAnim(definition, this));
            break;
        default:
            cached = engine::Ref<MidasDudeVisual>(new MidasDudeVisualImage(definition, this));
            break;
        }
    }
    return cached.get();
}

void MidasDude::startVisual(MidasDudeVisualClass* definition) {
    engine::Ref<MidasDudeVisualClass> wanted(definition);
    if (!wanted) {
        // Null means the switch timer's pending pick, else the last definition; with neither,
        // nothing starts.
        wanted = m_pendingVisual ? m_pendingVisual : m_lastVisual;
    }
    if (!wanted) {
        return;
    }
    m_pendingVisual = nullptr;
    // The same definition restarts in place instead of hiding and showing.
    if (m_currentVisual && m_currentVisual->getDefinition() == wanted.get()) {
        m_currentVisual->restart();
        m_visualRunning = true;
        return;
    }
    if (m_currentVisual) {
        m_currentVisual->hide();
    }
    const engine::Ref<MidasDudeVisual> visual(createVisual(wanted.get()));
    // A cached visual may still be connected from an earlier use; disconnecting first keeps one
    // connection.
    visual->finishedSignal.disconnect(this);
    visual->finishedSignal.connect(this, &MidasDude::onVisualFinished);
    m_currentVisual = visual;
    visual->show();
    visual->restart();
    m_visualRunning = true;
}

void MidasDude::onVisualFinished() {
    m_visualRunning = false;
    // A switchWhenDone visual zeroes the switch timer, so the in-state update picks a pending
    // visual this frame and update's startVisual(nullptr) starts it.
    if (m_currentVisual && m_currentVisual->getDefinition()->switchWhenDone) {
        m_visualSwitchTimer = 0.0f;
    }
}

MidasDudeVisualClass* MidasDude::pickVisual(const WeightedRefTable<MidasDudeVisualClass>& visuals) {
    MidasDudeVisualClass* picked = nullptr;
    // One entry needs no draws; otherwise the fifth draw stands even when it repeats the last. An
    // empty table picks null and forgets the last definition.
    if (visuals.entries.size() == 1) {
        picked = visuals.entries.front().item.get();
    } else {
        for (int draw = 0; draw < kVisualDraws; ++draw) {
            picked = MidasDudeWeightedList::pickRandom(visuals);
            if (picked != m_lastVisual.get()) {
                break;
            }
        }
    }
    m_lastVisual = picked;
    return picked;
}

// ---- States ----

void MidasDude::MidasDudeInStateState::enter() {
    MidasDude& dude = *owner;
    MidasDudeStateClass* const state = dude.m_activeState.get();
    if (!state) {
        // A class without "__base" has nothing to show in its fallback state.
        printLog("MIDAS DUDE \"%s\" HAS NO STATE \"%s\"\n", dude.getDataClass()->name.c_str(),
                 dude.m_activeStateName.c_str());
        return;
    }
    // Half a period first: a quotePeriod of 10 gives the first quote after 5 s, then one every 10
    // s.
    dude.startVisual(dude.pickVisual(state->visuals));
    quoteTimer = state->quotePeriod * 0.5f;
    dude.m_visualSwitchTimer = state->visualSwitchPeriod;
}

void MidasDude::MidasDudeInStateState::update(float dt) {
    MidasDude& dude = *owner;
    if (!dude.m_quoteShowing) {
        // Left only once the visual is done, interrupted or weak, and never while a quote shows.
        const bool leavable = !dude.m_visualRunning || dude.m_interrupted ||
                              (dude.m_currentVisual && dude.m_currentVisual->getDefinition()->weak);
        // A state that stays keeps its timers running, so a weak visual never holds its quotes back.
        if (leavable && dude.chooseNextState()) {
            return;
        }
    }
    MidasDudeStateClass* const state = dude.m_activeState.get();
    if (!state) {
        return;
    }
    dude.m_visualSwitchTimer -= dt;
    if (dude.m_visualSwitchTimer <= 0.0f) {
        dude.m_visualSwitchTimer = state->visualSwitchPeriod;
        // The pick only waits as pending; it replaces the current visual when that one finishes.
        dude.m_pendingVisual = dude.pickVisual(state->visuals);
    }
    quoteTimer -= dt;
    if (quoteTimer <= 0.0f) {
        // The timer restarts even when showQuote shows nothing, as with quotes not allowed.
        quoteTimer = state->quotePeriod;
        dude.showQuote(MidasDudeWeightedList::pickRandom(state->quotes), dude.getDataClass()->quoteTime);
    }
}

void MidasDude::MidasDudeInEventState::enter() {
    MidasDude& dude = *owner;
    MidasDudeEventClass* const event = dude.m_currentEvent.get();
    if (!event) {
        return;
    }
    dude.showQuote(MidasDudeWeightedList::pickRandom(event->quotes), dude.getDataClass()->quoteTime);
    dude.startVisual(dude.pickVisual(event->visuals));
}

// Waits for the quote, then for the visual unless interrupted or weak; chooseNextState then always
// changes state.
void MidasDude::MidasDudeInEventState::update(float) {
    MidasDude& dude = *owner;
    if (dude.m_quoteShowing) {
        return;
    }
    if (dude.m_visualRunning && !dude.m_interrupted &&
        !(dude.m_currentVisual && dude.m_currentVisual->getDefinition()->weak)) {
        return;
    }
    dude.chooseNextState();
}
