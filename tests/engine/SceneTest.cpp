// The scene: its engine connections and mouse routing with hover, capture, input layers and
// activation, including components that vanish while they are the target.
#include "engine/Scene.h"

#include "engine/ClipPane.h"
#include "engine/UpdateContext.h"
#include "tests/engine/ProbeComponent.h"
#include "tests/support/RecordingDrawContext.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

namespace {

using engine::Ref;
using engine::Vector2;
using enginetest::ProbeComponent;
using Log = std::vector<std::string>;

// Each test starts with an interactive scene holding two 10x10 probes: a at (0,0) and b at (20,0),
// so x 0..9 hits a and x 20..29 hits b.
class SceneTest : public testing::Test {
protected:
    // Members are built in declaration order, so the TestEngine already exists when the Scene is
    // created here and becomes the current scene.
    SceneTest() : scene(new engine::Scene) {
        scene->setInteractive(true);
        a = add("a", 0.0f, 0.0f);
        b = add("b", 20.0f, 0.0f);
    }

    // The frame at the end runs an update pass, which is what applies the position to the bounds;
    // without it the new probe could not be hit by the next event.
    Ref<ProbeComponent> add(const char* name, float x, float y, engine::Container* parent = nullptr) {
        Ref<ProbeComponent> c(new ProbeComponent(name, {0, 0, 10, 10}, &log));
        c->setFlags(engine::kFlagVisible | engine::kFlagInteractive);
        c->setPosition(x, y);
        (parent ? parent : scene.get())->addChild(c.get());
        frame();
        return c;
    }
    void frame() {
        engine::UpdateContext ctx;
        engine.updateSignal.emit(&ctx);
    }
    void move(int x, int y) { engine.mouseMoveSignal.emit(Vector2<int>(x, y)); }
    void click(int x, int y) {
        engine.leftDownSignal.emit(Vector2<int>(x, y));
        engine.leftUpSignal.emit(Vector2<int>(x, y));
    }
    // Returns the log and leaves it empty, so each expectation sees only the events since the
    // previous take.
    Log take() { return std::exchange(log, {}); }

    testsupport::TestEngine engine;
    Log log;
    Ref<engine::Scene> scene;
    Ref<ProbeComponent> a;
    Ref<ProbeComponent> b;
};

// There is no free input and no input layer, so the click reaches no one and the event records no
// buttons.
TEST_F(SceneTest, NothingTakesInputUntilAllowed) {
    EXPECT_EQ(engine::Scene::getCurrentScene(), scene.get());
    click(5, 5);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(scene->getEvent().buttons, 0);
}

TEST_F(SceneTest, HoverLeavesBeforeEnteringAndEventsCarryParentCoordinates) {
    scene->setFreeInput(true);
    move(5, 5);
    // Moving from a to b logs a's leave before b's enter; b is a direct child of the scene, so its
    // local point equals the scene point (25,6).
    move(25, 6);
    EXPECT_EQ(take(), (Log{"a:enter", "a:move", "a:leave", "b:enter", "b:move"}));
    EXPECT_EQ(b->lastLocal, (Vector2<float>(25.0f, 6.0f)));
    EXPECT_EQ(scene->getHover(), b.get());

    engine.rightDownSignal.emit(Vector2<int>(25, 6));
    EXPECT_EQ(scene->getEvent().buttons, engine::MouseEvent::kRight);
    engine.rightUpSignal.emit(Vector2<int>(25, 6));
    EXPECT_EQ(take(), (Log{"b:rdown", "b:rup"}));

    // Edges are half-open; outside everything the hover is left.
    move(30, 5);
    // x = 30 is b's right edge (20 + 10), which lies outside because the edges are half-open.
    EXPECT_EQ(take(), Log{"b:leave"});
    EXPECT_EQ(scene->getEvent().target, nullptr);
}

TEST_F(SceneTest, InvisibleComponentsAnswerOnlyWhenMarkedHitTestable) {
    scene->setFreeInput(true);
    Ref<ProbeComponent> ghost = add("ghost", 40.0f, 0.0f);
    ghost->suppressedFlags = engine::kFlagVisible;
    move(45, 5);
    EXPECT_TRUE(take().empty());
    // Once the probe is marked hit-testable while invisible, the same point now reaches it.
    ghost->setFlags(engine::kFlagHitInvisible);
    move(45, 5);
    EXPECT_EQ(take(), (Log{"ghost:enter", "ghost:move"}));
}

TEST_F(SceneTest, CapturedComponentGetsEverythingInItsOwnCoordinates) {
    scene->setFreeInput(true);
    // The panel at (100,100) puts the knob's origin at (110,110) in scene space, and the move to
    // (115,115) hovers the knob before it is captured.
    Ref<engine::Container> panel(new engine::Container);
    scene->addChild(panel.get());
    panel->setPosition(100.0f, 100.0f);
    Ref<ProbeComponent> knob = add("knob", 10.0f, 10.0f, panel.get());
    move(115, 115);
    scene->setCapture(knob.get());
    take();

    // The capture takes the press even over b; the hover leaves the knob but b gets no enter, and
    // the local point is (25-110, 5-110) = (-85,-105).
    engine.leftDownSignal.emit(Vector2<int>(25, 5)); // over b
    EXPECT_EQ(take(), (Log{"knob:leave", "knob:down"}));
    EXPECT_EQ(knob->lastLocal, (Vector2<float>(25.0f - 110.0f, 5.0f - 110.0f)));
    EXPECT_EQ(scene->getEvent().buttons, engine::MouseEvent::kLeft);

    // A capture that stops taking input is let go at the next event.
    knob->setInteractive(false);
    // The capture is dropped at this event because the knob no longer takes input, and normal
    // routing then enters b.
    move(25, 5);
    EXPECT_EQ(scene->getCapture(), nullptr);
    EXPECT_EQ(take(), (Log{"b:enter", "b:move"}));
}

// menu sits in the lower layer and a and b in the pushed one; hud is always allowed. The
// description lists the top layer first, marks b as disabled, and holds literal backslash-n pairs
// rather than line breaks.
TEST_F(SceneTest, OnlyTheTopLayerAndTheAlwaysAllowedTakeInput) {
    Ref<ProbeComponent> menu = add("menu", 0.0f, 20.0f);
    Ref<ProbeComponent> hud = add("hud", 20.0f, 20.0f);
    scene->addToInputLayer(menu.get());
    scene->pushInputLayer();
    scene->addToInputLayer(a.get());
    scene->addToInputLayer(b.get());
    scene->addAlwaysAllowed(hud.get());
    b->setInteractive(false);
    scene->updateInputDescription();
    EXPECT_EQ(scene->getInputDescription(), "input stack:\\na,b(disabled)\\nmenu\\n-------------\\n"
                                            "always allowed:\\nhud\\n");
    b->setInteractive(true);

    move(5, 5);
    move(5, 25); // menu is in a lower layer: no target, a is left
    EXPECT_EQ(take(), (Log{"a:enter", "a:move", "a:leave"}));
    EXPECT_EQ(scene->getHover(), nullptr);

    // hud is not in any layer but is always allowed, so it takes the click; with only-stack on,
    // the second click reaches only its leave.
    click(25, 25);
    EXPECT_EQ(take(), (Log{"hud:enter", "hud:down", "hud:up"}));
    scene->setOnlyStack(true);
    click(25, 25);
    EXPECT_EQ(take(), Log{"hud:leave"});
    scene->setOnlyStack(false);

    // Dropping the only member of the lower layer drops that layer; the top one stays on top.
    scene->removeFromInput(menu.get());
    EXPECT_EQ(scene->getInputLayerCount(), 1);
    scene->addToInputLayer(a.get()); // already on top: stays there
    EXPECT_EQ(scene->getInputLayerCount(), 1);
    scene->removeFromInput(a.get());
    scene->removeFromInput(b.get());
    EXPECT_EQ(scene->getInputLayerCount(), 0);
    // removeFromInput refreshed the description on its own, with no call to
    // updateInputDescription, leaving only the always-allowed list.
    EXPECT_EQ(scene->getInputDescription(), "always allowed:\\nhud\\n");

    scene->setFreeInput(true);
    scene->updateInputDescription();
    EXPECT_EQ(scene->getInputDescription(), "free input");
}

// Losing activation sends cancel to the component under the pointer and clears the hover, but the
// capture survives.
TEST_F(SceneTest, LosingActivationCancelsAndSilencesUntilRegained) {
    scene->setFreeInput(true);
    move(5, 5);
    scene->setCapture(a.get());
    take();
    engine.activateSignal.emit(false);
    EXPECT_EQ(take(), Log{"a:cancel"});
    EXPECT_EQ(scene->getHover(), nullptr);
    EXPECT_EQ(scene->getCapture(), a.get());

    engine.activateSignal.emit(false); // already inactive: no second cancel
    move(5, 5);
    click(25, 5);
    EXPECT_TRUE(take().empty());

    // Only after activation returns and the capture is released does routing reach b again.
    engine.activateSignal.emit(true);
    scene->setCapture(nullptr);
    move(25, 5);
    EXPECT_EQ(take(), (Log{"b:enter", "b:move"}));
}

// The wheel event reaches a as a move, and the -120 delta a saw is still there after a plain move.
TEST_F(SceneTest, WheelArrivesAsAMoveAndItsDeltaStays) {
    scene->setFreeInput(true);
    engine.wheelSignal.emit(Vector2<int>(5, 5), -120);
    EXPECT_EQ(a->lastWheel, -120);
    move(6, 6);
    EXPECT_EQ(a->lastWheel, -120);
    EXPECT_EQ(take(), (Log{"a:enter", "a:move", "a:move"}));
}

// A non-interactive scene empties its description and ignores update, click and wheel routing; a
// captured component still receives the wheel.
TEST_F(SceneTest, SwitchedOffSceneKeepsOnlyActivationAndWheel) {
    scene->setFreeInput(true);
    scene->setInteractive(false);
    EXPECT_EQ(scene->getInputDescription(), "");
    engine::UpdateContext ctx;
    a->setPosition(50.0f, 50.0f);
    engine.updateSignal.emit(&ctx);
    // The bounds keep the old position because the position is applied only by an update pass.
    EXPECT_EQ(a->getBounds().left, 0.0f); // no update pass ran
    click(25, 5);
    engine.wheelSignal.emit(Vector2<int>(25, 5), 1);
    EXPECT_TRUE(take().empty());

    scene->setCapture(b.get());
    engine.wheelSignal.emit(Vector2<int>(5, 5), 2);
    EXPECT_EQ(b->lastWheel, 2);
}

// Drawing does not depend on input settings: the tree is drawn in child order, a then b.
TEST_F(SceneTest, DrawSignalDrawsTheTree) {
    Ref<testsupport::RecordingDrawContext> ctx(new testsupport::RecordingDrawContext);
    engine.drawSignal.emit(ctx.get());
    EXPECT_EQ(take(), (Log{"a:draw", "b:draw"}));
}

// Once a is removed and its Ref cleared, only the hover keeps it alive; the next move drops the
// hover, destroying a before b's enter, and no leave is sent to a.
TEST_F(SceneTest, HoveredComponentThatLeftTheTreeIsDroppedSilently) {
    scene->setFreeInput(true);
    move(5, 5);
    take();
    bool gone = false;
    a->onDestroy = [&] { gone = true; };
    scene->removeChild(a.get());
    a = nullptr; // the scene's hover is the only reference left
    EXPECT_FALSE(gone);
    move(25, 5);
    EXPECT_TRUE(gone);
    EXPECT_EQ(take(), (Log{"b:enter", "b:move"}));
}

// The capture is the only route to the probe; its handler releases the capture and removes it from
// the tree on button up. gone stays false inside that call, so the scene keeps the target alive
// until dispatch returns.
TEST_F(SceneTest, TargetDroppedByItsOwnHandlerLivesUntilTheCallReturns) {
    scene->setFreeInput(true);
    ProbeComponent* raw = a.get();
    a = nullptr; // the tree holds it
    scene->setCapture(raw);
    bool gone = false;
    raw->onDestroy = [&] { gone = true; };
    raw->onMouse = [&] {
        if (scene->getEvent().buttons == 0) { // on button up: release and leave the tree
            scene->setCapture(nullptr);
            scene->removeChild(raw);
            EXPECT_FALSE(gone);
        }
    };
    click(25, 5); // pointer elsewhere: the capture is the only route to it
    EXPECT_TRUE(gone);
    EXPECT_EQ(take(), (Log{"a:down", "a:up"}));
}

// dialog sits in both layers and the always-allowed set; when its last Ref ends at the block's
// close, it leaves all of them. The top layer held only dialog and disappears, leaving one layer
// containing a, and the description is already current.
TEST_F(SceneTest, DestroyedComponentsLeaveTheInputSets) {
    {
        Ref<ProbeComponent> dialog = add("dialog", 0.0f, 40.0f);
        scene->addToInputLayer(dialog.get());
        scene->addAlwaysAllowed(dialog.get());
        scene->addToInputLayer(a.get());
        scene->pushInputLayer();
        scene->addToInputLayer(dialog.get());
        scene->removeChild(dialog.get());
    }
    EXPECT_EQ(scene->getInputLayerCount(), 1);
    EXPECT_EQ(scene->getInputDescription(), "input stack:\\na\\n");
    scene->updateInputDescription();
    EXPECT_EQ(scene->getInputDescription(), "input stack:\\na\\n");
}

TEST_F(SceneTest, ClicksReachOnlyWhatAClipPaneShows) {
    scene->setFreeInput(true);
    Ref<engine::Container> holder(new engine::Container);
    Ref<engine::ClipPane> pane(new engine::ClipPane);
    scene->addChild(holder.get());
    holder->addChild(pane.get());
    holder->setPosition(100.0f, 100.0f);
    pane->setPosition(10.0f, 20.0f);
    pane->setLocalBounds(0.0f, 0.0f, 100.0f, 50.0f);
    Ref<ProbeComponent> content(new ProbeComponent("content", {0, 0, 500, 500}, &log));
    content->setFlags(engine::kFlagVisible | engine::kFlagInteractive);
    pane->addChild(content.get());
    frame();
    struct Click {
        int x;
        int y;
        bool hits;
    };
    const auto check = [&](std::initializer_list<Click> clicks) {
        for (const Click& c : clicks) {
            click(c.x, c.y);
            EXPECT_EQ(scene->getHover(), c.hits ? content.get() : nullptr) << c.x << "," << c.y;
            take();
        }
    };
    // With the holder at (100,100), the pane's scene area is (110,120) to (210,170): the top-left
    // corner hits, x = 215 and y = 175 fall outside, and (300,300) is covered by the content but
    // clipped.
    EXPECT_EQ(pane->getBounds(), (engine::Rect<float>(10, 20, 110, 70)));
    // The pane shows (110, 120) to (210, 170) of the scene.
    check({{150, 140, true}, {110, 120, true}, {300, 300, false}, {215, 140, false}, {150, 175, false}});

    // A larger area is taken into the containers above at the next frame.
    pane->setLocalBounds(0.0f, 0.0f, 200.0f, 100.0f);
    // After the frame the pane covers scene x 110..310 and y 120..220, so (300,200) hits and
    // (315,200) does not.
    frame();
    check({{300, 200, true}, {315, 200, false}});

    // Moving the container moves the clip rectangle with it.
    holder->setPosition(0.0f, 40.0f);
    // The holder now at (0,40) moves the clip to (10,60)-(210,160), so (300,200) is no longer
    // shown.
    frame();
    EXPECT_EQ(pane->getClipRect(), (engine::Rect<float>(10, 60, 210, 160)));
    check({{15, 65, true}, {150, 140, true}, {300, 200, false}});
}

// Destroying the current scene sets the current one to nullptr even though first still exists; the
// emit afterwards shows nothing still reaches the destroyed scene.
TEST(SceneLifetimeTest, DestroyingTheSceneClearsTheCurrentOne) {
    testsupport::TestEngine engine;
    Ref<engine::Scene> first(new engine::Scene);
    {
        Ref<engine::Scene> second(new engine::Scene);
        EXPECT_EQ(engine::Scene::getCurrentScene(), second.get());
        second->setInteractive(true);
    }
    EXPECT_EQ(engine::Scene::getCurrentScene(), nullptr);
    engine::UpdateContext ctx;
    engine.updateSignal.emit(&ctx); // the destroyed scene's connections are gone
}

} // namespace
