// The record tables: every attribute a table describes reaches its field, "baseclass" keeps what is
// inherited and restores what is not, a bound is a data error, and an attribute no table of its element
// knows is a warning with its file and line.
#include "data/DataSet.h"
#include "data/RecordFields.h"
#include "data/RecordTable.h"
#include "data/classes/HudInstrumentClasses.h"
#include "data/classes/ProgressionClasses.h"
#include "engine/DataWarning.h"
#include "tests/data/DataTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using datatest::firstLine;

// Captures every data warning raised while it lives: the constructor installs it as the engine's
// warning sink and keeps the sink that was there, and the destructor puts that one back, so
// recorders in nested scopes undo in reverse order.
class WarningRecorder final : public engine::IDataWarningSink {
public:
    WarningRecorder() : m_previous(engine::setDataWarningSink(this)) {}
    ~WarningRecorder() { engine::setDataWarningSink(m_previous); }
    // Copying is deleted because each instance registers itself and restores the earlier sink
    // exactly once; a copy would restore that sink a second time.
    WarningRecorder(const WarningRecorder&) = delete;
    WarningRecorder& operator=(const WarningRecorder&) = delete;

    // The lock lets warnings arriving from more than one thread append without interleaving; the
    // tests read the vector only after loading has returned.
    void dataWarning(const std::string& text) override {
        const std::lock_guard guard(m_lock);
        warnings.push_back(text);
    }

    // Warnings in the order they arrived, which the tests compare index by index against the
    // expected list.
    std::vector<std::string> warnings;

private:
    // The sink returned by setDataWarningSink when this recorder was installed, given back in the
    // destructor.
    engine::IDataWarningSink* m_previous;
    std::mutex m_lock;
};

// The top-level "name = value" lines of a record's listing, by name.
std::map<std::string, std::string> topLevelFields(const IRecordFields& record) {
    // The record writes its whole listing as text, and the lines are split back into name/value
    // pairs so that two records can be compared field by field.
    FieldWriter out;
    record.writeFields(out);
    std::map<std::string, std::string> fields;
    std::istringstream lines(out.text());
    for (std::string line; std::getline(lines, line);) {
        const size_t equals = line.find(" = ");
        // Lines starting with a space belong to nested entries and lines without " = " carry no
        // value, so only top-level assignments are kept; for example "trayWeight = 2.5" maps
        // trayWeight to "2.5".
        if (!line.empty() && line[0] != ' ' && equals != std::string::npos) {
            // The offset of 3 skips the " = " separator itself; a name listed twice keeps its last
            // value.
            fields[line.substr(0, equals)] = line.substr(equals + 3);
        }
    }
    return fields;
}

// The start tag of the element with that tag and name in a fixture's text.
std::string startTag(const std::string& text, const std::string& tag, const std::string& name) {
    const size_t at = text.find("<" + tag + " name=\"" + name + "\"");
    // Empty when no such element exists; otherwise the text from '<' up to but not including the
    // next '>', so the tag's attributes are included and its children are not.
    return at == std::string::npos ? std::string() : text.substr(at, text.find('>', at) - at);
}

class RecordTableTest : public datatest::RecordFileTest {
protected:
    // Registers the tables fixture folder with the engine so that readDataFile finds "config/..."
    // paths inside it.
    RecordTableTest() { datatest::addFolder(engine, QUILLAMOOR_DATA_FIXTURES "/tables"); }

    // Returns a fixture's raw text, so its attributes can be checked directly rather than through
    // the loader.
    std::string fixture(const std::string& file) {
        return testsupport::readFile(QUILLAMOOR_DATA_FIXTURES "/tables/" + file);
    }
};

// Each record's fixture element gives every attribute its table knows, so that a line added to a table
// without a reader (or to the fixture without a table line) shows here.
TEST_F(RecordTableTest, EveryAttributeOfATableReachesItsField) {
    ASSERT_EQ(datatest::readDataFile("config/tables.xml", set.get()), "");
    const std::string text = fixture("config/tables.xml");
    struct Case {
        const char* tag;
        const char* key;
        const FieldTable& table;
        const IRecordFields& defaults;
    };
    // Default-constructed records give each field's default listing, the baseline that every value
    // read from the fixture must differ from.
    const CoinScaleClass scale;
    const VelmarisJournalClass journal;
    const ClickFrenzyMeterClass meter;
    const Case cases[] = {
        {"coinscale", "coinscaleclass / full", CoinScaleClass::fields(), scale},
        {"journalclass", "velmarisjournalclass / full", VelmarisJournalClass::fields(), journal},
        {"clickfrenzymeter", "clickfrenzymeterclass / full", ClickFrenzyMeterClass::fields(), meter},
    };
    for (const Case& c : cases) {
        const std::string element = startTag(text, c.tag, "full");
        // First half: the fixture element must spell every attribute the table knows, so a table
        // line that the fixture lacks fails here.
        for (const std::string& attribute : c.table.knownAttributes()) {
            EXPECT_NE(element.find(" " + attribute + "=\""), std::string::npos) << c.tag << " lacks " << attribute;
        }
        const auto* const record = dynamic_cast<IRecordFields*>(set->findItem(c.key));
        ASSERT_NE(record, nullptr) << c.key;
        const std::map<std::string, std::string> read = topLevelFields(*record);
        // Second half: every top-level field must exist in the record that was read and must
        // differ from its default, so an attribute that is dropped or stored in the wrong field
        // fails; the fixture must therefore use non-default values throughout.
        for (const auto& [field, value] : topLevelFields(c.defaults)) {
            ASSERT_EQ(read.count(field), 1u) << c.key << " " << field;
            EXPECT_NE(read.at(field), value) << c.key << " keeps the default of " << field;
        }
    }
    // Spot-checks concrete values, including one from the nested stack element, which the listing
    // comparison above does not reach.
    const auto* const full = item<CoinScaleClass>("coinscaleclass / full");
    ASSERT_NE(full, nullptr);
    EXPECT_FLOAT_EQ(full->trayWeight, 2.5f);
    EXPECT_EQ(full->acidCoinsEaten, 6);
    ASSERT_EQ(full->stacks.size(), 1u);
    EXPECT_EQ(full->stacks[0].layoutAttach, "left");
    EXPECT_EQ(full->stacks[0].capacity, 6);
}

TEST_F(RecordTableTest, ABaseGivesWhatIsInheritedAndTheDefaultsOfWhatIsNot) {
    ASSERT_EQ(datatest::readDataFile("config/tables.xml", set.get()), "");
    const auto* const old = item<VelmarisChapterClass>("velmarischapterclass / old");
    const auto* const derived = item<VelmarisChapterClass>("velmarischapterclass / new");
    ASSERT_NE(old, nullptr);
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(old->description, "the old road");
    EXPECT_TRUE(old->unlocksHeroMode);
    EXPECT_EQ(derived->introLayout, "intro.xml");
    // A default-constructed chapter gives the expected values for what the base does not pass on:
    // introLayout comes from the base, while description and unlocksHeroMode fall back to these
    // defaults instead of the base's "the old road" and true.
    const VelmarisChapterClass defaults;
    EXPECT_EQ(derived->description, defaults.description);
    EXPECT_EQ(derived->unlocksHeroMode, defaults.unlocksHeroMode);
    // mapKeypoint ends as the derived item's own name, "new", and not as anything taken from the
    // base.
    EXPECT_EQ(derived->mapKeypoint, "new");
}

TEST_F(RecordTableTest, AValueOutsideItsBoundsIsADataError) {
    // Each case pairs one element with the exact first line of the error it must cause; the bounds
    // are inclusive, so -1 lies below 0 and 100 lies above 99.
    const struct {
        const char* element;
        const char* error;
    } cases[] = {
        {R"(<coinscale name="x" acideatcoins="-1"/>)", "COIN SCALE CLASS x: acideatcoins -1 IS OUTSIDE 0..1000000"},
        {R"(<coinscale name="x"><stack layoutattach="a" compartmentsize="0"/></coinscale>)",
         "COIN SCALE CLASS x STACK: compartmentsize 0 IS OUTSIDE 1..10000"},
        {R"(<bonuslevel name="x" thingiesneeded="100"/>)", "BONUS LEVEL x: thingiesneeded 100 IS OUTSIDE 0..99"},
        {R"(<gamelevel name="x"><celllimiter max="-1"/></gamelevel>)",
         "GAME LEVEL CLASS x CELLLIMITER: max -1 IS OUTSIDE 0..4096"},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh set, so it does not start with the item x left by the case before
        // it.
        const engine::Ref<DataSet> fresh(new DataSet("bounds", 0));
        set = fresh;
        // Only the first line is compared because the error text can go on to further lines.
        EXPECT_EQ(firstLine(readItems(c.element, "bounds.xml")), c.error) << c.element;
    }
}

TEST_F(RecordTableTest, AnAttributeNoTableKnowsIsAWarningWithItsFileAndLine) {
    // Constructed before reading so it receives the warnings; its destructor restores the previous
    // sink when the test ends.
    WarningRecorder recorder;
    ASSERT_EQ(datatest::readDataFile("config/warnings.xml", set.get()), "");
    // Each warning is the message, then this location suffix, then the line number, then ", column
    // " and a column that the check leaves free.
    const std::string place = " (XML File: config/warnings.xml, XML Location: near line ";
    const std::vector<std::pair<std::string, int>> expected = {
        {"UNKNOWN ATTRIBUTE \"trayweigth\" IN <coinscale> OF coinscaleclass / x", 5},
        {"UNKNOWN ATTRIBUTE \"itemheigth\" IN <stack> OF coinscaleclass / x", 6},
        {"UNKNOWN ATTRIBUTE \"colour\" IN <cellclass> OF cellclass / c", 8},
        {"UNKNOWN ATTRIBUTE \"kind\" IN <randomitems> OF cellclass / c", 9},
    };
    ASSERT_EQ(recorder.warnings.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const std::string& warning = recorder.warnings[i];
        // rfind with position 0 only matches at the start, so this is a prefix test and the column
        // number after the prefix is not compared.
        EXPECT_EQ(warning.rfind(expected[i].first + place + std::to_string(expected[i].second) + ", column ", 0), 0u)
            << warning;
    }
    // The item is still read, with what it does know.
    ASSERT_NE(item<CoinScaleClass>("coinscaleclass / x"), nullptr);
    // The stack whose attribute was misspelt is still read, so an unknown attribute only warns and
    // does not drop its element.
    EXPECT_EQ(item<CoinScaleClass>("coinscaleclass / x")->stacks.size(), 1u);
}

} // namespace
