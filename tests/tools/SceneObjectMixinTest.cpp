// The scene-object mixins: one container's place, look and removal, and several layers moved,
// scaled and faded together.
#include "tools/SceneObjectMixin.h"

#include "tests/tools/SceneFixture.h"
#include "tools/LayeredSceneObjectMixin.h"
#include "tools/RectangleItem.h"

namespace toolstest {
namespace {

using V = engine::Vector2<float>;

// Exposes the mixin's container so tests can add content to it; node() dereferences it without a
// check.
class SceneObject : public engine::Object, public SceneObjectMixin {
public:
    engine::Container& node() { return *container; }
};

class LayeredObject : public engine::Object, public LayeredSceneObjectMixin {};

class SceneObjectMixinTest : public SceneFixture {
protected:
    // Every test has one layer, "main", with base offset (10, 20), in a scene at region "sky".
    SceneObjectMixinTest() {
        addLayer("main").baseOffset = {10, 20};
        makeScene();
        m_scene->setRegion("sky");
    }

    engine::Container* mainLayer() { return m_scene->getLayer("main"); }
};

TEST_F(SceneObjectMixinTest, ScenePositionIgnoresTheCameraButNotTheLayer) {
    const engine::Ref<SceneObject> object(new SceneObject());
    mainLayer()->addChild(object->getComponent());
    // The local position is the scene position less the layer's base offset: (100, 50) - (10, 20)
    // = (90, 30).
    object->setScenePosition(V(100, 50));
    EXPECT_EQ(object->getPosition(), V(90, 30));
    // During the one-second slide to "land", after 0.3, 0.6 and 0.9 s, the scene position and the
    // local position it sets stay the same while the camera moves.
    m_scene->slideToRegion(1.0f, "land");
    for (int i = 0; i < 3; ++i) {
        step(0.3f);
        EXPECT_EQ(object->getScenePosition(), V(100, 50));
        object->setScenePosition(V(100, 50));
        EXPECT_EQ(object->getPosition(), V(90, 30));
    }
    // A 40 x 20 rectangle at the object's origin has its centre 20 right and 10 down from (100,
    // 50), at (120, 60).
    addRect(&object->node(), 0, 0, 40, 20, 1, 2, 3);
    EXPECT_EQ(object->getSceneCenter(), V(120, 60));
}

TEST_F(SceneObjectMixinTest, VisibilityScaleAndRemoval) {
    engine::Ref<SceneObject> object(new SceneObject());
    addRect(&object->node(), 0, 0, 4, 4, 1, 2, 3);
    // Visible on its own but not in the scene until it sits in a layer; later a hidden object or
    // opacity 0 also count as not visible in the scene.
    EXPECT_TRUE(object->isVisible());
    EXPECT_FALSE(object->isVisibleInScene());
    mainLayer()->addChild(object->getComponent());
    EXPECT_TRUE(object->isVisibleInScene());
    object->setVisible(false);
    EXPECT_FALSE(object->isVisible());
    EXPECT_FALSE(object->isVisibleInScene());
    object->setVisible(true);
    object->setOpacity(0.0f);
    EXPECT_FALSE(object->isVisibleInScene());
    object->setScale(2.5f);
    EXPECT_EQ(object->getScale(), 2.5f);
    // One scale factor sets both axes of the container.
    EXPECT_EQ(object->node().getScale(), V(2.5f, 2.5f));

    object->removeFromScene();
    EXPECT_EQ(mainLayer()->getChildCount(), 0);
    mainLayer()->addChild(object->getComponent());
    // Releasing the object's last Ref takes its container out of the layer and empties it; node
    // keeps the container alive for the check.
    const engine::Ref<engine::Container> node = object->getComponent();
    object = nullptr;
    EXPECT_EQ(mainLayer()->getChildCount(), 0);
    EXPECT_EQ(node->getChildCount(), 0);
}

TEST_F(SceneObjectMixinTest, NewLayeredObjectAndCurrentLayerBounds) {
    const engine::Ref<LayeredObject> object(new LayeredObject());
    EXPECT_EQ(object->getPosition(), V(0, 0));
    EXPECT_EQ(object->getScale(), 1.0f);
    EXPECT_EQ(object->getOpacity(), 1.0f);
    EXPECT_FALSE(object->isVisible());
    EXPECT_EQ(object->getComponent(), nullptr);
    EXPECT_EQ(object->getCurrentLayer(), -1);

    // A current layer past the end becomes the count (5 with 3 layers gives 3), a negative one
    // becomes 0, a negative count is refused, and a count of 0 gives -1.
    struct Step {
        int count;   // -99: no change of count
        int current; // -99: no call
        int expect;
    } const steps[] = {{3, -99, 0}, {-99, 5, 3}, {-99, -4, 0}, {-99, 2, 2}, {1, -99, 1}, {-3, -99, 1}, {0, -99, -1}};
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.count << " " << s.current);
        if (s.count != -99) {
            object->setLayerCount(s.count);
        }
        if (s.current != -99) {
            object->setCurrentLayer(s.current);
        }
        EXPECT_EQ(object->getCurrentLayer(), s.expect);
    }
    object->setLayerCount(2);
    EXPECT_NE(object->getLayerObject(1), nullptr);
    // Indices at or past the layer count give null rather than failing.
    EXPECT_EQ(object->getLayerObject(2), nullptr);
    EXPECT_EQ(object->getLayerContainer(7), nullptr);
    // A refused negative count keeps the layers.
    object->setLayerCount(-1);
    EXPECT_EQ(object->getLayerCount(), 2);
}

TEST_F(SceneObjectMixinTest, LayersMoveScaleAndFadeTogether) {
    const engine::Ref<LayeredObject> object(new LayeredObject());
    object->setLayerCount(3);
    object->setCurrentLayer(0);
    const V starts[] = {V(0, 0), V(10, 0), V(0, 20)};
    for (unsigned i = 0; i < 3; ++i) {
        object->getLayerObject(i)->setPosition(starts[i]);
        mainLayer()->addChild(object->getLayerContainer(i));
        addRect(object->getLayerContainer(i), 0, 0, 4, 4, 1, 2, 3);
    }
    // Moving the object shifts every layer by the same amount, keeping their offsets of (0, 0),
    // (10, 0) and (0, 20).
    object->setPosition(V(100, 100));
    const V moved[] = {V(100, 100), V(110, 100), V(100, 120)};
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(object->getLayerObject(i)->getPosition(), moved[i]);
    }
    object->setScenePosition(V(10, 20));
    // Layer 1 keeps its offset of (10, 0) in scene space too: (10, 20) + (10, 0) = (20, 20).
    EXPECT_EQ(object->getLayerObject(1)->getScenePosition(), V(20, 20));

    object->getLayerObject(1)->setScale(2.0f);
    object->getLayerObject(2)->setOpacity(0.5f);
    // Scale and opacity change every layer by the object's ratio: scale 1 to 3 turns layer 1's 2
    // into 6, opacity 1 to 0.5 turns layer 2's 0.5 into 0.25.
    object->setScale(3.0f);
    object->setOpacity(0.5f);
    EXPECT_EQ(object->getLayerObject(0)->getScale(), 3.0f);
    EXPECT_EQ(object->getLayerObject(1)->getScale(), 6.0f);
    EXPECT_EQ(object->getLayerObject(2)->getOpacity(), 0.25f);
    // From 0 there is no ratio: every layer takes the value.
    object->setOpacity(0.0f);
    object->setOpacity(0.8f);
    object->setScale(0.0f);
    object->setScale(1.5f);
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(object->getLayerObject(i)->getOpacity(), 0.8f);
        EXPECT_EQ(object->getLayerObject(i)->getScale(), 1.5f);
    }

    // One hidden layer leaves the object visible; setVisible on the object hides it.
    object->getLayerObject(0)->setVisible(false);
    EXPECT_TRUE(object->isVisible());
    object->setVisible(false);
    EXPECT_FALSE(object->isVisible());
    EXPECT_FALSE(object->isVisibleInScene());
    object->setVisible(true);
    EXPECT_TRUE(object->isVisibleInScene());
    object->removeFromScene();
    EXPECT_EQ(mainLayer()->getChildCount(), 0);
}

TEST_F(SceneObjectMixinTest, ReplacedLayerContainerKeepsTheChildren) {
    const engine::Ref<LayeredObject> object(new LayeredObject());
    object->setLayerCount(1);
    const engine::Ref<engine::Container> old = object->getLayerContainer(0);
    mainLayer()->addChild(old.get());
    RectangleItem* picture = addRect(old.get(), 0, 0, 5, 5, 1, 2, 3);
    const engine::Ref<engine::Container> fresh(new engine::Container());
    mainLayer()->addChild(fresh.get());
    // The picture moves to the new container at once, but the old container stays in the main
    // layer until the next scene update, leaving only the new one.
    object->setLayerContainer(0, fresh.get());
    EXPECT_EQ(object->getLayerContainer(0), fresh.get());
    EXPECT_EQ(picture->getParent(), fresh.get());
    EXPECT_EQ(mainLayer()->getChildCount(), 2);
    step(0.01f);
    EXPECT_EQ(mainLayer()->getChildCount(), 1);
    EXPECT_EQ(mainLayer()->getChild(0), fresh.get());
}

} // namespace
} // namespace toolstest
