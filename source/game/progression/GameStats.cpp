// GameStats. The stored form keeps three decimals; a value beyond what thousandths of a 32-bit integer hold is
// stored at the nearest end rather than wrapping round into a wrong sign.
#include "game/progression/GameStats.h"

#include "data/ClassNameOf.h"
#include "data/InstanceFactoryRegistry.h"
#include "data/PrintLog.h"
#include "engine/ErrorReport.h"
#include "engine/PersistKey.h"
#include "engine/PersistSave.h"

#include <climits>
#include <cmath>

namespace {

bool isKnownKind(StatKind kind) {
    const int number = static_cast<int>(kind);
    return number >= 0 && number <= static_cast<int>(StatKind::Increment);
}

} // namespace

GameStat::GameStat(const StatKind& kind) : kind(kind), value(statStartValue(kind)) {}

void GameStat::combine(float reported) {
    if (!isKnownKind(kind)) {
        fatalErrorf("STAT COMBINER UNRECOGNIZED");
    }
    value = combineStat(kind, value, reported);
}

GameStats::GameStats(GameStatsClass* statsClass, engine::PersistKey* key)
    : VelmarisPersistedClassInstance<GameStatsClass>(statsClass, key) {
    restore();
    persist();
}

GameStats::~GameStats() = default;

void GameStats::createStat(const std::string& name, const StatKind& kind) {
    m_stats[name] = new GameStat(kind);
}

void GameStats::restore() {
    m_stats.clear();
    for (const auto& [name, kind] : getDataClass()->statKinds) {
        createStat(name, kind);
    }
    engine::PersistKey* const key = getPersistKey();
    if (!key) {
        return;
    }
    std::map<std::string, int> stored;
    key->readIntMap(kValueMap, stored);
    for (const auto& [name, thousandths] : stored) {
        const auto stat = m_stats.find(name);
        if (stat == m_stats.end()) {
            printLog("Stored statistic \"%s\" skipped: the statistics class \"%s\" no longer declares it\n",
                     name.c_str(), getDataClass()->name.c_str());
            continue;
        }
        stat->second->value = fromThousandths(thousandths);
    }
}

void GameStats::persist() {
    engine::PersistKey* const key = getPersistKey();
    if (!key) {
        return;
    }
    std::map<std::string, int> stored;
    for (const auto& [name, stat] : m_stats) {
        stored[name] = toThousandths(stat->value);
    }
    engine::PersistSave save(key);
    key->writeIntMap(kValueMap, stored);
    key->updateVerifyDigest();
    if (!save.commit()) {
        printLog("The statistics \"%s\" could not be saved; the store keeps the earlier values\n",
                 key->getName().c_str());
    }
}

void GameStats::addValue(const std::string& name, float value) {
    if (name.empty()) {
        return;
    }
    const auto stat = m_stats.find(name);
    if (stat == m_stats.end()) {
        fatalErrorf("ERROR REQUESTED INVALID GAME STAT %s", name.c_str());
    }
    stat->second->combine(value);
}

float GameStats::getValue(const std::string& name) const {
    const auto stat = m_stats.find(name);
    if (stat == m_stats.end()) {
        fatalErrorf("ERROR REQUESTED INVALID GAME STAT %s", name.c_str());
    }
    return stat->second->value;
}

int GameStats::toThousandths(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    // Exact: a float times 1000 fits a double's mantissa.
    const double scaled = static_cast<double>(value) * 1000.0;
    if (scaled >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (scaled <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    // A value that is what some thousandths read back as keeps those thousandths, so that a restore, which
    // stores at once, never moves a value; any other value is cut toward zero.
    const double nearest = std::nearbyint(scaled);
    if (fromThousandths(static_cast<int>(nearest)) == value) {
        return static_cast<int>(nearest);
    }
    return static_cast<int>(std::trunc(scaled));
}

float GameStats::fromThousandths(int stored) {
    // Divided and rounded once: the float nearest the stored thousandths.
    return static_cast<float>(static_cast<double>(stored) / 1000.0);
}

AbstractClassInstance* GameStats::create(IBaseDataClass& dataClass, engine::PersistKey* key) {
    auto* const statsClass = dynamic_cast<GameStatsClass*>(&dataClass);
    return statsClass ? new GameStats(statsClass, key) : nullptr;
}

void GameStats::registerFactory() {
    InstanceFactoryRegistry::instance().registerFactory(classNameOf<GameStatsClass>(), &GameStats::create);
}
