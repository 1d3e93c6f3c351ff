// The journal on layouts in memory: a 600-pixel paper tile, rollers 400 pixels apart and pages of chosen
// heights. Paging and the content height, the guarded opening, the scroll speed, the buttons, the
// actions, the pages saved in the key, and a small open journal drawn and compared with its golden picture.
#include "game/progression/VelmarisJournal.h"

#include "data/InstanceFactoryRegistry.h"
#include "dxdriver/DXDrawContext.h"
#include "dxdriver/EngineSurface.h"
#include "engine/ClipPane.h"
#include "engine/Exception.h"
#include "engine/PersistKey.h"
#include "engine/UpdateContext.h"
#include "tests/support/FakeVelmarisApp.h"
#include "tests/support/HeadlessRender.h"
#include "tests/support/MemoryPersistKey.h"
#include "tests/support/game/FakeShellApp.h"
#include "tests/tools/LayoutFixture.h"
#include "tools/ButtonBase.h"
#include "tools/LayoutSource.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace gametest {
namespace {

using engine::Ref;
using testsupport::MemoryKeyNode;
using testsupport::MemoryPersistKey;

const LayoutSource kPageSource = LayoutSource::key("TEST", "journal", "page");

// Rollers at y 100 and 500 around a client area; buttons when asked.
std::string journalLayout(float topY, float bottomY, bool buttons) {
    // Each roller is a rect 200 wide and 20 tall, placed only by its y; the client area group sits
    // at x 400, and pages added later go into the journal's layout container.
    std::string body = R"(<rect name="scrolltop" bounds="-100,-10,100,10" y=")" + std::to_string(topY) + R"("/>)" +
                       R"(<rect name="scrollbottom" bounds="-100,-10,100,10" y=")" + std::to_string(bottomY) +
                       R"("/><group name="clientarea" x="400"></group>)";
    // Only the button test asks for the three buttons; their actions ok, scrollup and scrolldown
    // are the names the action test also fires by hand.
    if (buttons) {
        body += R"(<imageButton name="okbutton" upImg="img/button.png" action="ok"/>)"
                R"(<imageButton name="upbutton" upImg="img/button.png" action="scrollup"/>)"
                R"(<imageButton name="downbutton" upImg="img/button.png" action="scrolldown"/>)";
    }
    return body;
}

// Shared setup for every test: pictures, a theme, page layouts and the default journal layout.
// m_class is read by each make(), so a test changes it before calling make() for the change to
// count.
class JournalTest : public toolstest::LayoutFixture {
protected:
    JournalTest() {
        // The paging tests expect viewHeight to be 600, the height of this paper tile, not the 400
        // pixels between the rollers.
        addPicture("img/paper.png", 200, 600, 0xfff0e0c0u);
        addPicture("img/button.png", 20, 20, 0xff000080u);
        m_theme = themeOf(R"(<theme><image name="paper" fullPath="img/paper.png" pivot="upperleft"/></theme>)");
        m_app.theme = m_theme.get();
        // Three page layouts, each one rect 100 wide: p600 exactly fills a view, while p500 falls
        // short of one and p700 runs past it.
        for (const int height : {500, 600, 700}) {
            addLayout("pages/p" + std::to_string(height) + ".xml",
                      R"(<rect bounds="0,0,100,)" + std::to_string(height) + R"("/>)");
        }
        // Rollers at 100 and 500 with no buttons; the tests that need other rollers or buttons
        // call setLayout again before make().
        setLayout(100.0f, 500.0f, false);
        m_class.backingImage = "paper";
        // At 0.05 s a frame, an opening of 0.2 s takes about four frames, far below the 200 that
        // runUntil allows.
        m_class.fadeTime = 0.1f;
        m_class.openCloseTime = 0.2f;
        // Half the way each frame of 0.05 s: a page turn settles in a few dozen frames.
        m_class.scrollSpeedMult = 10.0f;
    }

    // Each call writes the layout under the same file name and points the class at it, so it must
    // come before the make() that should use it.
    void setLayout(float topY, float bottomY, bool buttons) {
        addLayout("layouts/journal.xml", journalLayout(topY, bottomY, buttons));
        m_class.layoutFile = "layouts/journal.xml";
    }

    // A null key gives a journal that keeps nothing: unlockPage then adds no page at all, as the
    // save test checks.
    Ref<VelmarisJournal> make(engine::PersistKey* key = nullptr) {
        return Ref<VelmarisJournal>(new VelmarisJournal(&m_class, key));
    }

    // One update as one frame; the default dt of 0.05 s is the frame length that the speed
    // comments in this file count with.
    void frame(VelmarisJournal& journal, float dt = 0.05f) {
        engine::UpdateContext ctx;
        ctx.dt = dt;
        journal.update(&ctx);
    }

    // Frames until the journal is in the given state; false when it never gets there.
    bool runUntil(VelmarisJournal& journal, VelmarisJournal::JournalState* state, int frames = 200) {
        // States are compared by address with the journal's own state members. The check after the
        // loop also counts a state that is reached on the last allowed frame; 200 frames is 10 s
        // of play.
        for (int i = 0; i < frames && journal.getJournalState() != state; ++i) {
            frame(journal);
        }
        return journal.getJournalState() == state;
    }

    // Pages go in before show(), so they are laid out by the time reading starts. EXPECT is used
    // here because gtest's ASSERT cannot be used in a function that returns a value.
    Ref<VelmarisJournal> openJournal(const std::vector<int>& heights) {
        Ref<VelmarisJournal> journal = make();
        for (const int height : heights) {
            journal->addPageByName("pages/p" + std::to_string(height) + ".xml", false, kPageSource);
        }
        journal->show();
        EXPECT_TRUE(runUntil(*journal, &journal->readingState));
        return journal;
    }

    ButtonBase* button(VelmarisJournal& journal, const char* name) { return journal.getButton(name, true); }

    // A button that is still fading, with opacity between 0 and 1, counts as not usable even when
    // it is interactive.
    bool usable(ButtonBase* b) { return b->isInteractive() && b->getOpacity() == 1.0f; }

    testsupport::FakeVelmarisApp m_app;
    // The theme is held here because m_app keeps only a raw pointer to it.
    Ref<Theme> m_theme;
    VelmarisJournalClass m_class;
};

TEST_F(JournalTest, PagesStartAFreshViewAndTheContentHeightIsWholeViews) {
    // The expected numbers fit this rule: a page starts at the view after the one its predecessor
    // ends in. For example, p500 ends at 500, so p700 starts at 600 and ends at 1300, the next
    // page starts at 1800, and a content height of 1800 means three views.
    const struct {
        std::vector<int> heights;
        std::vector<int> tops;
        float contentHeight;
    } cases[] = {
        {{500}, {0}, 600.0f},
        {{500, 700}, {0, 600}, 1800.0f},
        {{500, 700, 500}, {0, 600, 1800}, 2400.0f},
        // A page that ends on a view's edge is followed by an empty view.
        {{600}, {0}, 1200.0f},
        {{600, 500}, {0, 1200}, 1800.0f},
    };
    for (const auto& c : cases) {
        const Ref<VelmarisJournal> journal = make();
        EXPECT_EQ(journal->viewHeight, 600.0f);
        for (const int height : c.heights) {
            journal->addPageByName("pages/p" + std::to_string(height) + ".xml", false, kPageSource);
        }
        std::vector<int> tops;
        for (const auto& page : journal->getPages()) {
            tops.push_back(journal->getPageTop(page.get()));
            // A page's y position is its top, so getPageTop and where the page is drawn agree.
            EXPECT_EQ(page->getPosition().y, static_cast<float>(journal->getPageTop(page.get())));
        }
        EXPECT_EQ(tops, c.tops);
        EXPECT_EQ(journal->contentHeight, c.contentHeight);
    }
}

TEST_F(JournalTest, PagingMovesWholeViewsWithinTheContent) {
    const Ref<VelmarisJournal> journal = openJournal({500, 700});
    // The content is 1800 high, so the last view starts at 1800 − 600 = 1200. A pageDown from 1200
    // stays at 1200, and a pageUp from 0 stays at 0.
    const struct {
        bool down;
        float target;
    } steps[] = {{true, 600.0f}, {true, 1200.0f}, {true, 1200.0f}, {false, 600.0f}, {false, 0.0f}, {false, 0.0f}};
    for (const auto& step : steps) {
        if (step.down) {
            journal->pageDown();
        } else {
            journal->pageUp();
        }
        EXPECT_EQ(journal->scrollTarget, step.target);
        ASSERT_TRUE(runUntil(*journal, &journal->readingState));
        EXPECT_EQ(journal->scrollPosition, step.target);
        // The container moves up by the scroll position, so scrolling to 600 puts the second view
        // between the rollers.
        EXPECT_EQ(journal->getLayoutContainer()->getPosition().y, -step.target);
    }
}

// Before show() the state is null: pageDown changes nothing, while scrollToPage still aims the
// scroll at the page's top of 600, and neither call starts a state.
TEST_F(JournalTest, PageRequestsOutsideReadingAreIgnoredButScrollToPageSetsTheTarget) {
    const Ref<VelmarisJournal> journal = make();
    journal->addPageByName("pages/p500.xml", false, kPageSource);
    journal->addPageByName("pages/p700.xml", false, kPageSource);
    journal->pageDown();
    EXPECT_EQ(journal->scrollTarget, 0.0f);
    EXPECT_EQ(journal->getJournalState(), nullptr);
    journal->scrollToPage(journal->getPages()[1].get());
    EXPECT_EQ(journal->scrollTarget, 600.0f);
    EXPECT_EQ(journal->getJournalState(), nullptr);
}

TEST_F(JournalTest, OpeningAndClosingAlwaysFinish) {
    // Edge cases of the opening: rollers that coincide, a minimum opening of 0 up to 1000 against
    // a largest opening of 200, and opening times of zero and below. Every case must reach reading
    // at fraction 1 and transparent at fraction 0.
    const struct {
        const char* name;
        float topY;
        float bottomY;
        float minOpenDistance;
        float openCloseTime;
    } cases[] = {
        {"rollers apart", 100.0f, 500.0f, 0.0f, 0.2f},
        {"a minimum opening", 100.0f, 500.0f, 100.0f, 0.2f},
        {"rollers on one line", 300.0f, 300.0f, 0.0f, 0.2f},
        {"a minimum opening at twice the largest", 100.0f, 500.0f, 400.0f, 0.2f},
        {"a minimum opening above twice the largest", 100.0f, 500.0f, 1000.0f, 0.2f},
        {"no time to open in", 100.0f, 500.0f, 0.0f, 0.0f},
        {"a negative time", 100.0f, 500.0f, 0.0f, -1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setLayout(c.topY, c.bottomY, false);
        m_class.minOpenDistance = c.minOpenDistance;
        m_class.openCloseTime = c.openCloseTime;
        const Ref<VelmarisJournal> journal = make();
        int opened = 0;
        int closed = 0;
        struct Counter : sigslot::HasSlots {
            int* count = nullptr;
            void onSignal() { ++*count; }
        } onOpened, onClosed;
        // The counters are connected before show(), so the opening is counted; each signal must
        // fire exactly once per open and per close.
        onOpened.count = &opened;
        onClosed.count = &closed;
        journal->openedSignal.connect(&onOpened, &Counter::onSignal);
        journal->closedSignal.connect(&onClosed, &Counter::onSignal);

        journal->show();
        ASSERT_TRUE(runUntil(*journal, &journal->readingState));
        EXPECT_EQ(journal->getOpenFraction(), 1.0f);
        EXPECT_EQ(opened, 1);
        journal->close();
        ASSERT_TRUE(runUntil(*journal, &journal->transparentState));
        EXPECT_EQ(journal->getOpenFraction(), 0.0f);
        EXPECT_EQ(closed, 1);
    }
}

TEST_F(JournalTest, TheClosedScrollKeepsHalfTheMinimumOpening) {
    m_class.minOpenDistance = 100.0f;
    const Ref<VelmarisJournal> journal = make();
    // Rollers at 100 and 500 give a centre of 300 and a largest opening of 200. A minimum opening
    // of 100 closes to 50 each side, so the rollers sit at 250 and 350, and the clip pane starts
    // at the top roller and is 100 high.
    EXPECT_EQ(journal->centreY, 300.0f);
    EXPECT_EQ(journal->maxOpening, 200.0f);
    EXPECT_EQ(journal->opening, 50.0f);
    EXPECT_EQ(journal->getComponent("scrolltop", false)->getPosition().y, 250.0f);
    EXPECT_EQ(journal->getComponent("scrollbottom", false)->getPosition().y, 350.0f);
    EXPECT_EQ(journal->getClipPane()->getPosition().y, 250.0f);
    const engine::Rect<float> clip = journal->getClipPane()->getLocalBounds();
    EXPECT_EQ(clip.left, -1000.0f);
    EXPECT_EQ(clip.right, 2000.0f);
    EXPECT_EQ(clip.bottom, 100.0f);
}

TEST_F(JournalTest, TheScrollSlowsTowardsItsTargetNeverBelowTheMinimumAndEndsOnIt) {
    const struct {
        // With scrollSpeedMult 1 the first step is distance × mult × dt: 600 × 0.1 = 60 and 600 ×
        // 0.5 = 300. A minimum of 300 at dt 0.1 allows no step below 30, which 60 already exceeds.
        float minSpeed;
        float dt;
        float firstStep;
    } cases[] = {
        {0.0f, 0.1f, 60.0f},
        {300.0f, 0.1f, 60.0f},
        {300.0f, 0.5f, 300.0f},
        // Without a minimum the steps end up below what the position can show; the scroll still ends.
        {0.0f, 0.5f, 300.0f},
    };
    m_class.scrollSpeedMult = 1.0f;
    for (const auto& c : cases) {
        m_class.scrollMinSpeed = c.minSpeed;
        const Ref<VelmarisJournal> journal = make();
        journal->scrollTarget = 600.0f;
        journal->updateScroll(c.dt);
        EXPECT_FLOAT_EQ(journal->scrollPosition, c.firstStep);
        int frames = 1;
        // Every step short of the target must be at least minSpeed × dt, with a 0.999 margin for
        // float rounding; with a minimum of 0 the check still fails on any step backwards.
        for (; frames < 1000 && journal->scrollPosition != journal->scrollTarget; ++frames) {
            const float before = journal->scrollPosition;
            journal->updateScroll(c.dt);
            if (journal->scrollPosition != journal->scrollTarget) {
                EXPECT_GE(journal->scrollPosition - before, c.minSpeed * c.dt * 0.999f);
            }
        }
        EXPECT_EQ(journal->scrollPosition, 600.0f) << c.minSpeed << " " << c.dt;
        // Fewer than 1000 frames proves the scroll lands exactly on the target instead of creeping
        // towards it forever.
        EXPECT_LT(frames, 1000);
    }
}

TEST_F(JournalTest, ButtonsShowOnlyWhenFullyOpenAndOkOnlyOnTheLastView) {
    setLayout(100.0f, 500.0f, true);
    const Ref<VelmarisJournal> journal = make();
    journal->addPageByName("pages/p500.xml", false, kPageSource);
    journal->addPageByName("pages/p700.xml", false, kPageSource);
    journal->show();
    // After reaching the opening state, one more frame and an open fraction below 1 make sure the
    // buttons are checked in the middle of the opening.
    ASSERT_TRUE(runUntil(*journal, &journal->openingState));
    frame(*journal);
    ASSERT_LT(journal->getOpenFraction(), 1.0f);
    for (const char* name : {"okbutton", "upbutton", "downbutton"}) {
        EXPECT_FALSE(button(*journal, name)->isInteractive()) << name;
        EXPECT_EQ(button(*journal, name)->getOpacity(), 0.0f) << name;
    }
    ASSERT_TRUE(runUntil(*journal, &journal->readingState));
    // On the first view only down is usable; on the last view, at 1200, ok and up are usable and
    // down is not.
    EXPECT_FALSE(usable(button(*journal, "okbutton")));
    EXPECT_FALSE(usable(button(*journal, "upbutton")));
    EXPECT_TRUE(usable(button(*journal, "downbutton")));

    journal->pageDown();
    journal->pageDown();
    ASSERT_TRUE(runUntil(*journal, &journal->readingState));
    journal->pageDown();
    ASSERT_TRUE(runUntil(*journal, &journal->readingState));
    EXPECT_EQ(journal->scrollPosition, 1200.0f);
    EXPECT_TRUE(usable(button(*journal, "okbutton")));
    EXPECT_TRUE(usable(button(*journal, "upbutton")));
    EXPECT_FALSE(usable(button(*journal, "downbutton")));
}

// With autoPageDown and autoClose set, scrolldownandok turns the page while more views remain and
// asks to close on the last one.
TEST_F(JournalTest, ActionsBecomeSignalsAndScrollDownAndOkClosesOnTheLastView) {
    m_class.autoPageDown = true;
    m_class.autoClose = true;
    const Ref<VelmarisJournal> journal = openJournal({500, 700});
    std::vector<std::string> heard;
    struct Listener : sigslot::HasSlots {
        std::vector<std::string>* heard = nullptr;
        void onAction(const std::string& action) { heard->push_back(action); }
    } listener;
    listener.heard = &heard;
    // The listener is connected only after opening, so it hears the actions fired below and
    // nothing from the opening.
    journal->actionSignal.connect(&listener, &Listener::onAction);

    journal->fireAction("scrolldownandok");
    EXPECT_EQ(journal->getJournalState(), &journal->pagingState);
    EXPECT_EQ(journal->scrollTarget, 600.0f);
    // Not ready while paging: passed on, nothing turns.
    journal->fireAction("scrolldownandok");
    EXPECT_EQ(journal->scrollTarget, 600.0f);
    ASSERT_TRUE(runUntil(*journal, &journal->readingState));
    journal->fireAction("scrolldown");
    ASSERT_TRUE(runUntil(*journal, &journal->readingState));
    EXPECT_EQ(journal->scrollPosition, 1200.0f);
    // On the last view the close request is fired instead.
    journal->fireAction("scrolldownandok");
    EXPECT_EQ(journal->getJournalState(), &journal->closingState);
    EXPECT_EQ(journal->scrollTarget, 1200.0f);
    // The first call is heard as scrolldown; the one made while paging is passed on under its own
    // name; the last one, on the final view, is heard as closejournal, and the scroll target stays
    // at 1200.
    const std::vector<std::string> expected = {"scrolldown", "scrolldownandok", "scrolldown", "closejournal"};
    EXPECT_EQ(heard, expected);
}

// Notes whether each write of the pages or the digest came inside a save.
class SaveWatchingKey : public MemoryPersistKey {
public:
    using MemoryPersistKey::MemoryPersistKey;
    // A write counts against the key when saveDepth is zero, that is, when no save is in progress
    // around it.
    bool setStringVector(const std::string& name, const std::vector<std::string>& items) override {
        outsideSave += saveDepth == 0 ? 1 : 0;
        return MemoryPersistKey::setStringVector(name, items);
    }
    void updateVerifyDigest() override {
        outsideSave += saveDepth == 0 ? 1 : 0;
        MemoryPersistKey::updateVerifyDigest();
    }
    int outsideSave = 0;
};

TEST_F(JournalTest, SavedPagesAreRestoredInOrderAndTheLastIsInView) {
    // The store outlives the block, so the second key reads what the first journal wrote.
    const auto store = std::make_shared<MemoryKeyNode>();
    {
        const Ref<SaveWatchingKey> key(new SaveWatchingKey(store, ""));
        const Ref<VelmarisJournal> journal = make(key.get());
        // A fresh key holds no saved pages, so the journal starts empty.
        EXPECT_TRUE(journal->getPages().empty());
        for (const char* name : {"pages/p500.xml", "pages/p700.xml", "pages/p500.xml", "pages/p600.xml"}) {
            journal->unlockPage(name);
        }
        // The name of a page that is already held is kept again: five unlocks bring back five
        // pages.
        journal->unlockPage("pages/p500.xml");
        EXPECT_TRUE(key->checkVerifyDigest());
        // The pages and their digest are one save each time: a kill never leaves one without the other.
        EXPECT_EQ(key->outsideSave, 0);
    }
    const Ref<engine::PersistKey> key(new MemoryPersistKey(store, ""));
    const Ref<VelmarisJournal> journal = make(key.get());
    std::vector<int> tops;
    for (const auto& page : journal->getPages()) {
        tops.push_back(journal->getPageTop(page.get()));
    }
    // The tops follow the view rule: p600 at 2400 ends at 3000, exactly on a view's edge, so the
    // last p500 starts at 3600.
    EXPECT_EQ(tops, (std::vector<int>{0, 600, 1800, 2400, 3600}));
    // A restored journal opens with both its position and its target on the last page's top.
    EXPECT_EQ(journal->scrollPosition, 3600.0f);
    EXPECT_EQ(journal->scrollTarget, 3600.0f);

    // Without a key nothing is kept.
    const Ref<VelmarisJournal> plain = make();
    plain->unlockPage("pages/p500.xml");
    EXPECT_TRUE(plain->getPages().empty());
}

// A journal without its own layout, or a page the data names that is not there, would be an empty screen that
// nothing closes: the report names where the file was named. The factory's own journal is the case of the class.
TEST_F(JournalTest, ItsLayoutAndThePagesTheDataNamesMustLoad) {
    m_class.name = "std";
    // Returns the message of an engine::Exception, or an empty string when nothing is thrown,
    // which fails HasSubstr. Any other exception type escapes the lambda and fails the test.
    const auto errorOf = [](const auto& body) {
        try {
            body();
        } catch (const engine::Exception& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    const Ref<VelmarisJournal> journal = make();
    EXPECT_THAT(errorOf([&] { journal->addPageByName("pages/gone.xml", false, kPageSource); }),
                testing::HasSubstr(R"(TEST "journal", KEY "page": COULD NOT LOAD THE LAYOUT "pages/gone.xml")"));
    // A page that fails to load leaves no page behind.
    EXPECT_TRUE(journal->getPages().empty());

    // The missing layout is set after the first journal exists, so only the next make() throws,
    // during construction, and the report names the class "std" and its layoutfile key.
    m_class.layoutFile = "layouts/gone.xml";
    EXPECT_THAT(errorOf([&] { make(); }),
                testing::HasSubstr(R"(JOURNAL "std", KEY "layoutfile": COULD NOT LOAD THE LAYOUT "layouts/gone.xml")"));
}

// What was saved in an earlier run names files that may have gone since: the player cannot bring them back, so they
// are left out with a line in the log, and the rest stay in order. The statistics screens saved with them are no
// files: they are left out without being looked for.
TEST_F(JournalTest, ASavedPageWhoseFileHasGoneIsLeftOut) {
    m_class.name = "std";
    const auto store = std::make_shared<MemoryKeyNode>();
    {
        const Ref<engine::PersistKey> key(new MemoryPersistKey(store, ""));
        const Ref<VelmarisJournal> journal = make(key.get());
        for (const char* name : {"pages/p500.xml", "pages/gone.xml", "__statscreen/postchapter", "pages/p700.xml"}) {
            journal->unlockPage(name);
        }
    }
    const Ref<engine::PersistKey> key(new MemoryPersistKey(store, ""));
    const Ref<VelmarisJournal> journal = make(key.get());
    std::vector<int> tops;
    for (const auto& page : journal->getPages()) {
        tops.push_back(journal->getPageTop(page.get()));
    }
    // Only the two files that still exist come back, in their saved order; p500 ends at 500, so
    // p700 starts at 600, which is also the scroll target.
    EXPECT_EQ(tops, (std::vector<int>{0, 600}));
    EXPECT_EQ(journal->scrollTarget, 600.0f);
    EXPECT_THAT(m_engine.log,
                testing::HasSubstr(R"(JOURNAL "std", KEY "savedpages": the layout "pages/gone.xml" could )"
                                   R"(not be loaded; the screen is left out)"));
    EXPECT_THAT(m_engine.log, testing::Not(testing::HasSubstr("__statscreen")));
}

TEST_F(JournalTest, ClearingForgetsThePagesAndTheGameClockSlowsTheJournal) {
    testsupport::FakeShellApp shell;
    // With divisor 4 the journal moves by a quarter of each frame's dt. Without the shell, 600 ×
    // 10 × 0.1 would give a step of 600, the whole distance.
    shell.timeDivisor = 4.0f;
    const Ref<VelmarisJournal> journal = openJournal({500, 700});
    journal->pageDown();
    frame(*journal, 0.1f);
    // A quarter of a tenth of a second at 6000 pixels a second.
    EXPECT_FLOAT_EQ(journal->scrollPosition, 150.0f);

    // getPageTop gives −1 for a page the journal no longer holds.
    GenericScreen* const first = journal->getPages()[0].get();
    journal->clearPages();
    EXPECT_TRUE(journal->getPages().empty());
    EXPECT_FALSE(journal->hasPage(first));
    EXPECT_EQ(journal->getPageTop(first), -1);
    EXPECT_EQ(journal->contentHeight, 0.0f);
    // Clearing also empties the layout container, and the next page starts again at top 0.
    EXPECT_EQ(journal->getLayoutContainer()->getChildCount(), 0);
    journal->addPageByName("pages/p700.xml", false, kPageSource);
    EXPECT_EQ(journal->getPageTop(journal->getPages()[0].get()), 0);
}

TEST_F(JournalTest, TheFactoryMakesAJournalOfItsClassWithOrWithoutAKey) {
    // Registration makes the class name velmarisjournalclass known to the registry; the null key
    // makes a journal with no key, while create() passes its key on.
    VelmarisJournal::registerFactory();
    const Ref<AbstractClassInstance> plain(
        InstanceFactoryRegistry::instance().createInstance("velmarisjournalclass", "naked", m_class, nullptr));
    auto* const journal = dynamic_cast<VelmarisJournal*>(plain.get());
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(journal->getPersistKey(), nullptr);
    const Ref<engine::PersistKey> key(new MemoryPersistKey(std::make_shared<MemoryKeyNode>(), ""));
    const Ref<AbstractClassInstance> kept(VelmarisJournal::create(m_class, key.get()));
    EXPECT_EQ(dynamic_cast<VelmarisJournal*>(kept.get())->getPersistKey(), key.get());
}

TEST_F(JournalTest, AnOpenJournalPageMatchesTheGoldenPicture) {
    // A paper tile 60 x 40 between two rollers 60 pixels apart, with a page of two bars on it.
    addPicture("img/tile.png", 60, 40, 0xfff0e0c0u);
    m_theme = themeOf(R"(<theme><image name="tile" fullPath="img/tile.png" pivot="upperleft"/></theme>)");
    m_app.theme = m_theme.get();
    addLayout("layouts/small.xml",
              R"(<group name="clientarea" x="60"></group>)"
              R"(<rect name="scrolltop" bounds="-40,-4,40,4" x="60" y="20" color="120,60,20"/>)"
              R"(<rect name="scrollbottom" bounds="-40,-4,40,4" x="60" y="80" color="120,60,20"/>)");
    addLayout("pages/bars.xml", R"(<rect bounds="4,4,40,10" color="20,20,120"/>)"
                                R"(<rect bounds="4,16,30,22" color="20,120,20"/>)");
    m_class.layoutFile = "layouts/small.xml";
    m_class.backingImage = "tile";
    m_class.margin = 2.0f;
    const Ref<VelmarisJournal> journal = make();
    journal->addPageByName("pages/bars.xml", false, kPageSource);
    journal->show();
    ASSERT_TRUE(runUntil(*journal, &journal->readingState));
    // One more frame after reading begins, then prepareDraw before draw, inside one push and pop
    // of the draw state.
    frame(*journal);

    const Ref<dxdriver::EngineSurface> picture = testsupport::blankSurface(120, 100, engine::Color(0, 0, 0, 1));
    const Ref<dxdriver::DXDrawContext> ctx(new dxdriver::DXDrawContext(picture.get()));
    ctx->pushState();
    journal->prepareDraw(ctx.get());
    journal->draw(ctx.get());
    ctx->popState();
    const testsupport::GoldenResult result =
        testsupport::compareWithGolden(*picture, QUILLAMOOR_FIXTURES "/game/journal_page.png", ".", "journal_page");
    EXPECT_TRUE(result.same) << result.message;
}

} // namespace
} // namespace gametest
