// Tests of properties/partner.xml: the typed entries, what overrides the descriptor, and the folder names
// that are refused.
#include "dxdriver/PropertiesDocHandler.h"
#include "engine/Params.h"
#include "tests/dxdriver/EngineImplFixture.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct Applied {
    std::string company;
    std::string product;
    bool fullScreen = true;
    std::string log;
};

// Reads xml as the partner file (no file when null) over the descriptor Co / Game / full screen, each time
// with a fresh engine.
Applied applyPartnerFile(const char* xml) {
    // Each call gets its own harness, so no descriptor change or log line from one case carries
    // over into the next.
    dxdrivertest::EngineHarness harness;
    if (xml != nullptr) {
        // The path is written in mixed case. The cases still expect this file's entries to take
        // effect.
        harness.content.write("Properties/Partner.XML", xml);
    }
    engine::AppDescriptor& descriptor = harness.engine.getDescriptor();
    // These fixed starting values let a case that overrides nothing be told apart from one that
    // does. For example, the nullptr case must come back as exactly Co, Game and true.
    descriptor.companyFolder = "Co";
    descriptor.productFolder = "Game";
    descriptor.fullScreen = true;
    // Reads the file into the descriptor in place. The returned copy is taken afterwards through
    // the same reference, together with the log.
    harness.engine.readPartnerProperties();
    return {descriptor.companyFolder, descriptor.productFolder, descriptor.fullScreen, harness.logText()};
}

TEST(PartnerProperties, OverrideTheFoldersAndTheWindowedStart) {
    struct Case {
        const char* xml;
        const char* company;
        const char* product;
        bool fullScreen;
    };
    // Each row gives the file text, then the expected company, product and full-screen flag. "
    // Acme \n" is trimmed to "Acme", and ids match in any letter case ("prodname"). A Boolean
    // DefaultWindowed of " yEs " or "ON" starts windowed, so fullScreen becomes false; "no" leaves
    // it true.
    const Case cases[] = {
        {"<Properties><String id=\"PartnerName\">  Acme \n</String></Properties>", "Acme", "Game", true},
        {"<Properties><String id=\"prodname\">Puzzle Pack 2</String></Properties>", "Co", "Puzzle Pack 2", true},
        {"<Properties><Boolean id=\"DefaultWindowed\"> yEs </Boolean></Properties>", "Co", "Game", false},
        {"<Properties><Boolean id=\"DefaultWindowed\">ON</Boolean></Properties>", "Co", "Game", false},
        {"<Properties><Boolean id=\"DefaultWindowed\">no</Boolean></Properties>", "Co", "Game", true},
        // A String is read as the text it holds: only "true" and "false" count.
        {"<Properties><String id=\"DefaultWindowed\">true</String></Properties>", "Co", "Game", false},
        {"<Properties><String id=\"DefaultWindowed\">yes</String></Properties>", "Co", "Game", true},
        // Any root; a nested entry, and the outer entry's text inside it, are ignored.
        {"<Partner><String id=\"PartnerName\">Ac<String id=\"ProdName\">Nested<b>x</b></String>me</String></Partner>",
         "Acme", "Game", true},
        {"<Properties><Integer id=\"PartnerName\">Acme</Integer><String>Acme</String></Properties>", "Co", "Game",
         true},
        // Entries before a syntax error count.
        {"<Properties><String id=\"PartnerName\">Acme</String><String id=\"ProdName\">Cut", "Acme", "Game", true},
        {nullptr, "Co", "Game", true},
    };
    for (const Case& c : cases) {
        const Applied applied = applyPartnerFile(c.xml);
        // Each failure is tagged with the file text, or "no file" for the null row, so the failing
        // row can be found.
        const char* name = c.xml != nullptr ? c.xml : "no file";
        EXPECT_EQ(applied.company, c.company) << name;
        EXPECT_EQ(applied.product, c.product) << name;
        EXPECT_EQ(applied.fullScreen, c.fullScreen) << name;
    }
}

TEST(PartnerProperties, FolderNamesThatAreNotOnePlainComponentAreRefused) {
    // Each name is refused for both folders. The list covers the parent and current folder, an
    // empty name, two-component names with either slash, an absolute path, a tab, and a byte above
    // 0x7f.
    const char* refused[] = {"..", ".", "", "../../etc", "a/b", "a\\b", "/abs", "Acme\tInc", "Caf\xe9"};
    for (const char* name : refused) {
        const std::string xml = std::string("<Properties><String id=\"PartnerName\">") + name +
                                "</String><String id=\"ProdName\">" + name + "</String></Properties>";
        const Applied applied = applyPartnerFile(xml.c_str());
        EXPECT_EQ(applied.company, "Co") << name;
        EXPECT_EQ(applied.product, "Game") << name;
        // Both entries must be refused and logged separately. A refusal leaves each folder at its
        // preset value instead of clearing it.
        EXPECT_NE(applied.log.find("Refused partner property PartnerName"), std::string::npos) << applied.log;
        EXPECT_NE(applied.log.find("Refused partner property ProdName"), std::string::npos) << applied.log;
    }
}

TEST(PropertiesDocHandler, StoresTypedEntriesUnderLowerCaseKeys) {
    dxdrivertest::EngineHarness harness;
    // The file mixes a padded String, a Boolean of "1", a Boolean of "maybe" and a String without
    // an id.
    harness.content.write("props.xml", "<P><String id=\"Name\"> a b </String><Boolean id=\"Flag\">1</Boolean>"
                                       "<Boolean id=\"Off\">maybe</Boolean><String>no id</String></P>");
    engine::Params params;
    // The handler writes into params through the pointer it is given. params must therefore
    // outlive the parse.
    const engine::Ref<dxdriver::PropertiesDocHandler> handler(new dxdriver::PropertiesDocHandler(&params));
    ASSERT_TRUE(harness.engine.parseXmlFile("props.xml", handler.get()));
    // Keys are lower-cased and text is trimmed (" a b " becomes "a b"). A Boolean "1" is stored as
    // "true" and "maybe" as "false". The entry without an id lands under the empty key.
    const engine::Params::Entries expected = {{"", "no id"}, {"flag", "true"}, {"name", "a b"}, {"off", "false"}};
    EXPECT_EQ(params.entries(), expected);
}

} // namespace
