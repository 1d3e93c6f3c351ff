// The records of the game beyond one level read from their elements: the building script's
// component sets, times and checks, chapters with their private sets, and the world map.
#include "data/DataSet.h"
#include "data/ErrorSuppressionStack.h"
#include "data/classes/LevelClasses.h"
#include "data/classes/ProgressionClasses.h"
#include "engine/Ref.h"
#include "tests/data/DataTestSupport.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using datatest::firstLine;

// Fixture over datatest::RecordFileTest. It gives each test typed lookups of building, chapter and
// map records by key, plus a counter that keeps every read in a file of its own.
class ProgressionRecordsTest : public datatest::RecordFileTest {
protected:
    // Each read a file of its own, so that later items see the earlier ones in the same set.
    std::string read(const std::string& items) { return readItems(items, "items" + std::to_string(++files) + ".xml"); }
    // The tests pass lower-case names because a record read as 'Mill' is found here as "mill".
    VelmarisBuildingClass* building(const std::string& name) {
        return item<VelmarisBuildingClass>("velmarisbuildingclass / " + name);
    }
    VelmarisChapterClass* chapter(const std::string& name) {
        return item<VelmarisChapterClass>("velmarischapterclass / " + name);
    }
    VelmarisMapClass* map(const std::string& name) { return item<VelmarisMapClass>("velmarismapclass / " + name); }

    // read() pre-increments this counter, so the first file of a test is items1.xml and no two
    // reads in one test reuse a name.
    int files = 0;
};

// Where a component named "c" ended up: "own", "time <pct>", "<tier>.<phase>" or "<tier>.rank <name>";
// "dropped" when nowhere.
std::string whereIs(const VelmarisBuildingClass& building) {
    // Starting at "dropped" makes a component found in no set report that. Each further match is
    // appended with " and ", so a component filed twice would read, for example, "own and time
    // 50", which no case expects.
    std::string found = "dropped";
    // Matching is on componentName equal to exactly "c", so a component read without a name never
    // matches and reports as dropped.
    const auto look = [&found](const ComponentSet& set, const std::string& place) {
        for (const auto& component : set) {
            if (component->componentName == "c") {
                found = found == "dropped" ? place : found + " and " + place;
            }
        }
    };
    look(building.ownComponents, "own");
    // The percentage is cast to int for the label, so pct='50' prints as "time 50" and pct='-1' as
    // "time -1".
    for (const auto& [pct, set] : building.timeTiers) {
        look(set, "time " + std::to_string(static_cast<int>(pct)));
    }
    // Every tier is searched through its six phase sets and then each rank, labelled with the tier
    // and rank names as stored. The labels therefore show how those names were folded.
    for (const auto& [name, tier] : building.tiers) {
        look(tier->fullTier, name + ".fullTier");
        look(tier->preDelay, name + ".preDelay");
        look(tier->rankCommon, name + ".rankCommon");
        look(tier->postDelay, name + ".postDelay");
        look(tier->finish, name + ".finish");
        look(tier->postFinish, name + ".postFinish");
        for (const auto& [rankName, rank] : tier->ranks) {
            look(rank->components, name + ".rank " + rankName);
        }
    }
    return found;
}

// Each row wraps its elements in a building script named b, reads it, and asks whereIs where the
// component named c was filed. Together the rows trace the loader's current-set rule. Tier names
// are folded to lower case, so 'T' reports as "t". A rank without a name is stored as "__default".
// Of two time markers in a row the later one is current, and the row with -0.5 then -1 shows that
// both values are accepted.
TEST_F(ProgressionRecordsTest, AComponentJoinsTheSetThatIsCurrentWhenItIsRead) {
    struct Case {
        const char* elements;
        const char* set;
    };
    const Case cases[] = {
        {"<component componentname='c'/>", "own"},
        {"<timepct pct='50'><component componentname='c'/></timepct>", "time 50"},
        // A time tier stays current after it closes, until a tier closes.
        {"<timepct pct='50'/><component componentname='c'/>", "time 50"},
        {"<timepct pct='50'/><tier name='t'/><component componentname='c'/>", "own"},
        {"<timepct pct='-0.5'/><timepct pct='-1'/><component componentname='c'/>", "time -1"},
        {"<tier name='t'><fulltier><component componentname='c'/></fulltier></tier>", "t.fullTier"},
        {"<tier name='t'><predelay><component componentname='c'/></predelay></tier>", "t.preDelay"},
        {"<tier name='t'><rankcommon><component componentname='c'/></rankcommon></tier>", "t.rankCommon"},
        {"<tier name='t'><postdelay><component componentname='c'/></postdelay></tier>", "t.postDelay"},
        {"<tier name='t'><finish><component componentname='c'/></finish></tier>", "t.finish"},
        {"<tier name='t'><postfinish><component componentname='c'/></postfinish></tier>", "t.postFinish"},
        {"<tier name='T'><rank><component componentname='c'/></rank></tier>", "t.rank __default"},
        {"<tier name='t'><rank name='Gold'/><rank name='x'><component componentname='c'/></rank></tier>", "t.rank x"},
        // A phase closing leaves no set current until the tier closes; the time tier it interrupted is gone.
        {"<timepct pct='5'/><tier name='t'><finish/></tier><component componentname='c'/>", "own"},
        {"<component/>", "dropped"},
        // A nameless tier is entered nowhere: its phases hold nothing, and a rank under it makes nothing, its
        // components joining the set that was current before the tier.
        {"<tier><finish><component componentname='c'/></finish></tier>", "dropped"},
        {"<tier name=''><rank name='copper'><component componentname='c'/></rank></tier>", "own"},
        {"<timepct pct='50'/><tier><rank><component componentname='c'/></rank></tier>", "time 50"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.elements);
        // An empty message means the load succeeded. ASSERT ends the whole test at the first
        // failing row, so whereIs never dereferences a record that was not read.
        ASSERT_EQ(read(std::string("<buildingscript name='b' layout='l'>") + row.elements + "</buildingscript>"), "");
        EXPECT_EQ(whereIs(*building("b")), row.set);
    }
}

// With a phase length of 8 seconds: "-25%" counts back from the end to 8 - 2 = 6, "+25%" goes past
// it to 10, and a bare "25%" is 2 seconds from the start. "2" is absolute, "-1" gives 7 and "+1"
// gives 9. "-10%" gives 8 - 0.8 = 7.2. An empty or unreadable text resolves to 0.
TEST_F(ProgressionRecordsTest, ComponentTimesResolveAgainstThePhaseLength) {
    struct Case {
        const char* text;
        float seconds;
    };
    const Case cases[] = {{"-25%", 6.0f}, {"+25%", 10.0f}, {"25%", 2.0f}, {"2", 2.0f},    {"-1", 7.0f},
                          {"+1", 9.0f},   {"100%", 8.0f},  {"", 0.0f},    {"soon", 0.0f}, {"-10%", 7.2f}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text);
        EXPECT_FLOAT_EQ(parseComponentTime(row.text).resolve(8.0f), row.seconds);
    }
}

// Resolved against a phase length of 8: with no attributes the kill time is the phase end, 8. A
// fade-out alone gives 0. persist or "__forever" give 20000000, far beyond any phase in these
// tests. killtime='-2' gives 8 - 2 = 6, so the fade-out of 1 does not shift an explicit kill time.
TEST_F(ProgressionRecordsTest, AComponentsKillTimeFollowsItsPersistAndFadeOut) {
    struct Case {
        const char* attributes;
        float killAt;
    };
    const Case cases[] = {
        {"", 8.0f},
        {"fadeouttime='2'", 0.0f},
        {"persist='true'", 20000000.0f},
        {"killtime='__forever'", 20000000.0f},
        {"killtime='-2' fadeouttime='1'", 6.0f},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.attributes);
        ASSERT_EQ(read(std::string("<buildingscript name='b' layout='l'><component componentname='c' ") +
                       row.attributes + "/></buildingscript>"),
                  "");
        // The component is the only one read outside any time tier or tier, so it is element 0 of
        // the building's own set.
        const VelmarisBuildingComponentDesc& component = *building("b")->ownComponents.at(0);
        EXPECT_FLOAT_EQ(component.killTime.resolve(8.0f), row.killAt);
        // saveAtOpacity stays at -5000 in every row, whatever the other attributes are.
        EXPECT_EQ(component.saveAtOpacity, -5000.0f);
    }
}

TEST_F(ProgressionRecordsTest, TheBuildingReadsItsDefaultsTiersRanksAndHiddenComponents) {
    ASSERT_EQ(read("<buildingscript name='Mill' layout='l' ranktime='5' buildingcompletesounds='Hammer,,SAW'>"
                   "<tier name='Wheel' bonuscoins='40'><rank name='copper' worldpoints='10'/>"
                   "<rank name='gold' worldpoints='30' ranktime='2'/></tier>"
                   "<tier name='WHEEL'><rank worldpoints='4'/></tier><tier name='roof'><rank worldpoints='6'/></tier>"
                   // Nameless tiers count for nothing: a rank under one is not read, nor checked.
                   "<tier><rank name='copper' worldpoints='99' maincomponents='nothing'/></tier>"
                   "<tier name='' bonuscoins='5' coinspersecond='0'/>"
                   "<component componentname='Sky' startvisible='true'/><component componentname='Sun'/>"
                   "<bonustier name='Statue'/></buildingscript>"
                   "<buildingscript name='plain' layout='l'/>"),
              "");
    // A building given only a name and layout takes these defaults: delays of 1 second, a rank
    // time of 3, a hurry multiplier of 1000000 and at most 2 bonus statues.
    const VelmarisBuildingClass& plain = *building("plain");
    EXPECT_EQ(plain.preRankDelay, 1.0f);
    EXPECT_EQ(plain.postRankDelay, 1.0f);
    EXPECT_EQ(plain.rankTime, 3.0f);
    EXPECT_EQ(plain.hurryMult, 1000000.0f);
    EXPECT_EQ(plain.maxBonusStatues, 2);

    const VelmarisBuildingClass& mill = *building("mill");
    // The sound list is split on commas and lowercased, and the empty piece between the two commas
    // is skipped.
    EXPECT_EQ(mill.completeSounds, (std::set<std::string>{"hammer", "saw"}));
    // The later of two tiers differing in case stays; the nameless ones are entered nowhere.
    ASSERT_EQ(mill.tiers.size(), 2u);
    const VelmarisBuildingTierClass& wheel = *mill.tiers.at("wheel");
    // A tier's key joins the lowercased building and tier names with a colon.
    EXPECT_EQ(wheel.key, "mill:wheel");
    // The later tier 'WHEEL' replaced the earlier 'Wheel' whole, so the bonuscoins='40' of the
    // first is gone, along with its copper and gold ranks.
    EXPECT_EQ(wheel.bonusCoins, 0);
    // The unnamed rank has no ranktime of its own and takes the building's ranktime='5'.
    EXPECT_EQ(wheel.ranks.at("__default")->rankTime, 5.0f);
    // Only the surviving tiers count: 4 from wheel and 6 from roof. The replaced tier's 10 and 30
    // and the nameless tier's 99 are not added.
    EXPECT_EQ(mill.totalWorldPoints, 4 + 6);
    // Only Sun is listed, since Sky has startvisible='true'. Component names keep their case here,
    // unlike tier names.
    EXPECT_EQ(mill.startHiddenNames, (std::set<std::string>{"Sun"}));

    ASSERT_EQ(read("<buildingscript name='b' layout='l'><tier name='t' bonuscoins='40'>"
                   "<rank name='copper' worldpoints='10'/><rank name='gold' worldpoints='30' ranktime='2'/></tier>"
                   "</buildingscript>"),
              "");
    const VelmarisBuildingTierClass& tier = *building("b")->tiers.at("t");
    // With only bonuscoins='40' given, the tier reads 40 coins per second.
    EXPECT_EQ(tier.coinsPerSecond, 40.0f);
    // copper has no ranktime and neither does the building, so it falls back to the default of 3.
    EXPECT_EQ(tier.ranks.at("copper")->rankTime, 3.0f);
    EXPECT_EQ(tier.ranks.at("gold")->rankTime, 2.0f);
    // The tier's 30 is gold's value and not the sum of 40, and the building total follows it.
    EXPECT_EQ(tier.worldPoints, 30);
    EXPECT_EQ(building("b")->totalWorldPoints, 30);
}

// The building's bonustier 'Statue' is registered lowercased as "statue". With
// maxbonustatues='12', index 11 gives "statue_11", and index 25 gives "statue_1", the same as 25 %
// 12. Other tier names pass unchanged, and with a limit of 0 the statue name gets no suffix.
TEST_F(ProgressionRecordsTest, BonusTiersAreRemappedToTheirStatueByDecimalIndex) {
    ASSERT_EQ(read("<buildingscript name='b' layout='l' maxbonustatues='12'><bonustier name='Statue'/></buildingscript>"
                   "<buildingscript name='none' layout='l' maxbonustatues='0'><bonustier name='statue'/>"
                   "</buildingscript>"),
              "");
    EXPECT_EQ(building("b")->remapTierName("statue", 11), "statue_11");
    EXPECT_EQ(building("b")->remapTierName("statue", 25), "statue_1");
    EXPECT_EQ(building("b")->remapTierName("wheel", 11), "wheel");
    EXPECT_EQ(building("none")->remapTierName("statue", 3), "statue");
}

// maincomponents must name a component inside the same rank. The reference is lowercased ('Roof'
// becomes "roof") but is compared with component names as written, so componentname='Roof' fails.
// The message quotes the rank name as written, or "__default". anticomponents naming a missing
// component loads without error.
TEST_F(ProgressionRecordsTest, MainComponentsMustBeTheRanksOwnComponents) {
    struct Case {
        const char* rank;
        const char* error;
    };
    const Case cases[] = {
        {"<rank name='Gold' maincomponents='Roof'><component componentname='roof'/></rank>", ""},
        {"<rank name='Gold' maincomponents='Roof'><component componentname='Roof'/></rank>",
         "MAINCOMPONENTS REFERENCING NON-EXISTENT COMPONENT \"roof\" IN BUILDING CLASS \"b\" TIER/PIECE "
         "\"t\"/\"Gold\""},
        // A component of another phase of the tier does not count.
        {"<fulltier><component componentname='roof'/></fulltier><rank maincomponents='roof'/>",
         "MAINCOMPONENTS REFERENCING NON-EXISTENT COMPONENT \"roof\" IN BUILDING CLASS \"b\" TIER/PIECE "
         "\"t\"/\"__default\""},
        {"<rank anticomponents='gone'/>", ""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.rank);
        // Only the first line of the load's message is compared, so anything reported after the
        // first error does not affect the row.
        EXPECT_EQ(firstLine(read(std::string("<buildingscript name='b' layout='l'><tier name='t'>") + row.rank +
                                 "</tier></buildingscript>")),
                  row.error);
    }
}

// Each row makes one load fail and compares the first line of its message. Time-tier values print
// with two decimals, and a timepct without pct reports -2.00. A statue rank whose bonus level list
// holds only empty entries is rejected, and a spline path that cannot be opened stops the map.
TEST_F(ProgressionRecordsTest, BadBuildingsChaptersAndMapsStopTheLoadWithTheirMessage) {
    struct Case {
        const char* items;
        const char* error;
    };
    const Case cases[] = {
        {"<buildingscript name='b'/>", "NO LAYOUT FOR BUILDING b"},
        {"<buildingscript name='b' layout='l'><timepct/></buildingscript>",
         "TIME TIERS NEED A POSITIVE PCT!  pct=\"-2.00\""},
        {"<buildingscript name='b' layout='l'><timepct pct='-1.5'/></buildingscript>",
         "TIME TIERS NEED A POSITIVE PCT!  pct=\"-1.50\""},
        {"<chapter name='c'><autogamestats><autostat value='2'/></autogamestats></chapter>", "NAMELESS AUTO STAT!"},
        {"<chapter name='c' baseclass='gone'/>", "CHAPTER CLASS c CANNOT FIND BASE CLASS gone"},
        {"<mapclass name='m' baseclass='gone'/>", "MAP CLASS m CANNOT FIND BASE CLASS gone"},
        {"<mapclass name='m'><hidecomponent/></mapclass>", "NAMELESS HIDECOMPONENT"},
        {"<mapclass name='m'><showcomponent name=''/></mapclass>", "NAMELESS SHOWCOMPONENT"},
        {"<mapclass name='m'><bonusstatuemap><statue><rank attach='a' bonuslevels=','/></statue></bonusstatuemap>"
         "</mapclass>",
         "TRIGGER LEVEL EMPTY IN BONUS LEVEL STATUE!"},
        {"<mapclass name='m' revealtime='0'/>", "MAP CLASS m: revealtime 0 MUST BE ABOVE 0"},
        {"<mapclass name='m' movespeed='-5'/>", "MAP CLASS m: movespeed -5 MUST BE ABOVE 0"},
        {"<mapclass name='m' spline='paths/missing.xml'/>", "MAP CLASS m CANNOT OPEN SPLINE FILE paths/missing.xml"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.items);
        // The scope is rebuilt on each iteration, so it covers exactly one load and ends before
        // the next row.
        const ErrorSuppressionScope silence;
        EXPECT_EQ(firstLine(read(row.items)), row.error);
    }
}

// The chapter's private set is named after the kind of the first inline level, either game level
// or bonus level. Both levels go into that set, it has no parent, and the fixture's own set does
// not receive them. A chapter with no inline levels has no private set at all.
TEST_F(ProgressionRecordsTest, TheFirstInlineLevelNamesTheChaptersPrivateSet) {
    struct Case {
        const char* levels;
        const char* setName;
    };
    const Case cases[] = {
        {"<gamelevel name='a'/><bonuslevel name='b'/>", "__chapterclasslevelprivate/c"},
        {"<bonuslevel name='b'/><gamelevel name='a'/>", "__chapterclassbonuslevelprivate/c"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.levels);
        ASSERT_EQ(read(std::string("<chapter name='C'>") + row.levels + "</chapter>"), "");
        DataSet* const levels = chapter("c")->privateDataSet.get();
        ASSERT_NE(levels, nullptr);
        EXPECT_EQ(levels->getName(), row.setName);
        EXPECT_NE(levels->findItem("gamelevelclass / a"), nullptr);
        EXPECT_NE(levels->findItem("bonuslevelclass / b"), nullptr);
        EXPECT_EQ(levels->getParent(), nullptr);
        EXPECT_EQ(set->findItem("gamelevelclass / a"), nullptr);
    }
    ASSERT_EQ(read("<chapter name='plain'/>"), "");
    EXPECT_EQ(chapter("plain")->privateDataSet.get(), nullptr);
}

// Base and Next are read from separate files. Next gets a private set of its own, named as a
// bonus-level set because the first level it holds is the base's bonus level a. It shares the
// base's record for a and adds b only to itself, so the base's set still holds one entry.
TEST_F(ProgressionRecordsTest, ADerivedChapterSharesItsBasesLevelsWithoutWritingIntoItsSet) {
    ASSERT_EQ(read("<chapter name='Base' levelprogression='a,b' mapkeypoint='BaseSite' description='d'"
                   " unlockheromode='true' intromusic='tune' prechapterdelay='2'>"
                   "<bonuslevel name='a'/><wreathworldpointmap><tier worldpoints='5' image='w'/></wreathworldpointmap>"
                   "</chapter>"),
              "");
    ASSERT_EQ(read("<chapter name='Next' baseclass='base' intromusic='song'><gamelevel name='b'/></chapter>"
                   "<chapter name='Empty' baseclass='base' levelprogression=''/>"),
              "");
    const VelmarisChapterClass& base = *chapter("base");
    ASSERT_EQ(base.privateDataSet->getEntries().size(), 1u);
    EXPECT_EQ(base.privateDataSet->findItem("gamelevelclass / b"), nullptr);

    const VelmarisChapterClass& next = *chapter("next");
    ASSERT_NE(next.privateDataSet.get(), base.privateDataSet.get());
    EXPECT_EQ(next.privateDataSet->getName(), "__chapterclassbonuslevelprivate/next");
    EXPECT_EQ(next.privateDataSet->findItem("bonuslevelclass / a"),
              base.privateDataSet->findItem("bonuslevelclass / a"));
    EXPECT_NE(next.privateDataSet->findItem("gamelevelclass / b"), nullptr);
    EXPECT_EQ(next.name, "next");
    // Next inherits the base's level list, while Empty's explicit levelprogression='' overrides it
    // to an empty list.
    EXPECT_EQ(next.levelProgression, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(next.introMusic, "song");
    EXPECT_EQ(next.preChapterDelay, 2.0f);
    // 10 world points clear the base's single wreath tier at 5, so its image "w" carries over to
    // Next.
    EXPECT_EQ(next.wreathImageFor(10), "w");
    // Not inherited: the keypoint, the description and hero mode.
    EXPECT_EQ(base.mapKeypoint, "basesite");
    // A chapter without its own mapkeypoint takes its own lowercased name, not the base's
    // keypoint.
    EXPECT_EQ(next.mapKeypoint, "next");
    EXPECT_EQ(next.description, "");
    EXPECT_FALSE(next.unlocksHeroMode);
    EXPECT_TRUE(chapter("empty")->levelProgression.empty());
}

TEST_F(ProgressionRecordsTest, ChapterListsWreathsAndAutoStats) {
    // The level list is lowercased, keeps the duplicate "one" and drops the empty entry. Journal
    // pages are split on commas without trimming, which leaves " p2".
    ASSERT_EQ(read("<chapter name='c' levelprogression='One,,Two,one' outrojournalpages='P1, P2'>"
                   "<wreathworldpointmap><tier worldpoints='50'/><tier worldpoints='0' image='none'/>"
                   "<tier worldpoints='50' image='silver'/><tier worldpoints='50' image='gold'/>"
                   "<tier worldpoints='100' image='crown'/></wreathworldpointmap>"
                   "<autogamestats><autostat name='coins' value='3'/><autostat name='coins' value='4'/></autogamestats>"
                   "</chapter>"),
              "");
    const VelmarisChapterClass& c = *chapter("c");
    EXPECT_EQ(c.levelProgression, (std::vector<std::string>{"one", "two", "one"}));
    EXPECT_EQ(c.outroJournalPages, (std::vector<std::string>{"p1", " p2"}));
    // A chapter without prechapterdelay gets 0.01.
    EXPECT_EQ(c.preChapterDelay, 0.01f);
    EXPECT_EQ(c.wreathThresholds, (std::set<int>{0, 50, 100}));
    struct Case {
        int worldPoints;
        const char* image;
    };
    // Points strictly above a threshold take its image, and for threshold 50 the last image given,
    // "gold", wins. 0 and 50 both get the image of threshold 0, "none".
    for (const Case& row :
         {Case{0, "none"}, Case{50, "none"}, Case{51, "gold"}, Case{100, "gold"}, Case{101, "crown"}}) {
        SCOPED_TRACE(row.worldPoints);
        EXPECT_EQ(c.wreathImageFor(row.worldPoints), row.image);
    }
    // The later autostat of the same name replaces the earlier value, 3 becoming 4.
    EXPECT_EQ(c.autoStats, (std::map<std::string, float>{{"coins", 4.0f}}));
}

TEST_F(ProgressionRecordsTest, MapKeypointsAreFoundFromEitherChapterTable) {
    // Keypoints are keyed by lowercased name, so 'MILL' replaces 'Mill' and the nameless keypoint
    // is dropped, leaving two. The chapter tables are filled separately: "rush" still finds mill
    // though only the replaced keypoint listed it. Well, which has no timed chapter, is found
    // under the empty timed name.
    ASSERT_EQ(read("<mapclass name='m'>"
                   "<keypoint name='Mill' untimedchapter='Spring' timedchapter='Rush'"
                   " postattach='Post' confxattaches='A,b'/>"
                   "<keypoint name='MILL' untimedchapter='spring' timedchapter='sprint'/>"
                   "<keypoint untimedchapter='summer'/>"
                   "<keypoint name='Well' untimedchapter='autumn' selectaction='Pick' wreathattachname='Laurel'/>"
                   "</mapclass>"),
              "");
    const VelmarisMapClass& m = *map("m");
    ASSERT_EQ(m.keypoints.size(), 2u);
    struct Case {
        const char* chapter;
        bool timed;
        const char* keypoint;
    };
    const Case cases[] = {{"spring", false, "mill"}, {"sprint", true, "mill"},  {"rush", true, "mill"},
                          {"autumn", false, "well"}, {"autumn", true, nullptr}, {"summer", false, nullptr},
                          {"", true, "well"}};
    for (const Case& row : cases) {
        SCOPED_TRACE(std::string(row.chapter) + (row.timed ? " timed" : " untimed"));
        const MapKeypointDesc* const found = m.findChapterKeypoint(row.chapter, row.timed);
        if (!row.keypoint) {
            EXPECT_EQ(found, nullptr);
        } else {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found, &m.keypoints.at(row.keypoint));
        }
    }
    // The later keypoint of a name replaces the whole description.
    EXPECT_EQ(m.keypoints.at("mill").postAttach, "");
    EXPECT_TRUE(m.keypoints.at("mill").glowAttaches.empty());
    EXPECT_EQ(m.keypoints.at("well").selectAction, "pick");
    EXPECT_EQ(m.keypoints.at("well").wreathAttachName, "laurel");
}

// Each attach records its position within its statue and the other attaches of that statue as
// siblings. A repeated attach x takes its later position 2 and is counted once. Every bonus level
// is lowercased and mapped to the attach of its rank.
TEST_F(ProgressionRecordsTest, StatueRanksGetTheirPositionAndTheOthersAsSiblings) {
    ASSERT_EQ(read("<mapclass name='m'><bonusstatuemap>"
                   "<statue><rank attach='copper' bonuslevels='Orchard'/><rank attach='silver' bonuslevels='a,B'/>"
                   "<rank attach='gold' bonuslevels='c'/></statue>"
                   "<statue><rank attach='x' bonuslevels='d'/><rank attach='y' bonuslevels='e'/>"
                   "<rank attach='x' bonuslevels='f'/></statue>"
                   "</bonusstatuemap></mapclass>"),
              "");
    const VelmarisMapClass& m = *map("m");
    struct Case {
        const char* attach;
        int index;
        std::set<std::string> siblings;
    };
    const Case cases[] = {{"copper", 0, {"silver", "gold"}},
                          {"silver", 1, {"copper", "gold"}},
                          {"gold", 2, {"copper", "silver"}},
                          {"x", 2, {"y"}},
                          {"y", 1, {"x"}}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.attach);
        EXPECT_EQ(m.statueIndex.at(row.attach), row.index);
        EXPECT_EQ(m.statueSiblings.at(row.attach), row.siblings);
    }
    EXPECT_EQ(m.bonusLevelAttaches, (std::map<std::string, std::string>{{"orchard", "copper"},
                                                                        {"a", "silver"},
                                                                        {"b", "silver"},
                                                                        {"c", "gold"},
                                                                        {"d", "x"},
                                                                        {"e", "y"},
                                                                        {"f", "x"}}));
}

TEST_F(ProgressionRecordsTest, ADerivedMapKeepsItsBasesValuesPathAndComponentsUnlessToldOtherwise) {
    // In-memory spline files: a two-node linear path for the base and a three-node spline for the
    // cleared map.
    engine.addFile("paths/line.xml", "<linearPath><linearNode pos='0, 0'/><linearNode pos='10, 0'/></linearPath>");
    engine.addFile("paths/curve.xml", "<splinePath><splineNode pos='0, 0'/><splineNode pos='5, 5'/>"
                                      "<splineNode pos='10, 0'/></splinePath>");
    ASSERT_EQ(read("<mapclass name='plain'/>"
                   "<mapclass name='base' spline='paths/line.xml' revealtime='5' fadetime='2' midasbasescale='2'"
                   " revealfx='sparks'"
                   " allowbuildingselect='true'><hidecomponent name='a'/><hidecomponent name='b'/>"
                   "<showcomponent name='s'/></mapclass>"),
              "");
    ASSERT_EQ(read("<mapclass name='same' baseclass='base' fadetime='4'><hidecomponent name='c'/></mapclass>"
                   "<mapclass name='cleared' baseclass='base' clearhideshow='true' spline='paths/curve.xml'>"
                   "<hidecomponent name='c'/></mapclass>"),
              "");
    // A map given no attributes has no path and uses these defaults.
    const VelmarisMapClass& plain = *map("plain");
    EXPECT_EQ(plain.fadeTime, 1.0f);
    EXPECT_EQ(plain.revealTime, 3.0f);
    EXPECT_EQ(plain.moveSpeed, 100.0f);
    EXPECT_FALSE(plain.allowBuildingSelect);
    EXPECT_EQ(plain.path.get(), nullptr);
    EXPECT_EQ(plain.midasBaseScale, 1.3f);
    EXPECT_EQ(plain.revealFx, "bonusFx");

    // Same overrides only fadetime. It keeps the base's other values and points to the very same
    // path object, and its hidden component c is added to the base's a and b.
    const VelmarisMapClass& same = *map("same");
    EXPECT_EQ(same.fadeTime, 4.0f);
    EXPECT_EQ(same.revealTime, 5.0f);
    EXPECT_TRUE(same.allowBuildingSelect);
    EXPECT_EQ(same.path.get(), map("base")->path.get());
    EXPECT_EQ(same.hiddenComponents, (std::set<std::string>{"a", "b", "c"}));
    EXPECT_EQ(same.midasBaseScale, 2.0f);
    EXPECT_EQ(same.revealFx, "sparks");

    // clearhideshow drops the inherited hide and show lists, keeping only c. The map's own spline
    // loads three nodes while the base's path keeps its two.
    const VelmarisMapClass& cleared = *map("cleared");
    EXPECT_EQ(cleared.hiddenComponents, (std::set<std::string>{"c"}));
    EXPECT_TRUE(cleared.shownComponents.empty());
    ASSERT_NE(cleared.path.get(), nullptr);
    EXPECT_EQ(cleared.path->getNodeCount(), 3);
    EXPECT_EQ(map("base")->path->getNodeCount(), 2);
}

} // namespace
