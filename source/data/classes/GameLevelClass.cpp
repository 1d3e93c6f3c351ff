// The tables of the game level's record and its rule records.
#include "data/RecordTable.h"
#include "data/classes/BoardClasses.h"
#include "data/classes/LevelClasses.h"

namespace {

// Counts of cells never exceed the places of the largest board.
constexpr int kMaxBoardCells = GameboardClass::kMaxPlaces * GameboardClass::kMaxPlaces;

// Writes both pool maps as groups keyed by the quoted pool name, with the class name as the value.
// The loader lower-cases cell spawning pool names and classes but keeps path-id pools as written.
// It keeps a pool only when both its name and its class are non-empty.
void writePools(FieldWriter& out, const GameLevelClass& level) {
    out.beginGroup("cellSpawningPools");
    for (const auto& [pool, poolClass] : level.cellSpawningPools) {
        out.field(FieldWriter::quote(pool).c_str(), poolClass);
    }
    out.endGroup();
    out.beginGroup("pathIdPools");
    for (const auto& [pool, poolClass] : level.pathIdPools) {
        out.field(FieldWriter::quote(pool).c_str(), poolClass);
    }
    out.endGroup();
}

// Each cooldown line joins the turns and the conversion class: 3 turns converting to "normal" show
// as "3 -> normal". A class missing from cooldownConvertTo shows "3 -> " with nothing after the
// arrow. The loader sets both maps together, so cells it reads have both.
void writeLimits(FieldWriter& out, const GameLevelClass& level) {
    out.beginGroup("cooldowns");
    for (const auto& [cellClass, turns] : level.cooldownTurns) {
        const auto convert = level.cooldownConvertTo.find(cellClass);
        out.field(FieldWriter::quote(cellClass).c_str(),
                  std::to_string(turns) + " -> " + (convert == level.cooldownConvertTo.end() ? "" : convert->second));
    }
    out.endGroup();
    // One limiter element fills a key for each rotation, so it shows as up to Direction::kCount
    // lines. Rotations that give the same digits share one key and one line.
    out.beginGroup("pathIdLimits");
    for (const auto& [pathId, max] : level.pathIdLimits) {
        out.field(FieldWriter::quote(pathId).c_str(), max);
    }
    out.endGroup();
}

// The loop runs false then true, so the timed group always comes before the untimed one. Both
// groups are written even when the level has no costs of that kind.
void writeBuildingCosts(FieldWriter& out, const GameLevelClass& level) {
    for (const bool untimed : {false, true}) {
        const auto costs = level.buildingCosts.find(untimed);
        out.beginGroup(untimed ? "untimedBuildingCosts" : "timedBuildingCosts");
        if (costs != level.buildingCosts.end()) {
            for (const auto& [rank, cost] : costs->second) {
                out.field(FieldWriter::quote(rank).c_str(), cost);
            }
        }
        out.endGroup();
    }
}

// Zone starts are fractions, because the loader scales "pct" by 0.01: pct 25 shows as 0.25. The
// group order and the empty groups follow writeBuildingCosts.
void writeMeterZones(FieldWriter& out, const GameLevelClass& level) {
    for (const bool untimed : {false, true}) {
        const auto zones = level.meterZones.find(untimed);
        out.beginGroup(untimed ? "untimedMeterZones" : "timedMeterZones");
        if (zones != level.meterZones.end()) {
            for (const auto& [zone, start] : zones->second) {
                out.field(FieldWriter::quote(zone).c_str(), start);
            }
        }
        out.endGroup();
    }
}

} // namespace

// The shortInterval default of 0.5 is a quarter of the default check interval of 2.0. The loader
// recomputes it from the value actually read, so checkinterval 4 with no shortinterval gives 1.0.
// The min count is bounded by 0 and the cell count of the largest board.
const RecordTable<AutoCellSpawnerClass>& AutoCellSpawnerClass::fields() {
    using R = AutoCellSpawnerClass;
    static const RecordTable<R> table{
        field<&R::checkClasses>("checkclasses", "checkClasses"),
        field<&R::spawnClasses>("spawnclasses", "spawnClasses"),
        field<&R::spawnTags>("spawntags", "spawnTags", "__default").replaces(),
        field<&R::checkInterval>("checkinterval", "checkInterval", 2.0f),
        // By default a quarter of the check interval.
        field<&R::shortInterval>("shortinterval", "shortInterval", 0.5f).readByCode(),
        field<&R::min>("min", "min").bounds(0, kMaxBoardCells),
        field<&R::equalizeClasses>("equalizeclasses", "equalizeClasses"),
        field<&R::fx>("fx", "fx"),
    };
    return table;
}

// Max defaults to 100 and has the same bounds as a spawner's min. The conversion class defaults to
// "normal", as a cool-down's does in the loader.
const RecordTable<AutoCellLimiterClass>& AutoCellLimiterClass::fields() {
    using R = AutoCellLimiterClass;
    static const RecordTable<R> table{
        field<&R::checkClasses>("checkclasses", "checkClasses"),
        field<&R::equalizeClasses>("equalizeclasses", "equalizeClasses"),
        field<&R::max>("max", "max", 100).bounds(0, kMaxBoardCells),
        field<&R::convertToClass>("converttoclass", "convertToClass", "normal"),
    };
    return table;
}

// The loader copies the base record into the level before this table reads the item's own
// attributes, so an attribute given here overrides the inherited value. The tier name starts as
// the item's name, but a base copy replaces it with the base's tier unless the attribute is given.
const RecordTable<GameLevelClass>& GameLevelClass::fields() {
    using R = GameLevelClass;
    // The coinMeterCountTime default of 5.0 passes the loader's check. The loader rejects any
    // value not above 0, NaN included, because the test negates the comparison. "baseclass" is
    // read by the loader before this table runs, so here it is only listed as known.
    static const RecordTable<R> table{
        field<&R::untimedLevel>("untimedlevel", "untimedLevel"),
        field<&R::boardId>("boardid", "boardId", "leveldefault"),
        field<&R::music>("music", "music"),
        field<&R::hurryUpMusic>("hurryupmusic", "hurryUpMusic"),
        // Never inherited: a level without it, or with "__untimed", is untimed.
        field<&R::levelTime>("leveltime", "levelTime", kUntimed).readByCode(),
        field<&R::levelPlayTip>("levelplaytip", "levelPlayTip"),
        field<&R::levelLayoutFile>("levellayoutfile", "levelLayoutFile", "config/screens/levellayouts/5x4level.xml"),
        // By default the level's own name, or its base's tier.
        field<&R::buildingTierName>("buildingtiername", "buildingTierName"),
        field<&R::coinsToComplete>("coinstocomplete", "coinsToComplete", 100).bounds(0, 10000000),
        field<&R::desiredEndpoints>("desiredendpoints", "desiredEndpoints", 4).bounds(0, kMaxBoardCells),
        field<&R::pathLengthMeterClass>("pathlengthmeterclass", "pathLengthMeterClass", "std"),
        field<&R::specialSpawningPool>("specialspawningpool", "specialSpawningPool", "special"),
        field<&R::specialSpawnPoolInterval>("specialspawnpoolinterval", "specialSpawnPoolInterval", 20.0f),
        field<&R::specialSpawnPoolIsTimed>("specialspawnpoolistimed", "specialSpawnPoolIsTimed"),
        field<&R::specialSpawnPoolNumPaths>("specialspawnpoolnumpaths", "specialSpawnPoolNumPaths", 5),
        field<&R::levelIntroSound>("levelintrosound", "levelIntroSound", "levelintro"),
        field<&R::warmupTime>("warmuptime", "warmupTime", 0.3f),
        field<&R::minCooldownTime>("mincooldowntime", "minCooldownTime", 0.3f),
        field<&R::boardSettledTime>("boardsettledtime", "boardSettledTime", 0.1f),
        field<&R::spawnEndpointDelay>("spawnendpointdelay", "spawnEndpointDelay", 0.1f),
        field<&R::fadeTime>("fadetime", "fadeTime", 1.0f),
        field<&R::ignoreFundage>("ignorefundage", "ignoreFundage"),
        field<&R::jackpotTarget>("jackpottarget", "jackpotTarget"),
        field<&R::jackpotBonus>("jackpotbonus", "jackpotBonus"),
        field<&R::bonusStarExtraValue>("bonusstarextravalue", "bonusStarExtraValue", 10.0f),
        field<&R::coinMeterCountTime>("coinmetercounttime", "coinMeterCountTime", 5.0f),
        field<&R::timerCountSpeed>("timercountspeed", "timerCountSpeed", 1.0f),
        field<&R::pointsPerSecond>("pointspersecond", "pointsPerSecond", 1.0f),
        field<&R::fundagePerSecond>("fundagepersecond", "fundagePerSecond", 1.0f),
        field<&R::coinsPerSecond>("coinspersecond", "coinsPerSecond", 100.0f),
        field<&R::fxOnCoinLand>("fxoncoinland", "fxOnCoinLand"),
        field<&R::successPostLevelLayout>("successpostlevellayout", "successPostLevelLayout",
                                          "config/screens/levelcomplete/levelcomplete.xml"),
        // The name lists add to the base's.
        field<&R::soundsOnBarMove>("soundsonbarmove", "soundsOnBarMove"),
        field<&R::onScaleThrowSounds>("onscalethrowsounds", "onScaleThrowSounds"),
        field<&R::timeDoneSounds>("timedonesounds", "timeDoneSounds"),
        field<&R::levelPresentSounds>("levelpresentsounds", "levelPresentSounds"),
        field<&R::levelFailSounds>("levelfailsounds", "levelFailSounds"),
        field<&R::levelCompleteSounds>("levelcompletesounds", "levelCompleteSounds"),
        field<&R::soundsOnCoinLand>("soundsoncoinland", "soundsOnCoinLand"),
        field<&R::soundsOnCoinThrow>("soundsoncointhrow", "soundsOnCoinThrow"),
        field<&R::neverLimit>("neverlimit", "neverLimit"),
        field<&R::timeTickSound>("timeticksound", "timeTickSound"),
        field<&R::timeDoneFx>("timedonefx", "timeDoneFx"),
        custom<&writePools>(),
        group<&R::autoSpawners>("autoSpawners", "spawner"),
        group<&R::cellLimiters>("cellLimiters", "limiter"),
        field<&R::buildingMusic>("buildingmusic", "buildingMusic"),
        field<&R::musicDelay>("musicdelay", "musicDelay"),
        custom<&writeLimits>(),
        field<&R::fallbackPathId>("fallbackpathid", "fallbackPathId", "02"),
        field<&R::endpointSpawnTags>("endpointspawntags", "endpointSpawnTags").replaces(),
        field<&R::bonusTimeGrowStarScale>("bonustimegrowstarscale", "bonusTimeGrowStarScale", 1.0f),
        field<&R::bonusTimeBonusStarPct>("bonustimebonusstarpct", "bonusTimeBonusStarPct", 0.5f),
        field<&R::prohibitedTooltips>("prohibitedtooltips", "prohibitedTooltips"),
        listed<&R::timeCountLayout>("timeCountLayout"),
        custom<&writeBuildingCosts>(),
        field<&R::useJackpotChest>("usejackpotchest", "useJackpotChest", true),
        custom<&writeMeterZones>(),
        field<&R::firstVorrelSpawnTooltip>("firstvorrelspawntooltip", "firstVorrelSpawnTooltip"),
        known("baseclass"),
    };
    return table;
}
