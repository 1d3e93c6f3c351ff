// Path files: reading both kinds with their defaults, writing them back in the same form so that a
// file read, written and read again gives the same path, and files that hold no usable path.
#include "engine/Exception.h"
#include "engine/Params.h"
#include "engine/ParseXmlFile.h"
#include "engine/PathDocHandler.h"
#include "engine/XmlElementWriter.h"
#include "tests/support/TestEngine.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

using engine::Ref;
using engine::Vector2;

// gtest builds a fresh fixture, and with it a fresh TestEngine, for each test, so every test
// starts from its own engine with loose files turned on.
class PathFileTest : public testing::Test {
protected:
    PathFileTest() { engine.setLooseFiles(true); }

    // Serialises path through writeXml into an XmlTextWriter and returns the text, so that tests
    // can compare the exact written form and feed it back in as a new file.
    std::string written(engine::Path& path) {
        engine::XmlTextWriter writer;
        path.writeXml(&writer);
        return writer.getText();
    }

    // The error text of loading name, or empty when it loads.
    std::string loadError(const std::string& name) {
        // Only engine::Exception is caught; an exception of any other type leaves this helper and
        // fails the test.
        try {
            engine::PathDocHandler::loadPath(name);
        } catch (const engine::Exception& e) {
            return e.what();
        }
        return "";
    }

    testsupport::TestEngine engine;
};

// The comment element is skipped without error, the name attribute is dropped on writing, and each
// node lacking an attribute takes a default that is written out explicitly.
TEST_F(PathFileTest, SplineFileReadWrittenAndReadAgainIsTheSame) {
    engine.addFile("paths/arc.xml", "<?xml version=\"1.0\"?>\n<splinePath name='ignored'>\n"
                                    "  <splineNode pos=\"10.5, -3\" sv=\"0.25\"/>\n"
                                    "  <splineNode pos=\"0.1,1e-3\"/>\n"
                                    "  <comment text='skipped'/>\n"
                                    "  <splineNode sv=\"-0.7\"></splineNode>\n"
                                    "  <splineNode pos=\"123456.789,0.3333333\" sv=\"1\"/>\n"
                                    "</splinePath>\n");
    // loadPath chooses the path type from the root element, and the dynamic_cast below confirms
    // that splinePath gives a SplinePath.
    const Ref<engine::Path> first = engine::PathDocHandler::loadPath("paths/arc.xml");
    ASSERT_TRUE(first);
    auto* spline = dynamic_cast<engine::SplinePath*>(first.get());
    ASSERT_NE(spline, nullptr);
    ASSERT_EQ(spline->getNodeCount(), 4);
    EXPECT_EQ(spline->getNodePosition(0), (Vector2<float>(10.5f, -3.0f)));
    // The second node has no sv attribute, so its shape value defaults to -1.
    EXPECT_EQ(static_cast<engine::PathNodeSpline*>(spline->getNode(1))->shapeValue, -1.0f);
    // The third node has no pos attribute, so it sits at the origin.
    EXPECT_EQ(spline->getNodePosition(2), (Vector2<float>(0.0f, 0.0f)));
    EXPECT_GT(spline->getLength(), 0.0f);

    const std::string text = written(*first);
    // The written form drops the name, indents with a tab, and writes positions as "x,y" with no
    // space after the comma.
    EXPECT_TRUE(text.starts_with("<splinePath>\n\t<splineNode pos=\"10.5,-3\" sv=\"0.25\"/>\n")) << text;
    engine.addFile("paths/again.xml", text);
    const Ref<engine::Path> second = engine::PathDocHandler::loadPath("paths/again.xml");
    ASSERT_TRUE(second);
    ASSERT_EQ(second->getNodeCount(), 4);
    for (int i = 0; i < 4; ++i) {
        auto* a = static_cast<engine::PathNodeSpline*>(spline->getNode(i));
        // The dynamic_cast to a reference throws std::bad_cast if the second load did not also
        // give a SplinePath.
        auto* b = static_cast<engine::PathNodeSpline*>(dynamic_cast<engine::SplinePath&>(*second).getNode(i));
        EXPECT_EQ(a->position, b->position) << i;
        EXPECT_EQ(a->shapeValue, b->shapeValue) << i;
    }
    // Exact equality holds because the second path is built from bit-identical nodes, so its
    // length is recomputed to the same value.
    EXPECT_EQ(second->getLength(), first->getLength());
    EXPECT_EQ(written(*second), text);
}

// The node with no pos is written back as "0,0", and the document ends with a newline after the
// closing tag.
TEST_F(PathFileTest, LinearFileRoundTripsAndIsPreferredOverASpline) {
    engine.addFile("line.xml",
                   "<linearPath><linearNode pos='1,2'/><linearNode/><linearNode pos='-4.5,8'/></linearPath>");
    const Ref<engine::Path> line = engine::PathDocHandler::loadPath("line.xml");
    ASSERT_TRUE(dynamic_cast<engine::LinearPath*>(line.get()));
    EXPECT_EQ(written(*line), "<linearPath>\n\t<linearNode pos=\"1,2\"/>\n\t<linearNode pos=\"0,0\"/>\n"
                              "\t<linearNode pos=\"-4.5,8\"/>\n</linearPath>\n");

    // Two paths of one kind inside a path element: the handler offers the later of each kind and
    // frees the earlier with itself.
    engine.addFile("both.xml", "<splinePath><splineNode pos='0,0'/>"
                               "<linearPath><linearNode pos='0,0'/><linearNode pos='3,4'/></linearPath>"
                               "<splinePath><splineNode pos='9,9'/></splinePath></splinePath>");
    Ref<engine::PathDocHandler> handler(new engine::PathDocHandler());
    // The handler is driven directly here so that the recent path of each kind can be inspected
    // before loadPath decides which one to return.
    ASSERT_TRUE(engine::parseXmlFile("both.xml", handler.get()));
    ASSERT_NE(handler->getRecentSplinePath(), nullptr);
    EXPECT_EQ(handler->getRecentSplinePath()->getNodePosition(0), (Vector2<float>(9.0f, 9.0f)));
    // The recent linear path runs from (0,0) to (3,4), which gives a length of 5.
    EXPECT_FLOAT_EQ(handler->getRecentLinearPath()->getLength(), 5.0f);
    // The root element is a splinePath, yet loadPath returns the linear path that was read inside
    // it.
    const Ref<engine::Path> taken = engine::PathDocHandler::loadPath("both.xml");
    EXPECT_TRUE(dynamic_cast<engine::LinearPath*>(taken.get()));
    // A count of 1 shows that the handler, now freed, no longer holds the returned path, so the
    // Ref here is its only holder.
    EXPECT_EQ(taken->getRefCount(), 1);
}

// Counts how many times changedSignal reaches it.
class ReadListener : public sigslot::HasSlots {
public:
    void onChanged() { ++changes; }
    int changes = 0;
};

// The same steps run for both path kinds; made picks the handler's recent path of that kind, and
// lastNode picks that path's second node.
TEST_F(PathFileTest, EachPathIsRecomputedAndAnnouncedAtItsEndTag) {
    struct Kind {
        const char* path;
        const char* node;
        std::function<engine::Path*(engine::PathDocHandler&)> made;
        std::function<engine::PathNode*(engine::PathDocHandler&)> lastNode;
    };
    const Kind kinds[] = {
        {"linearPath", "linearNode", [](engine::PathDocHandler& h) { return h.getRecentLinearPath(); },
         [](engine::PathDocHandler& h) { return h.getRecentLinearPath()->getNode(1); }},
        {"splinePath", "splineNode", [](engine::PathDocHandler& h) { return h.getRecentSplinePath(); },
         [](engine::PathDocHandler& h) { return h.getRecentSplinePath()->getNode(1); }},
    };
    for (const Kind& kind : kinds) {
        // Fed event by event, so that a listener joins and a node moves unseen before the end tag.
        Ref<engine::PathDocHandler> handler(new engine::PathDocHandler());
        // none supplies no attributes, so the first node defaults to the origin, while at places
        // the second node at (3,4).
        engine::Params none;
        engine::Params at;
        at.set("pos", "3,4");
        handler->startElement(kind.path, none);
        handler->startElement(kind.node, none);
        handler->endElement(kind.node);
        handler->startElement(kind.node, at);
        handler->endElement(kind.node);
        engine::Path* path = kind.made(*handler);
        ASSERT_NE(path, nullptr) << kind.path;
        // The path already has a length before its end tag, so the later doubling shows that the
        // end tag computes it again.
        const float before = path->getLength();
        EXPECT_GT(before, 0.0f) << kind.path;
        ReadListener counter;
        path->changedSignal.connect(&counter, &ReadListener::onChanged);
        // Twice as far from the first node at the origin: every length doubles exactly.
        kind.lastNode(*handler)->position = {6.0f, 8.0f};

        // The direct write to position above bypassed the path, so only this end tag can account
        // for the single signal and the doubled length.
        handler->endElement(kind.path);
        EXPECT_EQ(counter.changes, 1) << kind.path;
        EXPECT_EQ(path->getLength(), 2.0f * before) << kind.path;
    }
}

TEST_F(PathFileTest, FilesWithoutAPathGiveNoneOrAnErrorNamingTheFile) {
    // A missing file gives an empty Ref rather than an exception.
    EXPECT_FALSE(engine::PathDocHandler::loadPath("missing.xml"));

    engine.addFile("empty.xml", "<splinePath></splinePath>");
    // A splinePath with no nodes still gives a path, and its length is 0.
    const Ref<engine::Path> empty = engine::PathDocHandler::loadPath("empty.xml");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->getLength(), 0.0f);

    // A root element of "path" matches neither path kind, so loading throws, and the message names
    // both the cause and the file.
    engine.addFile("wrong.xml", "<path><splineNode pos='1,1'/></path>");
    const std::string error = loadError("wrong.xml");
    EXPECT_NE(error.find("NO DOCUMENT HANDLER"), std::string::npos) << error;
    EXPECT_NE(error.find("XML File: wrong.xml"), std::string::npos) << error;
}

} // namespace
