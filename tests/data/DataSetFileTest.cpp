// Data-set files: namespaces and item keys, includes at the top level and inside items, and the
// errors of broken files, each with the file and the place.
#include "data/DataSet.h"
#include "data/DataSetLoaderClass.h"
#include "engine/Ref.h"
#include "tests/data/DataTestSupport.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using datatest::firstLine;

class DataSetFileTest : public testing::Test {
protected:
    DataSetFileTest() { engine.setLooseFiles(true); }

    // Parses the file into the fixture's set and returns the error text; every test treats an
    // empty result as a clean read.
    std::string read(const std::string& file) { return datatest::readDataFile(file, set.get()); }
    bool has(const std::string& key) { return set->findItem(key) != nullptr; }

    testsupport::TestEngine engine;
    // Declared after the engine so it is destroyed first, while the engine it may log to still
    // exists.
    engine::Ref<DataSet> set{new DataSet("test", 0)};
};

// The "XML File:" lines of an error, innermost first.
std::vector<std::string> filesOf(const std::string& error) {
    // Returns the rest of each line after the label, and a label on the last line runs to the end
    // of the text.
    std::vector<std::string> files;
    // The search resumes at at + 1 so that the label just found is not found again.
    for (size_t at = error.find("XML File: "); at != std::string::npos; at = error.find("XML File: ", at + 1)) {
        const size_t end = error.find('\n', at);
        // The 10 is the length of "XML File: ", so "XML File: b.xml\n" at position p yields
        // substr(p + 10, 5), which is "b.xml".
        files.push_back(error.substr(at + 10, end == std::string::npos ? std::string::npos : end - at - 10));
    }
    return files;
}

TEST_F(DataSetFileTest, NamespacesQualifyTheKeysOfTheirItems) {
    // The root's namespace attribute prefixes every key below it, and names are stored in lower
    // case, so 'X' in namespace 'b' becomes "a.b.x".
    engine.addFile("items.xml", "<velmarisdata namespace='a'>"
                                "<namespace name='b'><cellclass name='X'/>"
                                "<namespace><cellclass name='nameless-ns'/></namespace><cellclass name='y'/>"
                                "</namespace>"
                                "<cellclass name='z'/>"
                                "<namespace name='c.d'><namespace name='e'/><cellclass name='w'/></namespace>"
                                "<cellclass name='v'/><cellclass/>"
                                "</velmarisdata>");
    ASSERT_EQ(read("items.xml"), "");
    EXPECT_TRUE(has("cellclass / a.b.x"));
    // A namespace without a name adds nothing, and its end takes nothing away.
    EXPECT_TRUE(has("cellclass / a.b.nameless-ns"));
    EXPECT_TRUE(has("cellclass / a.b.y"));
    EXPECT_TRUE(has("cellclass / a.z"));
    // A name with points is one step, and leaving it returns to the namespace before it.
    EXPECT_TRUE(has("cellclass / a.c.d.w"));
    EXPECT_TRUE(has("cellclass / a.v"));
    // An item without a name is stored under its class and namespace alone.
    EXPECT_TRUE(has("cellclass / a."));
    // Keys ignore case and the blanks around them.
    EXPECT_TRUE(has("  CellClass / A.B.X "));
}

// The key's class need not match the tag: a buildingscript item is stored under
// velmarisbuildingclass.
TEST_F(DataSetFileTest, ItemsWithoutNamespaceAndTheLaterOfTwoEqualKeys) {
    engine.addFile("items.xml", "<velmarisdata><buildingscript name='Tower' layout='l'/>"
                                "<namespace name='ch1'><buildingscript name='Tower' layout='l'/></namespace>"
                                "<datasetloader name='set'><load file='first.xml'/></datasetloader>"
                                "<datasetloader name='SET'><load file='second.xml'/></datasetloader></velmarisdata>");
    // "set" and "SET" are one key, so the second loader replaces the first, which is why it holds
    // only second.xml.
    ASSERT_EQ(read("items.xml"), "");
    EXPECT_TRUE(has("velmarisbuildingclass / tower"));
    EXPECT_TRUE(has("velmarisbuildingclass / ch1.tower"));
    // This local shadows the fixture's set, so the member has to be reached through this.
    auto* const set = dynamic_cast<DataSetLoaderClass*>(this->set->findItem("datasetloaderclass / set"));
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->loads.size(), 1u);
    EXPECT_EQ(set->loads[0].file, "second.xml");
}

// The derived loader takes over the base's loads and appends its own, so "more" ends with one,
// two, look and then three.
TEST_F(DataSetFileTest, DataSetLoaderItemsListTheirFilesInOrder) {
    engine.addFile("list.xml", "<velmarisdata>"
                               "<datasetloader name='base' reportunusedonshutdown='true'>"
                               "<load file='one.xml' description='One'/><load description='no file'/>"
                               "<load file='two.xml' noupdate='true' wait='true'/>"
                               "<load file='look.xml' theme='true' noupdate='yes'/></datasetloader>"
                               "<datasetloader name='more' baseclass='base' reportunusedonshutdown='yes'>"
                               "<load file='three.xml' wait='true'/></datasetloader>"
                               "</velmarisdata>");
    ASSERT_EQ(read("list.xml"), "");
    auto* const more = dynamic_cast<DataSetLoaderClass*>(set->findItem("datasetloaderclass / more"));
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->name, "more");
    // Only "true" and "false" are read: "yes" keeps the value taken over from the base.
    EXPECT_TRUE(more->reportUnusedOnShutdown);
    // Four and not five, because the base's load without a file attribute is not kept.
    ASSERT_EQ(more->loads.size(), 4u);
    const auto& loads = more->loads;
    EXPECT_EQ(loads[0].file + " " + loads[0].description, "one.xml One");
    // A load without a description gets "Data".
    EXPECT_EQ(loads[1].file + " " + loads[1].description, "two.xml Data");
    EXPECT_EQ(loads[1].flags, DataSetLoaderClass::kNoUpdate | DataSetLoaderClass::kWait);
    EXPECT_TRUE(loads[2].theme);
    // noupdate='yes' is not read as true, so look.xml keeps no flags at all.
    EXPECT_EQ(loads[2].flags, 0);
    EXPECT_EQ(loads[3].file, "three.xml");
    EXPECT_EQ(loads[3].flags, DataSetLoaderClass::kWait);
    EXPECT_FALSE(loads[3].theme);
}

TEST_F(DataSetFileTest, IncludesStandInPlaceAtTheTopLevelAndInsideItems) {
    // The backslash in the path still reaches parts/tiles.xml, and the included items take the
    // enclosing namespace "tiles".
    engine.addFile("main.xml", "<velmarisdata><namespace name='tiles'>"
                               "<xmlinclude xmlpath='parts\\tiles.xml'/></namespace>"
                               "<cellclass name='moss'><xmlinclude xmlpath='parts/layers.xml'/></cellclass>"
                               "<cellclass name='after'/></velmarisdata>");
    engine.addFile("parts/tiles.xml", "<xmlincluded><cellclass name='ash'/><cellclass name='clay'/></xmlincluded>");
    // The layer elements become children of the item; "layer" outside "layers" would be refused.
    engine.addFile("parts/layers.xml", "<xmlincluded><layers><layer/><layer/></layers></xmlincluded>");
    ASSERT_EQ(read("main.xml"), "");
    EXPECT_TRUE(has("cellclass / tiles.ash"));
    EXPECT_TRUE(has("cellclass / tiles.clay"));
    EXPECT_TRUE(has("cellclass / moss"));
    // "after" shows that reading goes on past the item that held the include.
    EXPECT_TRUE(has("cellclass / after"));
}

TEST_F(DataSetFileTest, AnErrorTwoIncludesDeepNamesEveryFile) {
    engine.addFile("root.xml", "<velmarisdata>\n<xmlinclude xmlpath='a.xml'/>\n</velmarisdata>");
    engine.addFile("a.xml", "<xmlincluded>\n<cellclass name='a'>\n<xmlinclude xmlpath='b.xml'/></cellclass>\n"
                            "</xmlincluded>");
    engine.addFile("b.xml", "<xmlincluded>\n<sounds><layer/></sounds></xmlincluded>");
    const std::string error = read("root.xml");
    EXPECT_EQ(firstLine(error),
              "COULD NOT FIND OPENTAG HANDLER FOR NEWTAG layer AND CURRENTTAG sounds while loading cellclass / a");
    // The error names each file from the one holding the bad tag out to the one that was read,
    // innermost first.
    EXPECT_EQ(filesOf(error), (std::vector<std::string>{"b.xml", "a.xml", "root.xml"}));
    EXPECT_NE(error.find("XML Location: near line 2"), std::string::npos);
}

TEST_F(DataSetFileTest, BrokenIncludesAreErrorsWithTheirPlace) {
    struct Case {
        const char* main;
        const char* included;
        const char* firstLine;
        std::vector<std::string> files;
    };
    // Each case rewrites main.xml, and inc.xml too, so no file from an earlier case carries over
    // into the next.
    const Case cases[] = {
        {"<velmarisdata><xmlinclude xmlpath='inc.xml'/></velmarisdata>",
         "<velmarisdata><cellclass/></velmarisdata>",
         "INCLUDED FILE \"inc.xml\" MUST HAVE THE ROOT ELEMENT xmlincluded, NOT velmarisdata",
         {"inc.xml", "main.xml"}},
        {"<velmarisdata><xmlinclude xmlpath='absent.xml'/></velmarisdata>",
         nullptr,
         "Cannot find xml include file \"absent.xml\"! Make sure xmlpath attribute specifies a valid xml file!",
         {"main.xml"}},
        {"<velmarisdata><xmlinclude/></velmarisdata>",
         nullptr,
         "Cannot find xml include file \"\"! Make sure xmlpath attribute specifies a valid xml file!",
         {"main.xml"}},
        {"<velmarisdata><xmlinclude xmlpath='Main.xml'/></velmarisdata>",
         nullptr,
         "XML INCLUDE CYCLE: \"main.xml\" -> \"Main.xml\"",
         {"main.xml"}},
        {"<velmarisdata><xmlinclude xmlpath='inc.xml'><cellclass/></xmlinclude></velmarisdata>",
         "<xmlincluded/>",
         "CAN'T START AN ELEMENT INSIDE AN INCLUDE TAG (trying to open cellclass)",
         {"main.xml"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.main);
        engine.addFile("main.xml", c.main);
        // An empty included file is the default when a case gives no content, so the other cases
        // still see an inc.xml that can be read.
        engine.addFile("inc.xml", c.included ? c.included : "<xmlincluded/>");
        const std::string error = read("main.xml");
        EXPECT_EQ(firstLine(error), c.firstLine);
        EXPECT_EQ(filesOf(error), c.files);
        EXPECT_NE(error.find("XML Location: near line 1"), std::string::npos);
    }
}

TEST_F(DataSetFileTest, BrokenFilesAreErrors) {
    // Unlike item keys, tag names keep their case, so CellClass is not recognized.
    engine.addFile("capital.xml", "<velmarisdata>\n<CellClass name='a'/></velmarisdata>");
    engine.addFile("root.xml", "<cellclass name='a'/>");
    engine.addFile("syntax.xml", "<velmarisdata><cellclass name='a'></velmarisdata>");
    EXPECT_EQ(firstLine(read("capital.xml")), "\"CellClass\" is not a recognized top level tag!");
    EXPECT_EQ(firstLine(read("root.xml")), "A DATA FILE'S ROOT ELEMENT MUST BE velmarisdata, NOT cellclass");
    // Only the file list is checked for the unclosed element, since its first line is not fixed
    // here.
    EXPECT_EQ(filesOf(read("syntax.xml")), std::vector<std::string>{"syntax.xml"});
    // A file that cannot be opened gives the bare message, with no file or location lines after
    // it.
    EXPECT_EQ(read("missing.xml"), "COULD NOT OPEN DATA FILE \"missing.xml\"");
    // Nothing of a file with a bad root was read as an item.
    EXPECT_FALSE(has("cellclass / a"));
}

} // namespace
