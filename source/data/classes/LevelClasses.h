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
    AutoCellSpawnerClass() { fields().initialise(*this); }
    static const RecordTable<AutoCellSpawnerClass>& fields();
    std::vector<std::string> checkClasses;
    std::vector<std::string> spawnClasses;
    std::set<std::string> spawnTags;
    float checkInterval;
    float shortInterval;
    int min;
    std::vector<std::string> equalizeClasses;
    std::string fx;
};

// "celllimiter": caps the number of cells of some classes.
class AutoCellLimiterClass : public engine::Object {
public:
    AutoCellLimiterClass() { fields().initialise(*this); }
    static const RecordTable<AutoCellLimiterClass>& fields();
    std::vector<std::string> checkClasses;
    std::vector<std::string> equalizeClasses;
    int max;
    std::string convertToClass;
};

// "gamelevel": one board level, its timing, sounds, pools and rules.
class GameLevelClass : public DataClassRecord {
public:
    GameLevelClass() { fields().initialise(*this); }
    static const RecordTable<GameLevelClass>& fields();
    bool untimedLevel;
    std::string boardId;
    std::string music;
    std::string hurryUpMusic;
    // Untimed levels hold this.
    static constexpr float kUntimed = 100000000.0f;
    float levelTime;
    std::string levelPlayTip;
    std::string levelLayoutFile;
    std::string buildingTierName;
    int coinsToComplete;
    int desiredEndpoints;
    std::string pathLengthMeterClass;
    std::string specialSpawningPool;
    float specialSpawnPoolInterval;
    bool specialSpawnPoolIsTimed;
    int specialSpawnPoolNumPaths;
    std::string levelIntroSound;
    float warmupTime;
    float minCooldownTime;
    float boardSettledTime;
    float spawnEndpointDelay;
    float fadeTime;
    int ignoreFundage;
    int jackpotTarget;
    int jackpotBonus;
    float bonusStarExtraValue;
    float coinMeterCountTime;
    float timerCountSpeed;
    float pointsPerSecond;
    float fundagePerSecond;
    float coinsPerSecond;
    std::string fxOnCoinLand;
    std::string successPostLevelLayout;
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
    float musicDelay;
    std::map<std::string, int> cooldownTurns;
    std::map<std::string, std::string> cooldownConvertTo;
    // Keyed by the digit text of every rotation of the limited shape.
    std::map<std::string, int> pathIdLimits;
    std::string fallbackPathId;
    std::set<std::string> endpointSpawnTags;
    float bonusTimeGrowStarScale;
    float bonusTimeBonusStarPct;
    std::set<std::string> prohibitedTooltips;
    std::string timeCountLayout = "config/screens/postleveltimecounter.xml";
    // false: timed, true: untimed.
    std::map<bool, std::map<std::string, int>> buildingCosts;
    bool useJackpotChest;
    // Zone starts as fractions; false: timed, true: untimed.
    std::map<bool, std::map<std::string, float>> meterZones;
    std::string firstVorrelSpawnTooltip;

    void writeFields(FieldWriter& out) const override { fields().write(out, *this); }
};
