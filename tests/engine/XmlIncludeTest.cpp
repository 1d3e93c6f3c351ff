// XML includes and engine::parseXmlFile: included content continues the including document, errors
// collect their chain of places on the way out and are reported once, and includes that nest too
// deep or come back to a file in progress stop with an error naming the chain.
#include "engine/ErrorReport.h"
#include "engine/Exception.h"
#include "engine/MasterDocHandler.h"
#include "engine/ParseXmlFile.h"
#include "engine/Ref.h"
#include "engine/XmlParser.h"
#include "tests/support/RecordingDocHandler.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using Events = std::vector<std::string>;

// Each test gets a fresh engine holding its added files, log text and shown boxes; events gathers
// the trace across the whole parse, included files and all.
class XmlIncludeTest : public testing::Test {
protected:
    XmlIncludeTest() { engine.setLooseFiles(true); }

    // Parses path with a master whose one handler takes the element rootTag; the error text, or
    // empty when the parse ended normally.
    std::string parseFile(const std::string& path, const std::string& rootTag = "level") {
        engine::Ref<engine::MasterDocHandler> master(new engine::MasterDocHandler());
        // The handler, tagged "h", gets the document start, the rootTag element as "begin
        // <level>", and everything inside it, included files' content too.
        master->pushHandler(rootTag, new testsupport::RecordingSubDocHandler("h", &events));
        try {
            // When this throws, result keeps what it held; a missing outermost file gives false
            // without a throw.
            result = engine::parseXmlFile(path, master.get());
        } catch (const engine::Exception& e) {
            // However deep the error arose, the nested parse depth must be back at zero here, so
            // the next parse starts as an outermost one.
            EXPECT_EQ(engine::xmlParseDepth(), 0);
            return e.what();
        }
        // A normal end must leave the master outside every include: depth zero and not inside one.
        EXPECT_EQ(master->getIncludeDepth(), 0);
        EXPECT_FALSE(master->isInsideInclude());
        return "";
    }

    testsupport::TestEngine engine;
    Events events;
    bool result = false;
};

TEST_F(XmlIncludeTest, IncludedContentContinuesTheDocument) {
    // The include names its file with a backslash while the file was added under a forward slash;
    // the parse is expected to find it anyway.
    engine.addFile("level.xml", "<level>\n<xmlinclude xmlpath=\"parts\\cells.xml\"/>\n<end/>\n</level>");
    // Neither this declaration nor the xmlincluded root reaches the handler; the first cell
    // follows the text before the include.
    engine.addFile("parts/cells.xml", "<?xml version=\"1.0\"?>\n<xmlincluded><cell n='1'/><cell n='2'/></xmlincluded>");
    EXPECT_EQ(parseFile("level.xml"), "");
    EXPECT_TRUE(result);
    // The included document's start is not passed on; its root element is skipped.
    EXPECT_EQ(events, (Events{"h: startDocument", "h: begin <level>", "h: text \"\\n\"", "h: <cell n=\"1\">",
                              "h: </cell>", "h: <cell n=\"2\">", "h: </cell>", "h: text \"\\n\"", "h: <end>",
                              "h: </end>", "h: text \"\\n\"", "h: </level>", "h: endDocument"}));
}

TEST_F(XmlIncludeTest, NestedIncludesKeepDocumentOrder) {
    engine.addFile("level.xml", "<level><a/><xmlinclude xmlpath='one.xml'/><d/></level>");
    // one.xml ends its include with an end tag instead of "/>", which works the same; two.xml's
    // <c> must land between <b> and the outer <d>.
    engine.addFile("one.xml", "<xmlincluded><b/><xmlinclude xmlpath='two.xml'></xmlinclude></xmlincluded>");
    engine.addFile("two.xml", "<xmlincluded><c/></xmlincluded>");
    EXPECT_EQ(parseFile("level.xml"), "");
    EXPECT_EQ(events, (Events{"h: startDocument", "h: begin <level>", "h: <a>", "h: </a>", "h: <b>", "h: </b>",
                              "h: <c>", "h: </c>", "h: <d>", "h: </d>", "h: </level>", "h: endDocument"}));
}

TEST_F(XmlIncludeTest, AnIncludeThatCannotBeOpenedIsAnErrorAtItsPlace) {
    // Missing, and refused by the resource layer before anything is opened.
    for (const std::string path : {"nothere.xml", "/etc/passwd", "../outside.xml", "parts/../../outside.xml"}) {
        events.clear();
        engine.addFile("level.xml", "<level>\n  <xmlinclude xmlpath='" + path + "'/><a/></level>");
        const std::string expected = "Cannot find xml include file \"" + path +
                                     "\"! Make sure xmlpath attribute specifies a valid xml file!\n"
                                     "XML Location: near line 2, column " +
                                     std::to_string(26 + path.size()) +
                                     "\n"
                                     "XML File: level.xml";
        EXPECT_EQ(parseFile("level.xml"), expected) << path;
        // Nothing after the include is read.
        EXPECT_EQ(events, (Events{"h: startDocument", "h: begin <level>", "h: text \"\\n  \""})) << path;
    }
    // Boxes are not cleared between paths, so this shows only that at least one failure was put up
    // as a box.
    EXPECT_FALSE(engine.boxes.empty());
}

TEST_F(XmlIncludeTest, AnEmptyPathAndAMissingDocumentParseNothing) {
    // An empty xmlpath opens nothing and is no error: <a> follows, and no box is shown.
    engine.addFile("level.xml", "<level><xmlinclude xmlpath=''/><a/></level>");
    EXPECT_EQ(parseFile("level.xml"), "");
    EXPECT_EQ(events,
              (Events{"h: startDocument", "h: begin <level>", "h: <a>", "h: </a>", "h: </level>", "h: endDocument"}));
    EXPECT_TRUE(engine.boxes.empty());

    // The outermost file is the caller's to report.
    events.clear();
    // A missing outermost file neither throws nor sends any event, not even startDocument.
    EXPECT_EQ(parseFile("absent.xml"), "");
    EXPECT_FALSE(result);
    EXPECT_TRUE(events.empty());
}

TEST_F(XmlIncludeTest, AnErrorTwoIncludesDeepCarriesTheWholeChain) {
    engine.addFile("root.xml", "<level>\n  <xmlinclude xmlpath=\"a.xml\"/>\n</level>\n");
    engine.addFile("a.xml", "<xmlincluded>\n<cell/>\n<xmlinclude xmlpath=\"b.xml\"/>\n</xmlincluded>\n");
    // The unknown entity sits in an attribute, so b.xml's cell never reaches the handler.
    engine.addFile("b.xml", "<xmlincluded>\n<cell v=\"&bogus;\"/>\n</xmlincluded>\n");
    const std::string expected = "Unknown entity: &bogus;\n"
                                 "XML Location: near line 2, column 16\n"
                                 "XML File: b.xml\n"
                                 "------ from ------\n"
                                 "XML Location: near line 3, column 29\n"
                                 "XML File: a.xml\n"
                                 "------ from ------\n"
                                 "XML Location: near line 2, column 31\n"
                                 "XML File: root.xml";
    EXPECT_EQ(parseFile("root.xml"), expected);
    // Nothing of the including documents after the include is read.
    EXPECT_EQ(events, (Events{"h: startDocument", "h: begin <level>", "h: text \"\\n  \"", "h: text \"\\n\"",
                              "h: <cell>", "h: </cell>", "h: text \"\\n\"", "h: text \"\\n\""}));
    // The parser logs its own line; the outermost parse on the main thread reports the chain once,
    // as a fatal error with its box.
    EXPECT_NE(engine.log.find("Unknown entity: &bogus; near line 2, column 16\n"), std::string::npos);
    EXPECT_NE(engine.log.find("-----------FATAL ERROR-----------\n" + expected + "\n-----"), std::string::npos);
    // One box for the whole chain, although it passed through three nested parses.
    EXPECT_EQ(engine.boxes, (std::vector<std::string>{"FATAL ERROR!: " + expected}));
}

TEST_F(XmlIncludeTest, OnAnotherThreadTheErrorGoesToTheCaller) {
    engine.addFile("root.xml", "<level><xmlinclude xmlpath='bad.xml'/></level>");
    engine.addFile("bad.xml", "<xmlincluded><a x=1/></xmlincluded>");
    std::string error;
    // events and error are captured by reference and read only after join.
    std::thread loader([&] {
        engine::Ref<engine::MasterDocHandler> master(new engine::MasterDocHandler());
        master->pushHandler("level", new testsupport::RecordingSubDocHandler("h", &events));
        try {
            engine::parseXmlFile("root.xml", master.get());
        } catch (const engine::Exception& e) {
            error = e.what();
        }
    });
    loader.join();
    // Column 19 of bad.xml is the '1' where a quote was expected; column 38 of root.xml is the '>'
    // ending its include tag.
    EXPECT_EQ(error, "Error in attribute\tprocessing\n"
                     "XML Location: near line 1, column 19\n"
                     "XML File: bad.xml\n"
                     "------ from ------\n"
                     "XML Location: near line 1, column 38\n"
                     "XML File: root.xml");
    // Off the main thread nothing is shown or logged as fatal.
    EXPECT_TRUE(engine.boxes.empty());
    EXPECT_EQ(engine.log.find("FATAL ERROR"), std::string::npos);
}

TEST_F(XmlIncludeTest, AnElementInsideAnIncludeIsAnError) {
    engine.addFile("level.xml", "<level>\n<xmlinclude xmlpath='part.xml'>\n<cell/>\n</xmlinclude>\n</level>");
    engine.addFile("part.xml", "<xmlincluded/>");
    EXPECT_EQ(parseFile("level.xml"), "Can't start an element inside an include tag!\n"
                                      "XML Location: near line 3, column 7\n"
                                      "XML File: level.xml");
}

TEST_F(XmlIncludeTest, AFileThatIncludesItselfIsACycle) {
    // loop.xml includes itself under another letter case, which counts as the same file; the error
    // has one place, the '>' at column 39, and keeps both spellings.
    engine.addFile("loop.xml", "<level><xmlinclude xmlpath='Loop.xml'/></level>");
    const std::string expected = "XML INCLUDE CYCLE: \"loop.xml\" -> \"Loop.xml\"\n"
                                 "XML Location: near line 1, column 39\n"
                                 "XML File: loop.xml";
    EXPECT_EQ(parseFile("loop.xml"), expected);
    EXPECT_EQ(engine.boxes, (std::vector<std::string>{"FATAL ERROR!: " + expected}));
}

TEST_F(XmlIncludeTest, ACycleThroughOtherFilesNamesTheChain) {
    engine.addFile("a.xml", "<level><xmlinclude xmlpath='b.xml'/></level>");
    engine.addFile("b.xml", "<xmlincluded><xmlinclude xmlpath='c.xml'/></xmlincluded>");
    // The name comes back in another letter case: the same file to the resource layer.
    engine.addFile("c.xml", "<xmlincluded>\n<xmlinclude xmlpath='B.XML'/></xmlincluded>");
    EXPECT_EQ(parseFile("a.xml"), "XML INCLUDE CYCLE: \"a.xml\" -> \"b.xml\" -> \"c.xml\" -> \"B.XML\"\n"
                                  "XML Location: near line 2, column 29\n"
                                  "XML File: c.xml\n"
                                  "------ from ------\n"
                                  "XML Location: near line 1, column 42\n"
                                  "XML File: b.xml\n"
                                  "------ from ------\n"
                                  "XML Location: near line 1, column 36\n"
                                  "XML File: a.xml");
}

TEST_F(XmlIncludeTest, NamesDifferingInANonAsciiLetterCaseAreDistinctFiles) {
    // The names differ in one byte above the ASCII range, which is not case-folded, so the second
    // include opens another file and no cycle is reported.
    engine.addFile("a.xml", "<level><xmlinclude xmlpath='\xC4.xml'/></level>");
    engine.addFile("\xC4.xml", "<xmlincluded><xmlinclude xmlpath='\xE4.xml'/></xmlincluded>");
    engine.addFile("\xE4.xml", "<xmlincluded><x/></xmlincluded>");
    EXPECT_EQ(parseFile("a.xml"), "");
    EXPECT_TRUE(result);
    EXPECT_EQ(events,
              (Events{"h: startDocument", "h: begin <level>", "h: <x>", "h: </x>", "h: </level>", "h: endDocument"}));
}

// f0.xml includes f1.xml, which includes f2.xml, and so on up to the file fN.xml.
void addIncludeChain(testsupport::TestEngine& engine, int files) {
    // f0.xml always includes f1.xml, so files must be at least 2.
    engine.addFile("f0.xml", "<level><xmlinclude xmlpath='f1.xml'/></level>");
    for (int i = 1; i < files; ++i) {
        // Only the last file holds an element: files = 3 gives f0.xml -> f1.xml -> f2.xml, with
        // <x/> in f2.xml.
        const std::string next = i + 1 < files ? "<xmlinclude xmlpath='f" + std::to_string(i + 1) + ".xml'/>" : "<x/>";
        engine.addFile("f" + std::to_string(i) + ".xml", "<xmlincluded>" + next + "</xmlincluded>");
    }
}

TEST_F(XmlIncludeTest, IncludesMayNestUpToTheLimit) {
    // kMaxIncludeDepth + 1 files put the deepest file exactly kMaxIncludeDepth includes below
    // f0.xml, which must still parse.
    addIncludeChain(engine, engine::MasterDocHandler::kMaxIncludeDepth + 1);
    EXPECT_EQ(parseFile("f0.xml"), "");
    EXPECT_EQ(events,
              (Events{"h: startDocument", "h: begin <level>", "h: <x>", "h: </x>", "h: </level>", "h: endDocument"}));
}

TEST_F(XmlIncludeTest, IncludesNestedTooDeepStop) {
    addIncludeChain(engine, engine::MasterDocHandler::kMaxIncludeDepth + 2);
    const std::string error = parseFile("f0.xml");
    std::string chain;
    // Every name from f0.xml to f(kMaxIncludeDepth + 1).xml, quoted and joined by " -> ".
    for (int i = 0; i <= engine::MasterDocHandler::kMaxIncludeDepth + 1; ++i) {
        chain += (i ? " -> \"f" : "\"f") + std::to_string(i) + ".xml\"";
    }
    // Only the heading line is compared; its 16 must match kMaxIncludeDepth for the chain built
    // above to fit.
    EXPECT_EQ(error.substr(0, error.find('\n')), "XML INCLUDES NESTED MORE THAN 16 DEEP: " + chain);
    size_t froms = 0;
    for (size_t at = error.find("------ from ------"); at != std::string::npos;
         at = error.find("------ from ------", at + 1)) {
        ++froms;
    }
    // Seventeen places, from f16.xml, where the too-deep include stands, down to f0.xml, need 16
    // from lines between them.
    EXPECT_EQ(froms, 16u);
    EXPECT_NE(error.find("\nXML File: f16.xml\n------ from ------\n"), std::string::npos);
    EXPECT_EQ(error.substr(error.rfind('\n') + 1), "XML File: f0.xml");
}

// Each file below the limit, the document as a whole past it: the nesting counts across includes.
TEST_F(XmlIncludeTest, NestingCountsAcrossIncludedFiles) {
    // With the 256 of the message, half is 129: each file alone stays under the limit, but 129 <g>
    // around the include plus 129 inside pass it.
    const int half = engine::kMaxXmlElementDepth / 2 + 1;
    std::string open;
    std::string close;
    for (int i = 0; i < half; ++i) {
        open += "<g>";
        close += "</g>";
    }
    engine.addFile("level.xml", "<level>" + open + "<xmlinclude xmlpath='deep.xml'/>" + close + "</level>");
    engine.addFile("deep.xml", "<xmlincluded>\n" + open + close + "</xmlincluded>");
    const std::string error = parseFile("level.xml");
    // Column 378 is the '>' of the 126th <g> on that line, each <g> taking three columns.
    EXPECT_EQ(error.substr(0, error.find("------ from")), "Elements nested more than 256 deep\n"
                                                          "XML Location: near line 2, column 378\n"
                                                          "XML File: deep.xml\n");
    EXPECT_EQ(error.substr(error.rfind('\n') + 1), "XML File: level.xml");
}

TEST_F(XmlIncludeTest, AnythingButAnEngineExceptionBecomesUnspecified) {
    struct ThrowingEngine : testsupport::TestEngine {
        // parseXmlFile ends up in this override, which throws an int rather than an
        // engine::Exception.
        bool parseXmlResource(const std::string&, engine::DocHandler*) override { throw 42; }
    } throwing;
    engine::Ref<engine::MasterDocHandler> master(new engine::MasterDocHandler());
    try {
        engine::parseXmlFile("x.xml", master.get());
        ADD_FAILURE() << "no error";
    } catch (const engine::Exception& e) {
        // Anything else thrown becomes this fixed text.
        EXPECT_STREQ(e.what(), "UNSPECIFIED ERROR\n------------");
    }
    EXPECT_EQ(engine::xmlParseDepth(), 0);
}

} // namespace
