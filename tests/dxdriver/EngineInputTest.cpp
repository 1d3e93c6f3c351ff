// The window's events as the engine's signals: the table of events, the clamped pointer, the capture while
// buttons are held, a second start's notify, and the relative mouse.
#include "dxdriver/EngineImpl.h"
#include "plat/WindowEvent.h"
#include "tests/dxdriver/EngineRunFixture.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace dxdrivertest {
namespace {

using plat::MouseButton;
using plat::WindowEvent;
using Type = plat::WindowEventType;
namespace vk = plat::vk;

// Builds an event with only its type set; every other field keeps the event's own default, and the
// other builders below start from it.
WindowEvent simple(Type type) {
    WindowEvent event;
    event.type = type;
    return event;
}

// The repeat flag makes a key-down count as an auto-repeat, which the table expects as "keyRepeat
// k 1". The system flag makes a key a system one: such keys reach no signal, except a system F4
// down, which closes the run.
WindowEvent key(Type type, int virtualKey, bool repeat = false, bool system = false) {
    WindowEvent event = simple(type);
    event.virtualKey = virtualKey;
    event.repeat = repeat;
    event.system = system;
    return event;
}

// The button defaults to Left, so a plain down and up is a left click. Moves and wheel events are
// built here too and carry the same default.
WindowEvent pointer(Type type, int x, int y, MouseButton button = MouseButton::Left) {
    WindowEvent event = simple(type);
    event.x = x;
    event.y = y;
    event.button = button;
    return event;
}

// The wheel delta goes through unchanged, sign included, so wheel(-240, ...) is expected as
// "-240".
WindowEvent wheel(int delta, int x, int y) {
    WindowEvent event = pointer(Type::MouseWheel, x, y);
    event.wheelDelta = delta;
    return event;
}

WindowEvent character(char c) {
    WindowEvent event = simple(Type::Char);
    event.character = c;
    return event;
}

// Formats a point as "x,y" to match the expected lines, so {799, 0} becomes "799,0".
std::string at(const engine::Vector2<int>& point) {
    return std::to_string(point.x) + "," + std::to_string(point.y);
}

// Records every engine signal a window event can cause, with the mouse capture as it stands then.
class InputFixture : public RunFixture {
protected:
    // Each signal is wired to a recorder that appends one line, so record lists the signals in the
    // order they fired.
    InputFixture() {
        engine.activateSignal.connect(this, &InputFixture::onActivate);
        engine.keyDownSignal.connect(this, &InputFixture::onKeyDown);
        engine.keyRepeatSignal.connect(this, &InputFixture::onKeyRepeat);
        engine.keyUpSignal.connect(this, &InputFixture::onKeyUp);
        engine.charSignal.connect(this, &InputFixture::onChar);
        engine.leftDownSignal.connect(this, &InputFixture::onLeftDown);
        engine.leftUpSignal.connect(this, &InputFixture::onLeftUp);
        engine.rightDownSignal.connect(this, &InputFixture::onRightDown);
        engine.rightUpSignal.connect(this, &InputFixture::onRightUp);
        engine.mouseMoveSignal.connect(this, &InputFixture::onMove);
        engine.wheelSignal.connect(this, &InputFixture::onWheel);
        engine.displayChangedSignal.connect(this, &InputFixture::onDisplayChanged);
        engine.minimizeSignal.connect(this, &InputFixture::onMinimize);
        engine.maximizeSignal.connect(this, &InputFixture::onMaximize);
        engine.restoreSignal.connect(this, &InputFixture::onRestore);
    }

    // Delivers events in frame 1 (Minimized and Restored as the window does them) and ends the run in frame 4.
    // A window minimised meanwhile is restored while the loop waits.
    int runWith(const std::vector<WindowEvent>& events) {
        // The sound is updated while the loop waits with the window minimised. Restoring the
        // window there undoes any minimise from the table, so the run can still reach frame 4 and
        // quit.
        sound.onUpdate = [this] { window->restore(); };
        // The events are captured by copy, so the frame callback keeps its own list for the whole
        // run.
        onFrame = [this, events](const engine::UpdateContext& context) {
            if (context.frameNumber == 1) {
                for (const WindowEvent& event : events) {
                    // Minimise and restore act on the fake window itself instead of being queued,
                    // so the window's own state changes as it would for a real window.
                    if (event.type == Type::Minimized) {
                        window->minimize();
                    } else if (event.type == Type::Restored) {
                        window->restore();
                    } else {
                        window->queueEvent(event);
                    }
                }
            } else if (context.frameNumber == 4) {
                // Read at frame 4, after every event from frame 1 has been handled, just before
                // the run is ended.
                raises = window->raiseCount();
                engine.quit(0);
            }
        };
        // Returns the exit code handed to quit. The close cases expect 0 from their own close,
        // without reaching frame 4.
        return run();
    }

    void note(const std::string& line) { record.push_back(line); }
    // The capture suffix is added only while a window exists and holds the mouse. In the capture
    // case a left-up with the right button still held ends in " captured"; the final right-up does
    // not.
    std::string capture() const { return window != nullptr && window->isMouseCaptured() ? " captured" : ""; }

    void onActivate(bool active) { note(active ? "activate 1" : "activate 0"); }
    void onKeyDown(int k) { note("keyDown " + std::to_string(k)); }
    void onKeyRepeat(int k, int count) { note("keyRepeat " + std::to_string(k) + " " + std::to_string(count)); }
    void onKeyUp(int k) { note("keyUp " + std::to_string(k)); }
    // Cast through unsigned char so that bytes above 127 print as 128 to 255, not as negatives.
    // For example, '\xe9' is printed as 233.
    void onChar(char c) { note("char " + std::to_string(static_cast<unsigned char>(c))); }
    void onLeftDown(const engine::Vector2<int>& p) { note("leftDown " + at(p) + capture()); }
    void onLeftUp(const engine::Vector2<int>& p) { note("leftUp " + at(p) + capture()); }
    void onRightDown(const engine::Vector2<int>& p) { note("rightDown " + at(p) + capture()); }
    void onRightUp(const engine::Vector2<int>& p) { note("rightUp " + at(p) + capture()); }
    void onMove(const engine::Vector2<int>& p) { note("move " + at(p)); }
    void onWheel(const engine::Vector2<int>& p, int delta) { note("wheel " + at(p) + " " + std::to_string(delta)); }
    void onDisplayChanged() { note("displayChanged"); }
    void onMinimize() { note("minimize"); }
    void onMaximize() { note("maximize"); }
    void onRestore() { note("restore"); }

    // One line per signal, in firing order, compared whole against a case's expected list.
    std::vector<std::string> record;
    int raises = 0;
};

// raises defaults to 0, so only the notify cases need to give it.
struct InputCase {
    const char* name;
    std::vector<WindowEvent> events;
    std::vector<std::string> expected;
    int raises = 0;
};

// Prints a case by its name alone, so a failing case names itself instead of dumping its event
// vectors.
void PrintTo(const InputCase& c, std::ostream* os) {
    *os << c.name;
}

class InputTableTest : public InputFixture, public testing::WithParamInterface<InputCase> {};

TEST_P(InputTableTest, EventsBecomeTheirSignals) {
    const InputCase& c = GetParam();
    EXPECT_EQ(runWith(c.events), 0);
    EXPECT_EQ(record, c.expected);
    EXPECT_EQ(raises, c.raises);
}

// The screen is 800 by 600 in these cases. A down at (-5, 900) clamps to 0,599 and an up at (801,
// -1) clamps to 799,0. The name generator uses each case's name, so names must stay unique and
// usable as identifiers.
INSTANTIATE_TEST_SUITE_P(
    Table, InputTableTest,
    testing::Values(
        InputCase{
            "PointsAreClampedToTheScreen",
            {pointer(Type::MouseDown, -5, 900), pointer(Type::MouseUp, 801, -1), pointer(Type::MouseMove, 900, -3)},
            {"leftDown 0,599 captured", "leftUp 799,0", "move 799,0"}},
        InputCase{"CaptureLastsWhileAnyButtonIsHeld",
                  {pointer(Type::MouseDown, 10, 10), pointer(Type::MouseDown, 20, 20, MouseButton::Right),
                   pointer(Type::MouseUp, 30, 30), pointer(Type::MouseUp, 40, 40, MouseButton::Right)},
                  {"leftDown 10,10 captured", "rightDown 20,20 captured", "leftUp 30,30 captured", "rightUp 40,40"}},
        InputCase{
            "TheMiddleButtonIsNotTheGames",
            {pointer(Type::MouseDown, 5, 5, MouseButton::Middle), pointer(Type::MouseUp, 5, 5, MouseButton::Middle)},
            {}},
        InputCase{"AHeldKeyGoesDownRepeatsAndComesUp",
                  {key(Type::KeyDown, 'A'), key(Type::KeyDown, 'A', true), key(Type::KeyDown, 'A', true),
                   key(Type::KeyUp, 'A')},
                  {"keyDown 65", "keyRepeat 65 1", "keyRepeat 65 1", "keyUp 65"}},
        InputCase{"SystemKeysAreSwallowed",
                  {key(Type::KeyDown, vk::Menu, false, true), key(Type::KeyDown, 'X', false, true),
                   key(Type::KeyUp, 'X', false, true), key(Type::KeyUp, vk::Menu, false, true),
                   key(Type::KeyDown, vk::F10, false, true)},
                  {}},
        InputCase{"TypedCharactersAreCp1252", {character('a'), character('\xe9')}, {"char 97", "char 233"}},
        InputCase{"TheWheelGivesItsDeltaAtTheClampedPoint",
                  {wheel(120, 10, 20), wheel(-240, 900, 700)},
                  {"wheel 10,20 120", "wheel 799,599 -240"}},
        InputCase{
            "FocusIsActivation", {simple(Type::FocusLost), simple(Type::FocusGained)}, {"activate 0", "activate 1"}},
        InputCase{"MinimisingDeactivatesAndRestoringComesBack",
                  {simple(Type::Minimized)},
                  {"minimize", "activate 0", "restore"}},
        InputCase{"AMinimiseTheWindowHasUndoneAlreadyIsPassedOver",
                  {simple(Type::Minimized), simple(Type::Restored)},
                  {"restore"}},
        InputCase{"MaximisingIsItsOwnSignal", {simple(Type::Maximized)}, {"maximize"}},
        InputCase{"ADisplayChangeIsAnnounced", {simple(Type::DisplayChanged)}, {"displayChanged"}},
        InputCase{"ANotifyRaisesTheWindow", {simple(Type::Notify)}, {}, 1},
        InputCase{"ANotifyRestoresAMinimisedWindowFirst",
                  {simple(Type::Minimized), simple(Type::Notify)},
                  {"minimize", "activate 0", "restore", "restore"},
                  1}),
    [](const testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

// Each parameter is one window event that should close the run by itself.
class ClosingTest : public InputFixture, public testing::WithParamInterface<WindowEvent> {};

TEST_P(ClosingTest, EndsTheRunWithZero) {
    EXPECT_EQ(runWith({GetParam()}), 0);
    // runWith quits only at frame 4. A last frame numbered 3 or lower shows that the close event
    // from frame 1 ended the run first.
    EXPECT_LE(frames.back().frameNumber, 3u) << "the run ended only at its own quit";
}

// Alt+F4 arrives as a system key-down of F4.
INSTANTIATE_TEST_SUITE_P(CloseBoxAndAltF4, ClosingTest,
                         testing::Values(simple(Type::Close), key(Type::KeyDown, vk::F4, false, true)));

TEST_F(InputFixture, AKeyDownReachesEveryListenerThatWasThereWhenTheKeyWentDown) {
    struct Late : sigslot::HasSlots {
        void onKey(int k) { keys.push_back(k); }
        std::vector<int> keys;
    } late;
    // Cuts the late listener during the first key: that key still reaches it, the next one does not.
    struct Cutter : sigslot::HasSlots {
        // Disconnects the other listener while keyDownSignal is still emitting 'Q'.
        void onKey(int) { engine->keyDownSignal.disconnect(other); }
        engine::Engine* engine = nullptr;
        Late* other = nullptr;
    } cutter;
    cutter.engine = &engine;
    cutter.other = &late;
    // The cutter is connected before the late listener, so the cut comes before the late slot
    // would run in that same emission. The test therefore checks that emission uses the listeners
    // present when it began.
    engine.keyDownSignal.connect(&cutter, &Cutter::onKey);
    engine.keyDownSignal.connect(&late, &Late::onKey);
    // Both keys are queued in frame 1. 'W' is emitted after the cut, so it reaches only the
    // cutter.
    runWith({key(Type::KeyDown, 'Q'), key(Type::KeyDown, 'W')});
    EXPECT_EQ(late.keys, std::vector<int>{'Q'});
}

TEST_F(InputFixture, RelativeModeHoldsThePointerAndReportsItsMotionOncePerFrame) {
    struct MotionRecord : sigslot::HasSlots {
        void onMotion(const engine::Vector2<int>& delta) { lines.push_back("motion " + at(delta)); }
        void onDown(int index) { lines.push_back("down " + std::to_string(index)); }
        void onUp(int index) { lines.push_back("up " + std::to_string(index)); }
        std::vector<std::string> lines;
    } motion;
    // Frame 0 places the pointer at 100,50 through the engine's move signal. Frame 1 enters
    // relative mode, which hides and confines the cursor and warps it to the centre, 400,300.
    onFrame = [&](const engine::UpdateContext& context) {
        engine::Mouse* mouse = engine.getMouse();
        switch (context.frameNumber) {
        case 0:
            window->queueEvent(pointer(Type::MouseMove, 100, 50));
            break;
        case 1:
            mouse->motionSignal.connect(&motion, &MotionRecord::onMotion);
            mouse->buttonDownSignal.connect(&motion, &MotionRecord::onDown);
            mouse->buttonUpSignal.connect(&motion, &MotionRecord::onUp);
            EXPECT_TRUE(mouse->beginRelative());
            EXPECT_FALSE(window->isCursorVisible());
            EXPECT_TRUE(window->isMouseConfined());
            EXPECT_EQ(window->warpedTo().x, 400);
            EXPECT_EQ(window->warpedTo().y, 300);
            // Against the centre, a move to 410,295 reports motion 10,-5.
            window->queueEvent(pointer(Type::MouseMove, 410, 295));
            break;
        case 3:
            // The press reports the motion up to it first, and reaches the mouse instead of the engine.
            window->queueEvent(pointer(Type::MouseDown, 402, 300));
            window->queueEvent(pointer(Type::MouseUp, 400, 300));
            break;
        case 5:
            // The release in frame 3 has already cleared button 0.
            EXPECT_FALSE(mouse->isButtonDown(0));
            // Leaving relative mode shows the cursor, frees it, and warps it back to 100,50, where
            // it was before relative mode.
            mouse->endRelative();
            EXPECT_TRUE(window->isCursorVisible());
            EXPECT_FALSE(window->isMouseConfined());
            EXPECT_EQ(window->warpedTo().x, 100);
            EXPECT_EQ(window->warpedTo().y, 50);
            engine.quit(0);
            break;
        default:
            break;
        }
    };
    EXPECT_EQ(run(), 0);
    // Motion, presses and releases go only to the mouse's signals while relative mode is on.
    EXPECT_EQ(motion.lines, (std::vector<std::string>{"motion 10,-5", "motion 2,0", "down 0", "up 0"}));
    // Only the move before relative mode and the move back out reach the engine's signal.
    EXPECT_EQ(record, (std::vector<std::string>{"move 100,50", "move 100,50"}));
}

} // namespace
} // namespace dxdrivertest
