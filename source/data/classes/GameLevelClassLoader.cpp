// The game level's class reader and the readers of its rule children: pools, automatic spawners and
// limiters, cool-downs, path-id limits, building costs and meter zones.
#include "data/ElementReaders.h"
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
    level.jackpotTarget = attributes.getInt("jackpottarget", level.jackpotTarget);
    level.jackpotBonus = attributes.getInt("jackpotbonus", level.jackpotBonus);
    level.boardId = attributes.getString("boardid", level.boardId);
    level.music = attributes.getString("music", level.music);
    level.hurryUpMusic = attributes.getString("hurryupmusic", level.hurryUpMusic);
    level.levelPlayTip = attributes.getString("levelplaytip", level.levelPlayTip);
    level.coinsToComplete = attributes.getInt("coinstocomplete", level.coinsToComplete);
    level.desiredEndpoints = attributes.getInt("desiredendpoints", level.desiredEndpoints);
    level.specialSpawningPool = attributes.getString("specialspawningpool", level.specialSpawningPool);
    level.specialSpawnPoolInterval = attributes.getFloat("specialspawnpoolinterval", level.specialSpawnPoolInterval);
    level.specialSpawnPoolNumPaths = attributes.getInt("specialspawnpoolnumpaths", level.specialSpawnPoolNumPaths);
    level.specialSpawnPoolIsTimed = attributes.getBool("specialspawnpoolistimed", level.specialSpawnPoolIsTimed);
    level.pathLengthMeterClass = attributes.getString("pathlengthmeterclass", level.pathLengthMeterClass);
    level.untimedLevel = attributes.getBool("untimedlevel", level.untimedLevel);
    level.levelLayoutFile = attributes.getString("levellayoutfile", level.levelLayoutFile);
    level.buildingTierName = attributes.getString("buildingtiername", level.buildingTierName);
    level.levelIntroSound = attributes.getString("levelintrosound", level.levelIntroSound);
    level.warmupTime = attributes.getFloat("warmuptime", level.warmupTime);
    level.minCooldownTime = attributes.getFloat("mincooldowntime", level.minCooldownTime);
    level.boardSettledTime = attributes.getFloat("boardsettledtime", level.boardSettledTime);
    level.spawnEndpointDelay = attributes.getFloat("spawnendpointdelay", level.spawnEndpointDelay);
    level.fadeTime = attributes.getFloat("fadetime", level.fadeTime);
    level.fxOnCoinLand = attributes.getString("fxoncoinland", level.fxOnCoinLand);
    level.timeTickSound = attributes.getString("timeticksound", level.timeTickSound);
    level.timeDoneFx = attributes.getString("timedonefx", level.timeDoneFx);
    level.timerCountSpeed = attributes.getFloat("timercountspeed", level.timerCountSpeed);
    level.pointsPerSecond = attributes.getFloat("pointspersecond", level.pointsPerSecond);
    level.coinsPerSecond = attributes.getFloat("coinspersecond", level.coinsPerSecond);
    level.fundagePerSecond = attributes.getFloat("fundagepersecond", level.fundagePerSecond);
    level.buildingMusic = attributes.getString("buildingmusic", level.buildingMusic);
    level.musicDelay = attributes.getFloat("musicdelay", level.musicDelay);
    level.fallbackPathId = attributes.getString("fallbackpathid", level.fallbackPathId);
    level.bonusTimeGrowStarScale = attributes.getFloat("bonustimegrowstarscale", level.bonusTimeGrowStarScale);
    level.bonusTimeBonusStarPct = attributes.getFloat("bonustimebonusstarpct", level.bonusTimeBonusStarPct);
    level.useJackpotChest = attributes.getBool("usejackpotchest", level.useJackpotChest);
    level.ignoreFundage = attributes.getInt("ignorefundage", level.ignoreFundage);
    level.bonusStarExtraValue = attributes.getFloat("bonusstarextravalue", level.bonusStarExtraValue);
    level.coinMeterCountTime = attributes.getFloat("coinmetercounttime", level.coinMeterCountTime);
    level.firstVorrelSpawnTooltip = attributes.getString("firstvorrelspawntooltip", level.firstVorrelSpawnTooltip);
    level.successPostLevelLayout = attributes.getString("successpostlevellayout", level.successPostLevelLayout);
    // A time limit is never inherited: a level without one is untimed.
    const std::string time = attributes.getString("leveltime", "__untimed");
    level.levelTime = time == "__untimed" ? GameLevelClass::kUntimed : attributes.getFloat("leveltime", 0.0f);
    const struct {
        const char* attribute;
        std::set<std::string>& names;
    } lists[] = {{"onscalethrowsounds", level.onScaleThrowSounds},
                 {"timedonesounds", level.timeDoneSounds},
                 {"neverlimit", level.neverLimit},
                 {"levelcompletesounds", level.levelCompleteSounds},
                 {"levelfailsounds", level.levelFailSounds},
                 {"levelpresentsounds", level.levelPresentSounds},
                 {"soundsoncoinland", level.soundsOnCoinLand},
                 {"soundsonbarmove", level.soundsOnBarMove},
                 {"soundsoncointhrow", level.soundsOnCoinThrow},
                 {"prohibitedtooltips", level.prohibitedTooltips}};
    for (const auto& list : lists) {
        readListAttribute(list.names, attributes, list.attribute, false, true);
    }
    readListAttribute(level.endpointSpawnTags, attributes, "endpointspawntags", true, true);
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
    splitList(true, spawner->checkClasses, attributes.getString("checkclasses", ""));
    splitList(true, spawner->spawnClasses, attributes.getString("spawnclasses", ""));
    splitList(true, spawner->equalizeClasses, attributes.getString("equalizeclasses", ""));
    spawner->checkInterval = attributes.getFloat("checkinterval", 2.0f);
    spawner->shortInterval = attributes.getFloat("shortinterval", spawner->checkInterval * 0.25f);
    spawner->min = attributes.getInt("min", 0);
    spawner->fx = attributes.getString("fx", "");
    spawner->spawnTags.clear();
    splitList(true, spawner->spawnTags, attributes.getString("spawntags", "__default"));
    m_typedItem->autoSpawners.push_back(spawner);
    return true;
}

bool GameLevelClassLoader::openCellLimiter(const engine::Params& attributes) {
    engine::Ref<AutoCellLimiterClass> limiter(new AutoCellLimiterClass());
    splitList(true, limiter->checkClasses, attributes.getString("checkclasses", ""));
    splitList(true, limiter->equalizeClasses, attributes.getString("equalizeclasses", ""));
    limiter->max = attributes.getInt("max", 100);
    limiter->convertToClass = attributes.getString("converttoclass", "normal");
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
