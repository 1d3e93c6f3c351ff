// The field listing of the game level's record and its rule records.
#include "data/classes/LevelClasses.h"

void GameLevelClass::writeFields(FieldWriter& out) const {
    out.field("untimedLevel", untimedLevel);
    out.field("boardId", boardId);
    out.field("music", music);
    out.field("hurryUpMusic", hurryUpMusic);
    out.field("levelTime", levelTime);
    out.field("levelPlayTip", levelPlayTip);
    out.field("levelLayoutFile", levelLayoutFile);
    out.field("buildingTierName", buildingTierName);
    out.field("coinsToComplete", coinsToComplete);
    out.field("desiredEndpoints", desiredEndpoints);
    out.field("pathLengthMeterClass", pathLengthMeterClass);
    out.field("specialSpawningPool", specialSpawningPool);
    out.field("specialSpawnPoolInterval", specialSpawnPoolInterval);
    out.field("specialSpawnPoolIsTimed", specialSpawnPoolIsTimed);
    out.field("specialSpawnPoolNumPaths", specialSpawnPoolNumPaths);
    out.field("levelIntroSound", levelIntroSound);
    out.field("warmupTime", warmupTime);
    out.field("minCooldownTime", minCooldownTime);
    out.field("boardSettledTime", boardSettledTime);
    out.field("spawnEndpointDelay", spawnEndpointDelay);
    out.field("fadeTime", fadeTime);
    out.field("ignoreFundage", ignoreFundage);
    out.field("jackpotTarget", jackpotTarget);
    out.field("jackpotBonus", jackpotBonus);
    out.field("bonusStarExtraValue", bonusStarExtraValue);
    out.field("coinMeterCountTime", coinMeterCountTime);
    out.field("timerCountSpeed", timerCountSpeed);
    out.field("pointsPerSecond", pointsPerSecond);
    out.field("fundagePerSecond", fundagePerSecond);
    out.field("coinsPerSecond", coinsPerSecond);
    out.field("fxOnCoinLand", fxOnCoinLand);
    out.field("successPostLevelLayout", successPostLevelLayout);
    out.field("soundsOnBarMove", soundsOnBarMove);
    out.field("onScaleThrowSounds", onScaleThrowSounds);
    out.field("timeDoneSounds", timeDoneSounds);
    out.field("levelPresentSounds", levelPresentSounds);
    out.field("levelFailSounds", levelFailSounds);
    out.field("levelCompleteSounds", levelCompleteSounds);
    out.field("soundsOnCoinLand", soundsOnCoinLand);
    out.field("soundsOnCoinThrow", soundsOnCoinThrow);
    out.field("neverLimit", neverLimit);
    out.field("timeTickSound", timeTickSound);
    out.field("timeDoneFx", timeDoneFx);
    out.beginGroup("cellSpawningPools");
    for (const auto& [pool, poolClass] : cellSpawningPools) {
        out.field(FieldWriter::quote(pool).c_str(), poolClass);
    }
    out.endGroup();
    out.beginGroup("pathIdPools");
    for (const auto& [pool, poolClass] : pathIdPools) {
        out.field(FieldWriter::quote(pool).c_str(), poolClass);
    }
    out.endGroup();
    out.beginGroup("autoSpawners");
    for (const auto& spawner : autoSpawners) {
        out.beginGroup("spawner");
        out.field("checkClasses", spawner->checkClasses);
        out.field("spawnClasses", spawner->spawnClasses);
        out.field("spawnTags", spawner->spawnTags);
        out.field("checkInterval", spawner->checkInterval);
        out.field("shortInterval", spawner->shortInterval);
        out.field("min", spawner->min);
        out.field("equalizeClasses", spawner->equalizeClasses);
        out.field("fx", spawner->fx);
        out.endGroup();
    }
    out.endGroup();
    out.beginGroup("cellLimiters");
    for (const auto& limiter : cellLimiters) {
        out.beginGroup("limiter");
        out.field("checkClasses", limiter->checkClasses);
        out.field("equalizeClasses", limiter->equalizeClasses);
        out.field("max", limiter->max);
        out.field("convertToClass", limiter->convertToClass);
        out.endGroup();
    }
    out.endGroup();
    out.field("buildingMusic", buildingMusic);
    out.field("musicDelay", musicDelay);
    out.beginGroup("cooldowns");
    for (const auto& [cellClass, turns] : cooldownTurns) {
        const auto convert = cooldownConvertTo.find(cellClass);
        out.field(FieldWriter::quote(cellClass).c_str(),
                  std::to_string(turns) + " -> " + (convert == cooldownConvertTo.end() ? "" : convert->second));
    }
    out.endGroup();
    out.beginGroup("pathIdLimits");
    for (const auto& [pathId, max] : pathIdLimits) {
        out.field(FieldWriter::quote(pathId).c_str(), max);
    }
    out.endGroup();
    out.field("fallbackPathId", fallbackPathId);
    out.field("endpointSpawnTags", endpointSpawnTags);
    out.field("bonusTimeGrowStarScale", bonusTimeGrowStarScale);
    out.field("bonusTimeBonusStarPct", bonusTimeBonusStarPct);
    out.field("prohibitedTooltips", prohibitedTooltips);
    out.field("timeCountLayout", timeCountLayout);
    for (const bool untimed : {false, true}) {
        const auto costs = buildingCosts.find(untimed);
        out.beginGroup(untimed ? "untimedBuildingCosts" : "timedBuildingCosts");
        if (costs != buildingCosts.end()) {
            for (const auto& [rank, cost] : costs->second) {
                out.field(FieldWriter::quote(rank).c_str(), cost);
            }
        }
        out.endGroup();
    }
    out.field("useJackpotChest", useJackpotChest);
    for (const bool untimed : {false, true}) {
        const auto zones = meterZones.find(untimed);
        out.beginGroup(untimed ? "untimedMeterZones" : "timedMeterZones");
        if (zones != meterZones.end()) {
            for (const auto& [zone, start] : zones->second) {
                out.field(FieldWriter::quote(zone).c_str(), start);
            }
        }
        out.endGroup();
    }
    out.field("firstVorrelSpawnTooltip", firstVorrelSpawnTooltip);
}
