// The chapter map of the fixture world drawn headless through the software renderer: on the chapter select a click
// walks the figure to a keypoint, a quick second click picks its chapter and Escape leaves without one; between
// chapters a keypoint's building comes up, compared with golden frames at 1, 1.5 and 3 seconds of its animation.
#include "dxdriver/EngineSurface.h"
#include "engine/Container.h"
#include "game/progression/BuildingCompRegistry.h"
#include "tests/game/progression/MapFixture.h"
#include "tests/support/HeadlessRender.h"
#include "tests/support/PixelTestEngine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using engine::Ref;

constexpr int kWidth = 240;
constexpr int kHeight = 160;
constexpr int kEscape = 27;
const engine::Color kMapBackground{0.0f, 0.0f, 0.0f, 1.0f};

// The game's side of the signals: the map state advances the shown map, the chapter select waits for it to close.
struct Listener : sigslot::HasSlots {
    void onShown() {
        if (advanceOnShown) {
            map->getState()->advance();
        }
    }
    void onClosing() { ++closings; }
    void onClosed() { ++closed; }

    VelmarisMap* map = nullptr;
    bool advanceOnShown = false;
    int closings = 0;
    int closed = 0;
};

class MapRenderTest : public progressiontest::MapFixture {
protected:
    void listenTo(VelmarisMap& map) {
        m_listener.map = &map;
        map.shownSignal.connect(&m_listener, &Listener::onShown);
        map.closingSignal.connect(&m_listener, &Listener::onClosing);
        map.closedSignal.connect(&m_listener, &Listener::onClosed);
    }
    void beginStrip(int frames) {
        m_strip = testsupport::blankSurface(kWidth * frames, kHeight, kMapBackground);
        m_frame = 0;
    }
    void snap(VelmarisMap& map) {
        engine::Container* const root = map.getComponent();
        root->setPosition(static_cast<float>(m_frame++ * kWidth), 0.0f);
        testsupport::renderTree(root, m_strip.get());
        root->setPosition(0.0f, 0.0f);
    }
    void expectStrip(const std::string& name) {
        const testsupport::GoldenResult result =
            testsupport::compareWithGolden(*m_strip, QUILLAMOOR_FIXTURES "/progression/" + name + ".png", ".", name);
        EXPECT_TRUE(result.same) << result.message;
    }
    void frames(VelmarisMap& map, int count, float dt) {
        for (int i = 0; i < count; ++i) {
            frame(map, dt);
        }
    }

    Listener m_listener;
    Ref<dxdriver::EngineSurface> m_strip;
    int m_frame = 0;
};

TEST_F(MapRenderTest, OnTheChapterSelectAClickWalksAQuickSecondClickPicksAndEscapeLeaves) {
    // The well is still rubble: only the mill and the tower can be picked.
    key().setString("showkeypoints", "mill,tower");
    const Ref<VelmarisMap> map = makeMap();
    listenTo(*map);
    map->show();
    ASSERT_TRUE(runUntil(*map, &map->showingState));
    beginStrip(3);
    snap(*map);

    // The tower's select button, in the middle of its ring.
    click(120, 44);
    EXPECT_EQ(map->getState(), &map->movingState);
    EXPECT_EQ(m_selected, std::vector<std::string>{"b"});
    frames(*map, 15, 0.05f);
    snap(*map);
    ASSERT_TRUE(runUntil(*map, &map->showingState));
    snap(*map);
    expectStrip("map_walk");
    EXPECT_NEAR(map->figurePosition, 0.5f, 1e-5f);
    EXPECT_EQ(m_mode.lastChaptersPlayed, std::vector<std::string>{"b"});

    // The rubble takes no click; the mill, and before half a second has passed the mill again, picks its chapter.
    click(210, 104);
    EXPECT_EQ(map->getState(), &map->showingState);
    click(30, 104);
    frames(*map, 2, 0.05f);
    EXPECT_EQ(m_listener.closings, 0);
    click(30, 104);
    EXPECT_TRUE(map->closeRequested);
    ASSERT_TRUE(runUntil(*map, &map->fadingOutState));
    EXPECT_EQ(m_listener.closings, 1);
    EXPECT_EQ(map->getSelectedChapter(), "a");
    EXPECT_EQ(m_selected, (std::vector<std::string>{"b", "a", "a"}));
    frames(*map, 12, 0.05f);
    EXPECT_EQ(m_listener.closed, 1);
    EXPECT_EQ(map->getComponent()->getOpacity(), 0.0f);

    // Shown again, Escape leaves through the way back to the title, with no chapter.
    m_selected.clear();
    map->show();
    ASSERT_TRUE(runUntil(*map, &map->showingState));
    pressKey(kEscape);
    EXPECT_EQ(m_selected, std::vector<std::string>{""});
    ASSERT_TRUE(runUntil(*map, &map->fadingOutState));
    EXPECT_EQ(map->getSelectedChapter(), "");
    EXPECT_EQ(m_listener.closings, 2);
}

TEST_F(MapRenderTest, AKeypointsBuildingComesUpAsItsGoldenFrames) {
    const Ref<BuildingCompRegistryFactory> factory(new BuildingCompRegistryFactory());
    const Ref<BuildingCompRegistry> pictures(dynamic_cast<BuildingCompRegistry*>(factory->createInstance(nullptr)));
    pictures->setComposite("a", testsupport::solidPicture(36, 26, 0xffd06030u).get(), "", 3);
    const Ref<VelmarisMap> map = makeMap("mapclass");
    listenTo(*map);
    m_listener.advanceOnShown = true;
    map->setBuildingRegistry(pictures.get());
    map->resetChapterKeypoint("a");
    map->setTarget("mill");
    MapKeypoint* const mill = map->findKeypoint("mill");
    map->show();
    for (int i = 0; i < 40 && mill->getState() != &mill->buildingState; ++i) {
        frame(*map, 0.25f);
    }
    ASSERT_EQ(mill->getState(), &mill->buildingState);
    beginStrip(3);
    frames(*map, 4, 0.25f);
    snap(*map);
    frames(*map, 2, 0.25f);
    snap(*map);
    frames(*map, 6, 0.25f);
    snap(*map);
    EXPECT_EQ(mill->getState(), &mill->builtState);
    expectStrip("map_build");
}

} // namespace
