// Buttons, check boxes and combo buttons driven through the scene with synthetic mouse events: the
// state machine as a table of event sequences, the scale animation, the pulse, disabling, the
// frames of each look, and listeners that drop the button or its screen while they are told.
#include "engine/Image.h"
#include "engine/MouseEvent.h"
#include "engine/Selector.h"
#include "tests/tools/WidgetFixture.h"
#include "tools/CheckBox.h"
#include "tools/ComboButton.h"
#include "tools/ImageButton.h"
#include "tools/TextButton.h"
#include "tools/TextItem.h"

#include <string>
#include <vector>

namespace toolstest {
namespace {

using engine::Ref;

// Drives real buttons through the scene with the fixture's moveTo, press, release, frame and key,
// then reads their state, scale, opacity, frames, capture and the signals collected in
// m_buttonSignals. imageButton places a 20 x 20 button at (10, 10), so (15, 15) is inside it and
// points such as (100, 15), (200, 200) or (300, 300) are outside. Tests that loop over cases first
// clear the scene and move the pointer away, so hover left over from one case does not carry into
// the next. ClickCounter and Dropper are listeners connected to the buttons' and screen's signals,
// and the test checks what they saw.
class ButtonTest : public WidgetFixture {
protected:
    // A 20 x 20 image button at 10, 10 in the scene.
    Ref<ImageButton> imageButton() {
        // Only the up image is given, which is enough to set up the frames.
        const Ref<ImageButton> button(new ImageButton());
        button->setImages(picture("up.png", 20, 20, 0xff0000ff).get(), nullptr, nullptr);
        button->setPosition(10.0f, 10.0f);
        place(button.get());
        return button;
    }
};

// Counts clicks and, for a check box, records its checked value at the moment it is told. This
// shows whether the box toggled before its listeners ran.
struct ClickCounter : sigslot::HasSlots {
    void onClick(ButtonBase* button) {
        ++clicks;
        if (auto* box = dynamic_cast<CheckBox*>(button)) {
            seen.push_back(box->isChecked());
        }
    }
    int clicks = 0;
    std::vector<bool> seen;
};

// In the table, going by the expectations, state 0 is up, 1 is over, 3 is pressed with the pointer
// over the button and 2 is pressed with the pointer outside it. A click is counted only when the
// release comes in state 3.
TEST_F(ButtonTest, EventSequencesGiveStatesClicksAndOverOutSignals) {
    // 'e' moves in, 'l' moves out, 'd' and 'u' press and release where the pointer is.
    struct Case {
        const char* name;
        const char* events;
        bool disabled;
        std::vector<int> states;
        int clicks;
        std::vector<std::string> signals;
    };
    // Leaving while pressed sends no "out" at once. It comes only if the release happens outside,
    // as in the second case.
    const Case cases[] = {
        {"press, leave, return, release", "edleu", false, {1, 3, 2, 3, 1}, 1, {"over"}},
        {"press, leave, release outside", "edlu", false, {1, 3, 2, 0}, 0, {"over", "out"}},
        {"hover and leave", "el", false, {1, 0}, 0, {"over", "out"}},
        {"two clicks", "edudu", false, {1, 3, 1, 3, 1}, 2, {"over"}},
        {"release without press", "eu", false, {1, 1}, 0, {"over"}},
        {"disabled", "edul", true, {0, 0, 0, 0}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty scene with the pointer away, so the new button begins up
        // with no hover.
        m_scene->removeAllChildren();
        moveTo(300, 300);
        m_buttonSignals.clear();
        const Ref<ImageButton> button = imageButton();
        if (c.disabled) {
            button->disable();
        }
        ClickCounter counter;
        button->clickedSignal.connect(&counter, &ClickCounter::onClick);
        // The pointer's current x, so that 'd' and 'u' press and release where the last move left
        // it. It starts at 300 to match the reset move.
        int x = 300;
        std::vector<int> states;
        for (const char* e = c.events; *e; ++e) {
            switch (*e) {
            case 'e':
                x = 15;
                moveTo(x, 15);
                break;
            case 'l':
                x = 100;
                moveTo(x, 15);
                break;
            case 'd':
                press(x, 15);
                break;
            // Every other letter in the table is 'u'.
            default:
                release(x, 15);
                break;
            }
            states.push_back(button->getState());
        }
        EXPECT_EQ(states, c.states);
        EXPECT_EQ(counter.clicks, c.clicks);
        EXPECT_EQ(m_buttonSignals, c.signals);
        // Every case, including a release outside, must leave no capture behind.
        EXPECT_EQ(m_scene->getCapture(), nullptr);
    }
}

TEST_F(ButtonTest, PressWithoutEnterDoesNothingAndCancelDropsCapture) {
    const Ref<ImageButton> button = imageButton();
    engine::MouseEvent event;
    event.scene = m_scene.get();
    // A press sent straight to the button, with no enter before it, leaves it up.
    button->onMouseDown(event);
    EXPECT_EQ(button->getState(), ButtonBase::kStateUp);
    moveTo(15, 15);
    press(15, 15);
    ASSERT_EQ(m_scene->getCapture(), button.get());
    m_buttonSignals.clear();
    // Losing activation while pressed cancels the press: the button goes up, drops capture and
    // sends "out".
    m_engine.activateSignal.emit(false);
    EXPECT_EQ(button->getState(), ButtonBase::kStateUp);
    EXPECT_EQ(m_scene->getCapture(), nullptr);
    EXPECT_EQ(m_buttonSignals, std::vector<std::string>{"out"});
}

// With over scale 2 and a scale time of 1 s, half a second of hover reaches 1.5. Leaving then
// shrinks from 1.5 at the same rate, so 0.1 s gives 1.4, and a further full second settles at 1.0.
TEST_F(ButtonTest, InterruptedGrowShrinksFromTheScaleReached) {
    const Ref<ImageButton> button = imageButton();
    button->setOverScale(2.0f, 2.0f);
    button->setScaleTime(1.0f);
    moveTo(15, 15);
    frame(0.5f);
    EXPECT_FLOAT_EQ(button->getScale().x, 1.5f);
    moveTo(200, 200);
    frame(0.1f);
    EXPECT_FLOAT_EQ(button->getScale().x, 1.4f);
    frame(1.0f);
    EXPECT_FLOAT_EQ(button->getScale().x, 1.0f);
    EXPECT_EQ(button->getScalePhase(), ButtonBase::kScaleUp);
}

// The over scale multiplies the base scale: (2, 1) times (1.5, 1.5) gives (3, 1.5). With a scale
// time of zero or less, one 0.01 s frame already reaches the target, both growing and shrinking.
TEST_F(ButtonTest, ScaleTimeOfZeroOrLessJumpsToTheTarget) {
    for (const float time : {0.0f, -1.0f}) {
        SCOPED_TRACE(time);
        m_scene->removeAllChildren();
        moveTo(300, 300);
        const Ref<ImageButton> button = imageButton();
        button->setBaseScale(2.0f, 1.0f);
        button->setOverScale(1.5f, 1.5f);
        button->setScaleTime(time);
        moveTo(15, 15);
        frame(0.01f);
        EXPECT_FLOAT_EQ(button->getScale().x, 3.0f);
        EXPECT_FLOAT_EQ(button->getScale().y, 1.5f);
        moveTo(300, 300);
        frame(0.01f);
        EXPECT_FLOAT_EQ(button->getScale().x, 2.0f);
    }
}

// With a period of 1, the opacity falls by 1 per second from 1 to 0 over 0.5 + 0.25 + 0.25 s, then
// rises, giving 0.25 after another 0.25 s and 0.75 after 0.5 s more. Setting the same period again
// in the middle leaves the fall running.
TEST_F(ButtonTest, PulseRunsOnlyWithAPositivePeriodAndTheSamePeriodDoesNotRestartIt) {
    const Ref<TextButton> button(new TextButton());
    button->setFonts(nullptr, nullptr, nullptr);
    place(button.get());
    button->setPulsePeriod(0.0f);
    frame(0.25f);
    EXPECT_FALSE(button->isPulseOn());
    EXPECT_FLOAT_EQ(button->getOpacity(), 1.0f);
    button->setPulsePeriod(1.0f);
    frame(0.5f);
    EXPECT_FLOAT_EQ(button->getOpacity(), 0.5f);
    button->setPulsePeriod(1.0f);
    frame(0.25f);
    EXPECT_FLOAT_EQ(button->getOpacity(), 0.25f);
    frame(0.25f); // the half ends: the look turns back
    frame(0.25f);
    EXPECT_FLOAT_EQ(button->getOpacity(), 0.25f);
    frame(0.5f);
    EXPECT_FLOAT_EQ(button->getOpacity(), 0.75f);
}

// Disabling hides the button through suppressedFlags, and hover does not find it. A fresh move
// after enable is what puts it in the over state.
TEST_F(ButtonTest, DisabledButtonIsHiddenAndInertUntilEnabled) {
    const Ref<ImageButton> button = imageButton();
    button->disable();
    EXPECT_NE(button->suppressedFlags & engine::kFlagVisible, 0u);
    moveTo(15, 15);
    EXPECT_EQ(button->getState(), ButtonBase::kStateUp);
    EXPECT_EQ(m_scene->getHover(), nullptr);
    button->enable();
    moveTo(16, 16);
    EXPECT_EQ(button->getState(), ButtonBase::kStateOver);
}

// Going by the table: a missing over frame is the up image in colour mode 2 with red 0.3. A
// missing active frame reuses the over image when there is one; otherwise it is the up image in
// mode 2 with red 0.4.
TEST_F(ButtonTest, ImageButtonFramesBrightenTheMissingLooks) {
    struct Case {
        bool over;
        bool active;
        // frame -> (colour mode, red of the colour, surface name)
        int modes[3];
        float reds[3];
        const char* names[3];
    };
    const Case cases[] = {
        {false, false, {0, 2, 2}, {1.0f, 0.3f, 0.4f}, {"a.png", "a.png", "a.png"}},
        {true, false, {0, 0, 0}, {1.0f, 1.0f, 1.0f}, {"a.png", "b.png", "b.png"}},
        {true, true, {0, 0, 0}, {1.0f, 1.0f, 1.0f}, {"a.png", "b.png", "c.png"}},
        {false, true, {0, 2, 0}, {1.0f, 0.3f, 1.0f}, {"a.png", "a.png", "c.png"}},
    };
    const Ref<engine::Surface> a = picture("a.png", 4, 4, 0xff000080);
    const Ref<engine::Surface> b = picture("b.png", 4, 4, 0xff008000);
    const Ref<engine::Surface> c = picture("c.png", 4, 4, 0xff800000);
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "over " << k.over << " active " << k.active);
        const Ref<ImageButton> button(new ImageButton());
        ASSERT_TRUE(button->setImages(a.get(), k.over ? b.get() : nullptr, k.active ? c.get() : nullptr));
        engine::Selector* frames = button->getFrames();
        ASSERT_EQ(frames->getChildCount(), 3);
        for (int i = 0; i < 3; ++i) {
            auto* image = dynamic_cast<engine::Image*>(frames->getChild(i));
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->getColorMode(), k.modes[i]) << "frame " << i;
            EXPECT_FLOAT_EQ(image->getColor().r, k.reds[i]) << "frame " << i;
            EXPECT_EQ(image->getSurface()->getName(), k.names[i]) << "frame " << i;
        }
    }
    // Without an up image, setImages fails and builds no frames at all.
    const Ref<ImageButton> refused(new ImageButton());
    EXPECT_FALSE(refused->setImages(nullptr, b.get(), c.get()));
    EXPECT_EQ(refused->getFrames(), nullptr);
}

// Frames, going by the steps: 0 off, 1 off and hovered, 2 on, 3 on and hovered. The first
// setImages fails with only the off image given, and the second succeeds without the fourth image.
TEST_F(ButtonTest, CheckBoxShowsFourFramesAndTogglesBeforeTellingListeners) {
    const Ref<engine::Surface> off = picture("off.png", 20, 20, 0xff000080);
    const Ref<engine::Surface> offOver = picture("offover.png", 20, 20, 0xff0000ff);
    const Ref<engine::Surface> on = picture("on.png", 20, 20, 0xff008000);
    const Ref<CheckBox> box(new CheckBox());
    EXPECT_FALSE(box->setImages(off.get(), nullptr, nullptr, nullptr));
    ASSERT_TRUE(box->setImages(off.get(), offOver.get(), on.get(), nullptr));
    box->setPosition(10.0f, 10.0f);
    place(box.get());
    ClickCounter counter;
    box->clickedSignal.connect(&counter, &ClickCounter::onClick);
    struct Step {
        char event; // 'e' enter, 'l' leave, 'c' press and release, 's' setChecked(true), 'r' setChecked(false)
        int frame;
    };
    // Trace: enter gives 1; a click toggles on while hovered, giving 3; leave gives 2;
    // setChecked(false) gives 0; setChecked(true) gives 2; enter gives 3; a click toggles off,
    // giving 1; leave gives 0.
    const Step steps[] = {{'e', 1}, {'c', 3}, {'l', 2}, {'r', 0}, {'s', 2}, {'e', 3}, {'c', 1}, {'l', 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.event);
        switch (s.event) {
        case 'e':
            moveTo(15, 15);
            break;
        case 'l':
            moveTo(200, 15);
            break;
        case 'c':
            press(15, 15);
            release(15, 15);
            break;
        case 's':
            box->setChecked(true);
            break;
        default:
            box->setChecked(false);
            break;
        }
        EXPECT_EQ(box->getFrames()->getCurrent(), s.frame);
    }
    // Listeners saw the toggled value; setChecked told nobody.
    EXPECT_EQ(counter.seen, (std::vector<bool>{true, false}));
    // Without an over image the checked frame is shown hovered too.
    auto* checkedOver = dynamic_cast<engine::Image*>(box->getFrames()->getChild(3));
    EXPECT_EQ(checkedOver->getSurface(), on.get());
    EXPECT_EQ(box->getClassName(), "Checkbox");
}

// Each case gives images, fonts or both. When there are no images, the frames report -1 as current
// in every state.
TEST_F(ButtonTest, ComboButtonSwitchesOnlyTheLooksItHas) {
    const Ref<engine::Surface> up = picture("cu.png", 30, 10, 0xff000080);
    const Ref<engine::Font> font(new engine::Font(&m_engine));
    struct Case {
        bool images;
        bool fonts;
    };
    for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << "images " << c.images << " fonts " << c.fonts);
        m_scene->removeAllChildren();
        moveTo(300, 300);
        const Ref<ComboButton> button(new ComboButton());
        button->clearContents();
        button->setFonts(c.fonts ? font.get() : nullptr, nullptr, nullptr);
        button->setString("Go");
        button->setColors(engine::Color(1, 0, 0, 1), engine::Color(0, 1, 0, 1), engine::Color(0, 0, 1, 1));
        button->setImages(c.images ? up.get() : nullptr, nullptr, nullptr);
        button->setLocalBounds(10.0f, 10.0f, 40.0f, 20.0f);
        place(button.get());
        // hasImages and hasFonts follow exactly which of the two were given non-null.
        EXPECT_EQ(button->hasImages(), c.images);
        EXPECT_EQ(button->hasFonts(), c.fonts);
        moveTo(15, 15);
        ASSERT_EQ(button->getState(), ButtonBase::kStateOver);
        EXPECT_EQ(button->getFrames()->getCurrent(), c.images ? 1 : -1);
        EXPECT_FLOAT_EQ(button->getTextItem()->getColor().g, c.fonts ? 1.0f : 1.0f);
        // With fonts, the text turns to the over colour (0, 1, 0) on hover. Without fonts, the
        // expected colour has red, green and blue at 1 in every state read here.
        EXPECT_FLOAT_EQ(button->getTextItem()->getColor().r, c.fonts ? 0.0f : 1.0f);
        press(15, 15);
        EXPECT_EQ(button->getFrames()->getCurrent(), c.images ? 2 : -1);
        EXPECT_FLOAT_EQ(button->getTextItem()->getColor().b, 1.0f);
        release(15, 15);
        EXPECT_EQ(button->getString(), "Go");
    }
}

// The hit area is the local bounds from (10, 20) to (110, 60), with the right edge excluded. The
// image is fully transparent, so hits do not depend on its pixels.
TEST_F(ButtonTest, ComboButtonIsHitAnywhereInItsHitRectangleAndItsInputOffBitStillAnswers) {
    const Ref<ComboButton> button(new ComboButton());
    button->clearContents();
    button->setImages(picture("cu.png", 30, 10, 0x00000000).get(), nullptr, nullptr);
    button->setLocalBounds(10.0f, 20.0f, 110.0f, 60.0f);
    place(button.get());
    engine::Vector2<float> inside(109.0f, 59.0f);
    engine::Vector2<float> edge(110.0f, 30.0f);
    EXPECT_EQ(button->hitTest(engine::kFlagVisible | engine::kFlagInteractive, inside), button.get());
    EXPECT_EQ(button->hitTest(engine::kFlagVisible, edge), nullptr);
    button->setInteractive(false);
    // With interactive off, a direct hitTest still returns the button, yet moving the pointer over
    // it leaves it up.
    EXPECT_EQ(button->hitTest(engine::kFlagVisible | engine::kFlagInteractive, inside), button.get());
    moveTo(50, 30);
    EXPECT_EQ(button->getState(), ButtonBase::kStateUp);
}

// A locked button over its unlocked twin at the same place, as a menu lays them out: while the one on top is
// hidden, clicks reach the one under it, and a hidden button answers only a search for the hit-while-invisible
// flag when it carries that flag.
TEST_F(ButtonTest, HiddenComboButtonLeavesTheClickToTheButtonUnderIt) {
    // Both buttons sit at (10, 10). The one placed second is on top and is called over.
    const Ref<engine::Surface> up = picture("cu.png", 30, 10, 0xff000080);
    Ref<ComboButton> buttons[2];
    ClickCounter counters[2];
    for (int i = 0; i < 2; ++i) {
        buttons[i] = Ref<ComboButton>(new ComboButton());
        buttons[i]->clearContents();
        buttons[i]->setImages(up.get(), nullptr, nullptr);
        buttons[i]->setPosition(10.0f, 10.0f);
        buttons[i]->clickedSignal.connect(&counters[i], &ClickCounter::onClick);
        place(buttons[i].get());
    }
    ComboButton& under = *buttons[0];
    ComboButton& over = *buttons[1];
    // Each click ends with the pointer away, so the next click starts with a fresh enter.
    const auto click = [this] {
        moveTo(15, 15);
        press(15, 15);
        release(15, 15);
        moveTo(300, 300);
    };
    engine::setShown(&over, false);
    click();
    EXPECT_EQ(counters[0].clicks, 1);
    EXPECT_EQ(counters[1].clicks, 0);

    engine::Vector2<float> point(15.0f, 15.0f);
    const uint32_t invisibleSearch = engine::kFlagInteractive | engine::kFlagHitInvisible;
    // While hidden, over answers no search for visible targets. It answers a search for the
    // hit-invisible flag only after it carries that flag itself.
    EXPECT_EQ(over.hitTest(engine::kFlagVisible | engine::kFlagInteractive | engine::kFlagHasOpacity, point), nullptr);
    EXPECT_EQ(over.hitTest(invisibleSearch, point), nullptr);
    over.setFlags(engine::kFlagHitInvisible);
    EXPECT_EQ(over.hitTest(invisibleSearch, point), &over);

    engine::setShown(&over, true);
    click();
    EXPECT_EQ(counters[0].clicks, 1);
    EXPECT_EQ(counters[1].clicks, 1);
    // Once over is shown again it takes the click, and the button under it is left up.
    EXPECT_EQ(under.getState(), ButtonBase::kStateUp);
}

// A screen whose listener lets go of the screen (and with it the button) while it is told.
struct Dropper : sigslot::HasSlots {
    // Removes the screen from the scene and drops the last reference the test holds, while the
    // screen is still telling its listeners.
    void onAction(const std::string& action) {
        actions.push_back(action);
        scene->removeChild(layout.get());
        layout = nullptr;
    }
    engine::Scene* scene = nullptr;
    Ref<ScreenLayout> layout;
    std::vector<std::string> actions;
};

TEST_F(ButtonTest, ListenerMayReleaseTheScreenAndButtonDuringAClickOrKeyAction) {
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "key action" : "click");
        moveTo(300, 300);
        Dropper dropper;
        dropper.scene = m_scene.get();
        dropper.layout = new ScreenLayout();
        {
            // The button's Ref ends with the block, so the test itself holds no reference to the
            // button when the listener drops the screen.
            const Ref<ImageButton> button(new ImageButton());
            button->setImages(picture("up.png", 20, 20, 0xff0000ff).get(), nullptr, nullptr);
            button->setPosition(10.0f, 10.0f);
            dropper.layout->addChild(button.get());
            dropper.layout->registerButtonAction(button.get(), "b", "go");
            dropper.layout->addKeyAction(81, "quit");
            dropper.layout->setInteractive(true);
        }
        dropper.layout->actionSignal.connect(&dropper, &Dropper::onAction);
        place(dropper.layout.get());
        if (byKey) {
            // Key 81 was mapped to "quit" above, so this sends the key action instead of a click.
            key(81);
        } else {
            moveTo(15, 15);
            press(15, 15);
            release(15, 15);
        }
        EXPECT_EQ(dropper.actions, std::vector<std::string>{byKey ? "quit" : "go"});
        // Null shows that the listener ran to its end, and the button and screen code that called
        // it went on without touching them again.
        EXPECT_EQ(dropper.layout, nullptr);
        moveTo(300, 300);
    }
}

} // namespace
} // namespace toolstest
