// PathLengthMeter: rewards long unlocks. Every counted cell adds a level to the current tier; a full tier hands over
// to the next, a full last tier grows stars; between counts the meter drains tier by tier (faster while sirens
// sing). The current tier names the cell class spawned at path endpoints. The level owns and drives it.
#pragma once

#include "data/AbstractClassInstance.h"
#include "data/classes/HudInstrumentClasses.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Vector2.h"
#include "engine/sigslot.h"
#include "game/level/INormalGameLevel.h"
#include "tools/SceneObjectMixin.h"

#include <set>
#include <string>
#include <vector>

class IBaseDataClass;
class IGameCell;
class PathLengthMeter;
class ThemedImage;

namespace engine {
class PersistKey;
}

// One tier of the meter: its level images in its own container, and how far it is filled and drained.
class PLMTierInstance : public SceneObjectMixin, public engine::Object {
public:
    PLMTierInstance(const PathLengthMeterTierDef& tierClass, PathLengthMeter* meter, bool last);

    // One more level; false (and nothing added) when the tier was full already.
    bool addStep();
    // The tier becomes current: its first level, its character event and its tooltip.
    void begin();
    // Drains by amount of time; false once the tier is (or has just become) empty.
    bool decay(float amount);
    // One level less, with the drain sound; false when the tier was empty.
    bool removeStep();
    void clear();
    // Pulsing level images relax toward scale 1.
    void updatePulses(float dt);
    void playSpawnSound();

    const PathLengthMeterTierDef& getTierClass() const { return m_tierClass; }
    // The highest filled level, -1 when the tier is empty.
    int getLevel() const { return m_level; }
    int getLevelCount() const { return m_levelCount; }
    bool isFull() const { return m_level >= m_levelCount - 1; }
    float getDrainValue() const { return m_drainValue; }
    // The image of a level, null when the level is empty or has none.
    ThemedImage* getLevelImage(int level) const;

private:
    const PathLengthMeterTierDef& m_tierClass;
    PathLengthMeter* m_meter;
    bool m_last;
    std::vector<engine::Ref<ThemedImage>> m_levelImages;
    float m_drainValue = 0.0f;
    int m_levelCount;
    int m_level = -1;
};

class PathLengthMeter : public VelmarisClassInstance<PathLengthMeterClass>,
                        public SceneObjectMixin,
                        public engine::Object,
                        public sigslot::HasSlots,
                        public IPathLengthMeter {
public:
    // The endpoint class of a meter without a current tier.
    static constexpr const char* kFallbackSpawnClass = "copperendpoint";

    // A class without tiers is a data error naming it.
    explicit PathLengthMeter(PathLengthMeterClass* dataClass);
    ~PathLengthMeter() override;

    // The instance factory of PathLengthMeterClass.
    static AbstractClassInstance* create(IBaseDataClass& dataClass, engine::PersistKey* key);
    static void registerFactory();

    // Every frame of play: the drain (while running, and for singing sirens always), then the pulses.
    void update(float dt);
    // The level counted a cell: a level on the current tier, else the next tier begins, or the maximum.
    void countCell();
    // The full last tier is counted again: its top ding, and once per drain the stars and the character event.
    void reachMax();
    // The cell class the level spawns at path endpoints; plays the tier's spawn sound.
    std::string getSpawnClass();
    // The level sets it every frame of play; "levelcoolingdown" and the end of play clear it.
    void setRunning(bool running) { m_running = running; }
    bool isRunning() const { return m_running; }
    bool isMaxReached() const { return m_maxReached; }
    void setMaxReached() { m_maxReached = true; }
    // The level's singing cells (sirens), each draining the meter "sirensongmult" times as fast as time.
    void addMeterCell(IGameCell* cell) { m_singingCells.insert(cell); }
    void removeMeterCell(IGameCell* cell) { m_singingCells.erase(cell); }
    size_t getSingingCount() const { return m_singingCells.size(); }
    // The ding of the last step, which the level replays on request.
    const std::string& getSoundName() const { return m_soundName; }
    float getSoundPitch() const { return m_soundPitch; }
    void setSound(const std::string& name, float pitch);
    // Scoring events of a full tier, at a screen point with the tier's bonus as their value.
    void fireTierScoreEvent(const std::string& names, const engine::Vector2<float>& position, int value);

    PLMTierInstance* getCurrentTier() const;
    int getCurrentTierIndex() const { return m_current; }
    int getTierCount() const { return static_cast<int>(m_tiers.size()); }
    PLMTierInstance* getTier(int index) const { return m_tiers[static_cast<size_t>(index)].get(); }
    float getDrainAccumulator() const { return m_accumulator; }

    // IPathLengthMeter
    engine::Vector2<float> getSceneCenter() override { return SceneObjectMixin::getSceneCenter(); }
    bool isLastTierFull() override;

private:
    void onLevelCoolingDown() { m_running = false; }

    std::vector<engine::Ref<PLMTierInstance>> m_tiers;
    int m_current = 0;
    bool m_running = true;
    bool m_maxReached = false;
    bool m_maxEventFired = false;
    std::string m_soundName;
    float m_soundPitch = 1.0f;
    std::set<IGameCell*> m_singingCells;
    // Seconds of drain waiting; negative while a fall back to a lower tier pauses.
    float m_accumulator = 0.0f;
};
