// Components and containers: how flags and bounds propagate, draw preparation, hit testing,
// modifiers, removal on finish, and the passes staying safe when children change under them.
#include "engine/ComponentStats.h"
#include "engine/Container.h"
#include "engine/DrawContext.h"
#include "engine/Font.h"
#include "engine/Image.h"
#include "engine/Scene.h"
#include "engine/UpdateContext.h"
#include "tests/engine/ProbeComponent.h"
#include "tests/support/MemorySurface.h"
#include "tests/support/RecordingDrawContext.h"
#include "tests/support/TestEngine.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <map>
#include <set>

namespace {

using engine::Container;
using engine::Rect;
using engine::Ref;
using enginetest::ProbeComponent;
using testsupport::RecordingDrawContext;

// root > mid > (leaf, sibling), all passes run once so that only persistent bits remain.
struct Tree {
    // Children are added before settle() so that whatever addChild raises is cleared by the two
    // passes; each test then starts from root's word 0x40, as SubtreeWordsFollow asserts first.
    Tree() {
        root->addChild(mid.get());
        mid->addChild(leaf.get());
        mid->addChild(sibling.get());
        settle();
    }
    // Runs the update pass and then the bounds pass from root with a fresh UpdateContext; the
    // PassesConsumeTransientBits row shows that this pair brings every word back to 0x40 after a
    // move and a removal.
    void settle() {
        engine::UpdateContext ctx;
        root->update(&ctx);
        root->updateBounds();
    }

    // Each node is held by its own Ref as well as by the tree, so a case may remove or move a
    // child and still read its word afterwards.
    Ref<Container> root{new Container("root")};
    Ref<Container> mid{new Container("mid")};
    Ref<ProbeComponent> leaf{new ProbeComponent("leaf")};
    Ref<ProbeComponent> sibling{new ProbeComponent("sibling")};
};

// One row of the propagation table: act changes the settled tree, and leaf, mid and root are the
// subtree words expected on each node afterwards.
struct FlagCase {
    const char* name;
    std::function<void(Tree&)> act;
    uint32_t leaf;
    uint32_t mid;
    uint32_t root;
};

class FlagPropagationTest : public testing::TestWithParam<FlagCase> {};

// The starting word is asserted before acting, so a failure points at the action and not at a tree
// that never settled.
TEST_P(FlagPropagationTest, SubtreeWordsFollow) {
    Tree t;
    ASSERT_EQ(t.root->getSubtreeFlags(), 0x40u);
    GetParam().act(t);
    EXPECT_EQ(t.leaf->getSubtreeFlags(), GetParam().leaf);
    EXPECT_EQ(t.mid->getSubtreeFlags(), GetParam().mid);
    EXPECT_EQ(t.root->getSubtreeFlags(), GetParam().root);
}

// Builds one Font on first use and keeps it for the whole run, so the Font row and the prepareDraw
// test compare against the same object.
Ref<engine::Font> aFont() {
    static Ref<engine::Font> font(new engine::Font(nullptr));
    return font;
}

// A change on one node shows in its own word and in every ancestor's, while siblings and children
// keep 0x40; e.g. NegativeScale on mid leaves leaf at 0x40 but gives 0x48 to mid and root. The
// last lambda names each instance after its row.
INSTANTIATE_TEST_SUITE_P(
    Cases, FlagPropagationTest,
    testing::Values(FlagCase{"SamePosition", [](Tree& t) { t.leaf->setPosition(0.0f, 0.0f); }, 0x40, 0x40, 0x40},
                    FlagCase{"NewPosition", [](Tree& t) { t.leaf->setPosition(1.0f, 0.0f); }, 0x48, 0x48, 0x48},
                    FlagCase{"NegativeScale", [](Tree& t) { t.mid->setScale(-1.0f, 2.0f); }, 0x40, 0x48, 0x48},
                    FlagCase{"SameScale", [](Tree& t) { t.mid->setScale(1.0f); }, 0x40, 0x40, 0x40},
                    FlagCase{"Font", [](Tree& t) { t.leaf->setFont(aFont().get()); }, 0x48, 0x48, 0x48},
                    FlagCase{"LocalBounds", [](Tree& t) { t.mid->setLocalBounds(0, 0, 5, 5); }, 0x40, 0x48, 0x48},
                    FlagCase{"OwnBit", [](Tree& t) { t.leaf->setFlags(engine::kFlagInteractive); }, 0x42, 0x42, 0x42},
                    FlagCase{"SuppressedTakesNoPart",
                             [](Tree& t) {
                                 // Suppression is set before the bit itself, so setFlags meets a
                                 // bit that is already suppressed; all three words end at 0x41.
                                 t.leaf->suppressedFlags = engine::kFlagVisible;
                                 t.leaf->setFlags(engine::kFlagVisible);
                             },
                             0x41, 0x41, 0x41},
                    FlagCase{"BltFx", [](Tree& t) { t.leaf->setBltFx(Ref<engine::BltFx>(new engine::BltFx).get()); },
                             0x44, 0x44, 0x44},
                    FlagCase{"Removal", [](Tree& t) { t.mid->removeChild(t.sibling.get()); }, 0x40, 0x68, 0x68},
                    FlagCase{"RemovalDropsTheChildsBits",
                             [](Tree& t) {
                                 // Sibling's bit is first settled into every ancestor, so the
                                 // removal must take it out again: mid and root end at 0x68, the
                                 // same as the plain Removal row.
                                 t.sibling->setFlags(engine::kFlagInteractive);
                                 t.settle();
                                 t.mid->removeChild(t.sibling.get());
                             },
                             0x40, 0x68, 0x68},
                    FlagCase{"MovedAway",
                             [](Tree& t) {
                                 // Adding leaf to another container takes it out of mid, so mid
                                 // and root get the same words as an explicit removal; other is
                                 // released when the lambda returns, while t.leaf keeps leaf
                                 // alive.
                                 Ref<Container> other(new Container);
                                 other->addChild(t.leaf.get());
                             },
                             0x40, 0x68, 0x68},
                    FlagCase{"RemoveAll", [](Tree& t) { t.mid->removeAllChildren(); }, 0x40, 0x68, 0x68},
                    FlagCase{"OpacityGoneBelowMid",
                             [](Tree& t) {
                                 // Mid and both its children are made fully transparent, leaf with
                                 // a negative value; leaf's and mid's words drop to 0x00 while
                                 // root keeps 0x40.
                                 t.mid->setOpacity(0.0f);
                                 t.sibling->setOpacity(0.0f);
                                 t.leaf->setOpacity(-0.2f);
                             },
                             0x00, 0x00, 0x40},
                    FlagCase{"OpacityBack",
                             [](Tree& t) {
                                 // Giving leaf back a positive opacity brings every word back to
                                 // 0x40, even though mid and sibling stay at zero.
                                 t.mid->setOpacity(0.0f);
                                 t.sibling->setOpacity(0.0f);
                                 t.leaf->setOpacity(0.0f);
                                 t.leaf->setOpacity(0.5f);
                             },
                             0x40, 0x40, 0x40},
                    FlagCase{"PassesConsumeTransientBits",
                             [](Tree& t) {
                                 // A move and a removal followed by settle() leave every word at
                                 // 0x40, unlike the NewPosition and Removal rows, which check
                                 // before any pass runs.
                                 t.leaf->setPosition(3.0f, 3.0f);
                                 t.mid->removeChild(t.sibling.get());
                                 t.settle();
                             },
                             0x40, 0x40, 0x40}),
    [](const testing::TestParamInfo<FlagCase>& info) { return std::string(info.param.name); });

// One row of the container bounds table; expected is in the parent's space, after the local bounds
// are united with the child's extent, then scaled and moved by position.
struct BoundsCase {
    const char* name;
    Rect<float> local;
    engine::Vector2<float> scale;
    engine::Vector2<float> position;
    bool withChild; // a 10 x 10 child at (20, 5)
    Rect<float> expected;
};

class ContainerBoundsTest : public testing::TestWithParam<BoundsCase> {};

TEST_P(ContainerBoundsTest, LocalBoundsUnitedScaledAndMoved) {
    const BoundsCase& c = GetParam();
    Ref<Container> box(new Container);
    box->setLocalBounds(c.local);
    box->setScale(c.scale.x, c.scale.y);
    box->setPosition(c.position);
    if (c.withChild) {
        Ref<ProbeComponent> child(new ProbeComponent("child"));
        child->setPosition(20.0f, 5.0f);
        child->suppressedFlags = engine::kFlagVisible; // hidden children count too
        box->addChild(child.get());
    }
    // A single bounds pass must both set the box's bounds and clear the dirty bit checked below.
    box->updateBounds();
    EXPECT_EQ(box->getBounds(), c.expected);
    EXPECT_FALSE(box->getSubtreeFlags() & engine::kFlagBoundsDirty);
}

// Worked example, Child: the child's extent (20,5,30,15) united with the empty local bounds at the
// origin gives (0,0,30,15), and position (100,100) moves it to (100,100,130,115). With scale
// (-1,2) x runs -30..0 and y 0..30, giving (70,100,100,130); an empty box keeps its origin, as
// (5,7,5,7) shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContainerBoundsTest,
    testing::Values(BoundsCase{"EmptyKeepsItsOrigin", {}, {1, 1}, {5, 7}, false, {5, 7, 5, 7}},
                    BoundsCase{"MirroredLocal", {0, 0, 10, 10}, {-2, 1}, {0, 0}, false, {-20, 0, 0, 10}},
                    BoundsCase{"Child", {}, {1, 1}, {100, 100}, true, {100, 100, 130, 115}},
                    BoundsCase{"ChildMirroredAndStretched", {}, {-1, 2}, {100, 100}, true, {70, 100, 100, 130}},
                    BoundsCase{"NegativeLocal", {-4, -4, 0, 0}, {1, 1}, {0, 0}, true, {-4, -4, 30, 15}}),
    [](const testing::TestParamInfo<BoundsCase>& info) { return std::string(info.param.name); });

// One row of the image bounds table: the 64 x 32 surface is placed so that origin lands on the
// image's position, then scaled and moved.
struct ImageCase {
    const char* name;
    bool withSurface;
    engine::Vector2<float> origin;
    engine::Vector2<float> scale;
    engine::Vector2<float> position;
    Rect<float> expected;
};

class ImageBoundsTest : public testing::TestWithParam<ImageCase> {};

TEST_P(ImageBoundsTest, SurfaceExtentAroundTheOrigin) {
    const ImageCase& c = GetParam();
    Ref<engine::Image> image(new engine::Image);
    if (c.withSurface) {
        // The origin is set on the surface before it is attached; NoSurface expects a rectangle of
        // zero size whatever the scale and position.
        Ref<testsupport::MemorySurface> surface(new testsupport::MemorySurface(64, 32));
        surface->setOrigin(c.origin.x, c.origin.y);
        image->setSurface(surface.get());
    }
    image->setScale(c.scale.x, c.scale.y);
    image->setPosition(c.position);
    image->updateBounds();
    EXPECT_EQ(image->getBounds(), c.expected);
}

// CentredOrigin: extent (-32,-16,32,16), times 2 is (-64,-32,64,32), plus (100,50) gives
// (36,18,164,82). BothMirrored keeps (0,0,64,32) and only moves it to (-5,-5,59,27), where a
// container's local bounds flip under a negative scale (MirroredLocal).
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageBoundsTest,
    testing::Values(ImageCase{"NoSurface", false, {}, {2, 2}, {100, 50}, {0, 0, 0, 0}},
                    ImageCase{"CentredOrigin", true, {32, 16}, {2, 2}, {100, 50}, {36, 18, 164, 82}},
                    ImageCase{"MirroredKeepsItsExtent", true, {32, 16}, {-2, 1}, {100, 50}, {36, 34, 164, 66}},
                    ImageCase{"BothMirrored", true, {0, 0}, {-1, -1}, {-5, -5}, {-5, -5, 59, 27}},
                    ImageCase{"OriginOutside", true, {80, -8}, {1, 1}, {0, 0}, {-80, 8, -16, 40}}),
    [](const testing::TestParamInfo<ImageCase>& info) { return std::string(info.param.name); });

// Moving leaf to x 50 re-runs leaf's bounds but not sibling's, and root becomes (0,0,60,10) from
// leaf's 10 x 10 extent at x 50; the word returns to 0x40 once the pass is done.
TEST(BoundsPassTest, RecomputesOnlyDirtySubtrees) {
    Tree t;
    // Zeroed after Tree's settle() so the counters see only the pass below.
    t.leaf->boundsPasses = t.sibling->boundsPasses = 0;
    t.leaf->setPosition(50.0f, 0.0f);
    t.root->updateBounds();
    EXPECT_EQ(t.leaf->boundsPasses, 1);
    EXPECT_EQ(t.sibling->boundsPasses, 0);
    EXPECT_EQ(t.root->getBounds(), (Rect<float>(0, 0, 60, 10)));
    EXPECT_EQ(t.root->getSubtreeFlags(), 0x40u);
}

TEST(BoundsPassTest, ChildrenUniteAsRectUniteDoesWhateverTheirEdges) {
    // The pass unites children several edges at a time; a NaN edge must still be passed over when
    // a child brings it and kept when the local bounds start with it, as Rect::unite does.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Every edge of the union meets exactly one NaN among these children: left in the third, top
    // in the third, right in the third, bottom in the second.
    const Rect<float> extents[] = {{2, 3, 5, 6}, {nan, 1, 9, nan}, {-4, nan, nan, 7}, {1, -2, 3, 8}};
    // Both starting rectangles are tried: one with plain edges and one with NaN on its left and
    // bottom.
    for (const Rect<float>& local : {Rect<float>(1, 1, 2, 2), Rect<float>(nan, 1, 2, nan)}) {
        Ref<Container> box(new Container);
        box->setLocalBounds(local);
        // The expected rectangle is built by calling unite in the order the children are added, so
        // the check demands agreement with Rect::unite and makes no claim of its own about NaN.
        Rect<float> expected = local;
        for (const Rect<float>& extent : extents) {
            // The temporary Ref is released right after addChild, leaving the container's list as
            // each child's only holder.
            box->addChild(Ref<ProbeComponent>(new ProbeComponent("child", extent)).get());
            expected.unite(extent);
        }
        box->updateBounds();
        const Rect<float>& got = box->getBounds();
        const float edges[4][2] = {{got.left, expected.left},
                                   {got.top, expected.top},
                                   {got.right, expected.right},
                                   {got.bottom, expected.bottom}};
        for (const auto& edge : edges) {
            // NaN never compares equal, so an edge matches when both values are equal or both are
            // NaN.
            EXPECT_TRUE(edge[0] == edge[1] || (std::isnan(edge[0]) && std::isnan(edge[1])))
                << edge[0] << " against " << edge[1];
        }
    }
}

TEST(BoundsPassTest, PlainGroupsFinishTheirBoundsInTheirUpdateAndEveryAncestorStillFollows) {
    // root > holder (a container of a derived class) > (early > a, late > b). a goes back to the
    // origin in its update; b moves right in its own and, in some frames, pushes a down after a's
    // group has brought its bounds up to date.
    struct Holder : Container {};
    Ref<Container> root(new Container("root"));
    Ref<Holder> holder(new Holder);
    Ref<Container> early(new Container("early"));
    Ref<Container> late(new Container("late"));
    Ref<ProbeComponent> a(new ProbeComponent("a"));
    Ref<ProbeComponent> b(new ProbeComponent("b"));
    root->addChild(holder.get());
    holder->addChild(early.get());
    holder->addChild(late.get());
    early->addChild(a.get());
    late->addChild(b.get());
    // Both leaves get the bit so that their onUpdate hooks run during root's update pass.
    a->setFlags(engine::kFlagNeedsUpdate);
    b->setFlags(engine::kFlagNeedsUpdate);
    bool pushA = false;
    // a goes back to the origin each frame, so early's bounds show a at (0,0) unless b pushes it
    // later in the same pass.
    a->onUpdate = [&] { a->setPosition(0.0f, 0.0f); };
    // late follows early in holder, so b runs after early has finished; moving a from here is the
    // case the later passes must still catch.
    b->onUpdate = [&] {
        b->setPosition(b->getPosition().x + 10.0f, 0.0f);
        if (pushA) {
            a->setPosition(0.0f, 15.0f);
        }
    };
    struct Frame {
        bool pushA;
        Rect<float> early, late, holder;
    };
    // Frame one: b moves from 0 to 10, so late is (0,0,20,10); a is pushed to y 15, so early is
    // (0,0,10,25); holder unites them as (0,0,20,25). Frame two: b reaches x 20 and a stays at the
    // origin.
    const Frame frames[] = {{true, {0, 0, 10, 25}, {0, 0, 20, 10}, {0, 0, 20, 25}},
                            {false, {0, 0, 10, 10}, {0, 0, 30, 10}, {0, 0, 30, 10}},
                            {true, {0, 0, 10, 25}, {0, 0, 40, 10}, {0, 0, 40, 25}}};
    engine::UpdateContext ctx;
    for (const Frame& frame : frames) {
        pushA = frame.pushA;
        // Reset each frame so that both checks below count only this frame's bounds computations
        // for b.
        b->boundsPasses = 0;
        root->update(&ctx);
        EXPECT_EQ(b->boundsPasses, 1) << "b's group is brought up to date in its update";
        root->updateBounds();
        EXPECT_EQ(b->boundsPasses, 1) << "and the bounds pass finds it clean";
        EXPECT_EQ(early->getBounds(), frame.early);
        EXPECT_EQ(late->getBounds(), frame.late);
        EXPECT_EQ(holder->getBounds(), frame.holder);
        // Holder is root's only child, so root's bounds equal holder's.
        EXPECT_EQ(root->getBounds(), frame.holder);
        EXPECT_FALSE(root->getSubtreeFlags() & engine::kFlagBoundsDirty);
    }
    // A group updated on its own, outside its parent's pass, leaves its bounds to the bounds pass.
    a->onUpdate = [&] { a->setPosition(100.0f, 0.0f); };
    // early is updated alone, so a moves to x 100 outside root's pass; after three frames b sits
    // at x 30, so the union is a's (100,0,110,10) with late's (0,0,40,10).
    early->update(&ctx);
    root->updateBounds();
    EXPECT_EQ(root->getBounds(), (Rect<float>(0, 0, 110, 10)));
}

// c composes onto the inherited state: translation (5,5) plus scale 2 times position (10,20) is
// (25,45); scale 2 times (2,3) is (4,6); opacity 0.5 times 1 is 0.5. The colour and font stay
// inherited because c sets neither.
TEST(PrepareDrawTest, ComponentComposesOntoTheInheritedState) {
    Ref<RecordingDrawContext> ctx(new RecordingDrawContext);
    engine::DrawState& s = ctx->getState();
    s.translation = {5.0f, 5.0f};
    s.scale = {2.0f, 2.0f};
    s.opacity = 0.5f;
    s.color = {0.1f, 0.2f, 0.3f, 0.4f};
    s.font = aFont();

    Ref<ProbeComponent> c(new ProbeComponent("c"));
    c->setPosition(10.0f, 20.0f);
    c->setScale(2.0f, 3.0f);
    c->rotation = 0.25f;
    c->setOpacity(1.7f);
    // Type 3 is expected to turn smoothing on below, while type 2 in the image test leaves it off.
    c->setSmoothType(3);
    c->prepareDraw(ctx.get());

    const engine::DrawState& after = ctx->getState();
    EXPECT_EQ(after.translation, (engine::Vector2<float>(25.0f, 45.0f)));
    EXPECT_EQ(after.scale, (engine::Vector2<float>(4.0f, 6.0f)));
    EXPECT_EQ(after.rotation, 0.25f);
    EXPECT_EQ(after.opacity, 0.5f); // 1.7 counts as 1
    EXPECT_EQ(after.color, (engine::Color(0.1f, 0.2f, 0.3f, 0.4f)));
    EXPECT_EQ(after.font, aFont());
    EXPECT_TRUE(after.getSmoothing());
    // c sets a rotation but not the rotated flag, so the context's rotate flag stays off; d below
    // sets the flag and turns it on.
    EXPECT_FALSE(ctx->getRotateFlag());
    EXPECT_EQ(ctx->getClipRegion().getQueueLength(), 0);

    // d is prepared on top of c's state: opacity -0.2 counts as 0, so the product is 0 rather than
    // negative, and its own colour and colour mode replace the inherited ones.
    Ref<ProbeComponent> d(new ProbeComponent("d"));
    d->setOpacity(-0.2f);
    d->setColor({1.0f, 0.0f, 0.0f, 1.0f});
    d->setColorMode(engine::kColorModeAdd);
    d->setFlags(engine::kFlagRotated);
    d->prepareDraw(ctx.get());
    EXPECT_EQ(ctx->getState().opacity, 0.0f);
    EXPECT_EQ(ctx->getState().color, (engine::Color(1.0f, 0.0f, 0.0f, 1.0f)));
    EXPECT_EQ(ctx->getColorMode(), engine::kColorModeAdd);
    EXPECT_TRUE(ctx->getRotateFlag());
}

TEST(PrepareDrawTest, ExclusionIsCutFromAnUnclippedTarget) {
    Ref<RecordingDrawContext> ctx(new RecordingDrawContext);
    Ref<ProbeComponent> c(new ProbeComponent("c"));
    c->setExcludeRect({10, 10, 10, 50}); // no area: ignored
    c->prepareDraw(ctx.get());
    EXPECT_EQ(ctx->getClipRegion().getQueueLength(), 0);

    // A rectangle with area is cut: the resolved pieces must avoid it and together cover the
    // 100000 by 100000 area less its 10 x 10 pixels.
    c->setExcludeRect({10, 10, 20, 20});
    c->prepareDraw(ctx.get());
    EXPECT_EQ(ctx->getState().clipCount, 2);
    engine::RectList& clip = ctx->getClipRegion();
    clip.resolve();
    int64_t area = 0;
    for (const Rect<int>& r : clip.getResolved()) {
        EXPECT_FALSE(r.intersects({10, 10, 20, 20}));
        // Widened to int64_t because the total, near 10^10, does not fit in int.
        area += int64_t{r.getWidth()} * r.getHeight();
    }
    EXPECT_EQ(area, 100000LL * 100000LL - 100);
}

TEST(HitTestTest, HalfOpenBoundsAndTopmostChildFirst) {
    Ref<Container> box(new Container);
    Ref<ProbeComponent> under(new ProbeComponent("under", {0, 0, 10, 10}));
    Ref<ProbeComponent> over(new ProbeComponent("over", {0, 0, 10, 10}));
    box->setPosition(100.0f, 100.0f);
    over->setPosition(5.0f, 5.0f);
    box->addChild(under.get());
    box->addChild(over.get());
    under->setFlags(engine::kFlagInteractive);
    over->setFlags(engine::kFlagInteractive);
    // Probe points are judged against the children's bounds, so the bounds pass runs first.
    box->updateBounds();

    struct Probe {
        float x, y;
        engine::Component* expected;
        engine::Vector2<float> local;
    };
    // over spans (105,105)-(115,115) in the box's parent space; at (107,107) both children cover
    // the point and over, added later, wins with local point (7,7). At (110,104) x equals under's
    // right edge, which is excluded, and y is above over.
    const Probe probes[] = {
        {107.0f, 107.0f, over.get(), {7.0f, 7.0f}},  // overlap: the later child
        {100.0f, 100.0f, under.get(), {0.0f, 0.0f}}, // left and top edges hit
        {110.0f, 104.0f, nullptr, {}},               // right edge of under, outside over
        {115.0f, 115.0f, nullptr, {}},               // the box's own right/bottom edge
    };
    for (const Probe& p : probes) {
        engine::Vector2<float> point(p.x, p.y);
        EXPECT_EQ(box->hitTest(engine::kFlagInteractive, point), p.expected) << p.x << "," << p.y;
        if (p.expected) {
            EXPECT_EQ(point, p.local); // a plain component answers in its parent's space
        }
    }

    // A container that takes input itself answers in its own coordinates.
    box->setFlags(engine::kFlagInteractive);
    engine::Vector2<float> point(112.0f, 101.0f);
    EXPECT_EQ(box->hitTest(engine::kFlagInteractive, point), box.get());
    EXPECT_EQ(point, (engine::Vector2<float>(12.0f, 1.0f)));

    // Missing flags or a suppressed one: no hit.
    point = {101.0f, 101.0f};
    // Every asked bit must be present; no node here has the visible bit set, so nothing is hit.
    EXPECT_EQ(box->hitTest(engine::kFlagVisible | engine::kFlagInteractive, point), nullptr);
    // Suppressing over's interactive bit lets the same point fall through to under.
    over->suppressedFlags = engine::kFlagInteractive;
    point = {107.0f, 107.0f};
    EXPECT_EQ(box->hitTest(engine::kFlagInteractive, point), under.get());
}

// Counts apply calls and runs an optional action on the component, which lets a modifier change
// its own target while the list runs; Object provides the reference count the tests read.
class CountingModifier : public engine::Modifier, public engine::Object {
public:
    explicit CountingModifier(std::function<void(engine::Component*)> act = {}) : m_act(std::move(act)) {}
    void apply(engine::UpdateContext*, engine::Component* c) override {
        ++runs;
        if (m_act) {
            m_act(c);
        }
    }
    int runs = 0;

private:
    std::function<void(engine::Component*)> m_act;
};

TEST(ModifierListTest, AttachedOnceRunInOrderAndSafeToDetachWhileRunning) {
    Ref<ProbeComponent> c(new ProbeComponent("c"));
    std::vector<int> order;
    Ref<CountingModifier> first(new CountingModifier([&](engine::Component*) { order.push_back(1); }));
    Ref<CountingModifier> second;
    second = new CountingModifier([&](engine::Component* target) {
        order.push_back(2);
        target->removeModifier(second.get()); // detaches itself mid-run
    });
    // Adding first twice keeps one entry and one extra reference: two modifiers in all, and
    // first's count is 2 (the test's Ref plus the list).
    c->addModifier(first.get());
    c->addModifier(first.get());
    c->addModifier(second.get());
    EXPECT_EQ(c->getModifierCount(), 2);
    EXPECT_EQ(first->getRefCount(), 2);
    // Adding a modifier sets the needs-update bit among the component's own flags.
    EXPECT_TRUE(c->getOwnFlags() & engine::kFlagNeedsUpdate);

    engine::UpdateContext ctx;
    c->update(&ctx);
    c->update(&ctx);
    // The first update runs 1 then 2, and second removes itself; the second update runs only
    // first, giving 1, 2, 1.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 1}));
    // Back to 1 once detached: only the test's Ref is left.
    EXPECT_EQ(second->getRefCount(), 1);
    c->removeAllModifiers();
    EXPECT_EQ(first->getRefCount(), 1);
}

TEST(UpdatePassTest, FinishedChildLeavesInTheSamePassAfterItsModifiers) {
    Ref<Container> box(new Container);
    Ref<ProbeComponent> child(new ProbeComponent("child"));
    // The child is finished only inside its modifier, so removal in the same pass shows that
    // finished is checked after the modifiers run.
    child->setFlags(engine::kFlagRemoveWhenFinished | engine::kFlagInteractive);
    Ref<CountingModifier> finish(new CountingModifier([&](engine::Component*) { child->finished = true; }));
    child->addModifier(finish.get());
    box->addChild(child.get());

    engine::UpdateContext ctx;
    box->update(&ctx);
    EXPECT_EQ(finish->runs, 1);
    EXPECT_EQ(box->getChildCount(), 0);
    EXPECT_EQ(child->getParent(), nullptr);
    // Count 1 means the container's list let go and only the test's Ref remains.
    EXPECT_EQ(child->getRefCount(), 1);
    EXPECT_FALSE(box->getSubtreeFlags() & (engine::kFlagInteractive | engine::kFlagNeedsUpdate));
    EXPECT_FALSE(child->getOwnFlags() & engine::kFlagRemovePending);
}

TEST(UpdatePassTest, FinishedChildLeavesEvenWhenItsUpdateSkipsTheComponentSteps) {
    // A class whose update runs only its own clock, as animated ones do.
    class BareUpdater : public ProbeComponent {
    public:
        BareUpdater() : ProbeComponent("bare") {}
        // finished turns true on the second call only, and this update never runs the base
        // component's steps.
        void update(engine::UpdateContext*) override { finished = ++updates == 2; }
    };
    Ref<Container> box(new Container);
    Ref<BareUpdater> child(new BareUpdater);
    child->setFlags(engine::kFlagRemoveWhenFinished | engine::kFlagNeedsUpdate);
    box->addChild(child.get());

    engine::UpdateContext ctx;
    box->update(&ctx);
    // After the first pass finished is still false, so the child stays.
    EXPECT_EQ(box->getChildCount(), 1);
    box->update(&ctx);
    EXPECT_EQ(child->updates, 2);
    EXPECT_EQ(box->getChildCount(), 0);
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->getRefCount(), 1);
    EXPECT_FALSE(child->getOwnFlags() & engine::kFlagRemovePending);
    EXPECT_FALSE(box->getSubtreeFlags() & (engine::kFlagNeedsUpdate | engine::kFlagRemovePending));
}

TEST(UpdatePassTest, TransparentChildrenAreSkippedUnlessAskedAndRemovePendingOnesGoAnyway) {
    Ref<Container> box(new Container);
    Ref<ProbeComponent> hidden(new ProbeComponent("hidden"));
    Ref<ProbeComponent> keen(new ProbeComponent("keen"));
    Ref<ProbeComponent> doomed(new ProbeComponent("doomed"));
    for (ProbeComponent* c : {hidden.get(), keen.get(), doomed.get()}) {
        c->setFlags(engine::kFlagNeedsUpdate | engine::kFlagVisible);
        c->setOpacity(0.0f);
        box->addChild(c);
    }
    // keen asks to be updated while transparent; doomed is marked remove-pending, so it leaves
    // without being updated.
    keen->setFlags(engine::kFlagUpdateTransparent);
    doomed->setFlags(engine::kFlagRemovePending);

    engine::UpdateContext ctx;
    box->update(&ctx);
    EXPECT_EQ(hidden->updates, 0);
    EXPECT_EQ(keen->updates, 1);
    EXPECT_EQ(doomed->updates, 0);
    // hidden and keen remain.
    EXPECT_EQ(box->getChildCount(), 2);

    Ref<RecordingDrawContext> draw(new RecordingDrawContext);
    box->draw(draw.get());
    // keen was updated but, at opacity zero, is not drawn.
    EXPECT_TRUE(keen->drawnAt.empty());
}

TEST(UpdatePassTest, ChildrenChangedDuringTheirUpdateAreHandledSafely) {
    Ref<Container> box(new Container);
    std::vector<Ref<ProbeComponent>> kids;
    for (const char* name : {"a", "b", "c", "d"}) {
        kids.emplace_back(new ProbeComponent(name));
        kids.back()->setFlags(engine::kFlagNeedsUpdate);
        box->addChild(kids.back().get());
    }
    Ref<ProbeComponent> late(new ProbeComponent("late"));
    late->setFlags(engine::kFlagNeedsUpdate);
    // b removes itself (the list held its last reference) and appends a new child; c removes a,
    // which lies before it.
    ProbeComponent* b = kids[1].get();
    b->onUpdate = [&] {
        box->removeChild(b);
        box->addChild(late.get());
    };
    // c removes a, which was already updated, so a's count stays 1 and the pass still reaches d.
    kids[2]->onUpdate = [&] { box->removeChild(kids[0].get()); };
    kids[1] = nullptr;
    bool bDestroyed = false;
    b->onDestroy = [&] { bDestroyed = true; };

    engine::UpdateContext ctx;
    box->update(&ctx);
    EXPECT_TRUE(bDestroyed);
    EXPECT_EQ(kids[0]->updates, 1);
    EXPECT_EQ(kids[2]->updates, 1);
    EXPECT_EQ(kids[3]->updates, 1);
    EXPECT_EQ(late->updates, 1); // appended during the pass: visited in the same pass
    // a and b are gone, leaving c, d and late in that order.
    ASSERT_EQ(box->getChildCount(), 3);
    EXPECT_EQ(box->getChild(0), kids[2].get());
    EXPECT_EQ(box->getChild(2), late.get());
}

TEST(DrawPassTest, ChildrenDrawInOrderWithTheirOwnStateAndClipUndone) {
    Ref<Container> box(new Container);
    Ref<ProbeComponent> first(new ProbeComponent("first"));
    Ref<ProbeComponent> second(new ProbeComponent("second"));
    box->setPosition(100.0f, 0.0f);
    first->setPosition(1.0f, 2.0f);
    // first's exclusion pushes a clip during its draw; the clip queue must be empty again
    // afterwards.
    first->setExcludeRect({0, 0, 5, 5});
    second->setPosition(3.0f, 4.0f);
    box->addChild(first.get());
    box->addChild(second.get());
    for (ProbeComponent* c : {first.get(), second.get()}) {
        c->setFlags(engine::kFlagVisible);
    }

    Ref<RecordingDrawContext> ctx(new RecordingDrawContext);
    ctx->pushState();
    box->prepareDraw(ctx.get());
    box->draw(ctx.get());
    ASSERT_EQ(first->drawnAt.size(), 1u);
    // Each child draws at the box's position plus its own: (100,0) plus (1,2) is (101,2).
    EXPECT_EQ(first->drawnAt[0], (engine::Vector2<float>(101.0f, 2.0f)));
    EXPECT_EQ(second->drawnAt[0], (engine::Vector2<float>(103.0f, 4.0f)));
    // The context starts at depth 1 and the test pushed once, so depth 2 means every state the
    // draw pushed was popped.
    EXPECT_EQ(ctx->getStateDepth(), 2);
    EXPECT_EQ(ctx->getClipRegion().getQueueLength(), 0);

    // With its visible bit suppressed, second is not drawn again and keeps one recorded position.
    second->suppressedFlags = engine::kFlagVisible;
    box->draw(ctx.get());
    EXPECT_EQ(second->drawnAt.size(), 1u);
}

TEST(DrawPassTest, PlainImagesDrawInTheStateAPushedOneWouldHave) {
    // The second image's smoothing type 2 turns smoothing off, as it already is: it takes the general
    // path and must record the same state as the first and third, which skip the state copy.
    Ref<testsupport::MemorySurface> surface(new testsupport::MemorySurface(4, 4));
    Ref<Container> box(new Container);
    box->setPosition(10.0f, 20.0f);
    box->setScale(2.0f, 2.0f);
    Ref<engine::Image> images[3] = {Ref<engine::Image>(new engine::Image(surface.get())),
                                    Ref<engine::Image>(new engine::Image(surface.get())),
                                    Ref<engine::Image>(new engine::Image(surface.get()))};
    for (const Ref<engine::Image>& image : images) {
        image->setPosition(3.0f, 4.0f);
        image->setScale(0.5f, 1.5f);
        image->rotation = 0.5f;
        image->setOpacity(0.25f);
        box->addChild(image.get());
    }
    images[1]->setSmoothType(2);

    Ref<RecordingDrawContext> ctx(new RecordingDrawContext);
    ctx->getState().opacity = 0.5f;
    ctx->pushState();
    box->prepareDraw(ctx.get());
    // Copied after the box's prepareDraw, so the checks at the end compare with the box's own
    // state.
    const engine::DrawState before = ctx->getState();
    box->draw(ctx.get());
    const std::vector<const testsupport::RecordingDrawContext::Call*> drawn = ctx->images();
    ASSERT_EQ(drawn.size(), 3u);
    for (const testsupport::RecordingDrawContext::Call* call : drawn) {
        // Box translation (10,20) plus scale 2 times position (3,4) is (16,28); scale 2 times
        // (0.5,1.5) is (1,3); opacity 0.5 times 0.25 is 0.125.
        EXPECT_EQ(call->state.translation, (engine::Vector2<float>(16.0f, 28.0f)));
        EXPECT_EQ(call->state.scale, (engine::Vector2<float>(1.0f, 3.0f)));
        EXPECT_EQ(call->state.rotation, 0.5f);
        EXPECT_EQ(call->state.opacity, 0.125f);
        // The mode and clip count must match the first image's, whichever path each image takes.
        EXPECT_EQ(call->state.mode, drawn[0]->state.mode);
        EXPECT_EQ(call->state.clipCount, drawn[0]->state.clipCount);
    }
    const engine::DrawState& after = ctx->getState();
    // The draw leaves the depth and the box's state as they were before it.
    EXPECT_EQ(ctx->getStateDepth(), 2);
    EXPECT_EQ(after.translation, before.translation);
    EXPECT_EQ(after.scale, before.scale);
    EXPECT_EQ(after.rotation, before.rotation);
    EXPECT_EQ(after.opacity, before.opacity);
}

TEST(DrawPassTest, ContainerEmptiedWhileDrawnStaysSafe) {
    Ref<Container> box(new Container);
    std::vector<std::string> log;
    // Raw pointers, so that once added the container's list holds the only references.
    ProbeComponent* a = new ProbeComponent("a", {}, &log);
    ProbeComponent* b = new ProbeComponent("b", {}, &log);
    for (ProbeComponent* c : {a, b}) {
        c->setFlags(engine::kFlagVisible);
        box->addChild(c); // the list holds the only references
    }
    bool aDestroyed = false;
    a->onDestroy = [&] { aDestroyed = true; };
    a->onDraw = [&] {
        box->removeAllChildren();
        EXPECT_FALSE(aDestroyed); // still drawing: held until its draw returns
    };

    Ref<RecordingDrawContext> ctx(new RecordingDrawContext);
    box->draw(ctx.get());
    // a is destroyed once its draw returns; b was never drawn because the list was already empty,
    // and the state depth is back to 1.
    EXPECT_TRUE(aDestroyed);
    EXPECT_EQ(log, std::vector<std::string>{"a:draw"});
    EXPECT_EQ(ctx->getStateDepth(), 1);
}

TEST(ContainerTest, AddingAndMovingChildren) {
    // Records each hook call as "+" or "-" followed by the child's name.
    struct Hooked : Container {
        void onChildAdded(engine::Component* c) override { events.push_back("+" + c->getName()); }
        void onChildRemoved(engine::Component* c) override { events.push_back("-" + c->getName()); }
        std::vector<std::string> events;
    };
    Ref<Hooked> one(new Hooked);
    Ref<Hooked> two(new Hooked);
    Ref<ProbeComponent> x(new ProbeComponent("x"));
    Ref<ProbeComponent> y(new ProbeComponent("y"));
    one->addChild(x.get());
    one->addChild(y.get());
    one->addChild(x.get()); // already here: keeps its place, no hook
    EXPECT_EQ(one->getChild(0), x.get());
    EXPECT_EQ(one->events, (std::vector<std::string>{"+x", "+y"}));
    // The test's Ref plus the list's; the repeated add took no extra reference.
    EXPECT_EQ(x->getRefCount(), 2);

    // Moving x to two fires one's removal hook and two's addition hook, and x's reference count
    // stays 2.
    two->addChild(x.get());
    EXPECT_EQ(one->events.back(), "-x");
    EXPECT_EQ(two->events, std::vector<std::string>{"+x"});
    EXPECT_EQ(x->getParent(), two.get());
    EXPECT_EQ(x->getRefCount(), 2);

    // Only y is left in one, so two ends with x at index 0 and y at 1; indices outside the list
    // give null.
    two->takeChildrenOf(one.get());
    EXPECT_EQ(one->getChildCount(), 0);
    EXPECT_EQ(two->getChild(1), y.get());
    EXPECT_EQ(two->getChild(-1), nullptr);
    EXPECT_EQ(two->getChild(2), nullptr);

    // A container cannot become its own descendant.
    Ref<Container> inner(new Container);
    // inner is now inside two, so adding two to inner or inner to itself is refused: inner stays
    // empty and two gets no parent.
    two->addChild(inner.get());
    inner->addChild(two.get());
    inner->addChild(inner.get());
    EXPECT_EQ(inner->getChildCount(), 0);
    EXPECT_EQ(two->getParent(), nullptr);
}

TEST(ContainerTest, StatisticsCoverTheVisibleTreeOnly) {
    // root > (panel > (a, b hidden, inner > deep), hidden > c, blank); blank draws nothing.
    Ref<Container> root(new Container("root"));
    Ref<Container> panel(new Container("panel"));
    Ref<Container> inner(new Container("inner"));
    Ref<Container> hidden(new Container("hidden"));
    Ref<ProbeComponent> a(new ProbeComponent("a"));
    Ref<ProbeComponent> b(new ProbeComponent("b"));
    Ref<ProbeComponent> c(new ProbeComponent("c"));
    Ref<ProbeComponent> deep(new ProbeComponent("deep"));
    Ref<ProbeComponent> blank(new ProbeComponent("blank"));
    for (ProbeComponent* leaf : {a.get(), b.get(), c.get(), deep.get()}) {
        leaf->setFlags(engine::kFlagVisible);
    }
    b->suppressedFlags = engine::kFlagVisible;
    hidden->suppressedFlags = engine::kFlagVisible;
    root->addChild(panel.get());
    root->addChild(hidden.get());
    root->addChild(blank.get());
    panel->addChild(a.get());
    panel->addChild(b.get());
    panel->addChild(inner.get());
    inner->addChild(deep.get());
    hidden->addChild(c.get());

    engine::ComponentStats stats;
    // depthSum 8 comes from root 0, panel 1, a 2, inner 2 and deep 3; panel and inner are counted
    // though no visible bit was set on them, while blank, b and hidden with c are left out.
    root->gatherStats(stats, 0);
    EXPECT_EQ(stats.depthSum, 0 + 1 + 2 + 2 + 3);
    EXPECT_EQ(stats.maxDepth, 3);
    EXPECT_EQ(stats.containerCount, 3);
    EXPECT_EQ(stats.visibleChildren, 1 + 2 + 1);
    struct Expected {
        engine::Component* component;
        int childCount;
        int depth;
        bool container;
    };
    // childCount counts every child, hidden ones included: root has 3 (panel, hidden, blank) and
    // panel has 3 (a, b, inner).
    const Expected expected[] = {
        {root.get(), 3, 0, true},  {panel.get(), 3, 1, true}, {a.get(), 0, 2, false},
        {inner.get(), 1, 2, true}, {deep.get(), 0, 3, false},
    };
    ASSERT_EQ(stats.entries.size(), std::size(expected));
    for (const Expected& e : expected) {
        const auto found = stats.entries.find(e.component);
        ASSERT_NE(found, stats.entries.end()) << e.component->getName();
        EXPECT_EQ(found->second.childCount, e.childCount) << e.component->getName();
        EXPECT_EQ(found->second.depth, e.depth) << e.component->getName();
        EXPECT_EQ(found->second.container, e.container) << e.component->getName();
    }
    using Level = std::set<const engine::Component*>;
    EXPECT_EQ(stats.byDepth, (std::map<int, Level>{{0, Level{root.get()}},
                                                   {1, Level{panel.get()}},
                                                   {2, Level{a.get(), inner.get()}},
                                                   {3, Level{deep.get()}}}));
}

TEST(ComponentTest, OffsetsAndVisibilityInTheScene) {
    // engineForDump's log receives the dump's text, checked at the end.
    testsupport::TestEngine engineForDump;
    Ref<engine::Scene> scene(new engine::Scene);
    Ref<Container> panel(new Container);
    Ref<ProbeComponent> leaf(new ProbeComponent("leaf"));
    scene->addChild(panel.get());
    panel->addChild(leaf.get());
    panel->setPosition(10.0f, 20.0f);
    leaf->setPosition(1.0f, 2.0f);
    leaf->setFlags(engine::kFlagVisible);

    // Offsets add up every position to the scene: (10,20) plus (1,2).
    EXPECT_EQ(leaf->getOffsetTo(scene.get()), (engine::Vector2<float>(11.0f, 22.0f)));
    EXPECT_EQ(leaf->getAbsolutePosition(), (engine::Vector2<float>(11.0f, 22.0f)));
    // With panel as a coordinate root, offsets stop at panel: leaf's is its own position and
    // panel's is zero.
    panel->setFlags(engine::kFlagCoordinateRoot);
    EXPECT_EQ(leaf->getOffsetTo(nullptr), (engine::Vector2<float>(1.0f, 2.0f)));
    EXPECT_EQ(panel->getOffsetTo(nullptr), (engine::Vector2<float>(0.0f, 0.0f)));

    EXPECT_TRUE(leaf->isInScene());
    EXPECT_TRUE(leaf->isVisibleInScene());
    EXPECT_TRUE(scene->isVisibleInScene());
    // An ancestor at opacity zero hides leaf, and so does leaf's own suppressed visible bit.
    panel->setOpacity(0.0f);
    EXPECT_FALSE(leaf->isVisibleInScene());
    panel->setOpacity(1.0f);
    leaf->suppressedFlags = engine::kFlagVisible;
    EXPECT_FALSE(leaf->isVisibleInScene());
    // Out of the tree, leaf is neither in the scene nor visible in it.
    panel->removeChild(leaf.get());
    EXPECT_FALSE(leaf->isInScene());
    EXPECT_FALSE(leaf->isVisibleInScene());

    // The expected text shows remove-pending as DELETE, an empty name as [unknown], the child one
    // tab deeper and a separate closing tag; each refCount of 2 is the test's Ref plus the
    // parent's list.
    panel->setFlags(engine::kFlagRemovePending | engine::kFlagVisible);
    Ref<ProbeComponent> unnamed(new ProbeComponent(""));
    panel->addChild(unnamed.get());
    engineForDump.log.clear();
    panel->dump(1);
    EXPECT_EQ(engineForDump.log, "\t<Container name=\"[unknown]\" DELETE visible=\"true\" flags=\"179\" refCount=\"2\" "
                                 "bounds=\"(0.00,0.00),(0.00,0.00)\" >\n"
                                 "\t\t<Component name=\"[unknown]\"  visible=\"false\" flags=\"40\" refCount=\"2\" "
                                 "bounds=\"(0.00,0.00),(10.00,10.00)\" />\n"
                                 "\t</Container >\n");
}

} // namespace
