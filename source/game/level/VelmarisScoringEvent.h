// VelmarisScoringEvent: the data-driven payout bundle fired by name at a position. It credits its points and shows
// effect screens, splats, sounds, coins, stars, messages and further scoring events, each after its own delay; while
// work is pending it holds itself on the engine's update signal.
#pragma once

#include "data/AbstractClassInstance.h"
#include "data/classes/HudInstrumentClasses.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Vector2.h"
#include "engine/sigslot.h"

#include <string>
#include <vector>

class IBaseDataClass;

namespace engine {
class Component;
class PersistKey;
struct UpdateContext;
} // namespace engine

class VelmarisScoringEvent : public VelmarisClassInstance<VelmarisScoringEventClass>,
                             public sigslot::HasSlots,
                             public engine::Object {
public:
    // Zero-delay sub-events fire inside their parent's fire; deeper chains than this are cut off (the loader
    // refuses cycles, this guards what it cannot see, such as a name that resolves in a later data set).
    static constexpr int kMaxNesting = 16;

    // One timed piece of work of the event. The event outlives its items, which it owns.
    class DelaySubItem : public engine::Object {
    public:
        DelaySubItem(VelmarisScoringEvent* event, float delay) : m_event(event), m_delay(delay) {}
        virtual ~DelaySubItem() = default;
        virtual void execute() = 0;
        // Counts the delay down and runs the item once it is not above 0; true when it ran.
        bool tick(float dt);

    protected:
        VelmarisScoringEvent* m_event;
        float m_delay;
    };
    class FX;
    class Sound;
    class SplatItem;
    class SubScoringEvent;
    class MessageItem;
    class Coin;
    class Star;

    explicit VelmarisScoringEvent(VelmarisScoringEventClass* dataClass);
    // Credits the amount unless it has been credited (or handed to a splat) already.
    ~VelmarisScoringEvent() override;

    // The instance factory of VelmarisScoringEventClass.
    static AbstractClassInstance* create(IBaseDataClass& dataClass, engine::PersistKey* key);
    static void registerFactory();

    // Called once by the game manager right after creation; nothing without a game manager.
    void fire(const engine::Vector2<float>& position, int value, const std::string& text, float multiplier);
    // Ends the running splats and effect screens early (firing their kill events); pending items still run.
    void kill();
    // Connected to the engine's update signal while the event holds itself.
    void update(engine::UpdateContext* context);
    // Fires the component's kill event at its scene position when it is still in the scene, then stops it.
    void onFxFinished(engine::Component* component);

    const engine::Vector2<float>& getPosition() const { return m_position; }
    int getAmount() const { return m_amount; }
    const std::string& getText() const { return m_text; }
    bool isCredited() const { return m_credited; }
    // Items still waiting for their delay.
    size_t getPendingCount() const { return m_pending.size(); }
    // Splats and effect screens the event still tracks.
    size_t getRunningCount() const { return m_splats.size() + m_effects.size(); }
    bool isHoldingItself() const { return m_holdingSelf; }

private:
    struct Running {
        engine::Ref<engine::Component> component;
        std::string killEvent;
    };

    void createItems();
    void tickPending(float dt);
    void track(std::vector<Running>& list, engine::Component* component, const std::string& killEvent);
    void onFxFinished(engine::Component* component, const std::string& killEvent);
    void releaseSelf();

    std::string m_text;
    int m_amount = 0;
    engine::Vector2<float> m_position;
    bool m_credited = false;
    bool m_holdingSelf = false;
    // In creation order (effects, sounds, splats, sub-events, messages, coins, stars), so items due in one tick run
    // in the order the data gives them and a seeded game draws its random offsets alike every time.
    std::vector<engine::Ref<DelaySubItem>> m_pending;
    std::vector<Running> m_splats;
    std::vector<Running> m_effects;
};
