// The mouse-cursor manager against an engine that records its cursor stack: the last matching entry wins,
// a mode stays while any requester holds it, "buttonname:" entries match by prefix, and the manager never
// pops a cursor it did not push.
#include "tools/MouseCursorMgr.h"

#include "data/InstanceFactoryRegistry.h"
#include "engine/Exception.h"
#include "engine/Ref.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/FakeVelmarisApp.h"
#include "tests/support/HeadlessRender.h"
#include "tests/support/PixelTestEngine.h"
#include "tools/Theme.h"

#include <gmock/gmock.h>
#include <sstream>
#include <string>
#include <vector>

namespace toolstest {
namespace {

using engine::Ref;
using testing::ElementsAre;

// Takes the place of the engine's cursor calls, writing each one as a line into calls so tests can
// compare the exact sequence; image pushes record whether a surface was found and the first three
// components of the colour key.
class CursorEngine : public testsupport::PixelTestEngine {
public:
    void setOwnCursor(bool own) override { calls.push_back(own ? "own on" : "own off"); }
    void pushCursor(unsigned id) override { calls.push_back("push " + std::to_string(id)); }
    void pushImageCursor(engine::Surface* image, const float* colour) override {
        std::ostringstream line;
        line << "push image " << (image ? "found" : "null") << " key " << colour[0] << "," << colour[1] << ","
             << colour[2];
        calls.push_back(line.str());
    }
    void popCursor() override { calls.push_back("pop"); }

    std::vector<std::string> calls;
};

// Builds one cursor entry from a resource id, the view modes that select it and an optional theme
// image name; its transparent colour is magenta, which shows up in image pushes as key 1,0,1.
MouseCursorDef cursor(int id, std::vector<std::string> modes, const std::string& image = "") {
    MouseCursorDef def;
    def.resourceId = id;
    def.hardwareCursorImage = image;
    def.transparentColor = engine::Color(1.0f, 0.0f, 1.0f, 1.0f);
    def.viewModes = std::move(modes);
    return def;
}

class MouseCursorMgrTest : public testing::Test {
protected:
    // Loose files let the theme read themes/t.xml and its picture straight from the engine's added
    // files; the theme names the picture "Hand", and the entry asking for "hand" finds it.
    MouseCursorMgrTest() {
        m_engine.setLooseFiles(true);
        m_engine.addPixelImage("img/hand.png", testsupport::solidPicture(8, 8, 0xffffffffu).get());
        m_engine.addFile("themes/t.xml", R"(<theme><image name="Hand" fullPath="img/hand.png"/></theme>)");
        m_theme->loadFile("themes/t.xml");
        // The entries in order are: 1 with no modes, 2 for overbutton, the image entry for
        // "buttonname:", 4 for overbutton with mousedown, and 5 for buttonname:quit. When several
        // entries match, the later one wins.
        m_class.cursors = {cursor(1, {}), cursor(2, {"overbutton"}), cursor(0, {"buttonname:"}, "hand"),
                           cursor(4, {"overbutton", "mousedown"}), cursor(5, {"buttonname:quit"})};
    }

    // Sets "+mode@requester" or "-mode@requester" for each word, then gives the engine calls made.
    std::vector<std::string> apply(const std::string& script) {
        m_engine.calls.clear();
        std::istringstream words(script);
        std::string word;
        while (words >> word) {
            const size_t at = word.find('@');
            // The mode is the text between the sign and '@', so "+overbutton@1" gives the mode
            // "overbutton" for requester 1.
            const std::string mode = word.substr(1, at - 1);
            // Requesters are told apart by address, so the three ints of m_requesters act as three
            // distinct requesters.
            const void* requester = &m_requesters[std::stoi(word.substr(at + 1))];
            // A leading '+' sets the mode for that requester; any other first character clears it.
            m_mgr->setViewMode(mode, requester, word[0] == '+');
        }
        return m_engine.calls;
    }

    CursorEngine m_engine;
    testsupport::ErrorCapture m_errors;
    Ref<Theme> m_theme{new Theme()};
    testsupport::FakeVelmarisApp m_app{m_theme.get()};
    MouseCursorMgrClass m_class;
    Ref<MouseCursorMgr> m_mgr{new MouseCursorMgr(&m_class)};
    int m_requesters[3] = {};
};

struct Case {
    const char* script;
    std::vector<std::string> calls;
    int cursor; // the resource id of the current entry, -1 for the image entry
};

TEST_F(MouseCursorMgrTest, ViewModesPickTheLastMatchingCursor) {
    ASSERT_THAT(apply(""), ElementsAre());
    // Enabling takes over the cursor and pushes entry 1, the only entry that matches with no modes
    // set; before this, setting nothing made no calls.
    m_mgr->setCustomCursorEnabled(true);
    ASSERT_THAT(m_engine.calls, ElementsAre("own on", "push 1"));
    // Traced: with mousedown and overbutton both set, 4 beats 2 as the later match; once
    // overbutton is gone, entry 4 no longer matches and 1 returns. "buttonname:play" matches the
    // "buttonname:" prefix, and "buttonname:quit" matches the later entry 5; clearing quit falls
    // back to the image entry while play is still held. Clearing "nothing", which was never set,
    // changes nothing. Each change pops the old cursor before pushing the new one.
    const Case cases[] = {
        {"+overbutton@0", {"pop", "push 2"}, 2},
        {"+overbutton@1", {}, 2}, // already current: the stack is not touched
        {"-overbutton@0", {}, 2}, // requester 1 still holds it
        {"+mousedown@0", {"pop", "push 4"}, 4},
        {"-overbutton@1", {"pop", "push 1"}, 1},
        {"-mousedown@0 +buttonname:play@2", {"pop", "push image found key 1,0,1"}, -1},
        {"+buttonname:quit@1", {"pop", "push 5"}, 5},
        {"-buttonname:quit@1", {"pop", "push image found key 1,0,1"}, -1},
        {"-buttonname:play@2 -nothing@0", {"pop", "push 1"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(apply(c.script), c.calls);
        ASSERT_TRUE(m_mgr->getCurrentEntry());
        // The image entry was made with resource id 0, so a case's -1 is checked as 0 here.
        EXPECT_EQ(m_mgr->getCurrentEntry()->resourceId, c.cursor < 0 ? 0 : c.cursor);
    }
    // After the last clear, no requester holds any mode.
    EXPECT_TRUE(m_mgr->getActiveViewModes().empty());
}

TEST_F(MouseCursorMgrTest, OnlyItsOwnCursorIsEverPopped) {
    m_class.cursors = {cursor(2, {"overbutton"})};
    m_mgr->setCustomCursorEnabled(true);
    // Enabling twice records a single "own on", and with only an overbutton entry nothing matches,
    // so nothing is pushed.
    m_mgr->setCustomCursorEnabled(true);
    EXPECT_THAT(m_engine.calls, ElementsAre("own on")) << "nothing matched, so nothing to push or pop";
    // Nothing of the manager's was on the stack yet, so the switch to 2 pushes without a pop.
    EXPECT_THAT(apply("+overbutton@0"), ElementsAre("push 2"));
    m_engine.calls.clear();
    // Disabling hands the cursor back and pops only the one cursor the manager pushed, leaving no
    // current entry.
    m_mgr->setCustomCursorEnabled(false);
    EXPECT_THAT(m_engine.calls, ElementsAre("own off", "pop"));
    EXPECT_EQ(m_mgr->getCurrentEntry(), nullptr);
    EXPECT_THAT(apply("+mousedown@0"), ElementsAre()) << "modes are tracked while off";
    m_engine.calls.clear();
    // overbutton was still held while the cursor was off, so enabling again pushes 2 at once.
    m_mgr->setCustomCursorEnabled(true);
    EXPECT_THAT(m_engine.calls, ElementsAre("own on", "push 2"));
}

TEST_F(MouseCursorMgrTest, AnImageMissingFromTheThemeIsFatal) {
    m_class.cursors = {cursor(0, {}, "nosuchimage")};
    // Enabling looks up the image entry's theme image; a name the theme lacks throws an
    // engine::Exception that quotes the name.
    try {
        m_mgr->setCustomCursorEnabled(true);
        FAIL() << "no error";
    } catch (const engine::Exception& e) {
        EXPECT_THAT(e.what(), testing::HasSubstr("COULD NOT GET SURFACE \"nosuchimage\" FOR MOUSE CURSOR"));
    }
}

TEST_F(MouseCursorMgrTest, TheRecordMakesAManagerThroughTheRegistry) {
    // The factory is registered first so that the registry can build a "mousecursormgrclass"
    // instance; the instance keeps a pointer to the record it was built from.
    MouseCursorMgr::registerFactory();
    const Ref<AbstractClassInstance> made(
        InstanceFactoryRegistry::instance().createInstance("mousecursormgrclass", "cursors", m_class, nullptr));
    auto* const mgr = dynamic_cast<MouseCursorMgr*>(made.get());
    ASSERT_TRUE(mgr);
    EXPECT_EQ(mgr->getDataClass(), &m_class);
}

} // namespace
} // namespace toolstest
