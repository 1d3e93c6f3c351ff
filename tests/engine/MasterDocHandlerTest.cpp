// The master document handler's stack of sub-handlers: who receives which event, when handlers are
// begun, told of the document's end and popped, and what happens when no handler is there.
#include "engine/MasterDocHandler.h"

#include "engine/Exception.h"
#include "engine/Params.h"
#include "engine/Reader.h"
#include "engine/Ref.h"
#include "engine/XmlParser.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/RecordingDocHandler.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Events = std::vector<std::string>;

// Hands every "child" element to a new recording handler labelled "child".
class ParentHandler final : public testsupport::RecordingSubDocHandler {
public:
    using RecordingSubDocHandler::RecordingSubDocHandler;
    void startElement(const std::string& name, const engine::Params& attributes) override {
        if (name == "child") {
            child = new testsupport::RecordingSubDocHandler("child", events);
            getMaster()->pushHandlerAndStart("child", child.get(), attributes);
            return;
        }
        RecordingSubDocHandler::startElement(name, attributes);
    }

    std::vector<std::string>* events = nullptr;
    engine::Ref<testsupport::RecordingSubDocHandler> child;
};

class MasterDocHandlerTest : public testing::Test {
protected:
    // Parses bytes into the master; the error text, or empty when the parse ended normally.
    std::string parse(const std::string& bytes) {
        engine::Ref<engine::Reader> reader(new engine::InputStreamReader(new testsupport::MemoryStream(bytes)));
        try {
            EXPECT_TRUE(engine::parseXml(master.get(), reader.get()));
        } catch (const engine::Exception& e) {
            return e.what();
        }
        return "";
    }

    testsupport::TestEngine engine;
    Events events;
    engine::Ref<engine::MasterDocHandler> master{new engine::MasterDocHandler()};
};

TEST_F(MasterDocHandlerTest, SinglePushedHandlerTakesTheRoot) {
    engine::Ref<testsupport::RecordingSubDocHandler> root(new testsupport::RecordingSubDocHandler("root", &events));
    master->pushHandler("screen", root.get());
    EXPECT_EQ(root->getMaster(), master.get());
    EXPECT_EQ(root->getTag(), "screen");
    EXPECT_EQ(master->getHandlerCount(), 1u);

    EXPECT_EQ(parse("<screen W='1'><img a='2'/>t</screen>"), "");
    EXPECT_EQ(events, (Events{"root: startDocument", "root: begin <screen w=\"1\">", "root: <img a=\"2\">",
                              "root: </img>", "root: text \"t\"", "root: </screen>", "root: endDocument"}));
    EXPECT_EQ(master->getHandlerCount(), 0u);
    EXPECT_EQ(master->getTopHandler(), nullptr);
}

TEST_F(MasterDocHandlerTest, ASelfClosingRootBeginsAndEndsItsHandler) {
    engine::Ref<testsupport::RecordingSubDocHandler> root(new testsupport::RecordingSubDocHandler("root", &events));
    master->pushHandler("theme", root.get());
    EXPECT_EQ(parse("<theme name='x'/>"), "");
    EXPECT_EQ(events,
              (Events{"root: startDocument", "root: begin <theme name=\"x\">", "root: </theme>", "root: endDocument"}));
    EXPECT_EQ(master->getHandlerCount(), 0u);
}

TEST_F(MasterDocHandlerTest, SubHandlerTakesOverAtItsElement) {
    engine::Ref<ParentHandler> root(new ParentHandler("root", &events));
    root->events = &events;
    master->pushHandler("root", root.get());
    EXPECT_EQ(parse("<root><child n='1'><leaf/>txt</child><after/></root>"), "");
    EXPECT_EQ(events, (Events{"root: startDocument", "root: begin <root>", "child: begin <child n=\"1\">",
                              "child: <leaf>", "child: </leaf>", "child: text \"txt\"", "child: </child>",
                              "root: <after>", "root: </after>", "root: </root>", "root: endDocument"}));
    ASSERT_TRUE(root->child);
    EXPECT_EQ(root->child->getMaster(), master.get());
    EXPECT_EQ(root->child->getTag(), "child");
    // Popped: only the test's reference is left.
    EXPECT_EQ(root->child->getRefCount(), 1);
}

TEST_F(MasterDocHandlerTest, EqualTagsDoNotNestUnderOneHandler) {
    engine::Ref<testsupport::RecordingSubDocHandler> item(new testsupport::RecordingSubDocHandler("item", &events));
    master->pushHandler("item", item.get());
    // The inner element begins the same handler again and its end tag pops it, so the outer end
    // tag finds no handler: a data error, not a crash.
    EXPECT_EQ(parse("<item><item/></item>"), "XML END TAG \"item\" ARRIVED WITH NO DOCUMENT HANDLER ON THE STACK\n"
                                             "XML Location: near line 1, column 20");
    EXPECT_EQ(events, (Events{"item: startDocument", "item: begin <item>", "item: begin <item>", "item: </item>",
                              "item: endDocument"}));
    // A data error is logged and thrown, never shown in a box.
    EXPECT_NE(engine.log.find("-----------FATAL ERROR-----------\nXML END TAG \"item\" ARRIVED"), std::string::npos);
    EXPECT_TRUE(engine.boxes.empty());
}

TEST_F(MasterDocHandlerTest, EventsWithNoHandlerAreDataErrors) {
    EXPECT_EQ(parse("<a/>"), "XML ELEMENT \"a\" ARRIVED WITH NO DOCUMENT HANDLER ON THE STACK\n"
                             "XML Location: near line 1, column 4");
    try {
        master->characters("x");
        ADD_FAILURE() << "no error";
    } catch (const engine::Exception& e) {
        EXPECT_STREQ(e.what(), "XML TEXT ARRIVED WITH NO DOCUMENT HANDLER ON THE STACK");
    }
    try {
        master->endElement("a%s%n");
        ADD_FAILURE() << "no error";
    } catch (const engine::Exception& e) {
        // A name from the data is an argument of the message, never its format.
        EXPECT_STREQ(e.what(), "XML END TAG \"a%s%n\" ARRIVED WITH NO DOCUMENT HANDLER ON THE STACK");
    }
    // With nobody to tell, the document's start and end are simply not passed on.
    master->startDocument();
    master->endDocument();
    EXPECT_TRUE(engine.boxes.empty());
}

TEST_F(MasterDocHandlerTest, EmptyTagNamesAreRefused) {
    engine::Ref<testsupport::RecordingSubDocHandler> root(new testsupport::RecordingSubDocHandler("root", &events));
    master->pushHandler("a", root.get());
    engine::Params none;
    try {
        master->startElement("", none);
        ADD_FAILURE() << "no error";
    } catch (const engine::Exception& e) {
        EXPECT_STREQ(e.what(), "TRIED TO OPEN EMPTY TAG!");
    }
    EXPECT_EQ(parse("<a></>"), "TRIED TO OPEN EMPTY TAG!\nXML Location: near line 1, column 6");
}

TEST_F(MasterDocHandlerTest, IncludeElementsWithoutAFile) {
    engine::Ref<testsupport::RecordingSubDocHandler> root(new testsupport::RecordingSubDocHandler("root", &events));
    master->pushHandler("root", root.get());
    // "xmlincluded" is skipped at both ends; an include without "xmlpath" parses nothing; text
    // inside an include goes to the top handler.
    EXPECT_EQ(parse("<root><xmlincluded><a/></xmlincluded><xmlinclude/><xmlinclude>  </xmlinclude><b/></root>"), "");
    EXPECT_EQ(events, (Events{"root: startDocument", "root: begin <root>", "root: <a>", "root: </a>",
                              "root: text \"  \"", "root: <b>", "root: </b>", "root: </root>", "root: endDocument"}));
    EXPECT_EQ(master->getIncludeDepth(), 0);
    EXPECT_FALSE(master->isInsideInclude());
}

TEST_F(MasterDocHandlerTest, NoElementInsideAnInclude) {
    engine::Ref<testsupport::RecordingSubDocHandler> root(new testsupport::RecordingSubDocHandler("root", &events));
    master->pushHandler("root", root.get());
    EXPECT_EQ(parse("<root><xmlinclude xmlpath=''><x/></xmlinclude></root>"),
              "Can't start an element inside an include tag!\nXML Location: near line 1, column 33");
}

TEST_F(MasterDocHandlerTest, DestroyingTheMasterReleasesItsHandlers) {
    engine::Ref<testsupport::RecordingSubDocHandler> a(new testsupport::RecordingSubDocHandler("a", &events));
    engine::Ref<testsupport::RecordingSubDocHandler> b(new testsupport::RecordingSubDocHandler("b", &events));
    master->pushHandler("a", a.get());
    master->pushHandler("b", b.get());
    EXPECT_EQ(master->getTopHandler(), b.get());
    EXPECT_EQ(a->getRefCount(), 2);
    master.reset();
    EXPECT_EQ(a->getRefCount(), 1);
    EXPECT_EQ(b->getRefCount(), 1);
}

} // namespace
