// The game level's class reader and the readers of its rule children: pools, automatic spawners and
// limiters, cool-downs, path-id limits, building costs and meter zones.
#include "data/PathId.h"
#include "data/classes/LevelClassLoaders.h"
#include "engine/ErrorReport.h"
#include "engine/Params.h"
#include "engine/Text.h"

void GameLevelClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    GameLevelClass& level = *m_typedItem;
    level.buildingTierName = getItemName();
    const std::string baseName = attributes.getString("baseclass", "");
    if (!baseName.empty()) {
        // A miss is reported by the look-up; with reports silenced the level starts from the defaults.
        if (const GameLevelClass* const base = getDataClass<GameLevelClass>(baseName, getTargetDataSet())) {
            level = *base;
            level.name = getItemName();
            // The base's inline boards are shared item by item in a set of this level's own, so that
            // its boards never land in the base's set (which the main thread may be reading).
            if (base->privateDataSet) {
                DataSet* const target = getTargetDataSet();
                level.privateDataSet =
                    new DataSet("__gamelevelprivate/" + getItemName(), target ? target->getReportOnDestroy() : 0);
                level.privateDataSet->setParent(target);
                for (const auto& [key, item] : base->privateDataSet->getEntries()) {
                    level.privateDataSet->addItem(key, item.get());
                }
            }
        }
    }
    GameLevelClass::fields().read(level, attributes, {"GAME LEVEL CLASS", &getItemName()});
    // A time limit is never inherited: a level without one is untimed.
    const std::string time = attributes.getString("leveltime", "__untimed");
    level.levelTime = time == "__untimed" ? GameLevelClass::kUntimed : attributes.getFloat("leveltime", 0.0f);
    // The money count throws the scale's coins over this time; without a positive one it could never pace them.
    if (!(level.coinMeterCountTime > 0.0f)) {
        raiseDataError("GAME LEVEL CLASS %s: coinmetercounttime %g MUST BE ABOVE 0", getItemName().c_str(),
                       static_cast<double>(level.coinMeterCountTime));
    }
}

bool GameLevelClassLoader::openSpawningPool(const engine::Params& attributes) {
    const std::string pool = engine::toLowerCopy(attributes.getString("name", ""));
    const std::string poolClass = engine::toLowerCopy(attributes.getString("class", ""));
    if (!pool.empty() && !poolClass.empty()) {
        m_typedItem->cellSpawningPools[pool] = poolClass;
    }
    return true;
}

bool GameLevelClassLoader::openPathIdPool(const engine::Params& attributes) {
    const std::string pool = attributes.getString("name", "");
    const std::string poolClass = attributes.getString("class", "");
    if (!pool.empty() && !poolClass.empty()) {
        m_typedItem->pathIdPools[pool] = poolClass;
    }
    return true;
}

bool GameLevelClassLoader::openAutoSpawner(const engine::Params& attributes) {
    engine::Ref<AutoCellSpawnerClass> spawner(new AutoCellSpawnerClass());
    AutoCellSpawnerClass::fields().read(*spawner, attributes, {"GAME LEVEL CLASS", &getItemName(), " AUTOSPAWNER"});
    spawner->shortInterval = attributes.getFloat("shortinterval", spawner->checkInterval * 0.25f);
    m_typedItem->autoSpawners.push_back(spawner);
    return true;
}

bool GameLevelClassLoader::openCellLimiter(const engine::Params& attributes) {
    engine::Ref<AutoCellLimiterClass> limiter(new AutoCellLimiterClass());
    AutoCellLimiterClass::fields().read(*limiter, attributes, {"GAME LEVEL CLASS", &getItemName(), " CELLLIMITER"});
    m_typedItem->cellLimiters.push_back(limiter);
    return true;
}

bool GameLevelClassLoader::openCellCooldown(const engine::Params& attributes) {
    const std::string cellClass = engine::toLowerCopy(attributes.getString("class", ""));
    const int turns = attributes.getInt("cooldownturns", 0);
    const std::string convertTo = engine::toLowerCopy(attributes.getString("convertto", "normal"));
    if (!cellClass.empty() && turns >= 0 && !convertTo.empty()) {
        m_typedItem->cooldownTurns[cellClass] = turns;
        m_typedItem->cooldownConvertTo[cellClass] = convertTo;
    }
    return true;
}

// A limit holds for a shape in all its orientations: every rotation's digits are a key.
bool GameLevelClassLoader::openPathIdLimiter(const engine::Params& attributes) {
    const std::string pathId = attributes.getString("pathid", "");
    const int max = attributes.getInt("max", 0);
    if (pathId.empty() || max < 0) {
        return true;
    }
    for (int step = 0; step < Direction::kCount; ++step) {
        PathId rotated(pathId);
        rotated.rotate(Direction::fromIndex(step));
        m_typedItem->pathIdLimits[rotated.getDigits()] = max;
    }
    return true;
}

bool GameLevelClassLoader::readRank(const engine::Params& attributes, bool untimed) {
    const std::string rank = attributes.getString("buildrank", "");
    if (rank.empty()) {
        raiseDataError("BUILDRANK IS EMPTY");
    }
    m_typedItem->buildingCosts[untimed][rank] = attributes.getInt("cost", 0);
    return true;
}

bool GameLevelClassLoader::readZone(const engine::Params& attributes, bool untimed) {
    const std::string zone = attributes.getString("name", "");
    if (zone.empty()) {
        raiseDataError("ZONE IS EMPTY");
    }
    m_typedItem->meterZones[untimed][zone] = attributes.getFloat("pct", 0.0f) * 0.01f;
    return true;
}

bool GameLevelClassLoader::openTimedRank(const engine::Params& attributes) {
    return readRank(attributes, false);
}

bool GameLevelClassLoader::openUntimedRank(const engine::Params& attributes) {
    return readRank(attributes, true);
}

bool GameLevelClassLoader::openTimedZone(const engine::Params& attributes) {
    return readZone(attributes, false);
}

bool GameLevelClassLoader::openUntimedZone(const engine::Params& attributes) {
    return readZone(attributes, true);
}
