// The record of the game-level data class. The content definitions complete
// their fields.
#pragma once

#include "data/DataClassRecord.h"
#include "data/DataSet.h"
#include "engine/Object.h"
#include "engine/Ref.h"

#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

// "autospawner": keeps at least a number of cells of some classes on the board.
class AutoCellSpawnerClass : public engine::Object {
public:
    std::vector<std::string> checkClasses;
    std::vector<std::string> spawnClasses;
    std::set<std::string> spawnTags{"__default"};
    float checkInterval = 2.0f;
    float shortInterval = 0.5f;
    int min = 0;
    std::vector<std::string> equalizeClasses;
    std::string fx;
};

// "celllimiter": caps the number of cells of some classes.
class AutoCellLimiterClass : public engine::Object {
public:
    std::vector<std::string> checkClasses;
    std::vector<std::string> equalizeClasses;
    int max = 100;
    std::string convertToClass = "normal";
};

// "gamelevel": one board level, its timing, sounds, pools and rules.
class GameLevelClass : public DataClassRecord {
public:
    bool untimedLevel = false;
    std::string boardId = "leveldefault";
    std::string music;
    std::string hurryUpMusic;
    // Untimed levels hold this.
    static constexpr float kUntimed = 100000000.0f;
    float levelTime = kUntimed;
    std::string levelPlayTip;
    std::string levelLayoutFile = "config/screens/levellayouts/5x4level.xml";
    std::string buildingTierName;
    int coinsToComplete = 100;
    int desiredEndpoints = 4;
    std::string pathLengthMeterClass = "std";
    std::string specialSpawningPool = "special";
    float specialSpawnPoolInterval = 20.0f;
    bool specialSpawnPoolIsTimed = false;
    int specialSpawnPoolNumPaths = 5;
    std::string levelIntroSound = "levelintro";
    float warmupTime = 0.3f;
    float minCooldownTime = 0.3f;
    float boardSettledTime = 0.1f;
    float spawnEndpointDelay = 0.1f;
    float fadeTime = 1.0f;
    int ignoreFundage = 0;
    int jackpotTarget = 0;
    int jackpotBonus = 0;
    float bonusStarExtraValue = 10.0f;
    float coinMeterCountTime = 5.0f;
    float timerCountSpeed = 1.0f;
    float pointsPerSecond = 1.0f;
    float fundagePerSecond = 1.0f;
    float coinsPerSecond = 100.0f;
    std::string fxOnCoinLand;
    std::string successPostLevelLayout = "config/screens/levelcomplete/levelcomplete.xml";
    std::set<std::string> soundsOnBarMove;
    std::set<std::string> onScaleThrowSounds;
    std::set<std::string> timeDoneSounds;
    std::set<std::string> levelPresentSounds;
    std::set<std::string> levelFailSounds;
    std::set<std::string> levelCompleteSounds;
    std::set<std::string> soundsOnCoinLand;
    std::set<std::string> soundsOnCoinThrow;
    std::set<std::string> neverLimit;
    std::string timeTickSound;
    std::string timeDoneFx;
    // The set of the classes written inside the level (its boards), made by the first of them. A
    // derived level has its own, holding the base's items, so that it never writes into its base.
    engine::Ref<DataSet> privateDataSet;
    std::map<std::string, std::string> cellSpawningPools;
    std::map<std::string, std::string> pathIdPools;
    std::list<engine::Ref<AutoCellSpawnerClass>> autoSpawners;
    std::list<engine::Ref<AutoCellLimiterClass>> cellLimiters;
    std::string buildingMusic;
    float musicDelay = 0.0f;
    std::map<std::string, int> cooldownTurns;
    std::map<std::string, std::string> cooldownConvertTo;
    // Keyed by the digit text of every rotation of the limited shape.
    std::map<std::string, int> pathIdLimits;
    std::string fallbackPathId = "02";
    std::set<std::string> endpointSpawnTags;
    float bonusTimeGrowStarScale = 1.0f;
    float bonusTimeBonusStarPct = 0.5f;
    std::set<std::string> prohibitedTooltips;
    std::string timeCountLayout = "config/screens/postleveltimecounter.xml";
    // false: timed, true: untimed.
    std::map<bool, std::map<std::string, int>> buildingCosts;
    bool useJackpotChest = true;
    // Zone starts as fractions; false: timed, true: untimed.
    std::map<bool, std::map<std::string, float>> meterZones;
    std::string firstVorrelSpawnTooltip;

    void writeFields(FieldWriter& out) const override;
};
