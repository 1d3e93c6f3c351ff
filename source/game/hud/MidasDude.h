// MidasDude: the character beside the board who comments on play. He stands in a looping state chosen from named
// conditions, plays one-shot reactions to named events, now and then says a quote in a bubble composed around its
// text, and dozes off when the player has been idle. What he shows and says is all his data class's.
#pragma once

#include "data/AbstractClassInstance.h"
#include "data/classes/CharacterClasses.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "engine/Vector2.h"
#include "engine/sigslot.h"
#include "tools/SceneObjectMixin.h"
#include "tools/StaticState.h"

#include <deque>
#include <map>
#include <set>
#include <string>

class GenericScreen;
class IBaseDataClass;
class MidasDudeVisual;
class TextItem;

namespace engine {
class Image;
class PersistKey;
class Surface;
} // namespace engine

// Weighted picks over a table of cumulative weights.
struct MidasDudeWeightedList {
    // None without entries; the only entry when there is one; else the first entry whose cumulative weight is at
    // least a uniform draw over the total.
    template <typename T>
    static T* pickRandom(const WeightedRefTable<T>& table);
};

class MidasDude : public VelmarisClassInstance<MidasDudeClass>,
                  public SceneObjectMixin,
                  public sigslot::HasSlots,
                  public engine::Object {
public:
    class MidasDudeState : public StaticState<MidasDude> {};
    // Standing in the active state: its visuals switch and its quotes come on their periods.
    class MidasDudeInStateState : public MidasDudeState {
    public:
        void enter() override;
        void update(float dt) override;
        float quoteTimer = 0.0f;
    };
    // Playing the current event's reaction until its visual and quote are done.
    class MidasDudeInEventState : public MidasDudeState {
    public:
        void enter() override;
        void update(float dt) override;
    };

    // The bubble composed around a quote's text: its surface (null for an empty text) and where the text goes
    // relative to the bubble image.
    struct QuoteBubble {
        engine::Ref<engine::Surface> surface;
        engine::Vector2<float> textOffset{0.0f, 0.0f};
    };

    explicit MidasDude(MidasDudeClass* dataClass);
    ~MidasDude() override;

    // The instance factory of MidasDudeClass.
    static AbstractClassInstance* create(IBaseDataClass& dataClass, engine::PersistKey* key);
    static void registerFactory();

    // Builds the character screen into his scene container, listens to the mouse, sets up the quote bubble and
    // takes his first state. Once, after creation.
    void attach();
    // Per frame: the sleep timer, the quote's time, the visual, the state, and a finished visual started again.
    void update(float dt);
    // Adds or removes a condition and chooses the desired state again; any name but "sleep" also wakes him.
    void setCondition(const std::string& name, bool on);
    // No conditions; the desired state becomes "__base".
    void resetConditions();
    // Queues the reaction of that name (the active state's event first, then the class's); unknown names and
    // "ignore" events change nothing, an "interrupt" event drops the bubble and the queue first.
    void triggerEvent(const std::string& name);
    // Clears "sleep" and the idle time.
    void resetIdle();
    // Any mouse press, release or wheel turn.
    void onMouseActivity();
    // Set by the game manager every frame: quotes show only while no tooltip does.
    void setQuotesAllowed(bool allowed) { m_quotesAllowed = allowed; }
    bool areQuotesAllowed() const { return m_quotesAllowed; }

    // The quote bubble.
    void setupQuoteBubble();
    // Shows the quote's game string in its bubble for that many seconds and plays its sound; nothing without a
    // quote or while quotes are not allowed. A text that cannot be shown is fatal.
    void showQuote(MidasDudeQuote* quote, float seconds);
    void hideQuote();
    // Left cap, n = ceil(text width / filler width) filler pieces and right cap, stretched vertically when the
    // text is taller than the parts, shaded by the effect image when there is one.
    QuoteBubble composeQuoteBubble(TextItem* textItem);

    // Visuals.
    // The cached visual of the definition, made on first use.
    MidasDudeVisual* createVisual(MidasDudeVisualClass* definition);
    // Null: the pending definition, else the last one. Restarts the current visual when it is the definition's.
    void startVisual(MidasDudeVisualClass* definition);
    void onVisualFinished();
    // One definition of the list, a different one from the last when five draws can find it.
    MidasDudeVisualClass* pickVisual(const WeightedRefTable<MidasDudeVisualClass>& visuals);
    // The next queued event, else the desired state when it is not the one shown; false when nothing changes.
    bool chooseNextState();

    // What the HUD, the visuals and tests read.
    GenericScreen* getScreen() const { return m_screen.get(); }
    bool hasCondition(const std::string& name) const { return m_conditions.count(name) != 0; }
    const std::set<std::string>& getConditions() const { return m_conditions; }
    // Names of the state chosen by the conditions and of the state shown; empty before the first choice, and for
    // a state the class does not define.
    const std::string& getDesiredStateName() const { return m_desiredStateName; }
    const std::string& getActiveStateName() const { return m_activeStateName; }
    MidasDudeStateClass* getActiveState() const { return m_activeState.get(); }
    // The event being played (null in a state) and its name.
    MidasDudeEventClass* getCurrentEvent() const { return m_currentEvent.get(); }
    const std::string& getCurrentEventName() const { return m_currentEventName; }
    size_t getQueuedEventCount() const { return m_eventQueue.size(); }
    bool isInEvent() const { return m_stateMachine.getState() == &m_inEventState; }
    bool isInState() const { return m_stateMachine.getState() == &m_inStateState; }
    MidasDudeVisual* getCurrentVisual() const { return m_currentVisual.get(); }
    MidasDudeVisualClass* getLastVisualDefinition() const { return m_lastVisual.get(); }
    bool isVisualRunning() const { return m_visualRunning; }
    bool isQuoteShowing() const { return m_quoteShowing; }
    TextItem* getQuoteTextItem() const { return m_quoteTextItem; }
    engine::Image* getBubbleImage() const { return m_bubbleImage.get(); }
    float getIdleTime() const { return m_idleTime; }

private:
    struct QueuedEvent {
        std::string name;
        engine::Ref<MidasDudeEventClass> event;
    };

    void updateSleepTimer(float dt);
    // Scans the priority list from its highest name down for a present condition with a state.
    void chooseDesiredState();
    MidasDudeEventClass* findEvent(const std::string& name) const;
    void onMouseButton(const engine::Vector2<int>& point);
    void onMouseWheel(const engine::Vector2<int>& point, int delta);
    // Each bubble part, anchored at its upper left; a part whose size would make the composition loop for ever or
    // divide by zero is a data error.
    engine::Surface* bubblePart(const std::string& name, bool filler);

    engine::Ref<GenericScreen> m_screen;
    std::set<std::string> m_conditions;
    engine::Ref<MidasDudeStateClass> m_desiredState;
    engine::Ref<MidasDudeStateClass> m_activeState;
    std::string m_desiredStateName;
    std::string m_activeStateName;
    std::deque<QueuedEvent> m_eventQueue;
    engine::Ref<MidasDudeEventClass> m_currentEvent;
    std::string m_currentEventName;

    engine::Ref<MidasDudeVisual> m_currentVisual;
    std::map<MidasDudeVisualClass*, engine::Ref<MidasDudeVisual>> m_visualCache;
    engine::Ref<MidasDudeVisualClass> m_pendingVisual;
    engine::Ref<MidasDudeVisualClass> m_lastVisual;
    bool m_visualRunning = false;
    float m_visualSwitchTimer = 0.0f;

    bool m_quoteShowing = false;
    float m_quoteTimer = 0.0f;
    bool m_quotesAllowed = true;
    // Counted by the screen's registry, which lives as long as the character.
    TextItem* m_quoteTextItem = nullptr;
    engine::Ref<engine::Surface> m_bubbleLeft;
    engine::Ref<engine::Surface> m_bubbleRight;
    engine::Ref<engine::Surface> m_bubbleFiller;
    engine::Ref<engine::Surface> m_bubbleEffect;
    engine::Ref<engine::Image> m_bubbleImage;

    bool m_interrupted = false;
    float m_idleTime = 0.0f;

    MidasDudeInStateState m_inStateState;
    MidasDudeInEventState m_inEventState;
    StaticStateMachine<MidasDudeState> m_stateMachine{this};
};

template <typename T>
T* MidasDudeWeightedList::pickRandom(const WeightedRefTable<T>& table) {
    if (table.entries.empty()) {
        return nullptr;
    }
    if (table.entries.size() == 1) {
        return table.entries.front().item.get();
    }
    const float r =
        static_cast<float>(engine::rand()) * (1.0f / static_cast<float>(engine::kRandMax)) * table.totalWeight;
    for (const auto& entry : table.entries) {
        if (entry.cumulativeWeight >= r) {
            return entry.item.get();
        }
    }
    // Rounding in the running total can leave the draw just above it.
    return table.entries.back().item.get();
}
