// The records of a whole game read from their elements: the game manager, game modes, statistics and
// statistics screens, with the value of a screen's operands.
#include "data/DataSet.h"
#include "data/ErrorSuppressionStack.h"
#include "data/classes/ApplicationClasses.h"
#include "data/classes/GameStatsClasses.h"
#include "engine/Ref.h"
#include "tests/data/DataTestSupport.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using datatest::firstLine;

// Every read goes through readItems into the fixture's one set, and items are found by their class
// and name in the form "class / name".
class GameRecordsTest : public datatest::RecordFileTest {
protected:
    // Each read a file of its own, so that later items see the earlier ones in the same set.
    std::string read(const std::string& items) { return readItems(items, "items" + std::to_string(++files) + ".xml"); }
    // Null when no game manager of that name was read; the tests dereference the result directly.
    VelmarisGameMgrClass* game(const std::string& name) {
        return item<VelmarisGameMgrClass>("velmarisgamemgrclass / " + name);
    }
    GameStatsScreenClass* screen(const std::string& name) {
        return item<GameStatsScreenClass>("gamestatsscreenclass / " + name);
    }

    // Counts the files read so far; after a read it holds that file's number, which the error test
    // looks for in the message.
    int files = 0;
};

// Statistics held in a table; a statistic missing from it fails the test.
class TableStats : public IStatValues {
public:
    explicit TableStats(std::map<std::string, float> values) : m_values(std::move(values)) {}
    // A missing statistic fails the test but returns -1 so the evaluation can go on and report
    // further mismatches.
    float getStatValue(const std::string& name) const override {
        const auto found = m_values.find(name);
        if (found == m_values.end()) {
            ADD_FAILURE() << "no statistic " << name;
            return -1.0f;
        }
        return found->second;
    }

private:
    std::map<std::string, float> m_values;
};

TEST_F(GameRecordsTest, TheGameManagerStartsFromItsDefaultsOrItsBase) {
    // Of the five coins, only gold and silver are expected to be kept: lead has weight 0, one has
    // no anim and one no value. Weights are summed as they go: gold 1, then silver 1 + 3 = 4.
    ASSERT_EQ(read("<gameoptions name='plain'/>"
                   "<gameoptions name='base' splatsfiles='Splats/A.xml' hudclass='big' continuesat='500'"
                   " tooltipsallowed='false' chapterprogression='One,,Two'>"
                   "<randomcoins><randcoin anim='gold' value='5' weight='1'/><randcoin anim='silver' value='2'"
                   " weight='3'/><randcoin anim='lead' value='1' weight='0'/><randcoin value='1' weight='1'/>"
                   "<randcoin anim='tin' weight='1'/></randomcoins></gameoptions>"),
              "");
    // A second file, so that base is already in the set when kept and dropped name it as their
    // base class.
    ASSERT_EQ(read("<gameoptions name='kept' baseclass='base' splatsfiles='b.xml'/>"
                   "<gameoptions name='dropped' baseclass='base'><randomcoins/></gameoptions>"),
              "");
    const VelmarisGameMgrClass& plain = *game("plain");
    EXPECT_EQ(plain.hudClass, "std");
    EXPECT_EQ(plain.mapClass, "std");
    EXPECT_EQ(plain.journalClass, "std");
    // With no continuesat the single threshold 10000 applies.
    EXPECT_EQ(plain.continueThresholds, (std::set<int>{10000}));
    EXPECT_EQ(plain.growStarSpeedMult, 5.0f);
    EXPECT_TRUE(plain.autoPauseOnBlur);
    EXPECT_TRUE(plain.tooltipsAllowed);

    const VelmarisGameMgrClass& base = *game("base");
    // "One,,Two" is lowercased and its empty part dropped.
    EXPECT_EQ(base.chapterProgression, (std::vector<std::string>{"one", "two"}));
    ASSERT_EQ(base.randomCoins.size(), 2u);
    EXPECT_EQ(base.randomCoins[0].coin->anim, "gold");
    EXPECT_EQ(base.randomCoins[0].totalWeight, 1.0f);
    EXPECT_EQ(base.randomCoins[1].coin->value, 2);
    EXPECT_EQ(base.randomCoins[1].totalWeight, 4.0f);
    EXPECT_EQ(base.randomCoinsTotalWeight, 4.0f);

    const VelmarisGameMgrClass& kept = *game("kept");
    // kept's own splat file is added to those of its base, not put in their place.
    EXPECT_EQ(kept.splatFiles, (std::set<std::string>{"Splats/A.xml", "b.xml"}));
    EXPECT_EQ(kept.hudClass, "big");
    EXPECT_FALSE(kept.tooltipsAllowed);
    EXPECT_EQ(kept.continueThresholds, (std::set<int>{500}));
    EXPECT_EQ(kept.randomCoins.size(), 2u);
    // The derived manager holds the very coin objects of its base, as the pointer comparison
    // shows.
    EXPECT_EQ(kept.randomCoins[0].coin.get(), base.randomCoins[0].coin.get());
    // An empty randomcoins element clears the inherited coins and their total weight.
    EXPECT_TRUE(game("dropped")->randomCoins.empty());
    EXPECT_EQ(game("dropped")->randomCoinsTotalWeight, 0.0f);
}

TEST_F(GameRecordsTest, ContinuesAtReplacesTheThresholdsOnlyWhenItNamesAny) {
    struct Case {
        const char* attribute;
        std::set<int> thresholds;
    };
    // Empty lists and lists of empty parts keep the default 10000; the rest are read as a sorted
    // set without duplicates. Each part counts as the number it starts with, or 0: "+300x" gives
    // 300 and "none" gives 0.
    const Case cases[] = {
        {"", {10000}},
        {"continuesat=''", {10000}},
        {"continuesat=',,'", {10000}},
        {"continuesat='30000,10000,20000'", {10000, 20000, 30000}},
        {"continuesat='5000,5000, 7000'", {5000, 7000}},
        {"continuesat='+300x,-2,none'", {-2, 0, 300}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.attribute);
        // Each row reads g again from a new file, and the check reads the g the set holds after
        // that read.
        ASSERT_EQ(read(std::string("<gameoptions name='g' ") + row.attribute + "/>"), "");
        EXPECT_EQ(game("g")->continueThresholds, row.thresholds);
    }
}

TEST_F(GameRecordsTest, AGameModeMapsEachDifficultyModeToItsGameManager) {
    // Diffmode names keep their case, so "Hard" and "hard" are separate keys, and the later "Hard"
    // (class c) replaces the earlier one (class a).
    ASSERT_EQ(
        read("<gamemode name='plain'/>"
             "<gamemode name='story' defaultdiffmode='Hard' timedmode='true'><diffmode name='Hard' gameclass='a'/>"
             "<diffmode name='hard' gameclass='b'/><diffmode name='Hard' gameclass='c'/></gamemode>"),
        "");
    const auto* const plain = item<GameModeClass>("gamemodeclass / plain");
    // Without defaultdiffmode the default is "medium"; a given value is kept as written ("Hard").
    EXPECT_EQ(plain->defaultDifficultyMode, "medium");
    EXPECT_FALSE(plain->timedMode);
    EXPECT_TRUE(plain->difficultyModes.empty());
    const auto* const story = item<GameModeClass>("gamemodeclass / story");
    EXPECT_EQ(story->defaultDifficultyMode, "Hard");
    EXPECT_TRUE(story->timedMode);
    EXPECT_EQ(story->difficultyModes, (std::map<std::string, std::string>{{"Hard", "c"}, {"hard", "b"}}));
}

TEST_F(GameRecordsTest, BadGameRecordsStopTheLoadWithTheirMessage) {
    struct Case {
        const char* items;
        const char* error;
    };
    // The cases show that a number inside a displaystat needs a name, that a number directly under
    // the screen has no handler, that a score is held as the number "__score" and so can close a
    // cycle through a and b, and that display stats are counted from 1.
    const Case cases[] = {
        {"<gameoptions name='g' baseclass='gone'/>", "GAMEMGR CLASS g CANNOT FIND BASE CLASS gone"},
        {"<gamemode name='m'><diffmode name='hard'/></gamemode>", "EMPTY GAME CLASS OR DIFF MODE \"\", \"hard\""},
        {"<gamemode name='m'><diffmode gameclass='g'/></gamemode>", "EMPTY GAME CLASS OR DIFF MODE \"g\", \"\""},
        {"<gamestats name='s'><stat name='coins'/></gamestats>", "UNRECOGIZED STAT TYPE"},
        {"<gamestats name='s'><stat name='coins' type='sum'/></gamestats>", "UNRECOGIZED STAT TYPE"},
        {"<gamestatsscreen name='s'><displaystat><number statname1='a'/></displaystat></gamestatsscreen>",
         "NAMELESS NUMBER!"},
        {"<gamestatsscreen name='s'><number name='n'/></gamestatsscreen>",
         "COULD NOT FIND OPENTAG HANDLER FOR NEWTAG number AND CURRENTTAG __root while loading "
         "gamestatsscreenclass / s"},
        {"<gamestatsscreen name='s'><displaystat/><displaystat><number name='n' statname1='n'/></displaystat>"
         "</gamestatsscreen>",
         "NUMBER \"n\" OF DISPLAYSTAT 2 IN GAMESTATSSCREEN s DEPENDS ON ITSELF"},
        {"<gamestatsscreen name='s'><displaystat><score statname1='1' statname2='a'/>"
         "<number name='a' statname2='b'/><number name='b' statname1='__score'/></displaystat></gamestatsscreen>",
         "NUMBER \"__score\" OF DISPLAYSTAT 1 IN GAMESTATSSCREEN s DEPENDS ON ITSELF"},
        {"<gamestatsscreen name='s'><displaystat/><displaystat countspeed='0' counttime='0'/></gamestatsscreen>",
         "DISPLAYSTAT 2 IN GAMESTATSSCREEN s: countspeed 0 MUST BE ABOVE 0 WHEN counttime IS NOT"},
        {"<gamestatsscreen name='s'><displaystat countspeed='-5'/></gamestatsscreen>",
         "DISPLAYSTAT 1 IN GAMESTATSSCREEN s: countspeed -5 MUST BE ABOVE 0 WHEN counttime IS NOT"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.items);
        const ErrorSuppressionScope silence;
        const std::string error = read(row.items);
        // firstLine keeps the headline only; the place and context lines that follow it vary.
        EXPECT_EQ(firstLine(error), row.error);
        // The report names the file.
        EXPECT_NE(error.find("items" + std::to_string(files) + ".xml"), std::string::npos) << error;
    }
}

TEST_F(GameRecordsTest, StatKindsCombineTheirValuesEachItsOwnWay) {
    struct Case {
        const char* type;
        StatKind kind;
        float start;
        // The value after 5 then 3 are added to the start value.
        float after;
    };
    // Type names match in any case. Traced from start with 5 then 3: accumulate 0+5+3 = 8; max
    // gives 5; min goes 100000, then 5, then 3; replace keeps the last value 3; increment counts
    // the additions, 0, 1, 2.
    const Case cases[] = {{"accumulate", StatKind::Accumulate, 0.0f, 8.0f},
                          {"MAX", StatKind::Max, 0.0f, 5.0f},
                          {"Min", StatKind::Min, 100000.0f, 3.0f},
                          {"replace", StatKind::Replace, 0.0f, 3.0f},
                          {"increment", StatKind::Increment, 0.0f, 2.0f}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.type);
        const StatKind kind = parseStatType(row.type);
        EXPECT_EQ(kind, row.kind);
        EXPECT_EQ(statStartValue(kind), row.start);
        EXPECT_EQ(combineStat(kind, combineStat(kind, statStartValue(kind), 5.0f), 3.0f), row.after);
    }
    // " coins " is trimmed, a stat without a name is skipped before its type is checked, and of
    // two stats named paths the later one (increment) is kept.
    ASSERT_EQ(read("<gamestats name='s'><stat name=' coins ' type='MAX'/><stat type='bogus'/>"
                   "<stat name='paths' type='min'/><stat name='paths' type='increment'/></gamestats>"),
              "");
    EXPECT_EQ(item<GameStatsClass>("gamestatsclass / s")->statKinds,
              (std::map<std::string, StatKind>{{"coins", StatKind::Max}, {"paths", StatKind::Increment}}));
}

TEST_F(GameRecordsTest, OperationsAreMatchedExactlyAndDivideByZeroGivesZero) {
    struct Case {
        const char* operation;
        float a;
        float b;
        float result;
    };
    // Percent is a / b * 100: 10 / 4 * 100 = 250. Division by 0 gives 0. Names are matched
    // exactly, so "Divide" and "" fall back to add, giving 14.
    const Case cases[] = {{"add", 10, 4, 14},      {"subtract", 10, 4, 6},  {"multiply", 10, 4, 40},
                          {"divide", 10, 4, 2.5f}, {"percent", 10, 4, 250}, {"divide", 10, 0, 0},
                          {"percent", 10, 0, 0},   {"Divide", 10, 4, 14},   {"", 10, 4, 14}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.operation);
        EXPECT_FLOAT_EQ(parseStatOperation(row.operation)(row.a, row.b), row.result);
    }
}

TEST_F(GameRecordsTest, AnOperandIsANumberOrANamedNumberOrAStatistic) {
    ASSERT_EQ(read("<gamestatsscreen name='s'><displaystat>"
                   "<number name='ratio' statname1='coins' statname2='paths' operation='divide'/>"
                   "<number name='double' statname1='ratio' statname2='ratio'/>"
                   "<number name='zero' statname1='0' statname2='0.0' operation='add'/>"
                   "</displaystat></gamestatsscreen>"),
              "");
    const GameStatsScreenClass& s = *screen("s");
    const DisplayStatDesc& stat = s.displayStats.at(0);
    const TableStats stats({{"coins", 30.0f}, {"paths", 4.0f}, {"0", 7.0f}, {"0.0", 1.0f}, {"ratio", 99.0f}});
    struct Case {
        const char* operand;
        float value;
    };
    // Empty is 0 and numeric text counts as the number it starts with (" 12abc" is 12). A named
    // number of the display stat comes before a statistic of the same name: ratio is 30 / 4 = 7.5,
    // not the table's 99, and double adds ratio twice to give 15. "zero" adds the statistics "0"
    // and "0.0", 7 + 1 = 8.
    const Case cases[] = {
        {"", 0.0f},
        {"2.5", 2.5f},
        {"-3", -3.0f},
        {" 12abc", 12.0f},
        {"coins", 30.0f},
        {"ratio", 7.5f},
        {"double", 15.0f},
        // A number 0 is a name.
        {"0", 7.0f},
        {"zero", 8.0f},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.operand);
        EXPECT_FLOAT_EQ(s.evaluate(row.operand, stat, stats), row.value);
    }
    // Evaluating the number object directly gives the same 15 as evaluating it by name.
    EXPECT_FLOAT_EQ(s.evaluateStatNumber(stat.numbers.at("double"), stat, stats), 15.0f);
}

TEST_F(GameRecordsTest, DisplayStatsReadTheirDefaultsAndTheirOwnNumbers) {
    // Format names are matched exactly: "Time" falls back to Normal and only "time" gives Time. A
    // pitch range is a pair in brackets or a single value used for both ends.
    ASSERT_EQ(read("<gamestatsscreen name='s' layout='l'><displaystat displayformat='Time'/>"
                   "<displaystat displayformat='time' countspeed='0.25' soundpitchrange='(0.5, 2)'>"
                   "<number name='n' statname1='a' operation='multiply'/><score name='other' statname1='b'/>"
                   "<number name='n' statname1='c'/><display statname1='d'/></displaystat>"
                   "<displaystat displayformat='percent' soundpitchrange='3' counttime='2' countspeed='0'/>"
                   "</gamestatsscreen>"),
              "");
    const GameStatsScreenClass& s = *screen("s");
    ASSERT_EQ(s.displayStats.size(), 3u);
    const DisplayStatDesc& first = s.displayStats[0];
    EXPECT_EQ(first.displayFormat, StatDisplayFormat::Normal);
    EXPECT_EQ(first.countSpeed, 1.0f);
    EXPECT_EQ(first.tickPitchRange.min, 1.0f);
    EXPECT_EQ(first.tickPitchRange.max, 1.0f);
    EXPECT_EQ(first.preCountDelay + first.postCountDelay + first.medalImageDelay, 0.0f);
    EXPECT_TRUE(first.numbers.empty());

    const DisplayStatDesc& second = s.displayStats[1];
    EXPECT_EQ(second.displayFormat, StatDisplayFormat::Time);
    EXPECT_EQ(second.countSpeed, 0.25f);
    EXPECT_EQ(second.tickPitchRange.min, 0.5f);
    EXPECT_EQ(second.tickPitchRange.max, 2.0f);
    // The later n replaces the earlier one, so its operand is c and its operation the default add.
    // A score element is stored as "__score" whatever its name, and a display element as
    // "__display", which makes three numbers.
    ASSERT_EQ(second.numbers.size(), 3u);
    EXPECT_EQ(second.numbers.at("n").operand1, "c");
    EXPECT_EQ(second.numbers.at("n").operation, &floatadd::instance());
    EXPECT_EQ(second.numbers.at("__score").operand1, "b");
    EXPECT_EQ(second.numbers.at("__display").operand1, "d");
    EXPECT_EQ(s.displayStats[2].displayFormat, StatDisplayFormat::Percent);
    EXPECT_EQ(s.displayStats[2].tickPitchRange.min, 3.0f);
    EXPECT_EQ(s.displayStats[2].tickPitchRange.max, 3.0f);
    // A count with a time of its own never reads its speed.
    EXPECT_EQ(s.displayStats[2].countLength(500.0f, 500.0f), 2.0f);
}

TEST_F(GameRecordsTest, ACountLastsItsTimeOrItsLengthAtTheCountSpeed) {
    struct Case {
        float countTime;
        float countSpeed;
        float display;
        float score;
        float seconds;
    };
    // A count time above 0 is used as it is. Otherwise the length is display over speed: 250 / 50
    // = 5 and 30 / 10 = 3. A display or score below 1 (0.5, 0.9) gives 0 even with a count time of
    // 2.
    const Case cases[] = {
        {0.0f, 50.0f, 250.0f, 250.0f, 5.0f},
        {2.0f, 50.0f, 250.0f, 250.0f, 2.0f},
        {-1.0f, 10.0f, 30.0f, 1.0f, 3.0f},
        // Nothing to count.
        {2.0f, 50.0f, 0.5f, 250.0f, 0.0f},
        {2.0f, 50.0f, 250.0f, 0.9f, 0.0f},
        // A speed of 0 or less counts at once.
        {0.0f, 0.0f, 250.0f, 250.0f, 0.0f},
        {0.0f, -5.0f, 250.0f, 250.0f, 0.0f},
    };
    for (const Case& row : cases) {
        DisplayStatDesc stat;
        stat.countTime = row.countTime;
        stat.countSpeed = row.countSpeed;
        EXPECT_FLOAT_EQ(stat.countLength(row.display, row.score), row.seconds)
            << row.countTime << " s, " << row.countSpeed << "/s, " << row.display << ", " << row.score;
    }
}

TEST_F(GameRecordsTest, ValuesAreWrittenInTheirDisplayFormat) {
    struct Case {
        StatDisplayFormat format;
        float value;
        const char* text;
    };
    // Values are cut, not rounded: 80.9 gives "80%", 1234567.8 gives "1,234,567", and 75.5 seconds
    // gives "1:15". Normal values are grouped in thousands, and 1e20 is capped at 2,147,483,647.
    const Case cases[] = {
        {StatDisplayFormat::Percent, 80.9f, "80%"},         {StatDisplayFormat::Normal, 1234567.8f, "1,234,567"},
        {StatDisplayFormat::Normal, 12.0f, "12"},           {StatDisplayFormat::Time, 75.5f, "1:15"},
        {StatDisplayFormat::Time, 45.9f, "0:45"},           {StatDisplayFormat::Time, 0.0f, "0:00"},
        {StatDisplayFormat::Normal, 1e20f, "2,147,483,647"}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(formatStatValue(row.format, row.value), row.text);
    }
}

TEST(GameStatsFixtureTest, TheFixtureScreenComputesItsNumbersFromTheStatistics) {
    testsupport::TestEngine engine;
    engine.setLooseFiles(true);
    // Fills the engine from the record fixtures on disk, so the expected values below follow from
    // those files rather than from inline items.
    datatest::addFolder(engine, QUILLAMOOR_DATA_FIXTURES "/records");
    const engine::Ref<DataSet> set(new DataSet("play", 0));
    // The path is relative to the fixture folder, written with forward slashes the way addFolder
    // stores it.
    ASSERT_EQ(datatest::readDataFile("config/play.xml", set.get()), "");
    const auto* const s = dynamic_cast<GameStatsScreenClass*>(set->findItem("gamestatsscreenclass / chapterend"));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->displayStats.size(), 2u);
    const TableStats stats({{"coins", 250.0f}, {"paths", 8.0f}, {"seconds", 120.0f}});

    const DisplayStatDesc& coins = s->displayStats[0];
    // "__score" and "__display" are the names under which a display stat stores its score and
    // display numbers.
    const float coinScore = s->evaluate("__score", coins, stats);
    const float coinDisplay = s->evaluate("__display", coins, stats);
    EXPECT_EQ(coinScore, 250.0f);
    EXPECT_EQ(s->evaluate(coins.medalThreshold, coins, stats), 100.0f);
    EXPECT_EQ(coins.countLength(coinDisplay, coinScore), 5.0f);
    // 2500 / 250 means the fixture gives the coins display stat 10 points per unit of score.
    EXPECT_EQ(coins.pointsPerScoreUnit * coinScore, 2500.0f);
    EXPECT_EQ(formatStatValue(coins.displayFormat, coinDisplay), "250");

    const DisplayStatDesc& speed = s->displayStats[1];
    EXPECT_EQ(s->evaluate("perpath", speed, stats), 15.0f);
    EXPECT_EQ(s->evaluate("__score", speed, stats), 185.0f);
    const float speedDisplay = s->evaluate("__display", speed, stats);
    EXPECT_FLOAT_EQ(speedDisplay, 80.0f);
    EXPECT_EQ(speed.countLength(speedDisplay, 185.0f), 2.0f);
    EXPECT_EQ(formatStatValue(speed.displayFormat, speedDisplay), "80%");
}

} // namespace
