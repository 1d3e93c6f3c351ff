// The records of the start-up classes and the readers they share: defaults, "baseclass", list
// attributes, item keys, the reading errors with their place, data texts inside error messages,
// the tag tables under two loading threads, and a content root read through the whole pipeline.
#include "data/ClassLoaderRegistry.h"
#include "data/DataAccess.h"
#include "data/DataSet.h"
#include "data/DataSetLoader.h"
#include "data/DataSetLoaderClass.h"
#include "data/ElementReaders.h"
#include "data/ErrorSuppressionStack.h"
#include "data/RecordDump.h"
#include "data/RecordFields.h"
#include "data/TagStack.h"
#include "data/VelmarisMasterDocHandler.h"
#include "data/classes/ApplicationClasses.h"
#include "data/classes/HighScoreClasses.h"
#include "data/classes/ProgressionClasses.h"
#include "data/classes/SceneClasses.h"
#include "engine/ErrorReport.h"
#include "engine/Exception.h"
#include "engine/Params.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "tests/data/DataTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestEngine.h"

#include <atomic>
#include <deque>
#include <gtest/gtest.h>
#include <list>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using datatest::fieldsOf;
using datatest::firstLine;

// Fixture on datatest::RecordFileTest, which supplies the set, the engine and readItems used
// below. The table-driven tests assign a new DataSet before each row, so a row's look-ups and
// dumps see only the items that row read.
class RecordReadersTest : public datatest::RecordFileTest {
protected:
    // Reads the items into set as one data-set file; the error text or empty.
    std::string read(const std::string& items, const std::string& file = "items.xml") {
        // The default name "items.xml" is the one the error table expects after "XML File:".
        return readItems(items, file);
    }
};

// One row of the defaults table: the element to write with only a name, the key the item must then
// be stored under, and the whole fieldsOf text expected for it.
struct DefaultCase {
    const char* tag;
    const char* key;
    const char* fields;
};

// The element's name is written as 'X' but every key ends in "x", so names are lower-cased into
// keys. Some defaults come from the name itself: the gamestring text "!!ERR:x", the tooltip's
// seenNames ["x"], and the loader's and high-score screen's name fields. The sound row expects an
// empty text because that record prints no fields.
const DefaultCase kDefaults[] = {
    {"appoptions", "velmarisappclass / x",
     "lowPriorityTargetFps = 10\ntargetFps = 60\nscreenDimensions = 800, 600\nvendorName = \"\"\ngameKey = \"\"\n"
     "gameTitle = \"\"\nappDataFolder = \"\"\nsceneClass = \"\"\nmainMenuLayout = \"\"\noptionsMenuLayout = \"\"\n"
     "userSelectLayout = \"\"\nuserDeleteLayout = \"\"\nuserEntryLayout = \"\"\nloadingScreenLayout = \"\"\n"
     "initialDataSet = \"\"\ntitleMusic = \"\"\nhighScoreMenuLayout = \"\"\nbuildName = \"\"\ngameVersion = \"1.0\"\n"
     "gameBuild = 0\nallowDebugActions = false\naskNewGameLayout = \"\"\n"
     "quitConfirmDialog = \"\"\nwindowOverlayLayout = \"\"\ndefaultDifficultyMode = \"medium\"\ndifficultyModes:\n"},
    {"datasetloader", "datasetloaderclass / x", "loads:\nname = \"x\"\nreportUnusedOnShutdown = false\n"},
    {"scene", "velmarissceneclass / x",
     "layers:\nlayerOrder = []\nregions:\ndefaultRegion = \"\"\ndefaultDarkenLayer = \"\"\n"},
    {"tooltip", "velmaristooltipclass / x",
     "backgroundLayoutSet = \"\"\nname = \"x\"\nfadeTime = 1\ncontentLayout = \"\"\nrevealSound = \"\"\nlifetime = 0\n"
     "seenNames = [\"x\"]\n"},
    {"tooltipbackgroundset", "velmaristooltipbackgroundsetclass / x",
     "upperLeftLayout = \"\"\nupperRightLayout = \"\"\nlowerRightLayout = \"\"\nlowerLeftLayout = \"\"\n"
     "upperLeftTargetPoint = 0, 0\nupperRightTargetPoint = 0, 0\nlowerRightTargetPoint = 0, 0\n"
     "lowerLeftTargetPoint = 0, 0\n"},
    {"gamestring", "gamestringclass / x", "text = \"!!ERR:x\"\n"},
    {"sound", "velmarissoundclass / x", ""},
    {"debugmanager", "velmarisdebugmanagerclass / x", "sceneLayer = \"\"\n"},
    {"mousecursormgr", "mousecursormgrclass / x", "cursors:\n"},
    {"highscorescreen", "highscorescreenclass / x",
     "name = \"x\"\ndefaultEntries:\nhiddenComponents = []\nlayout = \"\"\nmaxEntries = 12\n"},
    {"journalclass", "velmarisjournalclass / x",
     "layoutFile = \"\"\nscrollSpeedMult = 1\nfadeTime = 1\nopenCloseTime = 1\nbackingImage = \"\"\nmargin = 1\n"
     "clientAreaScrollOverlap = 1\nbackingYOffs = 0\nscrollMinSpeed = 0\nminOpenDistance = 0\nautoPageUp = false\n"
     "autoClose = false\nautoPageDown = false\n"},
};

TEST_F(RecordReadersTest, AnElementWithOnlyANameGivesTheDefaultRecord) {
    for (const DefaultCase& row : kDefaults) {
        SCOPED_TRACE(row.tag);
        set = new DataSet("test", 0);
        // The element is built as "<tag name='X'/>", and an empty result means the read raised no
        // error.
        ASSERT_EQ(read(std::string("<") + row.tag + " name='X'/>"), "");
        IBaseDataItem* const item = set->findItem(row.key);
        ASSERT_NE(item, nullptr);
        // The comparison covers the whole text, so field order and formatting are part of the
        // expectation.
        EXPECT_EQ(fieldsOf(item), row.fields);
    }
}

// An attribute that is present but empty replaces the default with "" instead of leaving the
// default in place. A partial or negative value is still read.
TEST_F(RecordReadersTest, LiteralDefaultsIgnoreWhatTheRecordHeldAndEmptyValuesAreNotAbsent) {
    ASSERT_EQ(read("<appoptions name='a' gameversion='' defaultdifficultymode='' screendimensions='640'/>"
                   "<journalclass name='j' scrollminspeed='-25'/>"),
              "");
    auto* const app = dynamic_cast<VelmarisAppClass*>(set->findItem("velmarisappclass / a"));
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->gameVersion, "");
    EXPECT_EQ(app->defaultDifficultyMode, "");
    // Only the width is readable; the height keeps the default's.
    EXPECT_EQ(app->screenDimensions, engine::Vector2<int>(640, 600));
    auto* const journal = dynamic_cast<VelmarisJournalClass*>(set->findItem("velmarisjournalclass / j"));
    ASSERT_NE(journal, nullptr);
    // Written as -25, the value reads back as 25, so the sign is not kept.
    EXPECT_EQ(journal->getScrollMinSpeed(), 25.0f);
}

// Base look-up ignores letter case: 'BASE' and 'base' both find the item written as 'Base',
// because keys are lower-cased.
TEST_F(RecordReadersTest, ABaseClassIsCopiedAndTheElementOverridesIt) {
    ASSERT_EQ(read("<datasetloader name='Base' reportunusedonshutdown='true'><load file='a.xml'/></datasetloader>"
                   "<datasetloader name='derived' baseclass='BASE'><load file='b.xml' wait='true'/></datasetloader>"
                   "<datasetloader name='quiet' baseclass='base' reportunusedonshutdown='false'/>"
                   "<tooltip name='tip' backgroundlayoutset='bg' contentlayout='c' revealsound='s' fadetime='2'"
                   " lifetime='3' markseen='one,two'/>"
                   "<tooltip name='child' baseclass='tip' contentlayout='own' fadetime='0.25'/>"),
              "");
    auto* const derived = dynamic_cast<DataSetLoaderClass*>(set->findItem("datasetloaderclass / derived"));
    ASSERT_NE(derived, nullptr);
    // The derived list holds the base's a.xml entry first, then its own b.xml entry. wait='true'
    // shows as flags = 2 and a plain load as flags = 0, and description defaults to "Data".
    // reportUnusedOnShutdown = true comes from the base because the derived element does not set
    // it.
    EXPECT_EQ(fieldsOf(derived),
              "loads:\n  load:\n    file = \"a.xml\"\n    description = \"Data\"\n    flags = 0\n"
              "    theme = false\n  load:\n    file = \"b.xml\"\n    description = \"Data\"\n"
              "    flags = 2\n    theme = false\nname = \"derived\"\nreportUnusedOnShutdown = true\n");
    auto* const quiet = dynamic_cast<DataSetLoaderClass*>(set->findItem("datasetloaderclass / quiet"));
    ASSERT_NE(quiet, nullptr);
    // The element's own false overrides the base's true, while the single load is still copied
    // from the base.
    EXPECT_FALSE(quiet->reportUnusedOnShutdown);
    EXPECT_EQ(quiet->loads.size(), 1u);
    // The base keeps what it had: the derived entries were added to a copy.
    EXPECT_EQ(dynamic_cast<DataSetLoaderClass*>(set->findItem("datasetloaderclass / base"))->loads.size(), 1u);

    // Texts, fade time and lifetime are inherited; the seen names never are.
    EXPECT_EQ(fieldsOf(set->findItem("velmaristooltipclass / child")),
              "backgroundLayoutSet = \"bg\"\nname = \"child\"\nfadeTime = 0.25\ncontentLayout = \"own\"\n"
              "revealSound = \"s\"\nlifetime = 3\nseenNames = [\"child\"]\n");
}

// One base-class case. silenced selects a read under ErrorSuppressionScope, and the tooltip and
// loader rows show that this changes which message comes first.
struct BaseCase {
    const char* what;
    const char* items;
    bool silenced;
    // The first line of the error; empty when the item loads.
    const char* error;
};

// With reporting on, a missing base surfaces as a failed request for the base's key. When
// silenced, each class gives its own message. Only earlier items of the same class are found: a
// later item, the item itself and another class's item of that name are all refused. The dotted
// namespace must be written even from inside the same namespace, and the last row finds the base
// through the parent set.
const BaseCase kBases[] = {
    {"missing, reported", "<tooltip name='t' baseclass='nope'/>", false,
     "COULD NOT LOAD REQUESTED ITEM \"velmaristooltipclass / nope\""},
    {"missing, silenced: the tooltip's message", "<tooltip name='t' baseclass='nope'/>", true,
     "NO SUPER CLASS FOUND WITH NAME nope for Tooltip t"},
    {"missing, silenced: the loader's message", "<datasetloader name='d' baseclass='nope'/>", true,
     "DATASETLOADER CLASS d CANNOT FIND BASE CLASS nope"},
    {"defined later in the file", "<tooltip name='t' baseclass='later'/><tooltip name='later'/>", true,
     "NO SUPER CLASS FOUND WITH NAME later for Tooltip t"},
    {"itself", "<tooltip name='t' baseclass='t'/>", true, "NO SUPER CLASS FOUND WITH NAME t for Tooltip t"},
    {"another class's item of that name", "<datasetloader name='b'/><tooltip name='t' baseclass='b'/>", true,
     "NO SUPER CLASS FOUND WITH NAME b for Tooltip t"},
    {"named with its dotted namespace",
     "<namespace name='tips'><tooltip name='b'/></namespace>"
     "<namespace name='more'><tooltip name='t' baseclass='tips.b'/></namespace>",
     false, ""},
    {"the element's own namespace is not applied",
     "<namespace name='tips'><tooltip name='b'/>"
     "<tooltip name='t' baseclass='b'/></namespace>",
     true, "NO SUPER CLASS FOUND WITH NAME b for Tooltip t"},
    {"found in the parent set", "<tooltip name='t' baseclass='parenttip'/>", false, ""},
};

TEST_F(RecordReadersTest, ABaseClassMustBeAnEarlierItemOfTheClass) {
    // The parent holds ParentTip, which the last table row reaches as 'parenttip' through
    // setParent.
    const engine::Ref<DataSet> parent(new DataSet("parent", 0));
    engine.addFile("parent.xml", "<velmarisdata><tooltip name='ParentTip' fadetime='4'/></velmarisdata>");
    ASSERT_EQ(datatest::readDataFile("parent.xml", parent.get()), "");
    for (const BaseCase& row : kBases) {
        SCOPED_TRACE(row.what);
        set = new DataSet("test", 0);
        set->setParent(parent.get());
        std::string error;
        if (row.silenced) {
            // The scope is a local of this branch, so the suppression applies only to this one
            // read.
            const ErrorSuppressionScope silence;
            error = read(row.items);
        } else {
            error = read(row.items);
        }
        // Only the first line is compared, since the lines after it carry the file place.
        EXPECT_EQ(firstLine(error), row.error);
    }
}

// splitList cuts at commas, keeps the blanks around each item, drops empty items and lower-cases
// items when asked. It appends to the container and returns the number of items added. For
// example, ",,a,,b," gives "a" and "b" and returns 2. A vector keeps repeats, as "x,x" shows.
TEST(SplitListTest, ItemsEndAtCommasKeepTheirBlanksAndEmptyOnesAreDropped) {
    struct Case {
        const char* text;
        bool lowerCase;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {"a,B", false, {"a", "B"}},
        {"a, B ", true, {"a", " b "}},
        {",,a,,b,", true, {"a", "b"}},
        {",first", false, {"first"}},
        {"", true, {}},
        {",,,", true, {}},
        {"x,x", false, {"x", "x"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text);
        // The list starts with "kept" to show that splitList appends instead of replacing.
        std::vector<std::string> list{"kept"};
        EXPECT_EQ(splitList(row.lowerCase, list, row.text), static_cast<int>(row.items.size()));
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), row.items.begin(), row.items.end());
        EXPECT_EQ(list, expected);
    }
}

// For set containers the count is of new insertions only. For example, "b,A,a" lower-cases to b,
// a, a, which adds a and b and returns 2. "KEPT" becomes the existing "kept" and adds 0. The blank
// in " c" stays part of the name.
TEST(SplitListTest, ASetCountsOnlyTheNamesItGained) {
    struct Case {
        const char* text;
        int added;
        std::set<std::string> after;
    };
    // Each row starts from a set that holds "kept".
    const Case cases[] = {
        {"Ab,, C", 2, {"kept", "ab", " c"}},
        {"b,A,a", 2, {"kept", "a", "b"}},
        {"KEPT", 0, {"kept"}},
        {"kept,new", 1, {"kept", "new"}},
        {"", 0, {"kept"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text);
        std::set<std::string> names{"kept"};
        EXPECT_EQ(splitList(true, names, row.text), row.added);
        EXPECT_EQ(names, row.after);
        // SortedNames gets the same count check, but only its size is compared with the std::set
        // result.
        SortedNames sorted{"kept"};
        EXPECT_EQ(splitList(true, sorted, row.text), row.added);
        EXPECT_EQ(sorted.size(), row.after.size());
    }
}

// The attribute is set as "List" and asked for as "list", so the name is matched without regard to
// letter case. With the last argument true, names come back lower-cased, as "New" becoming "new"
// shows.
TEST(SplitListTest, ListAttributesKeepTheirValueWhenAbsentAndEmptyFirstWhenAsked) {
    struct Case {
        const char* what;
        const char* value; // null: the attribute is absent
        bool emptyFirst;
        int added;
        std::list<std::string> after;
    };
    // An absent attribute and kListAttributeSentinel both leave the list as it was. An empty value
    // clears the list only when emptyFirst is set, and in every case it adds nothing. The leading
    // empty item in ",new" is dropped.
    const Case cases[] = {
        {"absent", nullptr, true, 0, {"old"}},
        {"the sentinel itself", kListAttributeSentinel, true, 0, {"old"}},
        {"empty, emptied first", "", true, 0, {}},
        {"empty, added to", "", false, 0, {"old"}},
        {"emptied first", "New,other", true, 2, {"new", "other"}},
        {"added to", "new", false, 1, {"old", "new"}},
        {"an empty first entry", ",new", true, 1, {"new"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        engine::Params attributes;
        if (row.value) {
            attributes.set("List", row.value);
        }
        std::list<std::string> list{"old"};
        // Each row starts from {"old"}, so the result shows whether the list was cleared or
        // appended to.
        EXPECT_EQ(readListAttribute(list, attributes, "list", row.emptyFirst, true), row.added);
        EXPECT_EQ(list, row.after);
    }

    // The ordered form replaces the list only when the attribute is there, and keeps repeats.
    std::vector<std::string> order{"old"};
    // Empty Params means the attribute is absent: the function returns 0 and "old" survives.
    EXPECT_EQ(readOrderedListAttribute(order, engine::Params(), "order"), 0);
    EXPECT_EQ(order, std::vector<std::string>{"old"});
    engine::Params given;
    given.set("order", "B,a,b");
    // "B,a,b" replaces the whole list, including "old", with three lower-cased entries, and the
    // repeated "b" is kept.
    EXPECT_EQ(readOrderedListAttribute(order, given, "order"), 3);
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a", "b"}));
}

struct KeyCase {
    const char* what;
    const char* items;
    // Every item of the set: its key and its text.
    const char* dump;
};

// Keys are the class, " / ", then the namespace and a dot, then the lower-cased name. "Hello" and
// "HELLO" therefore meet in one item, and the later text wins. With no name the key ends in "n.",
// and the second gamestring overwrites the first. Equal names in different classes stay two items,
// and the dump lists them in key order. Each dump line is the key, a tab and the class, followed
// by indented fields.
const KeyCase kKeys[] = {
    {"namespace prefix", "<namespace name='menu'><gamestring name='Title' text='t'/></namespace>",
     "gamestringclass / menu.title\tgamestringclass\n  text = \"t\"\n"},
    {"letter case: one item, the later wins",
     "<gamestring name='Hello' text='first'/><gamestring name='HELLO' text='second'/>",
     "gamestringclass / hello\tgamestringclass\n  text = \"second\"\n"},
    {"no name: the class and the namespace alone",
     "<namespace name='n'><gamestring text='a'/><gamestring text='b'/></namespace>",
     "gamestringclass / n.\tgamestringclass\n  text = \"b\"\n"},
    {"the class is part of the key", "<sound name='same'/><gamestring name='same' text='s'/>",
     "gamestringclass / same\tgamestringclass\n  text = \"s\"\nvelmarissoundclass / same\tvelmarissoundclass\n"},
};

TEST_F(RecordReadersTest, ItemKeysAreClassNamespaceAndLowerCaseName) {
    for (const KeyCase& row : kKeys) {
        SCOPED_TRACE(row.what);
        set = new DataSet("keys", 0);
        ASSERT_EQ(read(row.items), "");
        const std::string dump = dumpRecords(*set);
        // Everything up to and including the first newline is dropped, so only the item lines are
        // compared.
        EXPECT_EQ(dump.substr(dump.find('\n') + 1), row.dump);
    }
}

TEST_F(RecordReadersTest, AChildSetHidesItsParentsItemOnlyForLookUpsThroughIt) {
    const engine::Ref<DataSet> parent(new DataSet("parent", 0));
    engine.addFile("parent.xml", "<velmarisdata><gamestring name='greeting' text='parent'/></velmarisdata>");
    ASSERT_EQ(datatest::readDataFile("parent.xml", parent.get()), "");
    // The parent is attached before the child reads its own "Greeting", and both resolve to the
    // same key.
    set->setParent(parent.get());
    ASSERT_EQ(read("<gamestring name='Greeting' text='child'/>"), "");
    EXPECT_EQ(dynamic_cast<GameStringClass*>(set->findItem("gamestringclass / greeting"))->text, "child");
    // The parent's item is untouched: the child's item shadows it only for look-ups made through
    // the child.
    EXPECT_EQ(dynamic_cast<GameStringClass*>(parent->findItem("gamestringclass / greeting"))->text, "parent");
}

struct ErrorCase {
    const char* what;
    const char* items;
    // The whole error: the message, then the place the XML parse adds.
    const char* error;
};

const ErrorCase kErrors[] = {
    {"a child under a parent it is not registered for", "<scene name='S'>\n  <layer name='a'>\n    <region/>",
     "COULD NOT FIND OPENTAG HANDLER FOR NEWTAG region AND CURRENTTAG layer while loading velmarissceneclass / s\n"
     "XML Location: near line 4, column 13\nXML File: items.xml"},
    {"a journal has no children", "<journalclass name='j'><page/>",
     "COULD NOT FIND OPENTAG HANDLER FOR NEWTAG page AND CURRENTTAG __root while loading velmarisjournalclass / j\n"
     "XML Location: near line 2, column 30\nXML File: items.xml"},
    {"a tag no loader is registered for", "\n<soundclass name='s'/>",
     "\"soundclass\" is not a recognized top level tag!\nXML Location: near line 3, column 22\nXML File: items.xml"},
    {"a nameless difficulty mode", "<appoptions name='std'>\n<difficultymode herogamemgrclass='h'/>",
     "DIFFICULTY MODES NEED NAMES!\nXML Location: near line 3, column 38\nXML File: items.xml"},
    {"a cursor without view modes", "<mousecursormgr name='m'><cursor resourceid='2' viewmodes=',,'/>",
     "MOUSE CURSOR NEEDS A hardwarecursorimg OR A resourceid AND SOME viewmodes\n"
     "XML Location: near line 2, column 64\nXML File: items.xml"},
    {"a cursor without image or resource", "<mousecursormgr name='m'><cursor viewmodes='normal'/>",
     "MOUSE CURSOR NEEDS A hardwarecursorimg OR A resourceid AND SOME viewmodes\n"
     "XML Location: near line 2, column 53\nXML File: items.xml"},
    {"an element left open: the file's end tag closes the wrong one", "<scene name='s'><layer name='a'>",
     "TRYING TO CLOSE WRONG TAG (current tag layer, trying to close velmarisdata)\n"
     "XML Location: near line 3, column 15\nXML File: items.xml"},
    {"a nameless entry", "<highscorescreen name='h'><entry score='10'/>",
     "NAMELESS ENTRY\nXML Location: near line 2, column 45\nXML File: items.xml"},
    {"a nameless hidden component", "<highscorescreen name='h'><hidecomponent/>",
     "NAMELESS HIDECOMPONENT\nXML Location: near line 2, column 42\nXML File: items.xml"},
};

TEST_F(RecordReadersTest, ReadingErrorsNameTheFileLineAndColumn) {
    for (const ErrorCase& row : kErrors) {
        SCOPED_TRACE(row.what);
        set = new DataSet("test", 0);
        // The whole error is compared, including the location and file lines.
        EXPECT_EQ(read(row.items), row.error);
        // No partial item is stored.
        EXPECT_TRUE(set->getEntries().empty());
    }
}

// Names, tags and the file name contain percent sequences. Each must appear verbatim in the
// message and never be expanded as formatting directives.
TEST_F(RecordReadersTest, DataTextsInErrorsArePrintedLiterally) {
    struct Case {
        const char* what;
        const char* items;
        bool silenced;
        const char* firstLine;
    };
    const Case cases[] = {
        {"open tag", "<journalclass name='%n%s'><page/>", false,
         "COULD NOT FIND OPENTAG HANDLER FOR NEWTAG page AND CURRENTTAG __root while loading "
         "velmarisjournalclass / %n%s"},
        {"missing base", "<tooltip name='t' baseclass='%s%n%d'/>", false,
         "COULD NOT LOAD REQUESTED ITEM \"velmaristooltipclass / %s%n%d\""},
        {"missing base, tooltip", "<tooltip name='%n' baseclass='%s%n'/>", true,
         "NO SUPER CLASS FOUND WITH NAME %s%n for Tooltip %n"},
        {"missing base, loader", "<datasetloader name='%s' baseclass='%n'/>", true,
         "DATASETLOADER CLASS %s CANNOT FIND BASE CLASS %n"},
        {"nested item", "<sound name='%s%n'><sound/>", false,
         "\"sound\" CANNOT BE NESTED IN AN ITEM OF ITS OWN CLASS (while loading velmarissoundclass / %s%n)"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        set = new DataSet("test", 0);
        std::string error;
        if (row.silenced) {
            const ErrorSuppressionScope silence;
            // The file name carries percent sequences too, and the expectation after the if/else
            // checks that it appears verbatim.
            error = read(row.items, "odd%n%s.xml");
        } else {
            error = read(row.items, "odd%n%s.xml");
        }
        EXPECT_EQ(firstLine(error), row.firstLine);
        EXPECT_NE(error.find("XML File: odd%n%s.xml"), std::string::npos);
    }

    // A name longer than the report's buffer is cut, never written past it.
    set = new DataSet("test", 0);
    // The 60000-character name goes into the first line of the message.
    const std::string error = read("<journalclass name='" + std::string(60000, 'n') + "'><page/>");
    // The first line stops one character short of kErrorMessageBufferSize, and the location lines
    // still follow it.
    EXPECT_EQ(firstLine(error).size(), engine::kErrorMessageBufferSize - 1);
    EXPECT_NE(error.find("XML File: items.xml"), std::string::npos);

    // Tags reach the dispatch errors as they arrive from the master.
    const engine::Ref<engine::MasterDocHandler> master(new VelmarisMasterDocHandler());
    // The master handler is driven directly, so the tags reach dispatch without passing through
    // the XML parse.
    const engine::Ref<DataSet> target(new DataSet("close", 0));
    engine::Params attributes;
    // The name '%x' produces the key "velmarissceneclass / %x" seen in the expected open error.
    attributes.set("name", "%x");
    // The registry's loader factory for "scene" is started on the target set with these
    // attributes, which makes it the current handler.
    master->pushHandlerAndStart("scene", ClassLoaderRegistry::instance().findByTag("scene")(target.get()), attributes);
    std::string openError;
    std::string closeError;
    // Each call has its own try, so the close error is still collected after the open call throws.
    try {
        master->startElement("%s%n", engine::Params());
    } catch (const engine::Exception& e) {
        openError = e.getMessage();
    }
    try {
        master->endElement("%n%s");
    } catch (const engine::Exception& e) {
        closeError = e.getMessage();
    }
    EXPECT_EQ(
        openError,
        "COULD NOT FIND OPENTAG HANDLER FOR NEWTAG %s%n AND CURRENTTAG __root while loading velmarissceneclass / %x");
    // The scene handler's own level is reported as __root in both messages.
    EXPECT_EQ(closeError, "TRYING TO CLOSE WRONG TAG (current tag __root, trying to close %n%s)");
}

// The filler only counts its calls. Two threads race on fillOnce, and a third call runs after they
// join; the count must still be 1. Although the filler registers nothing itself, the filled table
// still answers a close handler for "__root".
TEST(TagTableTest, IsFilledOnceUnderTwoThreads) {
    // The static can be reached from the capture-less lambda, and making it atomic keeps the
    // increments from the two threads well defined.
    static std::atomic<int> registrations{0};
    TagTable table([](TagTable&) { ++registrations; });
    std::thread first([&] { table.fillOnce(); });
    std::thread second([&] { table.fillOnce(); });
    first.join();
    second.join();
    table.fillOnce();
    EXPECT_EQ(registrations.load(), 1);
    EXPECT_NE(table.findClose("__root"), nullptr);
}

TEST(TagTableTest, TwoLoadingThreadsReadEveryStartUpClassAtOnce) {
    // A process of its own per test: the classes' tables are still empty when the two threads start.
    testsupport::TestEngine engine;
    engine.setLooseFiles(true);
    datatest::addFolder(engine, QUILLAMOOR_DATA_FIXTURES "/records");
    const engine::Ref<DataSet> left(new DataSet("left", 0));
    const engine::Ref<DataSet> right(new DataSet("right", 0));
    // Both strings are preset, so a thread that never assigns its result fails the expectation.
    std::string leftError = "not run";
    std::string rightError = "not run";
    std::thread first([&] { leftError = datatest::readDataFile("config/startup.xml", left.get()); });
    std::thread second([&] { rightError = datatest::readDataFile("config/startup.xml", right.get()); });
    first.join();
    second.join();
    EXPECT_EQ(leftError, "");
    EXPECT_EQ(rightError, "");
    const std::string leftDump = dumpRecords(*left);
    const std::string rightDump = dumpRecords(*right);
    // Each dump is compared from its first newline on, so the first line is left out.
    EXPECT_EQ(leftDump.substr(leftDump.find('\n')), rightDump.substr(rightDump.find('\n')));
    EXPECT_EQ(left->getEntries().size(), 24u);
}

// With no defaultdarkenlayer, the first named layer is taken and keeps its written case. A later
// default='true' takes over. When the attribute is given, only default='true' replaces it, and
// darkenlayer='true' does not.
TEST_F(RecordReadersTest, TheSceneKeepsItsLayersRegionsAndDefaultDarkenLayer) {
    struct Case {
        const char* what;
        const char* scene;
        const char* darkenLayer;
    };
    const Case cases[] = {
        {"the first named layer, whatever its kind", "<scene name='s'><layer/><layer name='Back'/><layer name='fog'/>",
         "Back"},
        {"a later default takes it over", "<scene name='s'><layer name='back'/><layer name='fog' default='true'/>",
         "fog"},
        {"given: only a default replaces it",
         "<scene name='s' defaultdarkenlayer='given'><layer name='back'/><layer name='fog' darkenlayer='true'/>",
         "given"},
        {"given, then a default", "<scene name='s' defaultdarkenlayer='given'><layer name='a' default='true'/>", "a"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        set = new DataSet("test", 0);
        // "</scene>" is appended because each row leaves the scene open.
        ASSERT_EQ(read(std::string(row.scene) + "</scene>"), "");
        auto* const scene = dynamic_cast<VelmarisSceneClass*>(set->findItem("velmarissceneclass / s"));
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->defaultDarkenLayer, row.darkenLayer);
    }

    set = new DataSet("test", 0);
    // layerorder "Back,,fog" drops the empty item. A layer without baseregion takes the scene's
    // defaultregion. The nameless region is not stored, and the second 'land' region replaces the
    // first.
    ASSERT_EQ(read("<scene name='s' defaultregion='land' layerorder='Back,,fog'>"
                   "<layer name='Back' clip='0, 0, 800, 0'/><layer name='fog' baseregion='sky' clip='1,2,3,4'/>"
                   "<layer name='Back' baseoffset='1,2'/><region name='land' pos='3,4'/><region pos='9,9'/>"
                   "<region name='land' pos='5,6'/></scene>"),
              "");
    auto* const scene = dynamic_cast<VelmarisSceneClass*>(set->findItem("velmarissceneclass / s"));
    ASSERT_NE(scene, nullptr);
    // Layer names stay as written while the order is lower-cased; a later element replaces a layer.
    EXPECT_EQ(scene->layerOrder, (std::vector<std::string>{"back", "fog"}));
    ASSERT_EQ(scene->layers.count("Back"), 1u);
    // The second 'Back' element is the one stored, which is why its baseoffset 1,2 is present.
    const VelmarisSceneLayerClass& back = *scene->layers.at("Back");
    EXPECT_EQ(back.baseOffset, engine::Vector2<float>(1.0f, 2.0f));
    EXPECT_EQ(back.baseRegion, "land");
    EXPECT_FALSE(back.isClipping());
    EXPECT_EQ(scene->layers.at("fog")->baseRegion, "sky");
    EXPECT_TRUE(scene->layers.at("fog")->isClipping());
    ASSERT_EQ(scene->regions.size(), 1u);
    EXPECT_EQ(scene->regions.at("land")->position, engine::Vector2<float>(5.0f, 6.0f));
}

// The step is dt divided by darkenTime, capped at 1. For example, 0.375/0.75 gives 0.5, and
// 2.0/0.75 is capped to 1. A darkenTime of 0 or below gives 1 at once, as does the tiny 1e-30. A
// dt of 0 gives 0.
TEST(SceneLayerTest, ADarkenTimeOfZeroOrLessDarkensAtOnce) {
    struct Case {
        float darkenTime;
        float dt;
        float step;
    };
    const Case cases[] = {
        {0.75f, 0.375f, 0.5f}, {0.75f, 2.0f, 1.0f},    {0.0f, 0.01f, 1.0f},
        {-1.0f, 0.01f, 1.0f},  {1e-30f, 0.016f, 1.0f}, {0.5f, 0.0f, 0.0f},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.darkenTime);
        VelmarisSceneLayerClass layer;
        layer.darkenTime = row.darkenTime;
        EXPECT_EQ(layer.getDarkenStep(row.dt), row.step);
    }
}

// With no markseen, the set holds the tooltip's own lower-cased name. A given list is lower-cased
// with empties dropped, and markseen='' leaves the set empty.
TEST_F(RecordReadersTest, TooltipsRecordTheirOwnNameUnlessTheyListTheSeenNames) {
    ASSERT_EQ(read("<tooltip name='Coin'/><tooltip name='b' markseen='Coin,,Gem'/><tooltip name='c' markseen=''/>"),
              "");
    EXPECT_EQ(dynamic_cast<VelmarisTooltipClass*>(set->findItem("velmaristooltipclass / coin"))->seenNames,
              std::set<std::string>{"coin"});
    EXPECT_EQ(dynamic_cast<VelmarisTooltipClass*>(set->findItem("velmaristooltipclass / b"))->seenNames,
              (std::set<std::string>{"coin", "gem"}));
    EXPECT_TRUE(dynamic_cast<VelmarisTooltipClass*>(set->findItem("velmaristooltipclass / c"))->seenNames.empty());
}

TEST_F(RecordReadersTest, ClassesWhoseObjectsDoNotExistYetSaySoPlainly) {
    ASSERT_EQ(read("<appoptions name='std'/><tooltip name='t'/><debugmanager name='d'/>"), "");
    for (const char* key : {"velmarisappclass / std", "velmaristooltipclass / t", "velmarisdebugmanagerclass / d"}) {
        SCOPED_TRACE(key);
        auto* const dataClass = dynamic_cast<IBaseDataClass*>(set->findItem(key));
        ASSERT_NE(dataClass, nullptr);
        std::string error;
        try {
            dataClass->createInstance(nullptr);
        } catch (const engine::Exception& e) {
            error = e.getMessage();
        }
        // For example, "velmaristooltipclass / t" yields the class "velmaristooltipclass", and
        // skipping the class plus " / " yields the item "t".
        const std::string className = std::string(key).substr(0, std::string(key).find(' '));
        EXPECT_EQ(firstLine(error), "NO INSTANCE FACTORY IS REGISTERED FOR THE DATA CLASS \"" + className +
                                        "\" (item \"" + std::string(key).substr(className.size() + 3) + "\")");
    }
}

// Loads files into a new set the way a data-set loader does, on its own loading thread.
engine::Ref<DataSet> loadOnLoadingThread(const std::string& name, const std::vector<std::string>& files,
                                         std::string& error) {
    const engine::Ref<DataSetLoaderClass> loaderClass(new DataSetLoaderClass());
    loaderClass->name = name;
    for (const std::string& file : files) {
        // Each entry is the file, description "Data", flags 0 and theme false, the same field
        // order the loader dump prints.
        loaderClass->loads.push_back({file, "Data", 0, false});
    }
    const engine::Ref<DataSetLoader> loader(new DataSetLoader(loaderClass.get()));
    loader->start(1);
    // If the loader never ends, the function returns null without touching error.
    if (!datatest::waitUntilEnded(*loader)) {
        return nullptr;
    }
    error = loader->getError();
    IVelmarisDataSet* const taken = loader->takeDataSet();
    // takeDataSet may return null, and then the Ref holds null.
    return engine::Ref<DataSet>(taken ? taken->getDataSet() : nullptr);
}

TEST_F(RecordReadersTest, UngivenHighScoresComeFromTheLoadingThreadsOwnStream) {
    engine.addFile("scores.xml", "<velmarisdata><highscorescreen name='h'><entry name='a'/><entry name='b'/>"
                                 "<entry name='c' score='500'/><entry name='d' score='500'/></highscorescreen>"
                                 "</velmarisdata>");
    // The main thread and the expected stream start from the same seed, 77.
    engine::srand(77);
    engine::RandomStream expected(77);
    std::string error;
    const engine::Ref<DataSet> loaded = loadOnLoadingThread("scores", {"scores.xml"}, error);
    ASSERT_EQ(error, "");
    ASSERT_NE(loaded, nullptr);
    // The main thread's sequence is where it was.
    EXPECT_EQ(engine::rand(), expected.next());

    auto* const screen = dynamic_cast<HighScoreScreenClass*>(loaded->findItem("highscorescreenclass / h"));
    ASSERT_NE(screen, nullptr);
    // Both entries score 500, and the later one, "d", sits at the front of the deque.
    EXPECT_EQ(screen->defaultEntries.at(500), (std::deque<std::string>{"d", "c"}));
    int drawn = 0;
    for (const auto& [score, names] : screen->defaultEntries) {
        if (score == 500) {
            continue;
        }
        // Entries without a score are drawn from 1000 to 20000 in steps of 10. Only "a" and "b"
        // lack a score, hence the total of 2.
        EXPECT_GE(score, 1000);
        EXPECT_LE(score, 20000);
        EXPECT_EQ(score % 10, 0);
        drawn += static_cast<int>(names.size());
    }
    EXPECT_EQ(drawn, 2);
}

TEST(RecordFixtureTest, TheStartUpContentLoadsThroughThePipelineAsItsDumpSays) {
    testsupport::TestEngine engine;
    engine.setLooseFiles(true);
    datatest::addFolder(engine, QUILLAMOOR_DATA_FIXTURES "/records");
    std::string dump;
    {
        // The whole pipeline runs through the DataAccess singleton, whose root set must already
        // hold "datasetloaderclass / startup".
        DataAccess* const access = DataAccess::instance();
        const engine::Ref<AbstractClassInstance> made(
            access->createInstance(nullptr, "datasetloaderclass / startup", nullptr));
        auto* const loader = dynamic_cast<DataSetLoader*>(made.get());
        ASSERT_NE(loader, nullptr);
        loader->start(1);
        ASSERT_TRUE(datatest::waitUntilEnded(*loader));
        ASSERT_EQ(loader->getError(), "");
        const engine::Ref<DataSet> set(loader->takeDataSet()->getDataSet());
        // The root set's dump and the loaded set's dump are joined and checked against the
        // expected text as one.
        dump = dumpRecords(*access->getRootDataSet()) + dumpRecords(*set);
    }
    // The inner block ends made, loader and set before the singleton is reset.
    DataAccess::resetInstance();
    EXPECT_EQ(dump, testsupport::readFile(QUILLAMOOR_DATA_FIXTURES "/expected/records.txt"));
}

} // namespace
