// The tag dispatch of all 38 data classes, driven by one table of their grammar: every class loads
// its whole accepted element tree, refuses a child with the exact open-tag error, refuses a wrong
// end tag with the exact close-tag error, and stores an item of its own record type.
#include "data/AbstractDataItemLoader.h"
#include "data/ClassLoaderRegistry.h"
#include "data/DataSet.h"
#include "data/VelmarisMasterDocHandler.h"
#include "data/classes/LevelClasses.h"
#include "data/classes/ProgressionClasses.h"
#include "engine/Exception.h"
#include "engine/Params.h"
#include "engine/Ref.h"
#include "tests/data/DataTestSupport.h"
#include "tests/support/TestEngine.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace {

// One row per data class. The test builds an item named x of that tag from the accepted and
// refused children, and the item's key is dataClass followed by " / x".
struct GrammarCase {
    // The element name in the data file, which often differs from the class name, for example
    // "hudclass" for "velmarishudclass".
    const char* tag;
    const char* dataClass;
    // Children of an item named x that the class accepts: its whole grammar, containers included.
    const char* accepted;
    // Children with one element the class refuses, and the tags the error names.
    const char* refused;
    // The tag that is refused, and the tag on top of the handler stack at that moment; that top is
    // "__root" when the refused child sits directly in the item element.
    const char* refusedTag;
    const char* refusedTop;
    // The item the error names, when not "<dataClass> / x".
    const char* refusedItem = nullptr;
    // An attribute of the item element the class requires, and its value.
    const char* requiredAttribute = nullptr;
    // Added to the item's start tag by readItem and to the Params passed to the master, so that
    // classes requiring it load at all.
    const char* requiredValue = nullptr;
};

// The tests rely on this order: index 10 must stay buildingscript and index 18 must stay
// cellclass.
const GrammarCase kGrammar[] = {
    {"midasdudeclass", "midasdudeclass",
     "<event><visuals><visual/></visuals><quotes><quote/></quotes></event>"
     "<state><event/><visuals><visual/></visuals><quotes><quote/></quotes></state>",
     "<visual/>", "visual", "__root"},
    {"pathclass", "pathclass", "", "<endpoint/>", "endpoint", "__root"},
    {"pathimageclass", "pathimageclass", "<endpoint/><connection/>", "<endpoint><connection/></endpoint>", "connection",
     "endpoint"},
    {"pathlengthmeterclass", "pathlengthmeterclass", "<tier><level/></tier>", "<level/>", "level", "__root"},
    {"unlockprocessor", "unlockprocessorclass",
     "<endpointbonuses><endpointbonus heads='1' points='1'/></endpointbonuses>"
     "<tageventmap><tagevent tags='t' splat='s'/></tageventmap><sparkles><sparkle/></sparkles>"
     "<midascomboemotes><comboemote midasevent='m'><trigger><req/></trigger></comboemote>"
     "</midascomboemotes><lengthpopsoundmap><item/></lengthpopsoundmap>",
     "<midascomboemotes><trigger/></midascomboemotes>", "trigger", "midascomboemotes"},
    {"datasetloader", "datasetloaderclass", "<load file='a.xml'/>", "<load><load/></load>", "load", "load"},
    {"hudclass", "velmarishudclass", "", "<layout/>", "layout", "__root", nullptr, "layoutfile", "hud.xml"},
    {"scene", "velmarissceneclass", "<region/><layer/>", "<region><layer/></region>", "layer", "region"},
    {"tooltip", "velmaristooltipclass", "", "<text/>", "text", "__root"},
    {"board", "gameboardclass",
     "<cellspawningpool/><pathidpool/><potprops/><layout><vspanclass><pot/></vspanclass><vspan/><pot/></layout>",
     "<vspan/>", "vspan", "__root"},
    {"buildingscript", "velmarisbuildingclass",
     "<tier name='t'><fulltier><component/></fulltier><predelay><component/></predelay>"
     "<rankcommon><component/></rankcommon><postdelay><component/></postdelay><finish><component/></finish>"
     "<postfinish><component/></postfinish><rank><component/></rank></tier><timepct pct='1'><component/></timepct>"
     "<bonustier/><component/>",
     "<tier name='t'><foo/></tier>", "foo", "tier", nullptr, "layout", "l"},
    {"gameoptions", "velmarisgamemgrclass", "<randomcoins><randcoin/></randomcoins>", "<randcoin/>", "randcoin",
     "__root"},
    {"appoptions", "velmarisappclass", "<difficultymode name='m'/>",
     "<difficultymode name='m'><difficultymode/></difficultymode>", "difficultymode", "difficultymode"},
    {"journalclass", "velmarisjournalclass", "", "<page/>", "page", "__root"},
    {"mapclass", "velmarismapclass",
     "<hidecomponent name='h'/><showcomponent name='s'/>"
     "<bonusstatuemap><statue><rank bonuslevels='b'/></statue></bonusstatuemap><keypoint/>",
     "<bonusstatuemap><rank/></bonusstatuemap>", "rank", "bonusstatuemap"},
    {"tooltipbackgroundset", "velmaristooltipbackgroundsetclass", "", "<background/>", "background", "__root"},
    {"bonuslevel", "bonuslevelclass", "", "<board/>", "board", "__root"},
    {"bonuslevelsequence", "bonuslevelthingysequenceclass", "<thingydef/><thingyevent/>",
     "<thingydef><thingyevent/></thingydef>", "thingyevent", "thingydef"},
    {"cellclass", "cellclass",
     "<layers><layer/></layers>text between<randomitems><item/></randomitems>"
     "<energizemap><energizeparms><addrandomitems><item/></addrandomitems></energizeparms></energizemap>"
     "<sounds><soundevent onevent='e' playsound='s'>and inside</soundevent>"
     "<soundloop loopname='l' sound='s'/></sounds>",
     "<item/>", "item", "__root"},
    {"gamelevel", "gamelevelclass",
     "<timedbuildingcosts><rank buildrank='r'/></timedbuildingcosts>"
     "<untimedbuildingcosts><rank buildrank='r'/></untimedbuildingcosts>"
     "<timedmeterzones><zonestart name='z'/></timedmeterzones><untimedmeterzones><zonestart name='z'/></untimedmeterzones>"
     "<autospawner/><celllimiter/><cellcooldown/><pathidpool/><pathidlimiter/>"
     "<board><layout><pot/></layout></board><cellspawningpool/>",
     "<zonestart/>", "zonestart", "__root"},
    // The level inside a chapter is read by the level's loader, so its refusal names the level.
    {"chapter", "velmarischapterclass",
     "<wreathworldpointmap><tier/></wreathworldpointmap><autogamestats><autostat name='a'/></autogamestats>"
     "<bonuslevel name='b'/><gamelevel name='l'><board/></gamelevel>",
     "<gamelevel name='l'><tier/></gamelevel>", "tier", "__root", "gamelevelclass / l"},
    {"cellspawningpoolclass", "cellspawningpoolclass",
     "<item/><random><item weight='1'/></random><selector><item/></selector>", "<item><item/></item>", "item", "item"},
    {"pathidpoolclass", "pathidpoolclass", "<item/><random><item weight='1'/></random><selector><item/></selector>",
     "<random><random/></random>", "random", "random"},
    {"gamestring", "gamestringclass", "", "<text/>", "text", "__root"},
    {"sound", "velmarissoundclass", "", "<file/>", "file", "__root"},
    {"cellreward", "cellrewardclass",
     "<layers><layer/></layers><prepareactions><action/></prepareactions><giveactions><action/></giveactions>",
     "<action/>", "action", "__root"},
    {"cellrewardsequence", "cellrewardsequenceclass", "", "<reward/>", "reward", "__root"},
    {"cellrewardrandom", "cellrewardrandomclass", "<reward/>", "<reward><reward/></reward>", "reward", "reward"},
    {"clickfrenzymeter", "clickfrenzymeterclass", "", "<segment/>", "segment", "__root"},
    {"scoringevent", "velmarisscoringeventclass",
     "<msgdispatch/><subevent/><sound/><star/><coin anim='a' value='1'/><fx/><splat/>",
     "<coin anim='a' value='1'><star/></coin>", "star", "coin"},
    {"coinscale", "coinscaleclass", "<stack layoutattach='a'/>", "<stack layoutattach='a'><stack/></stack>", "stack",
     "stack"},
    {"debugmanager", "velmarisdebugmanagerclass", "", "<option/>", "option", "__root"},
    {"gametimer", "gametimerclass", "<segment/>", "<stack/>", "stack", "__root"},
    {"mousecursormgr", "mousecursormgrclass", "<cursor resourceid='1' viewmodes='v'/>",
     "<cursor resourceid='1' viewmodes='v'><cursor/></cursor>", "cursor", "cursor"},
    {"highscorescreen", "highscorescreenclass", "<entry name='e' score='1'/><hidecomponent name='h'/>",
     "<entry name='e' score='1'><hidecomponent/></entry>", "hidecomponent", "entry"},
    {"gamemode", "gamemodeclass", "<diffmode name='m' gameclass='g'/>", "<difficultymode/>", "difficultymode",
     "__root"},
    {"gamestats", "gamestatsclass", "<stat/>", "<displaystat/>", "displaystat", "__root"},
    {"gamestatsscreen", "gamestatsscreenclass", "<displaystat><number name='n'/><score/><display/></displaystat>",
     "<number/>", "number", "__root"},
};

class TagDispatchTest : public testing::Test {
protected:
    // Loose files let the in-memory text added through addFile be read as data files.
    TagDispatchTest() { engine.setLooseFiles(true); }

    // Reads one item named x of tag with children into a fresh set; the error text or empty.
    std::string readItem(const GrammarCase& row, const std::string& children) {
        const std::string tag = row.tag;
        const std::string required =
            row.requiredAttribute ? std::string(" ") + row.requiredAttribute + "='" + row.requiredValue + "'" : "";
        engine.addFile("item.xml", "<velmarisdata><" + tag + " name='x'" + required + ">" + children + "</" + tag +
                                       "></velmarisdata>");
        // A new set for every read, so findItem never sees an item left by an earlier read.
        set = new DataSet("test", 0);
        return datatest::readDataFile("item.xml", set.get());
    }

    testsupport::TestEngine engine;
    engine::Ref<DataSet> set;
};

TEST_F(TagDispatchTest, EveryClassFollowsItsGrammar) {
    // Guards the count, so a class left out of the table or listed twice shows here.
    EXPECT_EQ(std::size(kGrammar), 38u);
    for (const GrammarCase& row : kGrammar) {
        SCOPED_TRACE(row.tag);
        const std::string key = std::string(row.dataClass) + " / x";

        // The whole accepted tree must load without error, and the item stored under the key must
        // be of the row's own class.
        ASSERT_EQ(readItem(row, row.accepted), "");
        EXPECT_EQ(datatest::classOf(set->findItem(key)), row.dataClass);
        // Looking up the loader by tag and by type name must give the same result.
        EXPECT_EQ(ClassLoaderRegistry::instance().findByTag(row.tag),
                  ClassLoaderRegistry::instance().findByTypeName(row.dataClass));

        // The refused tree must fail with the exact open-tag error, whose first line names the
        // refused tag, the current top and the item being loaded.
        const std::string error = readItem(row, row.refused);
        const std::string item = row.refusedItem ? row.refusedItem : key;
        EXPECT_EQ(error.substr(0, error.find('\n')), std::string("COULD NOT FIND OPENTAG HANDLER FOR NEWTAG ") +
                                                         row.refusedTag + " AND CURRENTTAG " + row.refusedTop +
                                                         " while loading " + item);
        EXPECT_NE(error.find("XML File: item.xml"), std::string::npos);
        // A refused element stores no item under the key.
        EXPECT_EQ(set->findItem(key), nullptr);

        // An end tag out of order, driven as the master drives it.
        const engine::Ref<DataSet> target(new DataSet("close", 0));
        // Drives the master by hand: pushes the class's loader as if the item's start tag had been
        // read, then sends a wrong end tag.
        const engine::Ref<engine::MasterDocHandler> master(new VelmarisMasterDocHandler());
        engine::Params attributes;
        attributes.set("name", "x");
        if (row.requiredAttribute) {
            attributes.set(row.requiredAttribute, row.requiredValue);
        }
        // The result of findByTag is called with the target set to produce the handler that is
        // pushed.
        master->pushHandlerAndStart(row.tag, ClassLoaderRegistry::instance().findByTag(row.tag)(target.get()),
                                    attributes);
        try {
            master->endElement("bogus");
            ADD_FAILURE() << "a wrong end tag was accepted";
        } catch (const engine::Exception& e) {
            // The current tag is "__root" because only the item element has been opened.
            EXPECT_EQ(e.getMessage(), "TRYING TO CLOSE WRONG TAG (current tag __root, trying to close bogus)");
        }
        // The correct end tag then closes the item, empties the handler stack and stores the item,
        // so the refused close left the state usable.
        master->endElement(row.tag);
        EXPECT_EQ(master->getHandlerCount(), 0u);
        EXPECT_EQ(datatest::classOf(target->findItem(key)), row.dataClass);
    }
}

TEST_F(TagDispatchTest, TagsMatchExactlyAndTheCloseErrorNamesTheTopFirst) {
    // The assert stops the test from quietly checking another class if the table is reordered.
    const GrammarCase& building = kGrammar[10];
    ASSERT_STREQ(building.tag, "buildingscript");
    // "Tier" differs from the accepted "tier" only in case and is refused, so tag matching is
    // case-sensitive.
    const std::string error = readItem(building, "<Tier/>");
    EXPECT_EQ(error.substr(0, error.find('\n')), "COULD NOT FIND OPENTAG HANDLER FOR NEWTAG Tier AND CURRENTTAG __root "
                                                 "while loading velmarisbuildingclass / x");

    const engine::Ref<engine::MasterDocHandler> master(new VelmarisMasterDocHandler());
    const engine::Ref<DataSet> target(new DataSet("close", 0));
    engine::Params attributes;
    attributes.set("layout", "l");
    master->pushHandlerAndStart("buildingscript",
                                ClassLoaderRegistry::instance().findByTag("buildingscript")(target.get()), attributes);
    engine::Params tier;
    tier.set("name", "t");
    // After the child tier opens, the close error names tier as the current tag, ahead of the tag
    // it tried to close.
    master->startElement("tier", tier);
    std::string closeError;
    try {
        master->endElement("rank");
    } catch (const engine::Exception& e) {
        closeError = e.getMessage();
    }
    EXPECT_EQ(closeError, "TRYING TO CLOSE WRONG TAG (current tag tier, trying to close rank)");
}

// The table's hash reads a tag's length and a few of its letters: tags alike in those are still told apart.
TEST_F(TagDispatchTest, TagsAlikeInLengthAndEndsAreToldApart) {
    // Found by tag rather than by index, so this test does not depend on the table order.
    const GrammarCase* const cell =
        std::find_if(std::begin(kGrammar), std::end(kGrammar), [](const GrammarCase& row) {
            return std::string(row.tag) == "cellclass";
        });
    ASSERT_NE(cell, std::end(kGrammar));
    const struct {
        const char* children;
        const char* refused;
    } kCases[] = {
        {"<lzzers/>", "NEWTAG lzzers AND CURRENTTAG __root"},
        {"<layers><loyer/></layers>", "NEWTAG loyer AND CURRENTTAG layers"},
        {"<randomitems><ixem/></randomitems>", "NEWTAG ixem AND CURRENTTAG randomitems"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.children);
        const std::string error = readItem(*cell, c.children);
        EXPECT_EQ(error.substr(0, error.find('\n')), std::string("COULD NOT FIND OPENTAG HANDLER FOR ") + c.refused +
                                                         " while loading cellclass / x");
    }
    // The correct spellings of the same tags still load without error.
    EXPECT_EQ(readItem(*cell, "<layers><layer/></layers><randomitems><item/></randomitems>"), "");
}

TEST_F(TagDispatchTest, AnItemOfTheSameClassInsideAnItemIsRefused) {
    // Read as a second item it would end the outer one early and drop it without a word.
    const std::string error = readItem(kGrammar[18], "<layers/><cellclass name='inner'/>");
    // The error names the nested tag and the outer item that was being loaded.
    EXPECT_EQ(error.substr(0, error.find('\n')),
              "\"cellclass\" CANNOT BE NESTED IN AN ITEM OF ITS OWN CLASS (while loading cellclass / x)");
}

TEST_F(TagDispatchTest, NestedLevelsAndBoardsGoIntoPrivateSetsCutFromTheLoadingSet) {
    // Under the 'story' namespace, top-level keys get the "story." prefix and a lowercased name
    // ("Fen" becomes "story.fen"), while the levels inside the chapter are keyed by their
    // lowercased names alone ("one", "dash").
    engine.addFile("chapters.xml", "<velmarisdata namespace='story'>"
                                   "<chapter name='Fen'>"
                                   "<gamelevel name='One'><board name='wide'/><board/></gamelevel>"
                                   "<bonuslevel name='Dash'/>"
                                   "<gamelevel name='Two'><board/><board/></gamelevel>"
                                   "</chapter>"
                                   "<gamelevel name='loose'/>"
                                   "</velmarisdata>");
    const engine::Ref<DataSet> target(new DataSet("story", 1));
    ASSERT_EQ(datatest::readDataFile("chapters.xml", target.get()), "");

    auto* const chapter = dynamic_cast<VelmarisChapterClass*>(target->findItem("velmarischapterclass / story.fen"));
    ASSERT_NE(chapter, nullptr);
    // A top-level level is an ordinary item; levels inside the chapter are not the file's.
    EXPECT_NE(target->findItem("gamelevelclass / story.loose"), nullptr);
    // The level nested in the chapter is not reachable from the loading set.
    EXPECT_EQ(target->findItem("gamelevelclass / one"), nullptr);

    DataSet* const levels = chapter->privateDataSet.get();
    ASSERT_NE(levels, nullptr);
    // The private set is named from the chapter's lowercased name and has no explicit parent, so
    // it stands apart from the loading set.
    EXPECT_EQ(levels->getName(), "__chapterclasslevelprivate/fen");
    EXPECT_EQ(levels->getReportOnDestroy(), 1);
    EXPECT_EQ(levels->getExplicitParent(), nullptr);
    // A bonus level inside the chapter goes into the same private set as its game levels.
    EXPECT_EQ(datatest::classOf(levels->findItem("bonuslevelclass / dash")), "bonuslevelclass");

    auto* const one = dynamic_cast<GameLevelClass*>(levels->findItem("gamelevelclass / one"));
    ASSERT_NE(one, nullptr);
    DataSet* const boards = one->privateDataSet.get();
    ASSERT_NE(boards, nullptr);
    EXPECT_EQ(boards->getName(), "__gamelevelprivate/one");
    EXPECT_EQ(boards->getExplicitParent(), nullptr);
    EXPECT_NE(boards->findItem("gameboardclass / wide"), nullptr);
    // An unnamed board is stored under "leveldefault" in the level's own private set.
    EXPECT_NE(boards->findItem("gameboardclass / leveldefault"), nullptr);
    // Two unnamed boards share the default name: the second replaces the first.
    auto* const two = dynamic_cast<GameLevelClass*>(levels->findItem("gamelevelclass / two"));
    ASSERT_NE(two, nullptr);
    // Level Two has two unnamed boards, so both take the default name and one entry remains.
    EXPECT_EQ(two->privateDataSet->getEntries().size(), 1u);
}

TEST_F(TagDispatchTest, ABonusLevelFirstNamesTheChaptersPrivateSet) {
    // Here the bonus level comes before the game level, so the private set takes the bonus-level
    // name, and the later game level is still stored in it.
    engine.addFile("chapter.xml", "<velmarisdata><chapter name='Moor'><bonuslevel name='a'/><gamelevel name='b'/>"
                                  "</chapter></velmarisdata>");
    const engine::Ref<DataSet> target(new DataSet("t", 0));
    ASSERT_EQ(datatest::readDataFile("chapter.xml", target.get()), "");
    auto* const chapter = dynamic_cast<VelmarisChapterClass*>(target->findItem("velmarischapterclass / moor"));
    ASSERT_NE(chapter, nullptr);
    EXPECT_EQ(chapter->privateDataSet->getName(), "__chapterclassbonuslevelprivate/moor");
    EXPECT_NE(chapter->privateDataSet->findItem("gamelevelclass / b"), nullptr);
}

} // namespace
