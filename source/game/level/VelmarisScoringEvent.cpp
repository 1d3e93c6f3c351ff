// The scoring event: its items, the fire that makes and starts them, the frame update while work is pending, the
// kill of its visible effects and the crediting of its amount when it ends.
#include "game/level/VelmarisScoringEvent.h"

#include "data/ClassNameOf.h"
#include "data/InstanceFactoryRegistry.h"
#include "data/MessageMap.h"
#include "data/PrintLog.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Rect.h"
#include "engine/UpdateContext.h"
#include "game/IGameAppServices.h"
#include "game/progression/IVelmarisGameMgr.h"
#include "game/shell/ShellFunctions.h"
#include "tools/IVelmarisApp.h"
#include "tools/Splat.h"

#include <algorithm>

namespace {

// Nested fires on the stack right now: zero-delay sub-events fire inside their parent's fire. Main thread only.
int s_fireDepth = 0;

// Counts the fire currently on the stack for as long as the guard lives. Copying is deleted so
// that each increment has exactly one matching decrement.
class FireDepth {
public:
    FireDepth() { ++s_fireDepth; }
    ~FireDepth() { --s_fireDepth; }
    FireDepth(const FireDepth&) = delete;
    FireDepth& operator=(const FireDepth&) = delete;
};

// Hands points to the game manager. With no manager the points are dropped, and nothing records
// that they were lost.
void creditScore(int points) {
    if (IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance()) {
        manager->addScore(points);
    }
}

} // namespace

// ---- items

bool VelmarisScoringEvent::DelaySubItem::tick(float dt) {
    // Example: with a delay of 0.5, a tick of 0.3 leaves 0.2 and returns false, and the next tick
    // of 0.3 leaves -0.1 and runs the item. A delay of 0 runs during fire's own tick of 0.
    m_delay -= dt;
    if (m_delay > 0.0f) {
        return false;
    }
    // The item runs only once: the caller drops it from the pending list as soon as this returns
    // true.
    execute();
    return true;
}

class VelmarisScoringEvent::FX : public DelaySubItem {
public:
    FX(VelmarisScoringEvent* event, const ScoringEventEntry& entry)
        : DelaySubItem(event, entry.delay), m_entry(entry) {}
    void execute() override {
        IGameAppServices* const services = IGameAppServices::getInstance();
        engine::Component* const effect =
            services ? showFxScreenAt(*services, nullptr, m_entry.name, m_event->m_position + m_entry.offset) : nullptr;
        if (!effect) {
            return;
        }
        // Tracked so that update waits for the effect screen to finish and kill can stop it early
        // and fire its kill event.
        m_event->track(m_event->m_effects, effect, m_entry.killEvent);
    }

private:
    const ScoringEventEntry& m_entry;
};

class VelmarisScoringEvent::Sound : public DelaySubItem {
public:
    Sound(VelmarisScoringEvent* event, const ScoringEventEntry& entry)
        : DelaySubItem(event, entry.delay), m_entry(entry) {}
    void execute() override {
        if (IVelmarisApp* const app = IVelmarisApp::getInstance()) {
            app->playSound(m_entry.name, 1.0f, 1.0f);
        }
    }

private:
    const ScoringEventEntry& m_entry;
};

class VelmarisScoringEvent::SplatItem : public DelaySubItem {
public:
    SplatItem(VelmarisScoringEvent* event, const ScoringEventEntry& entry)
        : DelaySubItem(event, entry.delay), m_entry(entry) {}
    // The first splat made while the amount is not credited carries it and the score callback; every other splat
    // only shows it.
    void execute() override {
        IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
        if (!manager) {
            return;
        }
        // The amount goes out through a splat's callback only while neither the event nor an
        // earlier splat has credited it; instantPoints sets m_credited at fire, so those splats
        // only show the number.
        const bool carries = !m_event->m_credited;
        Splat* const splat = manager->spawnSplat(m_entry.name, m_event->m_position + m_entry.offset,
                                                 carries ? Splat::Callback(&creditScore) : Splat::Callback(),
                                                 m_event->m_text, m_event->m_amount);
        if (!splat) {
            return;
        }
        // Set only after a splat exists, and set even for a non-carrying splat. A failed spawn
        // leaves the amount for the next splat or the destructor, and a carrying splat stops the
        // destructor crediting it twice.
        m_event->m_credited = true;
        // A positive override replaces both the total and the remaining life, so the splat
        // restarts its full span at the new length; 0 or less keeps the splat's own lifetime.
        if (m_entry.overrideLifetime > 0.0f) {
            splat->life = m_entry.overrideLifetime;
            splat->remainingLife = m_entry.overrideLifetime;
        }
        m_event->track(m_event->m_splats, splat, m_entry.killEvent);
    }

private:
    const ScoringEventEntry& m_entry;
};

class VelmarisScoringEvent::SubScoringEvent : public DelaySubItem {
public:
    SubScoringEvent(VelmarisScoringEvent* event, const ScoringEventEntry& entry)
        : DelaySubItem(event, entry.delay), m_entry(entry) {}
    // The offset is the point itself: the event's own position is not added.
    void execute() override {
        IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
        if (!manager) {
            return;
        }
        // s_fireDepth counts only fires nested synchronously through zero-delay sub-events. A
        // delayed sub-event fires from update, outside any fire, so its chain starts counting
        // again from its own fire.
        if (s_fireDepth >= kMaxNesting) {
            printLog("SCORING EVENT %s: SUB-EVENT %s NOT FIRED, EVENTS NESTED MORE THAN %d DEEP\n",
                     m_event->getDataClass()->name.c_str(), m_entry.name.c_str(), kMaxNesting);
            return;
        }
        // A sub-event gets value 0 and no text, so its amount comes from its own class data alone.
        manager->fireScoringEvent(m_entry.name, m_entry.offset, 0, std::string());
    }

private:
    const ScoringEventEntry& m_entry;
};

class VelmarisScoringEvent::MessageItem : public DelaySubItem {
public:
    MessageItem(VelmarisScoringEvent* event, const ScoringEventEntry& entry)
        : DelaySubItem(event, entry.delay), m_entry(entry) {}
    void execute() override {
        if (IGameAppServices* const services = IGameAppServices::getInstance()) {
            dispatchMessage(m_entry.name, services->getMessageMap());
        }
    }

private:
    const ScoringEventEntry& m_entry;
};

class VelmarisScoringEvent::Coin : public DelaySubItem {
public:
    Coin(VelmarisScoringEvent* event, const ScoringEventCoinDef& coin)
        : DelaySubItem(event, coin.delay), m_coin(coin) {}
    void execute() override {
        IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
        if (!manager) {
            return;
        }
        // The coin lands at the event position plus its fixed offset plus a random part drawn from
        // randomOffsetRadius, drawn anew each time the item runs.
        const engine::Vector2<float> where =
            m_event->m_position + m_coin.offset + engine::getRandomDirection(m_coin.randomOffsetRadius);
        manager->throwCoin(m_coin.animation, m_coin.value, where, m_coin.startScale, m_coin.coinEffect);
    }

private:
    const ScoringEventCoinDef& m_coin;
};

class VelmarisScoringEvent::Star : public DelaySubItem {
public:
    Star(VelmarisScoringEvent* event, const ScoringEventStarDef& star)
        : DelaySubItem(event, star.delay), m_star(star) {}
    void execute() override {
        IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
        if (!manager) {
            return;
        }
        const engine::Vector2<float> where =
            m_event->m_position + m_star.offset + engine::getRandomDirection(m_star.randomOffsetRadius);
        manager->addStar(m_star.startScale, m_star.velocity, where);
    }

private:
    const ScoringEventStarDef& m_star;
};

// ---- the event

VelmarisScoringEvent::VelmarisScoringEvent(VelmarisScoringEventClass* dataClass) : VelmarisClassInstance(dataClass) {}

// Covers the case where no splat took the amount, for example when the data lists no splats or
// every spawn failed.
VelmarisScoringEvent::~VelmarisScoringEvent() {
    if (!m_credited) {
        creditScore(m_amount);
    }
}

AbstractClassInstance* VelmarisScoringEvent::create(IBaseDataClass& dataClass, engine::PersistKey*) {
    // Any other data class gets no instance: the factory returns null instead.
    auto* const eventClass = dynamic_cast<VelmarisScoringEventClass*>(&dataClass);
    return eventClass ? new VelmarisScoringEvent(eventClass) : nullptr;
}

void VelmarisScoringEvent::registerFactory() {
    InstanceFactoryRegistry::instance().registerFactory(classNameOf<VelmarisScoringEventClass>(),
                                                        &VelmarisScoringEvent::create);
}

void VelmarisScoringEvent::fire(const engine::Vector2<float>& position, int value, const std::string& text,
                                float multiplier) {
    IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
    if (!manager) {
        return;
    }
    // Keeps the depth raised through createItems and the first tickPending, which is where
    // zero-delay sub-events fire.
    const FireDepth depth;
    const VelmarisScoringEventClass& eventClass = *getDataClass();
    // The scatter is drawn as whole numbers inside randomOffsetBounds and is added together with
    // the class offset. Example: a position of (100, 50), a scatter of (3, -2) and an offset of
    // (0, 10) give (103, 58).
    const engine::Vector2<int> scatter = eventClass.randomOffsetBounds.getRandomPoint();
    m_position = position + engine::Vector2<float>(static_cast<float>(scatter.x), static_cast<float>(scatter.y)) +
                 eventClass.offset;
    m_amount = eventClass.getAmount(value, multiplier);
    // With instantPoints the amount is added here, and the destructor and splats must not add it
    // again.
    m_credited = eventClass.instantPoints;
    m_text = text;
    if (eventClass.instantPoints) {
        manager->addScore(m_amount);
    }
    createItems();
    // Runs every item whose delay is not above 0 straight away, within this call.
    tickPending(0.0f);
    // Only items still pending make the event hold a reference to itself and listen for updates.
    // If every item ran at once, nothing holds the event, even if it has splats or effects
    // running. Without an engine, items left pending run only if something else calls update.
    if (!m_pending.empty() && !m_holdingSelf && engine::gEngine) {
        m_holdingSelf = true;
        addRef();
        engine::gEngine->updateSignal.connect(this, &VelmarisScoringEvent::update);
    }
}

void VelmarisScoringEvent::createItems() {
    const VelmarisScoringEventClass& eventClass = *getDataClass();
    for (const ScoringEventEntry& entry : eventClass.effects) {
        m_pending.emplace_back(new FX(this, entry));
    }
    for (const ScoringEventEntry& entry : eventClass.sounds) {
        m_pending.emplace_back(new Sound(this, entry));
    }
    for (const ScoringEventEntry& entry : eventClass.splats) {
        m_pending.emplace_back(new SplatItem(this, entry));
    }
    for (const ScoringEventEntry& entry : eventClass.subEvents) {
        m_pending.emplace_back(new SubScoringEvent(this, entry));
    }
    for (const ScoringEventEntry& entry : eventClass.messages) {
        m_pending.emplace_back(new MessageItem(this, entry));
    }
    for (const ScoringEventCoinDef& coin : eventClass.coins) {
        m_pending.emplace_back(new Coin(this, coin));
    }
    for (const ScoringEventStarDef& star : eventClass.stars) {
        m_pending.emplace_back(new Star(this, star));
    }
}

void VelmarisScoringEvent::tickPending(float dt) {
    std::vector<engine::Ref<DelaySubItem>> due;
    // Swapping empties m_pending, so the loop refills it with just the items that are not yet due,
    // in their original order. The local list keeps every item alive while it runs.
    due.swap(m_pending);
    for (const engine::Ref<DelaySubItem>& item : due) {
        if (!item->tick(dt)) {
            m_pending.push_back(item);
        }
    }
}

void VelmarisScoringEvent::track(std::vector<Running>& list, engine::Component* component,
                                 const std::string& killEvent) {
    list.push_back({component, killEvent});
}

void VelmarisScoringEvent::update(engine::UpdateContext* context) {
    // A null context counts as a zero-length frame: items with a delay of 0 or less still run.
    tickPending(context ? context->dt : 0.0f);
    // Finished splats and effects are dropped here, and that is the only place they are removed;
    // onFxFinished stops a component but leaves it in its list.
    for (std::vector<Running>* list : {&m_splats, &m_effects}) {
        list->erase(std::remove_if(list->begin(), list->end(),
                                   [](const Running& running) { return running.component->isFinished(); }),
                    list->end());
    }
    // The event lets go of itself only when no timed item is left and no splat or effect is still
    // running.
    if (m_pending.empty() && m_splats.empty() && m_effects.empty()) {
        releaseSelf();
    }
}

// Does nothing unless fire took the hold, so repeated calls after the last update cannot release
// the event twice.
void VelmarisScoringEvent::releaseSelf() {
    if (!m_holdingSelf) {
        return;
    }
    m_holdingSelf = false;
    if (engine::gEngine) {
        // The event disconnects before it releases, so the signal never calls into an object that
        // release may have just destroyed.
        engine::gEngine->updateSignal.disconnect(this);
    }
    // May destroy the event, which credits its amount then: nothing of it is touched afterwards.
    release();
}

void VelmarisScoringEvent::kill() {
    // Kill events may fire further events; the lists are taken first so nothing added meanwhile is lost or repeated.
    std::vector<Running> splats;
    std::vector<Running> effects;
    splats.swap(m_splats);
    effects.swap(m_effects);
    for (const std::vector<Running>* list : {&splats, &effects}) {
        for (const Running& running : *list) {
            onFxFinished(running.component.get(), running.killEvent);
        }
    }
}

// Looks up the kill event the component was tracked with. A component this event does not track is
// still stopped, but with no kill event.
void VelmarisScoringEvent::onFxFinished(engine::Component* component) {
    for (const std::vector<Running>* list : {&m_splats, &m_effects}) {
        for (const Running& running : *list) {
            if (running.component.get() == component) {
                onFxFinished(component, running.killEvent);
                return;
            }
        }
    }
    // Reached only for a component found in neither list.
    onFxFinished(component, std::string());
}

void VelmarisScoringEvent::onFxFinished(engine::Component* component, const std::string& killEvent) {
    IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
    // A kill event fires only when one is set and the component is still in the scene. It fires at
    // the component's offset to the scene root, with value 0 and no text.
    if (manager && !killEvent.empty() && component->isInScene()) {
        manager->fireScoringEvent(killEvent, component->getOffsetTo(nullptr), 0, std::string());
    }
    // The component is stopped in every case, even when no kill event fires; update removes it
    // from its list once it reports finished.
    component->stop();
}
