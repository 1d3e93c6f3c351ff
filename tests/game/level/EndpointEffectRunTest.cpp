// The endpoint effect of a path image class on a real level: the hubs preview their column in a class whose upper
// side has one effect and whose lower side another. When the click completes the column, every endpoint of the
// previewing cells plays its side's effect once, in the scene's "fx" layer, a little way out from its picture towards
// its side.
#include "game/board/ICellPathSegment.h"
#include "game/board/IPathHost.h"
#include "game/board/PathEndpointImage.h"
#include "tests/game/level/MonsterLevelFixture.h"
#include "tests/support/game/LandScene.h"
#include "tools/ThemedImage.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace gametest {
namespace {

std::string effectItems() {
    std::string sides;
    for (int d = 0; d < 6; ++d) {
        sides += "<endpoint direction='" + std::to_string(d) + "' image='end_red" + std::to_string(d) + "'" +
                 (d == 0   ? " fx='fxup'"
                  : d == 3 ? " fx='fxdown'"
                           : "") +
                 "/>";
    }
    return "<pathimageclass name='flash' overlaypriority='10' energizecolour='red' energizerank='1'>" + sides +
           "</pathimageclass>"
           "<cellclass name='flashhub' baseclass='hub' previewpathimageclass='flash'/>"
           "<board name='flashboard'><potprops size='40,46'/><pathidpool name='default' class='across'/><layout>"
           "<pot pos='0,0' initialcellclass='flashhub'/><pot pos='0,1' initialcellclass='payer' initialpathid='25'/>"
           "<pot pos='0,2' initialcellclass='payer' initialpathid='03'/><pot pos='0,3' initialcellclass='flashhub'/>"
           "</layout></board>"
           "<gamelevel name='flashlevel' baseclass='runlevel' boardid='flashboard' desiredendpoints='2' "
           "coinstocomplete='1000' specialspawnpoolinterval='1000'/>";
}

class EndpointEffectRunTest : public MonsterLevelFixture {
protected:
    EndpointEffectRunTest() : MonsterLevelFixture(effectItems()) {
        addPicture("fx/p0.png", 2, 2, 0xffffffffu);
        m_engine.addFile("fx/p0.png", "");
        m_engine.addFile("fx/spark.xml", R"(<particleSystem><particleStream><resource path="fx/p"/></particleStream>
            </particleSystem>)");
        loadTheme(*m_theme, "themes/fx.xml",
                  "<theme><particleEffect name='fxup' fullPath='fx/spark.xml'/>"
                  "<particleEffect name='fxdown' fullPath='fx/spark.xml'/></theme>");
        // A scene of its own with the layer "fx"; being made last, it is the current scene, so the level shown in
        // its "main" layer is in the scene.
        m_fxScene = testsupport::makeLandScene(*m_fxSceneClass, "fxscene", {"background", "underfx", "main", "fx"});
        m_app.scene = m_fxScene.get();
    }
    ~EndpointEffectRunTest() override { m_app.scene = nullptr; }

    static std::vector<engine::Component*> childrenOf(engine::Container* container) {
        std::vector<engine::Component*> children;
        for (int i = 0; i < container->getChildCount(); ++i) {
            children.push_back(container->getChild(i));
        }
        return children;
    }

    engine::Ref<VelmarisSceneClass> m_fxSceneClass{new VelmarisSceneClass()};
    engine::Ref<VelmarisScene> m_fxScene;
};

TEST_F(EndpointEffectRunTest, EachEndpointOfACompletedPathPlaysItsSidesEffectOnce) {
    const engine::Ref<GameLevel> level = start("flashlevel");
    ASSERT_TRUE(level);
    engine::Container* const main = m_fxScene->getLayer("main");
    engine::Container* const fx = m_fxScene->getLayer("fx");
    main->addChild(level->getComponent());
    run(*level, 0.5f);
    EXPECT_EQ(fx->getChildCount(), 0);

    click(*level, 0, 1, 1);
    for (int frame = 0; frame < 60 && fx->getChildCount() == 0; ++frame) {
        level->update(kFrame);
    }
    // The two cells between the hubs, each with an upper and a lower endpoint: one effect at each, out by 15
    // towards the endpoint's side.
    std::map<std::string, int> byName;
    for (engine::Component* effect : childrenOf(fx)) {
        ++byName[effect->getName()];
    }
    EXPECT_EQ(byName, (std::map<std::string, int>{{"fxdown", 2}, {"fxup", 2}}));
    for (int row = 1; row <= 2; ++row) {
        ICellPathSegment* const segment = cellAt(*level, 0, row)->asPathHost()->getSegment();
        for (const auto& [side, name, dy] : {std::tuple{0, "fxup", -15.0f}, std::tuple{3, "fxdown", 15.0f}}) {
            PathEndpointImage* const endpoint = segment->getEndpoint(Direction::fromIndex(side));
            ASSERT_NE(endpoint, nullptr) << row << " " << side;
            ThemedImage* picture = nullptr;
            for (const auto& layer : endpoint->getLayers()) {
                if (layer->name == "flash") {
                    picture = layer->picture.get();
                }
            }
            ASSERT_NE(picture, nullptr) << row << " " << side;
            const engine::Vector2<float> at = picture->getAbsolutePosition();
            bool found = false;
            for (engine::Component* effect : childrenOf(fx)) {
                const engine::Vector2<float> p = effect->getPosition();
                found = found || (effect->getName() == name && std::fabs(p.x - at.x) < 0.001f &&
                                  std::fabs(p.y - (at.y + dy)) < 0.001f);
            }
            EXPECT_TRUE(found) << "row " << row << " side " << side;
        }
    }

    // While the network is collected and locked the endpoints keep their class, and no effect plays again.
    std::vector<engine::Component*> shown = childrenOf(fx);
    std::set<engine::Component*> seen(shown.begin(), shown.end());
    run(*level, 0.4f, [&](int) {
        shown = childrenOf(fx);
        seen.insert(shown.begin(), shown.end());
    });
    EXPECT_EQ(seen.size(), 4u);
    main->removeChild(level->getComponent());
}

} // namespace
} // namespace gametest
