// The cell image layers and their stacks: view modes by substring with antimodes, view groups with exclusions,
// "not_" and and/or, frames from the cell's angle, the scale pulse, effects, delays, autohide, pointing at the
// path-length meter, and which nodes a stack keeps attached in which order.
#include "game/board/CellImageLayer.h"

#include "data/classes/CellClass.h"
#include "engine/Container.h"
#include "engine/Ref.h"
#include "game/board/CellImageLayerStack.h"
#include "tests/support/FakeVelmarisApp.h"
#include "tests/support/TestEngine.h"
#include "tests/support/game/FakeGameAppServices.h"
#include "tests/support/game/FakeGameCell.h"
#include "tests/support/game/FakeGameLevel.h"
#include "tests/support/game/FakeGameScene.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// One half turn in radians; the angle rows below build full turns as 2 * kHalfTurn and a twelfth
// of a turn as 2 * kHalfTurn / 12.
constexpr float kHalfTurn = 3.14159265f;

// Builds a std::set from string literals so the case tables can list names inline; a repeated
// literal collapses into one entry.
std::set<std::string> nameSet(std::initializer_list<const char*> list) {
    return std::set<std::string>(list.begin(), list.end());
}

// Copies the names one by one into the SortedNames type that the descriptor's viewModes,
// viewAntimodes and viewGroups fields are assigned from.
SortedNames sorted(const std::set<std::string>& names) {
    SortedNames out;
    for (const std::string& name : names) {
        out.insert(name);
    }
    return out;
}

// Each test gets a test engine, fake app services, a fake scene, a fake app built over that scene,
// and one parent container that make() attaches every layer's node to.
class CellImageLayerTest : public testing::Test {
protected:
    // A description of a static layer with something to show by default (an effect the fake services lack).
    engine::Ref<CellImageLayerDesc> desc(const std::string& name) {
        engine::Ref<CellImageLayerDesc> d(new CellImageLayerDesc());
        d->name = name;
        // "__all" matches every view mode, as the first mode case shows, so a layer from desc()
        // appears in any mode unless the test replaces viewModes.
        d->viewModes = {"__all"};
        return d;
    }
    // The layer, attached under a parent and with a visible child, so that showing it makes it visible.
    engine::Ref<CellImageLayerBase> make(CellImageLayerDesc* d) {
        // The created layer's node must be a Container, because the visible child is added to it;
        // without that child, showing the layer would leave nothing visible to check.
        engine::Ref<CellImageLayerBase> layer(dynamic_cast<CellImageLayerBase*>(createCellImageLayer(d)));
        auto* const node = dynamic_cast<engine::Container*>(layer->getNode());
        engine::Ref<engine::Container> content(new engine::Container("content"));
        content->setFlags(engine::kFlagVisible);
        node->addChild(content.get());
        parent->addChild(node);
        return layer;
    }
    // A layer counts as hidden when its node suppresses kFlagVisible; the node's own flags are not
    // consulted.
    static bool hidden(ICellImageLayer& layer) {
        return (layer.getNode()->suppressedFlags & engine::kFlagVisible) != 0;
    }

    testsupport::TestEngine engine;
    testsupport::FakeGameAppServices app;
    testsupport::FakeGameScene gameScene;
    // Built over the fake scene; the effects test reads the reveal sounds from its sounds list.
    testsupport::FakeVelmarisApp velmaris{nullptr, gameScene.scene.get()};
    engine::Ref<engine::Container> parent{new engine::Container("parent")};
};

// One row of the mode table: the layer's modes and antimodes, the view mode set on it, and whether
// it should end up visible.
struct ModeCase {
    const char* what;
    std::set<std::string> modes;
    std::set<std::string> antimodes;
    const char* viewMode;
    bool shown;
};

TEST_F(CellImageLayerTest, ViewModesMatchBySubstringAndAntimodesWin) {
    const ModeCase cases[] = {
        {"__all matches everything", nameSet({"__all"}), {}, "idle", true},
        {"an entry matches a longer name containing it", nameSet({"idle"}), {}, "idle_rotating", true},
        {"no entry contained", nameSet({"idle"}), {}, "rotating", false},
        {"sparkle matches every reward mode", nameSet({"sparkle"}), {}, "sparkle_reward_gold", true},
        {"a joined mode shows for its colour", nameSet({"preview"}), {}, "preview_red", true},
        {"an antimode hides although a mode matches", nameSet({"preview", "red"}), nameSet({"red"}), "preview_red",
         false},
        {"an antimode __all hides everything", nameSet({"__all"}), nameSet({"__all"}), "normal", false},
        {"no view modes hide", {}, {}, "normal", false},
        {"a suffixed mode of a repeat no longer matches as __all", nameSet({"__all!"}), {}, "normal", false},
    };
    // Each row gets a new layer, so the first setViewMode always changes the mode and returns
    // true. Matching is by substring: "idle" is found inside "idle_rotating", but "__all!" is not
    // found inside "normal".
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto d = desc("l");
        d->viewModes = sorted(c.modes);
        d->viewAntimodes = sorted(c.antimodes);
        auto layer = make(d.get());
        EXPECT_TRUE(layer->setViewMode(c.viewMode));
        EXPECT_EQ(!hidden(*layer), c.shown);
        EXPECT_FALSE(layer->setViewMode(c.viewMode)); // the same mode again does nothing
    }
    // Group layers and code-controlled containers ignore view modes.
    auto grouped = desc("g");
    // A layer that lists view groups returns false from setViewMode.
    grouped->viewGroups = {"gold"};
    EXPECT_FALSE(make(grouped.get())->setViewMode("normal"));
    auto container = desc("path");
    // A "__codecontrolled" layer also returns false, and it stays hidden.
    container->viewModes = {"__codecontrolled"};
    auto box = make(container.get());
    EXPECT_FALSE(box->setViewMode("normal"));
    EXPECT_TRUE(hidden(*box));
}

// One row of the group table. combine is 0 in the rows named "or" and 1 in those named "and";
// switches are applied in order, and active is the expected result of getActiveGroups.
struct GroupCase {
    const char* what;
    std::set<std::string> groups;
    int combine;
    std::vector<std::pair<const char*, bool>> switches;
    bool shown;
    std::set<std::string> active;
};

TEST_F(CellImageLayerTest, ViewGroupsFollowExclusionsNotPrefixesAndCombination) {
    // The rows show these exclusions: gold and silver replace each other, gold and copper cannot
    // both be on, and crossed switches waiting off. "not_gold" is active exactly while gold is
    // off.
    const GroupCase cases[] = {
        {"or: gold then silver leaves only silver",
         nameSet({"gold", "silver"}),
         0,
         {{"gold", true}, {"silver", true}},
         true,
         nameSet({"silver"})},
        {"or: gold on for gold and silver leaves gold",
         nameSet({"gold", "silver"}),
         0,
         {{"silver", true}, {"gold", true}},
         true,
         nameSet({"gold"})},
        {"not_ shows from the start", nameSet({"not_gold"}), 0, {}, true, nameSet({"not_gold"})},
        {"not_ hides once the group is on", nameSet({"not_gold"}), 0, {{"gold", true}}, false, {}},
        {"not_ shows again when it goes off",
         nameSet({"not_gold"}),
         0,
         {{"gold", true}, {"gold", false}},
         true,
         nameSet({"not_gold"})},
        {"switching not_gold on is switching gold off",
         nameSet({"gold"}),
         0,
         {{"gold", true}, {"not_gold", true}},
         false,
         {}},
        {"and: excluded groups never come on together",
         nameSet({"gold", "copper"}),
         1,
         {{"gold", true}, {"copper", true}},
         false,
         nameSet({"copper"})},
        {"and: unrelated groups together",
         nameSet({"gold", "waiting"}),
         1,
         {{"gold", true}, {"waiting", true}},
         true,
         nameSet({"gold", "waiting"})},
        {"and: one of two is not enough",
         nameSet({"gold", "waiting"}),
         1,
         {{"waiting", true}},
         false,
         nameSet({"waiting"})},
        {"crossed switches waiting off",
         nameSet({"waiting", "crossed"}),
         0,
         {{"waiting", true}, {"crossed", true}},
         true,
         nameSet({"crossed"})},
        {"a group the layer lacks changes nothing", nameSet({"gold"}), 0, {{"rotating", true}}, false, {}},
    };
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto d = desc("l");
        d->viewGroups = sorted(c.groups);
        d->viewGroupCombine = c.combine;
        auto layer = make(d.get());
        // Order matters: in the first two rows the later switch wins, leaving silver in one and
        // gold in the other.
        for (const auto& [group, on] : c.switches) {
            layer->setViewGroup(group, on);
        }
        EXPECT_EQ(!hidden(*layer), c.shown);
        EXPECT_EQ(layer->getActiveGroups(), c.active);
    }
    auto d = desc("l");
    d->viewGroups = {"gold"};
    auto layer = make(d.get());
    // setViewGroup returns true only when the group changes this layer.
    EXPECT_TRUE(layer->setViewGroup("gold", true));
    // Exclusions act through the layers that list a group: this one keeps gold.
    EXPECT_FALSE(layer->setViewGroup("silver", true));
    EXPECT_EQ(layer->getActiveGroups(), nameSet({"gold"}));
    // A group that no exclusion ties to gold and that this layer doesn't list returns false.
    EXPECT_FALSE(layer->setViewGroup("rotating", true));
}

// With 12 frames, each twelfth of a turn is one frame. Negative angles count upward, so -30° gives
// frame 1 and +30° gives 11. Whole turns wrap, so -4π - π/6 gives frame 1. A half turn gives frame
// 6. -11.6 twelfths rounds to 12, which wraps to 0.
TEST_F(CellImageLayerTest, AnimatedFramesFollowTheAngle) {
    const struct {
        float angle;
        int frame;
    } cases[] = {{0.0f, 0},
                 {-2 * kHalfTurn / 12, 1},
                 {2 * kHalfTurn / 12, 11},
                 {2 * kHalfTurn, 0},
                 {-2 * kHalfTurn, 0},
                 {-kHalfTurn, 6},
                 {-4 * kHalfTurn - 2 * kHalfTurn / 12, 1},
                 {100 * kHalfTurn, 0},
                 {-2 * kHalfTurn / 12 * 11.6f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        EXPECT_EQ(AnimatedCellImageLayer::frameForAngle(c.angle, 12), c.frame);
    }
    // Zero frames, NaN or an infinite angle give -1, meaning no frame.
    EXPECT_EQ(AnimatedCellImageLayer::frameForAngle(1.0f, 0), -1);
    EXPECT_EQ(AnimatedCellImageLayer::frameForAngle(NAN, 12), -1);
    EXPECT_EQ(AnimatedCellImageLayer::frameForAngle(INFINITY, 12), -1);
    // An animated layer without a resource has no frame source: turning it selects nothing.
    auto d = desc("a");
    // The Animate type with no resource reports a frame count of 0 even after a rotation.
    d->type = CellImageLayerDesc::Animate;
    auto layer = make(d.get());
    layer->setRotation(1.0f);
    EXPECT_EQ(dynamic_cast<AnimatedCellImageLayer&>(*layer).getFrameCount(), 0);
}

// Each row lists the scale after successive 0.1 s updates. The scale starts at the start scale,
// climbs to the magnitude and holds there for one more update. It then settles back to the rest
// scale. A speed of 10000 covers each leg in a single step, while a grow speed of 5 takes 0.5 per
// update (1 → 1.5 → 2).
TEST_F(CellImageLayerTest, TheScalePulseGrowsToItsPeakAndSettlesInSteps) {
    struct Case {
        const char* what;
        float scale, magnitude, start, grow, settleMult, minSpeed;
        std::vector<float> scales; // after each update from the one that makes the layer visible
    };
    const Case cases[] = {
        {"default speeds: one step each way", 1, 2, 1, 10000, 10000, 10000, {1, 2, 2, 1, 1, 1}},
        {"slow growth", 1, 2, 1, 5, 10000, 10000, {1, 1.5f, 2, 2, 1, 1}},
        {"a start scale below the rest", 1, 1.5f, 0.5f, 10000, 10000, 10000, {0.5f, 1.5f, 1.5f, 1, 1, 1}},
        {"slow settling with a minimum step", 1, 2, 1, 10000, 1, 0.25f, {1, 2, 2, 1.75f, 1.5f, 1.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto d = desc("p");
        d->scale = c.scale;
        d->scalePulseMagnitude = c.magnitude;
        d->scalePulseStartScale = c.start;
        d->scalePulseGrowSpeed = c.grow;
        d->scalePulseSpeedMultiplier = c.settleMult;
        d->scalePulseMinimumSpeed = c.minSpeed;
        auto layer = make(d.get());
        // The first update counted is the one made after this call shows the layer.
        layer->setViewMode("normal");
        std::vector<float> seen;
        for (size_t i = 0; i < c.scales.size(); ++i) {
            layer->update(0.1f);
            seen.push_back(layer->getCurrentScale());
        }
        ASSERT_EQ(seen.size(), c.scales.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_NEAR(seen[i], c.scales[i], 1e-5f) << "update " << i;
        }
        // The node's x scale must equal the last reported scale, so getCurrentScale is what the
        // node is drawn with.
        EXPECT_EQ(layer->getNode()->getScale().x, seen.back());
    }
}

TEST_F(CellImageLayerTest, ShowingStartsEffectsSoundsAndShakeAndHidingStopsThem) {
    testsupport::FakeGameLevel level;
    testsupport::FakeGameCell cell;
    cell.level = &level;
    auto over = desc("over");
    over->fx = {"spark", "nothing"};
    over->revealSounds = {"ding"};
    over->screenShakePulseMagnitude = 4;
    over->screenShakePulseFalloff = 10;
    // The fake services lack "nothing", so only "spark" runs among the over layer's two effects,
    // and the running count is 1.
    app.missingEffects = {"nothing"};
    gameScene.scene->shakeDecay = 2;
    auto inside = desc("inside");
    inside->fx = {"puff"};
    inside->overlayFx = false;
    inside->viewModes = {"normal"};
    auto a = make(over.get());
    auto b = make(inside.get());
    a->setHost(&cell);
    b->setHost(&cell);
    a->setViewMode("normal");
    b->setViewMode("normal");
    // Effects, the sound and the shake are checked after one zero-length update on each layer.
    a->update(0.0f);
    b->update(0.0f);
    EXPECT_EQ(a->getRunningEffectCount(), 1u);
    EXPECT_EQ(gameScene.underFx()->getChildCount(), 1);
    EXPECT_EQ(velmaris.sounds.size(), 1u);
    EXPECT_EQ(gameScene.scene->shakeMagnitude, 4.0f);
    // With a falloff of 10, the scene's decay goes from the preset 2 to 6, and the magnitude
    // becomes the layer's 4.
    EXPECT_EQ(gameScene.scene->shakeDecay, 6.0f);
    // There is one level object per running effect: spark and puff give 2, and stopping puff
    // leaves 1.
    EXPECT_EQ(level.levelObjects.size(), 2u);
    ASSERT_EQ(cell.trackCalls.size(), 1u); // only the effect placed inside its layer keeps the cell busy
    EXPECT_TRUE(cell.trackCalls[0].second);
    // A view mode that hides the layer stops its effects and releases the cell.
    EXPECT_EQ(b->getRunningEffectCount(), 1u);
    b->setViewMode("gone");
    EXPECT_EQ(b->getRunningEffectCount(), 0u);
    ASSERT_EQ(cell.trackCalls.size(), 2u);
    EXPECT_FALSE(cell.trackCalls[1].second);
    EXPECT_EQ(level.levelObjects.size(), 1u);
}

TEST_F(CellImageLayerTest, DelaysAndAutohideTimeTheLayer) {
    testsupport::FakeGameCell cell;
    auto d = desc("late");
    // The layer waits 0.5 s after being shown. keepsNode() is true during that wait, and neither
    // visibility nor effects start until the full delay has passed in two 0.25 s updates.
    d->delay = 0.5f;
    d->fx = {"spark"};
    auto layer = make(d.get());
    layer->setViewMode("normal");
    EXPECT_TRUE(hidden(*layer));
    EXPECT_TRUE(layer->keepsNode());
    layer->update(0.25f);
    EXPECT_TRUE(hidden(*layer));
    EXPECT_TRUE(app.shownEffects.empty());
    layer->update(0.25f);
    EXPECT_FALSE(hidden(*layer));
    EXPECT_EQ(app.shownEffects.size(), 1u); // effects start only once the layer is visible

    // The autohide layer is still visible after 1 s and hidden once 3 s have passed. On hiding, it
    // passes each viewGroupsOnHide entry to the host cell as a (group, true) call.
    auto timed = desc("flash");
    timed->viewGroups = {"crossed"};
    timed->autohideTime = 2.0f;
    timed->viewGroupsOnHide = {"exited"};
    auto flash = make(timed.get());
    flash->setHost(&cell);
    flash->setViewGroup("crossed", true);
    flash->update(1.0f);
    EXPECT_FALSE(hidden(*flash));
    EXPECT_TRUE(cell.viewModeCalls.empty());
    flash->update(1.0f);
    flash->update(1.0f);
    EXPECT_TRUE(hidden(*flash));
    ASSERT_EQ(cell.viewModeCalls.size(), 1u);
    EXPECT_EQ(cell.viewModeCalls[0], (std::pair<std::string, bool>{"exited", true}));
}

// A Rotate layer takes the absolute angle (1.5). A RotateSnap layer takes the angle relative to
// beginRotation (1.5 - 1.0 = 0.5) and returns to 0 at endRotation. A static layer never turns.
TEST_F(CellImageLayerTest, RotationFollowsTheLayerType) {
    auto rot = desc("r");
    rot->type = CellImageLayerDesc::Rotate;
    auto snap = desc("s");
    snap->type = CellImageLayerDesc::RotateSnap;
    auto still = desc("n");
    auto r = make(rot.get());
    auto s = make(snap.get());
    auto n = make(still.get());
    for (ICellImageLayer* layer : {static_cast<ICellImageLayer*>(r.get()), static_cast<ICellImageLayer*>(s.get()),
                                   static_cast<ICellImageLayer*>(n.get())}) {
        layer->beginRotation(1.0f);
        layer->setRotation(1.5f);
    }
    EXPECT_FLOAT_EQ(r->getNode()->rotation, 1.5f);
    EXPECT_FLOAT_EQ(s->getNode()->rotation, 0.5f);
    EXPECT_FLOAT_EQ(n->getNode()->rotation, 0.0f);
    r->endRotation();
    s->endRotation();
    EXPECT_FLOAT_EQ(r->getNode()->rotation, 1.5f);
    EXPECT_FLOAT_EQ(s->getNode()->rotation, 0.0f);
}

// The layer's rotation is the direction of the meter centre: up is 0, right is +quarter turn, left
// is -quarter turn, down is a half turn. Its y scale is distance over height, and its x scale is 1
// + (yScale - 1) / 6; for example, 200 / 100 gives y 2 and x 1 + 1/6.
TEST_F(CellImageLayerTest, ThePathLengthMeterLayerPointsAndStretches) {
    struct Case {
        const char* what;
        const char* height; // the class attribute, or null
        engine::Vector2<float> meter;
        float rotation, scaleX, scaleY;
    };
    const Case cases[] = {
        {"straight up at twice the default height", nullptr, {0, -600}, 0, 1 + 1 / 6.0f, 2},
        {"a height of 0 takes the default", "0", {0, -600}, 0, 1 + 1 / 6.0f, 2},
        {"a negative height takes the default", "-5", {0, -300}, 0, 1, 1},
        {"to the right", "100", {100, 0}, kHalfTurn / 2, 1, 1},
        {"to the left", "100", {-100, 0}, -kHalfTurn / 2, 1, 1},
        {"straight down", "100", {0, 200}, kHalfTurn, 1 + 1 / 6.0f, 2},
        {"on the meter itself", "100", {0, 0}, kHalfTurn / 2, 1 - 1 / 6.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Ref<CellClass> cellClass(new CellClass());
        if (c.height) {
            cellClass->classAttributes.set("plmfxheight", c.height);
        }
        testsupport::FakeGameLevel level;
        level.meter.centre = c.meter;
        testsupport::FakeGameCell cell;
        cell.cellClass = cellClass.get();
        cell.level = &level;
        auto d = desc("plm");
        d->plmSpecial = true;
        auto layer = make(d.get());
        layer->setHost(&cell);
        layer->setViewMode("normal");
        layer->update(0.0f);
        EXPECT_NEAR(layer->getNode()->rotation, c.rotation, 1e-5f);
        EXPECT_NEAR(layer->getNode()->getScale().x, c.scaleX, 1e-5f);
        EXPECT_NEAR(layer->getNode()->getScale().y, c.scaleY, 1e-5f);
        // The meter layer always sets kFlagRotated on its node.
        EXPECT_TRUE(layer->getNode()->getOwnFlags() & engine::kFlagRotated);
    }
}

TEST_F(CellImageLayerTest, TheStackKeepsShownContainerAndGroupNodesInLayerOrder) {
    engine::Ref<CellImageLayerStack> first(new CellImageLayerStack());
    engine::Ref<CellImageLayerStack> second(new CellImageLayerStack());
    // The stacks form a chain through setNext. A lookup on the first stack also finds layers in
    // the second, as findLayerNode("path") shows below.
    first->setNext(second.get());
    auto back = desc("back");
    back->viewModes = {"normal"};
    auto over = desc("over");
    over->viewModes = {"reward"};
    auto box = desc("sparkle");
    box->viewModes = {"__codecontrolled"};
    box->container = true;
    box->type = CellImageLayerDesc::Rotate;
    auto group = desc("glow");
    group->viewGroups = {"gold"};
    auto bad = desc("bad");
    // Type 7 is none of the named types. Five distinct names are added but only four layers are
    // kept, so this one is dropped.
    bad->type = 7;
    auto path = desc("path");
    path->viewModes = {"__codecontrolled"};
    path->container = true;
    path->type = CellImageLayerDesc::RotateSnap;
    // An effect the services lack gives each layer visible content of its own.
    app.missingEffects = {"x"};
    for (auto* d : {back.get(), over.get(), box.get(), group.get(), bad.get()}) {
        d->fx = {"x"};
        first->addLayer(d->name, d);
    }
    first->addLayer("back", over.get()); // a second layer under a held name is ignored
    second->addLayer("path", path.get());
    EXPECT_EQ(first->getLayers().size(), 4u);

    const auto children = [](CellImageLayerStack& stack) {
        std::vector<std::string> seen;
        for (int i = 0; i < stack.getNode()->getChildCount(); ++i) {
            seen.push_back(stack.getNode()->getChild(i)->getName());
        }
        return seen;
    };
    EXPECT_TRUE(first->setViewMode("normal"));
    // The node keeps the shown "back" layer, plus the container and the group layer, which stay
    // attached whether or not they are shown. "over" is detached because "normal" doesn't contain
    // "reward".
    EXPECT_EQ(children(*first), (std::vector<std::string>{"back", "sparkle", "glow"}));
    EXPECT_EQ(children(*second), (std::vector<std::string>{"path"}));
    EXPECT_TRUE(first->isLayerActive(first->findLayer("back")));
    EXPECT_FALSE(first->isLayerActive(first->findLayer("over")));
    // The empty middle part is skipped when the parts are joined with underscores, giving
    // "sparkle_reward". That mode contains "reward", so "over" replaces "back".
    EXPECT_TRUE(first->setViewModeParts("sparkle", "", "reward"));
    EXPECT_EQ(first->getCurrentViewMode(), "sparkle_reward");
    EXPECT_EQ(children(*first), (std::vector<std::string>{"over", "sparkle", "glow"}));
    EXPECT_FALSE(first->setViewMode("sparkle_reward")); // same mode: no layer asked, node kept
    // Parts that are all empty return false and leave the current mode unchanged.
    EXPECT_FALSE(first->setViewModeParts(std::vector<std::string>{"", ""}, false));
    EXPECT_EQ(first->getCurrentViewMode(), "sparkle_reward");
    EXPECT_EQ(first->findLayerNode("path"), second->findLayer("path")->getNode());
    EXPECT_EQ(first->findLayerNode("missing"), nullptr);
    EXPECT_TRUE(first->setViewGroup("gold", true));
    EXPECT_FALSE(first->setViewGroup("rotating", true));

    testsupport::FakeGameCell cell;
    first->setHost(&cell);
    first->beginRotation(1.0f);
    first->setRotation(2.0f);
    // "path" is RotateSnap, so it gets 2.0 - 1.0; the Rotate container "sparkle" gets the full
    // 2.0. After endRotation, only the snapping layer returns to 0.
    EXPECT_FLOAT_EQ(first->findLayerNode("path")->rotation, 1.0f);
    EXPECT_FLOAT_EQ(first->findLayerNode("sparkle")->rotation, 2.0f);
    first->endRotation();
    EXPECT_FLOAT_EQ(first->findLayerNode("path")->rotation, 0.0f);
}

} // namespace
