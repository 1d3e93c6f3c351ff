// The board, path, level and unlock-processor records read from their elements: pot kinds and the
// span source-pool rule, bounded repeats, levels' time limits, inline boards and their private
// sets, derived levels and boards, path-id limiter keys and the endpoint bonus table.
#include "data/DataSet.h"
#include "data/ErrorSuppressionStack.h"
#include "data/classes/BoardClasses.h"
#include "data/classes/LevelClasses.h"
#include "data/classes/ProgressionClasses.h"
#include "engine/Params.h"
#include "engine/Ref.h"
#include "tests/data/DataTestSupport.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using datatest::firstLine;

// Tests that the board, level, path and unlock-processor records come out of their XML elements
// with the expected defaults, merges and data errors. Each test hands item text to read(), which
// writes it as a new numbered file into the fixture's current set. The test then fetches the built
// records with board(), level(), unlock() or item(). Tests that replace the set with a new DataSet
// start from an empty one, so names such as 'r' or 'b' can be reused case by case. Tests that keep
// the set depend on the order of their reads, because a later file can use or redefine items from
// an earlier one.
class BoardRecordsTest : public datatest::RecordFileTest {
protected:
    // Each read a file of its own, so that later items see the earlier ones in the same set.
    std::string read(const std::string& items) { return readItems(items, "items" + std::to_string(++files) + ".xml"); }
    // Looks the board up under its "gameboardclass / name" key; tests pass a level's or chapter's
    // private set when the board was written inside that level.
    GameboardClass* board(const std::string& name, DataSet* in = nullptr) {
        return item<GameboardClass>("gameboardclass / " + name, in);
    }
    GameLevelClass* level(const std::string& name, DataSet* in = nullptr) {
        return item<GameLevelClass>("gamelevelclass / " + name, in);
    }
    UnlockProcessorClass* unlock(const std::string& name) {
        return item<UnlockProcessorClass>("unlockprocessorclass / " + name);
    }

    // Counts the files read so far, so after a read it equals the number in that file's name; the
    // error tests rebuild "items<N>.xml" from it to check that a message names the right file.
    int files = 0;
};

TEST_F(BoardRecordsTest, PotsReadFixedDefaultsAndPickTheirKind) {
    // One pot per kind rule: none, a side path id, a bare hole, a hole with an overlay, a hole
    // with a pool, a solid pot and one with listed tags and a tooltip.
    ASSERT_EQ(read("<board name='b'><potprops/><layout>"
                   "<pot/>"
                   "<pot pos='1,0' sidepotpathid='03' spawntags='a'/>"
                   "<pot pos='2,0' stayempty='true'/>"
                   "<pot pos='3,0' stayempty='true' overlayimg='rock'/>"
                   "<pot pos='4,0' stayempty='true' spawningpoolid='p'/>"
                   "<pot pos='5,0' solid='true' spawntags='A'/>"
                   "<pot pos='6,0' spawntags='Fire,,WATER' tooltipdelay='1.5' tooltip='tip/ul'/>"
                   "</layout></board>"),
              "");
    GameboardClass* const b = board("b");
    ASSERT_NE(b, nullptr);
    // An empty potprops element gives 75,34, while a board with no potprops at all gives 48,56, as
    // the last check shows.
    EXPECT_EQ(b->potSize, (engine::Vector2<int>{75, 34}));
    ASSERT_EQ(b->layout.size(), 7u);
    std::vector<const PotClass*> pots;
    // A bare pot in the layout is stored as a single-pot entry, never as a span.
    for (const auto& entry : b->layout) {
        EXPECT_TRUE(entry->single);
        pots.push_back(&entry->pot);
    }
    // The first pot has no pos, so it sits at -500,-500; such an entry is not refused here but
    // left for the board.
    EXPECT_EQ(b->layout.front()->position, (engine::Vector2<int>{-500, -500}));
    // Expected kind and tags by pot order: a solid pot drops its tags, and listed tags are
    // lowercased with the empty entry between the commas dropped.
    const struct {
        PotClass::Kind kind;
        std::set<std::string> tags;
    } expected[] = {{PotClass::Kind::Normal, {"__default"}},
                    {PotClass::Kind::Side, {}},
                    {PotClass::Kind::Hole, {}},
                    {PotClass::Kind::Dead, {}},
                    {PotClass::Kind::Dead, {}},
                    {PotClass::Kind::Normal, {}},
                    {PotClass::Kind::Normal, {"fire", "water"}}};
    for (size_t i = 0; i < pots.size(); ++i) {
        EXPECT_EQ(pots[i]->getKind(), expected[i].kind) << i;
        EXPECT_EQ(pots[i]->spawnTags, expected[i].tags) << i;
    }
    // Both sidepotpathid and sidepot mark a side pot; the default pot's pool and initial path id
    // come from the fixed defaults.
    EXPECT_TRUE(pots[1]->sidePot);
    EXPECT_EQ(pots[0]->sourcePool, "__default");
    EXPECT_EQ(pots[0]->initialPathId, "default");
    EXPECT_EQ(pots[6]->tooltipDelay, 1.5f);
    EXPECT_EQ(pots[6]->tooltip, "tip/ul");

    ASSERT_EQ(read("<board name='plain'/>"), "");
    EXPECT_EQ(board("plain")->potSize, (engine::Vector2<int>{48, 56}));
}

// The normal pots of a span with "getfromspawningpool" take their first cells from its spawning pot.
TEST_F(BoardRecordsTest, SpanPotsTakeTheirSourcePoolFromTheSpawningPot) {
    // In 'fed' the pots are: plain, a spawning pot, plain, one with its own source and one with an
    // initial cell class; 'unfed' lacks the flag.
    ASSERT_EQ(read("<board name='b'><layout>"
                   "<vspanclass name='fed' getfromspawningpool='true'>"
                   "<pot/><pot spawningpoolid='p'/><pot/>"
                   "<pot sourcepoolid='own'/><pot initialcellclass='rock'/>"
                   "</vspanclass>"
                   "<vspanclass name='unfed'><pot/><pot spawningpoolid='p'/></vspanclass>"
                   "</layout></board>"),
              "");
    GameboardClass* const b = board("b");
    ASSERT_NE(b, nullptr);
    std::vector<std::string> sources;
    for (const PotClass& pot : b->spanClasses.at("fed")->pots) {
        sources.push_back(pot.sourcePool);
    }
    // Only the plain pots take "p"; the spawning pot itself keeps "__default", an explicit
    // sourcepoolid wins, and a pot with an initial cell class keeps the default.
    EXPECT_EQ(sources, (std::vector<std::string>{"p", "__default", "p", "own", "__default"}));
    for (const PotClass& pot : b->spanClasses.at("unfed")->pots) {
        EXPECT_EQ(pot.sourcePool, "__default");
    }
}

TEST_F(BoardRecordsTest, RepeatsAreBoundedAndSpansPlaceTheirPotsDownward) {
    // A repeat is accepted from 0 to 64 inclusive; values outside, including one too large for an
    // int, give the same error with the written text kept.
    const struct {
        const char* repeat;
        int pots;
        const char* error;
    } cases[] = {{"0", 0, ""},
                 {"3", 3, ""},
                 {"64", 64, ""},
                 {"-1", 0, "POT REPEAT -1 IN BOARD r IS OUTSIDE 0 TO 64"},
                 {"65", 0, "POT REPEAT 65 IN BOARD r IS OUTSIDE 0 TO 64"},
                 {"99999999999", 0, "POT REPEAT 99999999999 IN BOARD r IS OUTSIDE 0 TO 64"}};
    for (const auto& c : cases) {
        // A fresh set per case, so board 'r' from the last case cannot be found or merged into the
        // next.
        set = new DataSet("test", 0);
        const std::string error = read(std::string("<board name='r'><layout><vspanclass name='s'><pot repeat='") +
                                       c.repeat + "'/></vspanclass><vspan class='s' pos='2,1'/></layout></board>");
        EXPECT_EQ(firstLine(error), c.error) << c.repeat;
        // Only a read without error built the board, so the pot counts are checked just then; the
        // span class and the grid must agree.
        if (!*c.error) {
            EXPECT_EQ(board("r")->spanClasses.at("s")->pots.size(), static_cast<size_t>(c.pots));
            EXPECT_EQ(board("r")->readGrid().pots.size(), static_cast<size_t>(c.pots));
        }
    }

    // A span may name a span class defined after it; one naming none places nothing but still widens the grid, as
    // the board builds it. A later pot takes its place from an earlier one; a hole (a pot that stays empty with no
    // overlay and no pool) makes none and leaves the place as it was.
    set = new DataSet("test", 0);
    // The span at 1,2 names 'late' before 'late' is defined and places two pots downward then a
    // hole; the pot at 1,2 later replaces one of them with a side pot, and the final hole at 0,0
    // changes nothing.
    ASSERT_EQ(read("<board name='b'><layout><vspan class='late' pos='1,2'/><vspan class='none' pos='5,5'/>"
                   "<pot pos='0,0'/><vspanclass name='late'><pot repeat='2'/><pot stayempty='true'/></vspanclass>"
                   "<pot pos='1,2' sidepot='true'/><pot pos='0,0' stayempty='true'/></layout></board>"),
              "");
    const BoardGrid grid = board("b")->readGrid();
    std::vector<std::string> pots;
    for (const BoardGrid::Place& place : grid.pots) {
        pots.push_back(std::to_string(place.column) + "," + std::to_string(place.row) +
                       (place.pot->getKind() == PotClass::Kind::Side ? " side" : ""));
    }
    // The span gives 1,2 and 1,3, and the hole at 1,4 places nothing; the later side pot at 1,2
    // takes that place and is listed last, after 0,0.
    EXPECT_EQ(pots, (std::vector<std::string>{"1,3", "0,0", "1,2 side"}));
    // Columns reach 5 through the span naming no class, while rows stop at 4, where the span's
    // hole would have been.
    EXPECT_EQ(std::vector<int64_t>({grid.lowColumn, grid.highColumn, grid.lowRow, grid.highRow}),
              (std::vector<int64_t>{0, 5, 0, 4}));
}

// Where content writes a path id itself, each side 0 to 5 may appear once; anything else could never link.
TEST_F(BoardRecordsTest, PathIdsThatContentWritesHoldEachSideOnce) {
    // A path id is a string of side digits; "035" and "14" pass, while a 6, a letter, a 7 or a
    // repeated digit is refused for board pots, span pots, cell classes and pool items, plain or
    // under random or selector.
    const struct {
        const char* items;
        const char* error;
    } cases[] = {
        {"<board name='b'><layout><pot pos='0,0' sidepotpathid='035'/></layout></board>", ""},
        {"<board name='b'><layout><pot pos='0,0' sidepotpathid='036'/></layout></board>",
         "BOARD b: sidepotpathid \"036\" MUST HOLD THE SIDES 0 TO 5, EACH AT MOST ONCE"},
        {"<board name='b'><layout><vspanclass name='s'><pot sidepotpathid='00'/></vspanclass></layout></board>",
         "BOARD b: sidepotpathid \"00\" MUST HOLD THE SIDES 0 TO 5, EACH AT MOST ONCE"},
        {"<cellclass name='c' explicitpathid='14'/>", ""},
        {"<cellclass name='c' explicitpathid='1x'/>",
         "CELL CLASS c: explicitpathid \"1x\" MUST HOLD THE SIDES 0 TO 5, EACH AT MOST ONCE"},
        {"<pathidpoolclass name='p'><item pathid='024'/><item/></pathidpoolclass>", ""},
        {"<pathidpoolclass name='p'><random><item pathid='7' weight='1'/></random></pathidpoolclass>",
         "PATH ID POOL p: pathid \"7\" MUST HOLD THE SIDES 0 TO 5, EACH AT MOST ONCE"},
        {"<pathidpoolclass name='p'><selector><item pathid='011'/></selector></pathidpoolclass>",
         "PATH ID POOL p: pathid \"011\" MUST HOLD THE SIDES 0 TO 5, EACH AT MOST ONCE"},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh set so that the names 'b', 'c' and 'p' don't clash between cases.
        set = new DataSet("test", 0);
        EXPECT_EQ(firstLine(read(c.items)), c.error) << c.items;
    }
}

TEST_F(BoardRecordsTest, LevelDefaultsAndTimeLimits) {
    // 'nonumber' shows that a leveltime that is not a number still reads without a data error.
    ASSERT_EQ(read("<gamelevel name='a'/>"
                   "<gamelevel name='timed' leveltime='90'/>"
                   "<gamelevel name='untimed' leveltime='__untimed'/>"
                   "<gamelevel name='sixty' leveltime='60' levelfailsounds='x' endpointspawntags='e'/>"
                   "<gamelevel name='derived' baseclass='sixty' levelfailsounds='Boo, hiss'/>"
                   "<gamelevel name='emptied' baseclass='sixty' endpointspawntags=''/>"
                   "<gamelevel name='nonumber' leveltime='soon'/>"),
              "");
    GameLevelClass* const a = level("a");
    ASSERT_NE(a, nullptr);
    // The defaults a bare level takes; its building tier name is its own name.
    EXPECT_EQ(a->boardId, "leveldefault");
    EXPECT_EQ(a->levelLayoutFile, "config/screens/levellayouts/5x4level.xml");
    EXPECT_EQ(a->buildingTierName, "a");
    EXPECT_EQ(a->coinsToComplete, 100);
    EXPECT_EQ(a->desiredEndpoints, 4);
    EXPECT_TRUE(a->useJackpotChest);
    EXPECT_EQ(a->fallbackPathId, "02");
    const struct {
        const char* level;
        float time;
    } times[] = {{"a", 100000000.0f}, {"timed", 90.0f},          {"untimed", 100000000.0f},
                 {"sixty", 60.0f},    {"derived", 100000000.0f}, {"nonumber", 0.0f}};
    for (const auto& t : times) {
        EXPECT_EQ(level(t.level)->levelTime, t.time) << t.level;
    }
    // Fail sounds merge with the base's "x"; the new list is lowercased and split on commas with
    // the space kept, so "Boo, hiss" gives "boo" and " hiss".
    EXPECT_EQ(level("derived")->levelFailSounds, (std::set<std::string>{" hiss", "boo", "x"}));
    EXPECT_EQ(level("derived")->endpointSpawnTags, (std::set<std::string>{"e"}));
    // Endpoint tags are inherited when the attribute is absent, while an empty attribute clears
    // them.
    EXPECT_TRUE(level("emptied")->endpointSpawnTags.empty());
    // A derived level takes its tier name from its base rather than from its own name.
    EXPECT_EQ(level("derived")->buildingTierName, "sixty");
}

TEST_F(BoardRecordsTest, LevelRuleChildren) {
    // Each child is written with cases for defaults, duplicates, missing names and values to be
    // dropped, checked one by one below.
    ASSERT_EQ(read("<gamelevel name='l'>"
                   "<cellspawningpool name='Main' class='A'/><cellspawningpool name='Main' class='B'/>"
                   "<cellspawningpool name='nameless'/>"
                   "<pathidpool name='Main' class='Bends'/>"
                   "<autospawner checkinterval='8'/>"
                   "<autospawner checkinterval='8' shortinterval='1' checkclasses='Acid, Star,,acid' spawntags='X,y'/>"
                   "<celllimiter/>"
                   "<cellcooldown class='Ice' cooldownturns='2' convertto='Water'/>"
                   "<cellcooldown class='neg' cooldownturns='-1'/><cellcooldown class='none' convertto=''/>"
                   "<pathidlimiter pathid='01' max='2'/><pathidlimiter pathid='012345' max='1'/>"
                   "<pathidlimiter pathid='03' max='-1'/>"
                   "<timedbuildingcosts><rank buildrank='Gold' cost='5'/></timedbuildingcosts>"
                   "<untimedmeterzones><zonestart name='high' pct='35'/></untimedmeterzones>"
                   "</gamelevel>"),
              "");
    GameLevelClass* const l = level("l");
    ASSERT_NE(l, nullptr);
    // Pool names and classes are lowercased, the second "Main" replaces the first, and the pool
    // without a class is dropped.
    EXPECT_EQ(l->cellSpawningPools, (std::map<std::string, std::string>{{"main", "b"}}));
    // Path id pool names and classes keep their case, unlike cell pools.
    EXPECT_EQ(l->pathIdPools, (std::map<std::string, std::string>{{"Main", "Bends"}}));
    ASSERT_EQ(l->autoSpawners.size(), 2u);
    const AutoCellSpawnerClass& first = *l->autoSpawners.front();
    // An autospawner without shortinterval gets 2, with min 0 and the "__default" tag.
    EXPECT_EQ(first.shortInterval, 2.0f);
    EXPECT_EQ(first.min, 0);
    EXPECT_EQ(first.spawnTags, (std::set<std::string>{"__default"}));
    const AutoCellSpawnerClass& second = *l->autoSpawners.back();
    EXPECT_EQ(second.shortInterval, 1.0f);
    // Check classes are lowercased and split on commas; the empty entry goes, a repeated "acid"
    // stays, and the space before "Star" is kept.
    EXPECT_EQ(second.checkClasses, (std::vector<std::string>{"acid", " star", "acid"}));
    EXPECT_EQ(second.spawnTags, (std::set<std::string>{"x", "y"}));
    ASSERT_EQ(l->cellLimiters.size(), 1u);
    // A bare cell limiter gets max 100 and converts to "normal".
    EXPECT_EQ(l->cellLimiters.front()->max, 100);
    EXPECT_EQ(l->cellLimiters.front()->convertToClass, "normal");
    // A negative cooldown and a missing cooldownturns add no entry, and an empty convertto adds no
    // conversion, so only "ice" remains.
    EXPECT_EQ(l->cooldownTurns, (std::map<std::string, int>{{"ice", 2}}));
    EXPECT_EQ(l->cooldownConvertTo, (std::map<std::string, std::string>{{"ice", "water"}}));
    // Every rotation of a limited shape is a key; a symmetric shape writes one key six times.
    EXPECT_EQ(l->pathIdLimits, (std::map<std::string, int>{
                                   {"01", 2}, {"12", 2}, {"23", 2}, {"34", 2}, {"45", 2}, {"05", 2}, {"012345", 1}}));
    // The maps are keyed by a bool that is false for the timed list and true for the untimed one;
    // a pct of 35 is stored as the fraction 0.35.
    EXPECT_EQ(l->buildingCosts.at(false).at("Gold"), 5);
    EXPECT_EQ(l->meterZones.at(true).at("high"), 0.35f);

    // A rank without buildrank or a zonestart without a name is a data error.
    EXPECT_EQ(firstLine(read("<gamelevel name='x'><timedbuildingcosts><rank/></timedbuildingcosts></gamelevel>")),
              "BUILDRANK IS EMPTY");
    EXPECT_EQ(firstLine(read("<gamelevel name='x'><timedmeterzones><zonestart/></timedmeterzones></gamelevel>")),
              "ZONE IS EMPTY");
}

// The money count paces the scale's coins over "coinmetercounttime": one of 0 or less is a data error that names the
// level and the file; a derived level inherits a good one.
TEST_F(BoardRecordsTest, TheMoneyCountTimeMustBeAboveZero) {
    // Zero and negatives are refused with the written value in the message; in the last case, 'y'
    // inherits 0.25 from 'x'.
    const struct {
        const char* items;
        const char* error;
    } cases[] = {
        {"<gamelevel name='x' coinmetercounttime='0'/>", "GAME LEVEL CLASS x: coinmetercounttime 0 MUST BE ABOVE 0"},
        {"<gamelevel name='x' coinmetercounttime='-1.5'/>",
         "GAME LEVEL CLASS x: coinmetercounttime -1.5 MUST BE ABOVE 0"},
        {"<gamelevel name='x' coinmetercounttime='0.25'/><gamelevel name='y' baseclass='x'/>", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items);
        // The suppression scope does not empty the returned error text, which the checks below
        // read.
        const ErrorSuppressionScope silence;
        const std::string error = read(c.items);
        EXPECT_EQ(firstLine(error), c.error);
        if (*c.error) {
            // The message must name the file just read, found through the counter.
            EXPECT_NE(error.find("items" + std::to_string(files) + ".xml"), std::string::npos) << error;
        }
    }
    // The set is not replaced between cases, so 'y' from the last case is still there to check.
    ASSERT_NE(level("y"), nullptr);
    EXPECT_EQ(level("y")->coinMeterCountTime, 0.25f);
}

// Numbers that size, place or count things are refused where they are read, naming the item, the attribute and
// the file: they would otherwise overflow the HUD's arithmetic or put pots where no board can hold them.
TEST_F(BoardRecordsTest, SizesPlacesAndCountsOutOfRangeAreDataErrors) {
    // Counts are bounded 0..10000000 or 0..4096, pot sizes 1..1024, and places -10000..10000 each
    // way, with the spread of all places on one axis limited to 64.
    const struct {
        const char* items;
        const char* error;
    } cases[] = {
        {"<gamelevel name='x' coinstocomplete='12345678901234567890123'/>",
         "GAME LEVEL CLASS x: coinstocomplete 12345678901234567890123 IS OUTSIDE 0..10000000"},
        {"<gamelevel name='x' coinstocomplete='-12'/>",
         "GAME LEVEL CLASS x: coinstocomplete -12 IS OUTSIDE 0..10000000"},
        {"<gamelevel name='x' coinstocomplete='10000000' desiredendpoints='4096'/>", ""},
        {"<gamelevel name='x' desiredendpoints='4097'/>",
         "GAME LEVEL CLASS x: desiredendpoints 4097 IS OUTSIDE 0..4096"},
        {"<gamelevel name='x'><celllimiter max='-1'/></gamelevel>",
         "GAME LEVEL CLASS x CELLLIMITER: max -1 IS OUTSIDE 0..4096"},
        {"<gamelevel name='x'><autospawner min='99999'/></gamelevel>",
         "GAME LEVEL CLASS x AUTOSPAWNER: min 99999 IS OUTSIDE 0..4096"},
        {"<board name='b'><layout><pot pos='63,63'/><pot pos='0,0'/></layout></board>", ""},
        // Places either side of 0; what is bounded is the spread of the places, and their distance from 0.
        {"<board name='b'><layout><pot pos='-4,-1'/><pot pos='-1,0'/><pot pos='59,-63'/></layout></board>", ""},
        {"<board name='b'><layout><pot pos='400000,100000'/></layout></board>",
         "BOARD b: POT pos 400000,100000 IS OUTSIDE -10000..10000 EACH WAY"},
        {"<board name='b'><layout><vspan class='c' pos='-10000,10000'/></layout></board>", ""},
        {"<board name='b'><layout><pot pos='-1,0'/><vspan class='c' pos='63,0'/></layout></board>",
         "BOARD b: VSPAN pos 63,0 SPREADS THE LAYOUT OVER COLUMNS -1..63 AND ROWS 0..0, MORE THAN 64 PLACES ONE WAY"},
        {"<gamelevel name='x'><board><layout><pot pos='0,-40'/><pot pos='0,24'/></layout></board></gamelevel>",
         "BOARD leveldefault: POT pos 0,24 SPREADS THE LAYOUT OVER COLUMNS 0..0 AND ROWS -40..24, MORE THAN 64 PLACES "
         "ONE WAY"},
        {"<board name='a'><layout><pot pos='-30,0'/></layout></board>"
         "<board name='b' baseboard='a'><layout><pot pos='34,5'/></layout></board>",
         "BOARD b: POT pos 34,5 SPREADS THE LAYOUT OVER COLUMNS -30..34 AND ROWS 0..5, MORE THAN 64 PLACES ONE WAY"},
        // An entry without a place is left for the board to refuse once it knows the spans' lengths.
        {"<board name='b'><layout><pot/><pot pos='40,40'/></layout></board>", ""},
        {"<board name='b'><potprops size='1024,1'/></board>", ""},
        {"<board name='b'><potprops size='0,50'/></board>", "BOARD b: POTPROPS size 0,50 IS OUTSIDE 1..1024 EACH WAY"},
        {"<board name='b'><potprops size='48,-56'/></board>",
         "BOARD b: POTPROPS size 48,-56 IS OUTSIDE 1..1024 EACH WAY"},
        {"<board name='b'><potprops size='1025,56'/></board>",
         "BOARD b: POTPROPS size 1025,56 IS OUTSIDE 1..1024 EACH WAY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items);
        // A fresh set per case so each board 'b' or level 'x' is checked alone.
        set = new DataSet("test", 0);
        const std::string error = read(c.items);
        EXPECT_EQ(firstLine(error), c.error);
        if (*c.error) {
            // The message must carry the file name after "XML File: ".
            EXPECT_NE(error.find("XML File: items" + std::to_string(files) + ".xml"), std::string::npos) << error;
        }
    }
}

// Inline boards go to the level's private set, cut from the file's set when the level ends; a
// derived level makes its own set and leaves its base's as it was.
TEST_F(BoardRecordsTest, InlineBoardsStayPrivateAndDerivedLevelsLeaveTheirBaseUnchanged) {
    // 'base' holds an unnamed inline board and 'Second' derived from the file-level 'shared';
    // 'derived' writes only a new unnamed board.
    ASSERT_EQ(read("<board name='shared'><layout><pot/></layout></board>"
                   "<gamelevel name='base'><board><layout><pot pos='0,0'/></layout></board>"
                   "<board name='Second' baseboard='shared'/></gamelevel>"
                   "<gamelevel name='derived' baseclass='base' boardid='second'>"
                   "<board><layout><pot pos='1,1'/><pot pos='2,2'/></layout></board></gamelevel>"),
              "");
    GameLevelClass* const base = level("base");
    GameLevelClass* const derived = level("derived");
    ASSERT_NE(base, nullptr);
    ASSERT_NE(derived, nullptr);
    ASSERT_NE(base->privateDataSet, nullptr);
    ASSERT_NE(derived->privateDataSet, nullptr);
    // Each level gets its own set named after it, with no parent left once reading is done, and
    // the unnamed board never reaches the file's set.
    EXPECT_NE(base->privateDataSet, derived->privateDataSet);
    EXPECT_EQ(base->privateDataSet->getName(), "__gamelevelprivate/base");
    EXPECT_EQ(derived->privateDataSet->getName(), "__gamelevelprivate/derived");
    EXPECT_EQ(base->privateDataSet->getExplicitParent(), nullptr);
    EXPECT_EQ(derived->privateDataSet->getExplicitParent(), nullptr);
    EXPECT_EQ(set->findItem("gameboardclass / leveldefault"), nullptr);

    // An unnamed inline board is stored as "leveldefault" in the level's private set.
    GameboardClass* const baseBoard = board("leveldefault", base->privateDataSet.get());
    GameboardClass* const derivedBoard = board("leveldefault", derived->privateDataSet.get());
    ASSERT_NE(baseBoard, nullptr);
    ASSERT_NE(derivedBoard, nullptr);
    EXPECT_EQ(baseBoard->layout.size(), 1u);
    // The derived level's leveldefault is its own two-pot board, while the base's keeps one pot.
    EXPECT_EQ(derivedBoard->layout.size(), 2u);
    // The base's other board is shared, not copied; the inherited one came through "baseboard".
    EXPECT_EQ(board("second", derived->privateDataSet.get()), board("second", base->privateDataSet.get()));
    EXPECT_EQ(board("second", base->privateDataSet.get())->layout.size(), 1u);
    // The base's set holds just its two boards; nothing the derived level wrote was added to it.
    EXPECT_EQ(base->privateDataSet->getEntries().size(), 2u);
}

// A level read inside a chapter finds boards through the chapter's set while it is read; both links
// are cut once the items end.
TEST_F(BoardRecordsTest, ABoardInAChaptersLevelSeesTheChapterWhileReadAndIsCutAfterwards) {
    // Level 'l' is read inside chapter 'c' and derives 'Inner' from the file-level 'outer';
    // 'derived' defines its own empty 'inner'.
    ASSERT_EQ(read("<board name='outer'><layout><pot/><pot pos='1,1'/></layout></board>"
                   "<chapter name='c'><gamelevel name='l'><board/><board name='Inner' baseboard='outer'/>"
                   "</gamelevel><gamelevel name='derived' baseclass='l'><board name='inner'/></gamelevel></chapter>"),
              "");
    // The chapter keeps a private set like a level's, and its parent link is cut once reading
    // ends.
    auto* const chapter = item<VelmarisChapterClass>("velmarischapterclass / c");
    ASSERT_NE(chapter, nullptr);
    ASSERT_NE(chapter->privateDataSet, nullptr);
    EXPECT_EQ(chapter->privateDataSet->getExplicitParent(), nullptr);
    GameLevelClass* const l = level("l", chapter->privateDataSet.get());
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->privateDataSet->getExplicitParent(), nullptr);
    // 'inner' took the two pots of 'outer', which shows the file's set was reachable while the
    // chapter was read.
    EXPECT_EQ(board("inner", l->privateDataSet.get())->layout.size(), 2u);
    GameLevelClass* const derived = level("derived", chapter->privateDataSet.get());
    ASSERT_NE(derived, nullptr);
    // The derived level's own 'inner' has no pots and does not change 'l''s copy.
    EXPECT_EQ(board("inner", derived->privateDataSet.get())->layout.size(), 0u);
    EXPECT_EQ(board("inner", l->privateDataSet.get())->layout.size(), 2u);
    // 'derived' wrote no unnamed board, so it shares 'l''s leveldefault rather than holding its
    // own.
    EXPECT_EQ(board("leveldefault", derived->privateDataSet.get()), board("leveldefault", l->privateDataSet.get()));
}

// The derived board keeps its own copy of the span classes, so replacing its base later leaves it
// whole (the sanitizers see any pointer into the released base).
TEST_F(BoardRecordsTest, ABaseBoardRedefinedAfterADerivedOneLeavesItWhole) {
    // 'base' is defined, then 'derived' copies it and redefines span class 'col', then 'base' is
    // written again with a single pot.
    ASSERT_EQ(read("<board name='base' offset='1,2'><potprops size='10,20'/><cellspawningpool name='p' class='c'/>"
                   "<layout><vspanclass name='col'><pot repeat='2'/></vspanclass><vspan class='col' pos='0,0'/>"
                   "</layout></board>"
                   "<board name='derived' baseboard='base'><layout>"
                   "<vspanclass name='col'><pot repeat='3'/></vspanclass><vspan class='col' pos='4,0'/>"
                   "</layout></board>"
                   "<board name='base'><layout><pot/></layout></board>"),
              "");
    GameboardClass* const derived = board("derived");
    ASSERT_NE(derived, nullptr);
    // Offset, pot size and spawning pools are inherited from the first 'base', not from its later
    // redefinition.
    EXPECT_EQ(derived->offset, (engine::Vector2<int>{1, 2}));
    EXPECT_EQ(derived->potSize, (engine::Vector2<int>{10, 20}));
    EXPECT_EQ(derived->spawningPools.at("p"), "c");
    // Two layout entries: the inherited span at 0,0 and the derived board's own span at 4,0.
    ASSERT_EQ(derived->layout.size(), 2u);
    // The inherited span takes the derived board's redefined class.
    std::set<std::pair<int, int>> places;
    for (const BoardGrid::Place& place : derived->readGrid().pots) {
        places.insert({place.column, place.row});
    }
    // Both spans use the derived three-pot 'col', giving rows 0 to 2 in columns 0 and 4, six
    // places in all.
    EXPECT_EQ(places.size(), 6u);
    EXPECT_TRUE(places.count({0, 2}));
    EXPECT_TRUE(places.count({4, 2}));
    // The redefined base keeps only its single pot and gains nothing from the derived board.
    EXPECT_EQ(board("base")->layout.size(), 1u);

    // A missing base board is reported by the look-up; silenced, the board starts empty.
    EXPECT_EQ(firstLine(read("<board name='orphan' baseboard='nowhere'/>")),
              "COULD NOT LOAD REQUESTED ITEM \"gameboardclass / nowhere\"");
    {
        // With errors suppressed the read reports nothing, and the board keeps its own offset and
        // pot.
        const ErrorSuppressionScope silenced;
        ASSERT_EQ(read("<board name='orphan' baseboard='nowhere' offset='3,3'><layout><pot/></layout></board>"), "");
    }
    EXPECT_EQ(board("orphan")->layout.size(), 1u);
    EXPECT_EQ(board("orphan")->offset, (engine::Vector2<int>{3, 3}));
}

TEST_F(BoardRecordsTest, PathClassesMergeTheirBasesAttributes) {
    // Path class 'b' derives from 'a'; the path image classes test merging, direction wrapping and
    // the compatibility lists.
    ASSERT_EQ(
        read("<pathclass name='a' type='normal' pathimageclass='x' extra='kept'/>"
             "<pathclass name='b' baseclass='a' pathimageclass='b'/>"
             "<pathclass name='c' type='Normal'/>"
             "<pathimageclass name='base' energizerank='3.9' compatiblewith='Gold,,Silver'>"
             "<endpoint direction='-1' image='x' fx='f'/><endpoint direction='2'/><connection direction='7' image='c'/>"
             "</pathimageclass>"
             "<pathimageclass name='derived' baseclass='base' compatiblewith='copper'/>"
             "<pathimageclass name='linked' compatiblewith='Derived'/>"),
        "");
    auto* const b = item<PathClass>("pathclass / b");
    ASSERT_NE(b, nullptr);
    // 'b' inherits the type and the extra attribute 'extra' and overrides pathimageclass; 'c'
    // shows that type keeps its written case.
    EXPECT_EQ(b->type, "normal");
    EXPECT_EQ(b->pathImageClass, "b");
    EXPECT_EQ(b->params.getString("extra", ""), "kept");
    EXPECT_EQ(item<PathClass>("pathclass / c")->type, "Normal");

    auto* const derived = item<PathImageClass>("pathimageclass / derived");
    ASSERT_NE(derived, nullptr);
    // Energize rank 3.9 is stored as 3, and overlay priority defaults to 0.
    EXPECT_EQ(derived->energizeRank, 3);
    EXPECT_EQ(derived->overlayPriority, 0.0f);
    // The compatible lists merge with the base's and are lowercased, with the empty entry dropped.
    EXPECT_EQ(derived->compatibleWith, (std::set<std::string>{"copper", "gold", "silver"}));
    // Direction -1 is stored as index 5 and direction 7 as index 1; the endpoint with no image
    // adds no image entry.
    EXPECT_EQ(derived->endpointImages, (std::map<Direction, std::string>{{Direction::fromIndex(5), "x"}}));
    EXPECT_EQ(derived->endpointFx.size(), 1u);
    EXPECT_EQ(derived->connectionImages.at(Direction::fromIndex(1)), "c");
    auto* const base = item<PathImageClass>("pathimageclass / base");
    // Neither lists the other: only the names in the lists count, not the base link.
    EXPECT_FALSE(derived->isCompatibleWith(*base));
    // A class is compatible with itself, and with another when either one lists the other's name;
    // 'linked' lists "Derived", which matches once lowercased.
    EXPECT_TRUE(base->isCompatibleWith(*base));
    auto* const linked = item<PathImageClass>("pathimageclass / linked");
    EXPECT_TRUE(derived->isCompatibleWith(*linked));
    EXPECT_TRUE(linked->isCompatibleWith(*derived));

    EXPECT_EQ(firstLine(read("<pathclass name='x' baseclass='none'/>")),
              "COULD NOT LOAD REQUESTED ITEM \"pathclass / none\"");
}

TEST_F(BoardRecordsTest, UnlockProcessorsAndTheirEndpointBonusTable) {
    // Processor 'u' covers every child table with entries to be dropped, 'two' has a second bonus
    // row, 'derived' extends 'u', and 'plain' shows the defaults.
    ASSERT_EQ(read("<unlockprocessor name='u' pathgamestats='A,b'>"
                   "<endpointbonuses><endpointbonus heads='4' points='50'/></endpointbonuses>"
                   "<sparkles><sparkle speed='200'/><sparkle speed='(100, 300)' weight='3'/><sparkle weight='0'/>"
                   "<sparkle weight='-1'/></sparkles>"
                   "<midascomboemotes><comboemote midasevent='wow' gamestats='Combos'>"
                   "<trigger><req pathtag='fire' num='2'/><req pathtag='water' num='1'/><req pathtag='' num='3'/>"
                   "<req pathtag='earth' num='0'/></trigger><trigger/><trigger><req pathtag='Fire' num='1'/></trigger>"
                   "</comboemote></midascomboemotes>"
                   "<tageventmap><tagevent tags='Gold' splat='shine' points='7'/></tageventmap>"
                   "<lengthpopsoundmap><item length='3' cellsoundevent='a'/><item length='3' cellsoundevent='b'/>"
                   "<item length='6'/></lengthpopsoundmap>"
                   "</unlockprocessor>"
                   "<unlockprocessor name='two'><endpointbonuses><endpointbonus heads='4' points='50'/>"
                   "<endpointbonus heads='2' points='20'/></endpointbonuses></unlockprocessor>"
                   "<unlockprocessor name='derived' baseclass='u' clearstats='false' pathgamestats='c'>"
                   "<sparkles clearinherited='false'><sparkle/></sparkles></unlockprocessor>"
                   "<unlockprocessor name='plain'/>"),
              "");
    UnlockProcessorClass* const u = unlock("u");
    ASSERT_NE(u, nullptr);
    // The table has heads + 1 entries; index 0 and 1 stay 0 and the rows fill upward, so 'two'
    // gets 20 at index 2 and 50 at index 3 and 4.
    EXPECT_EQ(u->endpointBonuses, (std::vector<int>{0, 0, 50, 50, 50}));
    EXPECT_EQ(unlock("two")->endpointBonuses, (std::vector<int>{0, 0, 20, 50, 50}));
    // The look-up takes entry heads + 1, the last for more heads.
    const struct {
        int heads;
        int bonus;
    } lookups[] = {{0, 0}, {1, 20}, {2, 50}, {3, 50}, {10, 50}};
    for (const auto& l : lookups) {
        EXPECT_EQ(unlock("two")->getEndpointBonus(l.heads), l.bonus) << l.heads;
    }
    // The derived processor does not carry 'u''s bonus rows; its table is two zeros.
    EXPECT_EQ(unlock("derived")->endpointBonuses, (std::vector<int>{0, 0}));

    // The weight 0 and weight -1 sparkles are dropped; a single speed gives a range from 200 to
    // 200.
    ASSERT_EQ(u->sparkles.size(), 2u);
    EXPECT_EQ(u->sparkles[0].sparkle->maxSpeed, (engine::RandomRange{200.0f, 200.0f}));
    EXPECT_EQ(u->sparkles[1].sparkle->maxSpeed, (engine::RandomRange{100.0f, 300.0f}));
    // Weights add up: the first sparkle counts 1 by default, so the second's running total is 1 +
    // 3 = 4.
    EXPECT_EQ(u->sparkles[1].cumulativeWeight, 4.0f);
    // clearinherited='false' keeps 'u''s two sparkles, shared, not copied, and adds the new one
    // for three.
    EXPECT_EQ(unlock("derived")->sparkles.size(), 3u);
    EXPECT_EQ(unlock("derived")->sparkles[0].sparkle, u->sparkles[0].sparkle);
    // Path game stats are lowercased and merged with the base's even though clearstats is false.
    EXPECT_EQ(unlock("derived")->pathGameStats, (std::set<std::string>{"a", "b", "c"}));

    ASSERT_EQ(u->comboEmotes.size(), 1u);
    const auto& triggers = u->comboEmotes[0].triggers;
    // The empty trigger is dropped, as are requirements with an empty tag or a count of 0; tags
    // keep their case.
    ASSERT_EQ(triggers.size(), 2u);
    EXPECT_EQ(triggers[0], (UnlockProcessorClass::Trigger{{"fire", 2}, {"water", 1}}));
    EXPECT_EQ(triggers[1], (UnlockProcessorClass::Trigger{{"Fire", 1}}));
    // A trigger holds when each required tag reaches its count; extra tags such as "earth" don't
    // matter.
    EXPECT_TRUE(checkNamedLimits({{"fire", 3}, {"water", 1}, {"earth", 5}}, triggers[0]));
    EXPECT_FALSE(checkNamedLimits({{"fire", 3}}, triggers[0]));
    EXPECT_FALSE(checkNamedLimits({{"fire", 1}, {"water", 1}}, triggers[0]));
    // Tags are matched by exact case, so five "fire" don't meet "Fire".
    EXPECT_FALSE(checkNamedLimits({{"fire", 5}}, triggers[1]));
    // countNames adds one per listed name across calls, so fire reaches 2.
    std::map<std::string, int> counts;
    countNames(counts, {"fire", "water"});
    countNames(counts, {"fire"});
    EXPECT_EQ(counts, (std::map<std::string, int>{{"fire", 2}, {"water", 1}}));
    EXPECT_TRUE(checkNamedLimits(counts, triggers[0]));

    EXPECT_EQ(u->tagEvents.size(), 1u);
    // The second length-3 entry replaced the first; lengths 2 and 5 both give "b", while 9 and any
    // length on 'plain' give "pop".
    EXPECT_EQ(u->getPopSound(2), "b");
    EXPECT_EQ(u->getPopSound(5), "b");
    EXPECT_EQ(u->getPopSound(9), "pop");
    EXPECT_EQ(unlock("plain")->getPopSound(4), "pop");

    UnlockProcessorClass* const plain = unlock("plain");
    // Defaults for a processor with no attributes.
    EXPECT_EQ(plain->loopCompleteGraceTime, 0.5f);
    EXPECT_EQ(plain->preRewardDelay, 5.0f);
    EXPECT_EQ(plain->rewardDelayRange, (engine::RandomRange{0.5f, 0.9f}));

    // Each bad child is wrapped in processor 'e' and must fail with the shown first line; heads
    // must be above 0 and at most 64.
    const struct {
        const char* element;
        const char* error;
    } errors[] = {
        {"<endpointbonuses><endpointbonus heads='0' points='5'/></endpointbonuses>",
         "ENPODINT BONUS NEEDS POSITIVE \"heads\" AND \"points\" properties"},
        {"<endpointbonuses><endpointbonus heads='65' points='5'/></endpointbonuses>",
         "ENDPOINT BONUS HEADS 65 IN UNLOCK PROCESSOR e IS MORE THAN 64"},
        {"<midascomboemotes><comboemote/></midascomboemotes>", "COMBO EMOTE NEEDS A \"midasevent\" PROPERTY!"},
        {"<tageventmap><tagevent tags='a'/></tageventmap>", "TAG EVENT WITHOUT TRIGGER TAGS OR A SPLAT!"},
        {"<tageventmap><tagevent splat='s'/></tageventmap>", "TAG EVENT WITHOUT TRIGGER TAGS OR A SPLAT!"},
    };
    for (const auto& e : errors) {
        EXPECT_EQ(firstLine(read(std::string("<unlockprocessor name='e'>") + e.element + "</unlockprocessor>")),
                  e.error)
            << e.element;
    }
    // A missing base processor is reported by the look-up with its full key.
    EXPECT_EQ(firstLine(read("<unlockprocessor name='e' baseclass='gone'/>")),
              "COULD NOT LOAD REQUESTED ITEM \"unlockprocessorclass / gone\"");
    // A grace time below 0 would keep a processor collecting for good.
    EXPECT_EQ(firstLine(read("<unlockprocessor name='e' loopcompletegracetime='-0.5'/>")),
              "UNLOCK PROCESSOR CLASS e: loopcompletegracetime -0.5 IS OUTSIDE 0..600");
}

} // namespace
