// The display on the fake presenter: recovery of a lost display in a window and in full screen, switching
// modes, the window-surface fallback, a presenter that cannot be made, the screen capture, cursors and the
// message box.
#include "dxdriver/EngineImpl.h"
#include "dxdriver/EngineSurface.h"
#include "engine/DrawContext.h"
#include "engine/Exception.h"
#include "plat/FakePresenter.h"
#include "tests/dxdriver/EngineRunFixture.h"
#include "tests/support/MemoryStream.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace dxdrivertest {
namespace {

using plat::WindowEvent;
using Type = plat::WindowEventType;

// Sets only the event type; the tests fill in any other field, such as virtualKey, themselves
// before queueing.
WindowEvent simpleEvent(Type type) {
    WindowEvent event;
    event.type = type;
    return event;
}

// Gives every number from first to last, both included, to compare with drawnFrames: range(0, 4)
// is {0, 1, 2, 3, 4}.
std::vector<std::uint64_t> range(std::uint64_t first, std::uint64_t last) {
    std::vector<std::uint64_t> numbers;
    for (std::uint64_t n = first; n <= last; ++n) {
        numbers.push_back(n);
    }
    return numbers;
}

// Reads area.width values from each row into one vector of width times height pixels, in row
// order. It unlocks the surface afterwards, so a later lock or draw on the same surface starts
// from an unlocked state.
std::vector<uint32_t> displayPixels(dxdriver::EngineSurface& surface) {
    const dxdriver::LockedArea area = *surface.lockAll();
    std::vector<uint32_t> pixels;
    for (int y = 0; y < area.height; ++y) {
        pixels.insert(pixels.end(), area.row(y), area.row(y) + area.width);
    }
    surface.unlock();
    return pixels;
}

// Gives tests the fake window's presenter, whose counts and last frame are read from inside the
// frame callbacks.
class DisplayTest : public RunFixture {
protected:
    plat::FakePresenter& presenter() { return *window->presenter(); }
};

// The display is lost in frame 2 and the run quits in frame 4. There must be exactly one restore,
// and every frame from 0 to 4 must still be drawn. The log must show the take-down message
// followed at once by the set-up message.
TEST_F(DisplayTest, ADisplayLostInAWindowIsSetUpAgainWithoutLosingAFrame) {
    // -1 stays if frame 4 is never reached, so a run that ends early fails the restore check
    // instead of passing.
    int restoresAfter = -1;
    onFrame = [&](const engine::UpdateContext& context) {
        if (context.frameNumber == 2) {
            window->loseDisplay();
        } else if (context.frameNumber == 4) {
            restoresAfter = presenter().restoreCount();
            engine.quit(0);
        }
    };
    // The -log argument makes runLog() hold the messages searched for below.
    EXPECT_EQ(run("-log"), 0);
    EXPECT_EQ(restoresAfter, 1);
    EXPECT_EQ(drawnFrames, range(0, 4));
    EXPECT_NE(runLog().find("Primary surface lost; must take down display.\n"
                            "No primary surface; must setup display.\n"),
              std::string::npos)
        << runLog();
}

// Focus is gained in frame 0 and lost in frame 1, and the display is lost in frame 2 while
// inactive. Focus comes back in frame 6. No restore may happen while inactive, and full screen
// must return afterwards. All nine updates run, but frames 2 to 6 are not drawn.
TEST_F(DisplayTest, ADisplayLostInFullScreenWhileInactiveWaitsForActivation) {
    app->onInit = [](engine::Engine* e) { e->createDisplay(true); };
    int restoresWhileInactive = -1;
    bool fullScreenAfter = false;
    onFrame = [&](const engine::UpdateContext& context) {
        switch (context.frameNumber) {
        case 0:
            window->queueEvent(simpleEvent(Type::FocusGained));
            break;
        case 1:
            window->queueEvent(simpleEvent(Type::FocusLost));
            break;
        case 2:
            window->loseDisplay();
            break;
        case 6:
            restoresWhileInactive = presenter().restoreCount();
            window->queueEvent(simpleEvent(Type::FocusGained));
            break;
        case 8:
            // The engine's flag and the presenter's must both be set, so a restore that comes back
            // windowed on either side fails.
            fullScreenAfter = engine.isFullScreen() && presenter().isFullScreen();
            engine.quit(0);
            break;
        default:
            break;
        }
    };
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(restoresWhileInactive, 0);
    EXPECT_TRUE(fullScreenAfter);
    // Updates go on; frames are drawn again once the game is active.
    EXPECT_EQ(frames.size(), 9u);
    EXPECT_EQ(drawnFrames, (std::vector<std::uint64_t>{0, 1, 7, 8}));
}

// shown[i] is the present count read in frame i's update, so it counts presents made by earlier
// frames. The exposure in frame 3 makes frame 4 read 2, the fill in frame 5 makes frame 6 read 3,
// and the loss in frame 7 adds two presents, seen by frame 8 as 5.
TEST_F(DisplayTest, AFrameLikeTheOneShownIsNotSentAgainUntilSomethingMaySpoilThePicture) {
    std::vector<int> shown;
    onFrame = [&](const engine::UpdateContext& context) {
        shown.push_back(presenter().frameCount());
        switch (context.frameNumber) {
        case 3:
            // Only the frame's present of this frame is left out of the counts: the window shows it already.
            window->queueEvent(simpleEvent(Type::Exposed));
            break;
        case 5:
            // The red fill goes straight onto the back surface, outside the game's drawing, so the
            // next frame differs from the one shown and must be sent.
            engine.getDisplay()->getBackSurface()->fillRect(engine::Color(1.0f, 0.0f, 0.0f, 1.0f),
                                                            engine::Rect<int>(10, 10, 20, 20));
            break;
        case 7:
            window->loseDisplay();
            break;
        case 10:
            engine.quit(0);
            break;
        default:
            break;
        }
    };
    EXPECT_EQ(run(), 0);
    // The first frame is sent; the same picture again is not; an exposure sends it (frame 4 sees it); a changed
    // picture is sent once (frame 6); a display lost and set up again gets its picture from the frame that set
    // it up and once more from the repaint its loss asks for (frame 8 sees both).
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 1, 1, 2, 2, 3, 3, 5, 5, 5}));
    EXPECT_EQ(drawnFrames.size(), 11u);
}

// Each step fills red rectangles or queues an exposure in its own frame. In the frame after, the
// presenter's last band of rows, the number of presents since the step began and its whole last
// frame are compared with the step. Mismatches are gathered as text so the failure names the step.
TEST_F(DisplayTest, OnlyTheBandOfChangedRowsGoesOutAndTheWindowStillShowsTheWholeFrame) {
    struct Step {
        std::uint64_t frame;
        std::vector<engine::Rect<int>> fills; // red, in the update of that frame
        bool expose;
        // A rowCount of -1 stands for the presenter's full height, resolved in the check below.
        int firstRow; // of the band put out, seen in the next frame
        int rowCount;
        int framesAdded; // presents since the step before
    };
    const engine::Rect<int> block(5, 10, 15, 30);
    // In step 3, rows 5 to 7 and 50 to 53 change, so the band runs from row 5 to row 53, which is
    // 48 rows. Step 5 repaints a block that is already red, so the band from step 3 is still the
    // last one, and no present is added.
    const std::vector<Step> steps = {
        {1, {block}, false, 10, 20, 1},
        // Two changes far apart: the band spans both.
        {3, {engine::Rect<int>(0, 5, 3, 7), engine::Rect<int>(40, 50, 41, 53)}, false, 5, 48, 1},
        // Painted again as it was: nothing goes out.
        {5, {block}, false, 5, 48, 0},
        // An exposed window shows nothing it showed: the whole frame goes out.
        {7, {}, true, 0, -1, 1},
    };
    // next is the index of the step still to start; the step at next - 1 is checked in the frame
    // after its own.
    std::size_t next = 0;
    int framesBefore = 0;
    std::vector<std::string> faults;
    onFrame = [&](const engine::UpdateContext& context) {
        dxdriver::EngineSurface& back = *engine.getDisplay()->getBackSurface();
        // The check for the previous step runs before the next step starts in the same callback.
        // Because the steps are two frames apart, a check never sees a fill from the following
        // step.
        if (next > 0 && context.frameNumber == steps[next - 1].frame + 1) {
            const Step& step = steps[next - 1];
            const int count = step.rowCount < 0 ? presenter().height() : step.rowCount;
            // The last frame must equal the whole back surface, so sending only a band must still
            // leave the window holding the complete picture.
            if (presenter().lastFirstRow() != step.firstRow || presenter().lastRowCount() != count ||
                presenter().frameCount() - framesBefore != step.framesAdded ||
                presenter().lastFrame() != displayPixels(back)) {
                faults.push_back("after frame " + std::to_string(step.frame) + ": rows " +
                                 std::to_string(presenter().lastFirstRow()) + "+" +
                                 std::to_string(presenter().lastRowCount()) + ", presents " +
                                 std::to_string(presenter().frameCount() - framesBefore));
            }
        }
        if (next < steps.size() && context.frameNumber == steps[next].frame) {
            framesBefore = presenter().frameCount();
            for (const engine::Rect<int>& fill : steps[next].fills) {
                back.fillRect(engine::Color(1.0f, 0.0f, 0.0f, 1.0f), fill);
            }
            if (steps[next].expose) {
                window->queueEvent(simpleEvent(Type::Exposed));
            }
            ++next;
        } else if (next == steps.size() && context.frameNumber > steps.back().frame + 1) {
            engine.quit(0);
        }
    };
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(next, steps.size());
    // faults.front() is only evaluated when the expectation fails, which is when faults is not
    // empty.
    EXPECT_TRUE(faults.empty()) << faults.front();
}

// In frame 1 a key press and a focus loss are queued just before the switch to full screen. The
// key must never reach keyDownSignal, but the focus loss must still give exactly one deactivation.
TEST_F(DisplayTest, SwitchingToFullScreenDropsTheInputWaitingButNothingElse) {
    int keysAfterSwitch = 0;
    int deactivations = 0;
    // The slots count through pointers into this test's locals.
    struct Counter : sigslot::HasSlots {
        void onKey(int) { ++*keys; }
        void onActivate(bool active) { *deactivations += active ? 0 : 1; }
        int* keys = nullptr;
        int* deactivations = nullptr;
    } counter;
    counter.keys = &keysAfterSwitch;
    counter.deactivations = &deactivations;
    engine.keyDownSignal.connect(&counter, &Counter::onKey);
    engine.activateSignal.connect(&counter, &Counter::onActivate);
    onFrame = [&](const engine::UpdateContext& context) {
        if (context.frameNumber == 1) {
            WindowEvent key = simpleEvent(Type::KeyDown);
            key.virtualKey = 'K';
            window->queueEvent(key);
            window->queueEvent(simpleEvent(Type::FocusLost));
            engine.setFullScreen(true);
            EXPECT_TRUE(engine.isFullScreen());
            EXPECT_TRUE(engine.getFullScreenSetting());
            EXPECT_TRUE(presenter().isFullScreen());
            // In full screen a window needs a desktop larger than the screen both ways, with 16 bits.
            struct Desktop {
                int width, height, bits;
                bool unavailable;
            };
            const int w = engine.getScreenWidth();
            const int h = engine.getScreenHeight();
            // Each desktop is tried in turn. One pixel larger both ways at 32 bits allows a
            // window. Equal size in either direction, or 8 bits, makes windowed mode unavailable.
            // 16 bits is enough. An all-zero desktop counts as available.
            for (const Desktop& d :
                 {Desktop{w + 1, h + 1, 32, false}, Desktop{w, h + 200, 32, true}, Desktop{w + 200, h, 32, true},
                  Desktop{w + 200, h + 200, 8, true}, Desktop{w + 200, h + 200, 16, false}, Desktop{0, 0, 0, false}}) {
                presenter().setDesktopMode(d.width, d.height, d.bits);
                EXPECT_EQ(engine.isWindowedModeUnavailable(), d.unavailable) << d.width << "x" << d.height;
            }
            // A roomy desktop is put back, so the switch to windowed mode in frame 3 has room for
            // a window.
            presenter().setDesktopMode(w + 200, h + 200, 32);
        } else if (context.frameNumber == 3) {
            engine.setFullScreen(false);
            EXPECT_FALSE(presenter().isFullScreen());
            engine.quit(0);
        }
    };
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(keysAfterSwitch, 0);
    EXPECT_EQ(deactivations, 1);
    EXPECT_FALSE(engine.isWindowedModeUnavailable());
}

// Full screen on a 1920 x 1080 desktop, in a window that grows to it and in one that keeps its 800 x 600 (no
// window manager carried the request out): the picture is letterboxed into what the window really shows, and
// a press at a window pixel reaches the game at the logical pixel drawn there.
class FullScreenFitTest : public DisplayTest, public testing::WithParamInterface<bool> {};

// The parameter is true for a window that stays 800 x 600. On the grown 1920 x 1080 window, the
// 800 x 600 picture is scaled by 1080 / 600 = 1.8 to 1440 x 1080. It is centred with (1920 - 1440)
// / 2 = 240 pixels on the left. A press at window pixel (960, 540) must reach the game as (400,
// 300).
TEST_P(FullScreenFitTest, ThePictureAndThePointerFollowTheAreaTheWindowReallyShows) {
    const bool refusesToGrow = GetParam();
    struct Presses : sigslot::HasSlots {
        void onDown(const engine::Vector2<int>& point) { points.push_back(point); }
        std::vector<engine::Vector2<int>> points;
    } presses;
    engine.leftDownSignal.connect(&presses, &Presses::onDown);
    app->onInit = [this, refusesToGrow](engine::Engine* e) {
        // The desktop is 1920 x 1080 at 32 bits, with a 1920 x 1040 work area; the arguments
        // follow the same order as in the table test below.
        window->setDesktop(1920, 1080, 32, 1920, 1040);
        window->setRefusesToGrow(refusesToGrow);
        e->createDisplay(true);
    };
    plat::MouseMapping fit;
    int drawableWidth = 0;
    int drawableHeight = 0;
    bool fullScreen = false;
    onFrame = [&](const engine::UpdateContext& context) {
        if (context.frameNumber == 2) {
            fullScreen = engine.isFullScreen();
            fit = presenter().lastFit();
            window->drawableSize(drawableWidth, drawableHeight);
            // The logical pixel (400, 300) is drawn from window pixel (240 + 400 x 1.8, 300 x 1.8) on the
            // grown window, at (400, 300) itself on the one that stayed.
            window->queuePointer(Type::MouseDown, refusesToGrow ? 400 : 960, refusesToGrow ? 300 : 540);
        } else if (context.frameNumber == 4) {
            engine.quit(0);
        }
    };
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(fullScreen);
    EXPECT_EQ(drawableWidth, refusesToGrow ? 800 : 1920);
    EXPECT_EQ(drawableHeight, refusesToGrow ? 600 : 1080);
    EXPECT_EQ(fit.viewX(), refusesToGrow ? 0 : 240);
    EXPECT_EQ(fit.viewY(), 0);
    EXPECT_EQ(fit.viewWidth(), refusesToGrow ? 800 : 1440);
    EXPECT_EQ(fit.viewHeight(), refusesToGrow ? 600 : 1080);
    ASSERT_EQ(presses.points.size(), 1u);
    EXPECT_EQ(presses.points[0].x, 400);
    EXPECT_EQ(presses.points[0].y, 300);
}

INSTANTIATE_TEST_SUITE_P(GrowingAndStaying, FullScreenFitTest, testing::Bool());

// Each row gives a desktop size, its bit depth and work area, and then the expected full-screen
// and borderless outcome. On an 800 x 600 screen, a desktop no larger in either direction, or at
// 15 bits, forces full screen. A 1024 x 768 desktop whose work area is narrower than 800 or
// shorter than 600 gets a borderless window. A zero work area still gets a framed window.
TEST_F(DisplayTest, AWindowTheDesktopCannotHoldComesUpInFullScreenOrWithoutFrame) {
    // The screen is 800 x 600.
    struct Desktop {
        int width, height, bits, workWidth, workHeight;
        bool fullScreen, borderless;
    };
    const Desktop desktops[] = {
        {1024, 768, 32, 1024, 738, false, false}, {800, 600, 32, 800, 570, true, false},
        {1024, 768, 15, 1024, 738, true, false},  {800, 600, 15, 800, 570, true, false},
        {1024, 600, 32, 1024, 570, true, false},  {800, 768, 32, 800, 738, true, false},
        {1024, 768, 16, 1024, 738, false, false}, {1024, 768, 32, 1024, 580, false, true},
        {1024, 768, 32, 790, 738, false, true},   {1024, 768, 32, 800, 600, false, false},
        {1024, 768, 32, 0, 0, false, false},
    };
    app->onInit = [&](engine::Engine* e) {
        for (const Desktop& d : desktops) {
            window->setDesktop(d.width, d.height, d.bits, d.workWidth, d.workHeight);
            // The display is taken down first, so each row is judged by a freshly made display
            // rather than by the one left from the row before.
            e->destroyDisplay();
            const std::string desktop = std::to_string(d.width) + "x" + std::to_string(d.height) + "x" +
                                        std::to_string(d.bits) + ", work area " + std::to_string(d.workWidth) + "x" +
                                        std::to_string(d.workHeight);
            EXPECT_EQ(e->createDisplay(false), d.fullScreen) << desktop;
            EXPECT_EQ(e->getFullScreenSetting(), d.fullScreen) << desktop;
            EXPECT_EQ(presenter().isFullScreen(), d.fullScreen) << desktop;
            EXPECT_EQ(presenter().isBorderless(), d.borderless) << desktop;
            EXPECT_EQ(e->isWindowedModeUnavailable(), d.fullScreen) << desktop;
        }
        // Full screen refused on a small desktop: a window that does not fit rather than no game.
        presenter().setDesktopMode(800, 600, 32);
        presenter().setFullScreenRefused(true);
        e->setFullScreen(true);
        EXPECT_FALSE(e->isFullScreen());
        EXPECT_FALSE(presenter().isFullScreen());
    };
    quitAtFrame(1);
    EXPECT_EQ(run("-log"), 0);
    EXPECT_EQ(drawnFrames, range(0, 1));
    EXPECT_NE(runLog().find("The desktop cannot hold the window, and full screen failed: setupFullScreen : the "
                            "full-screen mode was refused.\n"),
              std::string::npos)
        << runLog();
}

// A windowed display is made, then full screen is refused by the presenter. Both the direct
// request and the maximise event in frame 0 ask for full screen. By frame 2, neither the mode nor
// the stored setting may be full screen, and every frame must still be drawn.
TEST_F(DisplayTest, AFullScreenTheWindowSystemRefusesFallsBackToAWindow) {
    app->onInit = [this](engine::Engine* e) {
        e->createDisplay(false);
        presenter().setFullScreenRefused(true);
        e->setFullScreen(true);
    };
    bool fullScreen = true;
    onFrame = [&](const engine::UpdateContext& context) {
        if (context.frameNumber == 0) {
            // Maximising asks for full screen too.
            window->queueEvent(simpleEvent(Type::Maximized));
        } else if (context.frameNumber == 2) {
            // Checking the setting as well makes sure a refused request is not remembered for
            // later.
            fullScreen = engine.isFullScreen() || engine.getFullScreenSetting();
            engine.quit(0);
        }
    };
    EXPECT_EQ(run(), 0);
    EXPECT_FALSE(fullScreen);
    EXPECT_EQ(drawnFrames, range(0, 2));
}

// The window manager puts the window in full screen and takes it out again at the player's word: the display takes
// each mode up as its own, and the game hears of the change.
TEST_F(DisplayTest, AWindowManagersFullScreenBecomesTheDisplaysModeBothWays) {
    app->onInit = [](engine::Engine* e) { e->createDisplay(false); };
    int displayChanges = 0;
    struct Listener : sigslot::HasSlots {
        int* count = nullptr;
        void onChanged() { ++*count; }
    } listener;
    listener.count = &displayChanges;
    engine.displayChangedSignal.connect(&listener, &Listener::onChanged);
    std::vector<std::pair<bool, bool>> modes;
    onFrame = [&](const engine::UpdateContext& context) {
        // Each frame records the modes before queueing its event, so the event from frame 0 shows
        // in frame 1, and the one from frame 1 shows in frame 2.
        modes.emplace_back(engine.isFullScreen(), presenter().isFullScreen());
        if (context.frameNumber == 0) {
            window->queueEvent(simpleEvent(Type::FullScreenEntered));
        } else if (context.frameNumber == 1) {
            window->queueEvent(simpleEvent(Type::FullScreenLeft));
        } else if (context.frameNumber == 2) {
            engine.quit(0);
        }
    };
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(modes, (std::vector<std::pair<bool, bool>>{{false, false}, {true, true}, {false, false}}));
    // There is one change signal for each transition: entering and leaving.
    EXPECT_EQ(displayChanges, 2);
}

// The log tells a window surface chosen for want of a graphics device (false) from one that stands in for a failed
// renderer (true), and names the failure.
class WindowSurfaceTest : public DisplayTest, public testing::WithParamInterface<bool> {};

// In frame 1 the presenter is told to use the window surface and the display is lost, so the next
// set-up presents on the window surface. An empty reason means the window surface was chosen, and
// a reason means it stands in for a failed renderer. The log must have exactly one of those two
// lines, after the first set-up's renderer line.
TEST_P(WindowSurfaceTest, WithoutARendererFramesGoToTheWindowSurface) {
    const bool failed = GetParam();
    int framesShown = 0;
    onFrame = [&](const engine::UpdateContext& context) {
        if (context.frameNumber == 1) {
            presenter().setUsesWindowSurface(true, failed ? "no renderer: none here" : "");
            window->loseDisplay();
        } else if (context.frameNumber == 3) {
            EXPECT_TRUE(engine.getDisplay()->usesWindowSurface());
            framesShown = presenter().frameCount();
            engine.quit(0);
        }
    };
    EXPECT_EQ(run("-log"), 0);
    // At least three presents must have reached the presenter by frame 3, so frames kept going out
    // across the switch.
    EXPECT_GE(framesShown, 3);
    EXPECT_NE(runLog().find("Presenting through the renderer.\n"), std::string::npos);
    const std::string chosen =
        "Presenting on the window surface: no graphics device here for a renderer to draw with.\n";
    const std::string standIn = "No renderer (no renderer: none here): presenting on the window surface.\n";
    EXPECT_EQ(runLog().find(chosen) != std::string::npos, !failed) << runLog();
    EXPECT_EQ(runLog().find(standIn) != std::string::npos, failed) << runLog();
}

INSTANTIATE_TEST_SUITE_P(ChosenOrStandingIn, WindowSurfaceTest, testing::Bool());

// Every presenter fails, so the display made in onInit cannot exist. run() must throw
// engine::Exception with this message rather than return.
TEST_F(DisplayTest, ADisplayThatCannotBeMadeAtAllEndsTheRunWithItsReason) {
    app->onInit = [this](engine::Engine* e) {
        window->setPresentersFail(true);
        e->createDisplay(true);
    };
    try {
        run();
        FAIL() << "the run went on without a display";
    } catch (const engine::Exception& e) {
        EXPECT_STREQ(e.what(), "setupWindow : cannot present frames: no presenter can be made");
    }
}

// The fill colour has alpha 0.5, so the back surface is not opaque. Two captures under the same
// name become shot000 and shot001, so shot002 must not exist. The capture read back must equal the
// frame with every alpha byte set to 0xff.
TEST_F(DisplayTest, ScreenCapturesAreNumberedAndOpaque) {
    onDrawFrame = [](engine::DrawContext* context) {
        context->getState().color = engine::Color(1.0f, 0.5f, 0.25f, 0.5f);
        context->fillAll();
    };
    std::vector<uint32_t> frame;
    onFrame = [&](const engine::UpdateContext& context) {
        if (context.frameNumber == 2) {
            frame = displayPixels(*engine.getDisplay()->getBackSurface());
            engine.saveScreenshot("shot");
            engine.saveScreenshot("shot");
            engine.quit(0);
        }
    };
    EXPECT_EQ(run(), 0);
    const std::string folder = engine.getDataFolder();
    ASSERT_FALSE(folder.empty());
    ASSERT_TRUE(engine.nativeFileExists(folder + "shot001.png"));
    EXPECT_FALSE(engine.nativeFileExists(folder + "shot002.png"));

    engine::Ref<testsupport::MemoryStream> stream(new testsupport::MemoryStream(readFile(folder + "shot000.png")));
    engine::Ref<dxdriver::EngineSurface> shot(new dxdriver::EngineSurface());
    shot->loadPng(stream.get());
    ASSERT_EQ(shot->getWidth(), 800);
    ASSERT_EQ(shot->getHeight(), 600);
    ASSERT_EQ(frame.size(), 800u * 600u);
    // If the frame were already opaque, the comparison below could not show that the capture makes
    // it opaque.
    EXPECT_NE(frame[0] >> 24, 0xffu) << "the drawn frame was not see-through to begin with";
    std::vector<uint32_t> opaque = frame;
    for (uint32_t& pixel : opaque) {
        pixel |= 0xff000000u;
    }
    EXPECT_TRUE(displayPixels(*shot) == opaque);

    // Without a display there is nothing to capture and no file is made.
    engine.saveScreenshot("late");
    EXPECT_FALSE(engine.nativeFileExists(folder + "late000.png"));
}

// One name points into a folder that does not exist, and the other is 300 characters long. Each
// must log its own line and leave no file, while the game still reaches frame 3.
TEST_F(DisplayTest, ACaptureThatCannotBeWrittenIsLoggedAndTheGameGoesOn) {
    std::string folder;
    onFrame = [&](const engine::UpdateContext& context) {
        if (context.frameNumber == 2) {
            folder = engine.getDataFolder();
            // No such folder, and a name no file system takes.
            engine.saveScreenshot("missing/shot");
            engine.saveScreenshot(std::string(300, 'x'));
        } else if (context.frameNumber == 3) {
            engine.quit(0);
        }
    };
    EXPECT_EQ(run("-log"), 0);
    EXPECT_GE(frames.size(), 3u);
    const std::string log = runLog();
    for (const std::string& name : {folder + "missing/shot000.png", folder + std::string(300, 'x') + "000.png"}) {
        EXPECT_NE(log.find("The screen capture " + name + " cannot be written: Unable to open file\n"),
                  std::string::npos)
            << log;
        EXPECT_FALSE(engine.nativeFileExists(name));
    }
}

// The display is made twice in onInit. One quit request must still post exactly one event to the
// window.
TEST_F(DisplayTest, AQuitRequestQuitsOnceWhateverTheDisplaysMade) {
    app->onInit = [](engine::Engine* e) {
        e->createDisplay(false);
        e->createDisplay(false);
    };
    std::size_t posted = 0;
    onFrame = [&](const engine::UpdateContext& context) {
        if (context.frameNumber == 2) {
            const std::size_t before = window->queuedEvents();
            engine.quitRequestSignal.emit();
            posted = window->queuedEvents() - before;
        }
    };
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(posted, 1u);
}

// Frame 0 makes a cursor before the desktop gives a size, then sets 24 x 24. Frame 1 pushes one
// image twice. Frame 2 checks its pixels and a hot spot taken from the origin (3, 4), then pushes
// a missing resource twice. Later frames pop cursors, which must give back the same image cursor,
// then check that a cursor is kept while the engine has no cursor of its own, or while the pointer
// is outside.
TEST_F(DisplayTest, TheTopOfTheCursorStackShowsWhileThePointerIsInside) {
    engine::Ref<engine::Surface> image(engine.createSurface(8, 8));
    image->fill(engine::Color(1.0f, 0.0f, 0.0f, 1.0f));
    image->setOrigin(3.0f, 4.0f);
    engine::Ref<engine::Surface> early(engine.createSurface(4, 4));
    const float black[3] = {0.0f, 0.0f, 0.0f};
    const plat::Cursor* imageCursor = nullptr;
    onFrame = [&](const engine::UpdateContext& context) {
        const WindowEvent move = simpleEvent(Type::MouseMove);
        switch (context.frameNumber) {
        case 0:
            window->queueEvent(simpleEvent(Type::MouseEntered));
            // A desktop that tells no cursor size has none logged; the next one tells its own.
            engine.pushImageCursor(early.get(), black);
            engine.popCursor();
            window->setSystemCursorSize(24, 24);
            break;
        case 1:
            EXPECT_EQ(window->currentCursor(), &window->arrowCursor()) << "an empty stack shows the arrow";
            engine.pushImageCursor(image.get(), black);
            engine.pushImageCursor(image.get(), black);
            window->queueEvent(move);
            break;
        case 2: {
            const auto* shown = dynamic_cast<const plat::FakeCursor*>(window->currentCursor());
            ASSERT_NE(shown, nullptr);
            ASSERT_FALSE(shown->pixels().empty());
            // The cursor pixels are ARGB, so opaque red reads 0xffff0000.
            EXPECT_EQ(shown->pixels()[0], 0xffff0000u);
            EXPECT_EQ(shown->pixels()[8], 0u) << "outside the image the cursor is clear";
            EXPECT_EQ(shown->hotX(), 3);
            EXPECT_EQ(shown->hotY(), 4);
            imageCursor = shown;
            // A cursor resource the program does not have: the arrow stands in.
            engine.pushCursor(42);
            engine.pushCursor(42);
            window->queueEvent(move);
            break;
        }
        case 3:
            EXPECT_EQ(window->currentCursor(), &window->arrowCursor());
            engine.popCursor();
            engine.popCursor();
            engine.popCursor();
            window->queueEvent(move);
            break;
        case 4:
            // The same image made one cursor only.
            EXPECT_EQ(window->currentCursor(), imageCursor);
            engine.popCursor();
            engine.popCursor();
            engine.setOwnCursor(false);
            window->queueEvent(move);
            break;
        case 5:
            EXPECT_EQ(window->currentCursor(), imageCursor) << "without its own cursor the engine sets none";
            engine.setOwnCursor(true);
            window->queueEvent(simpleEvent(Type::MouseLeft));
            window->queueEvent(move);
            break;
        case 6:
            EXPECT_EQ(window->currentCursor(), imageCursor) << "outside the window the engine sets none";
            engine.quit(0);
            break;
        default:
            break;
        }
    };
    EXPECT_EQ(run("-log"), 0);
    const std::string log = runLog();
    const std::string line = "No cursor resource 42: the arrow stands in.\n";
    ASSERT_NE(log.find(line), std::string::npos) << log;
    // Searching again past the first match must fail, so two pushes of resource 42 logged the
    // lookup only once.
    EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << "the resource was looked for twice";
    // Once for the one image made into a cursor while the desktop told its size.
    const std::string metrics = "CURSOR METRICS: (24,24)\n";
    ASSERT_NE(log.find(metrics), std::string::npos) << log;
    // The first metrics line must be the 24 x 24 one, so the cursor made in frame 0, before any
    // size was set, logged none.
    EXPECT_EQ(log.find("CURSOR METRICS"), log.find(metrics)) << log;
    EXPECT_EQ(log.find(metrics, log.find(metrics) + 1), std::string::npos) << log;
}

// messageBox formats its text printf-style, and the window handle is the fake window itself. After
// the run, a draw context on a new 4 x 4 surface fills it green. Index 5 is pixel (1, 1).
TEST_F(DisplayTest, MessageBoxesAndDrawContextsServeTheGame) {
    std::vector<plat::FakeWindow::Message> shown;
    onFrame = [&](const engine::UpdateContext&) {
        engine.messageBox("Caption", "%d apples", 5);
        shown = window->messages();
        EXPECT_EQ(engine.getWindowHandle(), static_cast<void*>(window));
        engine.quit(0);
    };
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Caption");
    EXPECT_EQ(shown[0].text, "5 apples");

    engine::Ref<engine::Surface> target(engine.createSurface(4, 4));
    engine::Ref<engine::DrawContext> context(engine.createDrawContext(target.get()));
    context->getState().color = engine::Color(0.0f, 1.0f, 0.0f, 1.0f);
    context->fillAll();
    EXPECT_EQ(displayPixels(*dynamic_cast<dxdriver::EngineSurface*>(target.get()))[5], 0xff00ff00u);
}

} // namespace
} // namespace dxdrivertest
