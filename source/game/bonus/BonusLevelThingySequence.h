// BonusLevelThingySequence: the play of a bonus level, a timed script of spawn events. Each event makes a thingy at
// an item of the level screen; every press and release of a mouse button is a click for the thingies; the clicked
// and total counts decide the level's result. It is done when every event has fired and every thingy has finished.
#pragma once

#include "data/AbstractClassInstance.h"
#include "data/classes/BonusLevelClasses.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Vector2.h"
#include "engine/sigslot.h"
#include "tools/SceneObjectMixin.h"

#include <map>
#include <vector>

class BonusLevelThingy;
class IBaseDataClass;
class IBonusGameLevel;

namespace engine {
class Component;
class Path;
class PersistKey;
} // namespace engine

class BonusLevelThingySequence : public VelmarisClassInstance<BonusLevelThingySequenceClass>,
                                 public SceneObjectMixin,
                                 public sigslot::HasSlots,
                                 public engine::Object {
public:
    // Landings count the clicked thingies up to this many.
    static constexpr int kMaxClicked = 99;

    // Listens to both mouse buttons going down and up from here on.
    explicit BonusLevelThingySequence(BonusLevelThingySequenceClass* sequenceClass);
    ~BonusLevelThingySequence() override;

    // The instance factory of BonusLevelThingySequenceClass.
    static AbstractClassInstance* create(IBaseDataClass& dataClass, engine::PersistKey* key);
    static void registerFactory();

    // The level whose screen the thingies start from; not counted.
    void setLevel(IBonusGameLevel* level) { m_level = level; }
    IBonusGameLevel* getLevel() const { return m_level; }
    // How fast the script's clock runs against real time; the thingies live in real seconds whatever it is.
    void setTimeMultiplier(float multiplier) { m_timeMultiplier = multiplier; }
    float getTimeMultiplier() const { return m_timeMultiplier; }

    // One frame: the events that have come due spawn in their order, then every thingy updates. True when the
    // script has run out and no thingy is left.
    bool update(float dt);
    // Makes a thingy of the class at the attach item (a component of the level screen, or a thingy that changes),
    // starting the path there. A star goes to the click-frenzy meter at once and is not kept (null).
    BonusLevelThingy* spawnThingy(engine::Component* attach, engine::Path* path, BonusLevelThingyClass* thingyClass,
                                  bool secondary, int otherHits);
    // The class of that name in the sequence's class, or null.
    BonusLevelThingyClass* findThingyClass(const std::string& name) const;
    // The level screen's clicked-count item shows the clicked count.
    void updateClickedText();
    // Events not yet spawned.
    int getRemainingEventCount() const;
    // A press or release at a client point: the first thingy hit in spawn order is the primary hit, every further
    // one a secondary hit that changes without scoring its own follow-up.
    void onMouseButton(const engine::Vector2<int>& point);
    // Where a component of the scene stands in the sequence's own space, in which the thingies stand and fly.
    engine::Vector2<float> placeOf(engine::Component* component) const;

    // One up (at most 99) for a good landing, one down (at least 0) for a nasty one.
    void countLanding(bool nasty);
    int getClickedCount() const { return m_clicked; }
    void setClickedCount(int count) { m_clicked = count; }
    int getTotalCount() const { return m_total; }
    float getClock() const { return m_clock; }
    const std::vector<engine::Ref<BonusLevelThingy>>& getThingies() const { return m_thingies; }

private:
    void spawnEvent(const BonusLevelThingyEvent& event);

    IBonusGameLevel* m_level = nullptr;
    float m_clock = 0.0f;
    float m_timeMultiplier = 1.0f;
    std::map<float, std::vector<engine::Ref<BonusLevelThingyEvent>>>::const_iterator m_nextEvent;
    std::vector<engine::Ref<BonusLevelThingy>> m_thingies;
    int m_clicked = 0;
    int m_total = 0;
};
