// GameStats: a set of named game statistics (coins collected, the longest path, a level's time ...), each
// combining the values reported to it by its declared kind. The running game keeps one and each chapter one; both
// live in their persisted keys as "valuemap", in thousandths.
#pragma once

#include "data/AbstractClassInstance.h"
#include "data/classes/GameStatsClasses.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/sigslot.h"
#include "tools/SceneObjectMixin.h"

#include <map>
#include <string>

class IBaseDataClass;

// One statistic: its kind (the declaration's, in the class, which outlives the set) and its value.
class GameStat : public engine::Object {
public:
    explicit GameStat(const StatKind& kind);

    // Merges value by the kind; a kind outside the five is the fatal error "STAT COMBINER UNRECOGNIZED".
    void combine(float value);

    const StatKind& kind;
    float value;
};

class GameStats : public engine::Object,
                  public VelmarisPersistedClassInstance<GameStatsClass>,
                  public SceneObjectMixin,
                  public sigslot::HasSlots,
                  public IStatValues {
public:
    static constexpr const char* kValueMap = "valuemap";

    // Builds every declared statistic, applies the stored values and persists at once.
    GameStats(GameStatsClass* statsClass, engine::PersistKey* key);
    ~GameStats() override;

    // Nothing for an empty name; a name the class does not declare is the fatal error
    // "ERROR REQUESTED INVALID GAME STAT %s".
    void addValue(const std::string& name, float value);
    // The same fatal error for an undeclared name.
    float getValue(const std::string& name) const;
    // One save of "valuemap" with the key's digest; nothing without a key.
    void persist();
    // Every declared statistic at its start value, then the stored values; names the class no longer
    // declares are skipped with a log line and so dropped at the next persist.
    void restore();
    void createStat(const std::string& name, const StatKind& kind);

    // IStatValues: what the statistics screen counts up.
    float getStatValue(const std::string& name) const override { return getValue(name); }

    const std::map<std::string, engine::Ref<GameStat>>& getStats() const { return m_stats; }

    // A value's stored form: value x 1000 cut toward zero, held at the ends of the 32-bit integers (0 for NaN);
    // a value read back from thousandths stores the same thousandths again.
    static int toThousandths(float value);
    // The float nearest stored / 1000.
    static float fromThousandths(int stored);

    // The instance factory of GameStatsClass: a new set (count 0).
    static AbstractClassInstance* create(IBaseDataClass& dataClass, engine::PersistKey* key);
    static void registerFactory();

private:
    std::map<std::string, engine::Ref<GameStat>> m_stats;
};
