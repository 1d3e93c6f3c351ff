// Splats: reading splat files, creation by name, the step over life, travel, the screen clamp,
// retiring finished splats and the checked number format.
#include "ThemeFixture.h"
#include "engine/Random.h"
#include "engine/UpdateContext.h"
#include "tools/SplatFactory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::HasSubstr;

namespace toolstest {
namespace {

// A slot object that keeps the last value sent to it, used to check the finished signal alongside
// the callback.
struct ValueReceiver : sigslot::HasSlots {
    void onFinished(int v) { value = v; }
    int value = 0;
};

class SplatTest : public ThemeFixture {
protected:
    SplatTest() {
        // Seeds the engine's random numbers with a fixed value so that splat values drawn from it
        // repeat on each run.
        engine::srand(3);
        addPicture("coin.png", 40, 10, 0xffffffffu);
        m_engine.addFile("coin.png", "");
    }

    // Wraps the given elements in a splats root and fails the test at once if the factory cannot
    // load it.
    void loadSplats(const std::string& text) {
        m_engine.addFile("splats.xml", "<splats>" + text + "</splats>");
        ASSERT_TRUE(m_factory->load("splats.xml"));
    }

    void step(float dt) {
        engine::UpdateContext ctx;
        ctx.dt = dt;
        m_factory->update(&ctx);
    }

    engine::Ref<SplatFactory> m_factory{new SplatFactory()};
};

// Both definitions share one name in different case; the later one, with a life of 4, is the one
// created.
TEST_F(SplatTest, NamesIgnoreCaseAndTheLaterDefinitionWins) {
    loadSplats(R"(<splat name="Coin" lifeTime="1"/><splat name="COIN" lifeTime="4"/>)");
    Splat* splat = m_factory->createSplat("coin", 100, 100, nullptr, 0);
    ASSERT_NE(splat, nullptr);
    EXPECT_EQ(splat->life, 4.0f);
    EXPECT_EQ(m_factory->createSplat("absent", 0, 0, nullptr, 0), nullptr);
    EXPECT_THAT(m_engine.log, HasSubstr("Error: Cannot find splat definition. \"absent\""));
    m_engine.log.clear();
    // With quietMissing set, an unknown name still yields null but writes nothing to the log.
    m_factory->quietMissing = true;
    EXPECT_EQ(m_factory->createSplat("absent", 0, 0, nullptr, 0), nullptr);
    EXPECT_EQ(m_engine.log, "");
}

// Without a theme the themed resource is skipped: the splat gets no child and a warning names the
// resource.
TEST_F(SplatTest, ThemedPicturesComeFromTheFactorysTheme) {
    loadSplats(R"(<splat name="t"><resource type="themedimage" name="gem" pivot="upperleft"/></splat>)");
    Splat* bare = m_factory->createSplat("t", 100, 100, nullptr, 0);
    EXPECT_EQ(bare->getChildCount(), 0);
    EXPECT_THAT(m_engine.log, HasSubstr("WARNING: USING THEMED SPLAT RESOURC WITH NO THEME! \"gem\""));

    addPicture("gem.png", 6, 6, 0xff00ff00u);
    m_engine.addFile("themes/splat.xml", R"(<theme><image name="gem" fullPath="gem.png"/></theme>)");
    // The default theme list repeats one path and holds an empty entry, and it is stored as that
    // single path.
    m_engine.addFile("splats2.xml", R"(<splats defaultTheme="themes/splat.xml,,themes/splat.xml"/>)");
    ASSERT_TRUE(m_factory->load("splats2.xml"));
    EXPECT_EQ(m_factory->getDefaultThemeList(), "themes/splat.xml");
    Splat* themed = m_factory->createSplat("t", 100, 100, nullptr, 0);
    ASSERT_EQ(themed->getChildCount(), 1);
    // The themed child takes the 6 by 6 picture, so the splat's bounds are 6 wide.
    EXPECT_EQ(themed->getBounds().getWidth(), 6.0f);
}

TEST_F(SplatTest, ScaleWindow) {
    struct Case {
        const char* scale;
        float at25, at75;
    } cases[] = {
        {R"(<scale startAlpha="0.5" endAlpha="1" startScale="1" endScale="3"/>)", 1.0f, 2.0f},
        {R"(<scale startAlpha="0.5" endAlpha="0.5" startScale="1" endScale="3"/>)", 1.0f, 3.0f},
        {"", 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        loadSplats(std::string(R"(<splat name="s" lifeTime="1">)") + c.scale + "</splat>");
        Splat* splat = m_factory->createSplat("s", 100, 100, nullptr, 0);
        step(0.25f);
        EXPECT_FLOAT_EQ(splat->getScale().x, c.at25) << c.scale;
        step(0.5f);
        EXPECT_FLOAT_EQ(splat->getScale().x, c.at75) << c.scale;
    }
}

// The speed √(30² + 10²) ≈ 31.6 falls by 50 per second and reaches zero after about 0.632 s,
// within the 38th frame of 1/60 s; x must never move backwards on the way.
TEST_F(SplatTest, BrakingStopsAtRestAndNeverReverses) {
    loadSplats(R"(<splat name="b" lifeTime="10"><velocity startX="30" startY="-10"/>
                  <acceleration rate="-50"/></splat>)");
    Splat* splat = m_factory->createSplat("b", 400, 300, nullptr, 0);
    step(0.0f); // attaches
    int stoppedAt = 0;
    float lastX = splat->getPosition().x;
    for (int i = 1; i <= 60; ++i) {
        step(1.0f / 60.0f);
        EXPECT_GE(splat->getPosition().x, lastX);
        lastX = splat->getPosition().x;
        if (stoppedAt == 0 && splat->velocity.x == 0.0f && splat->velocity.y == 0.0f) {
            stoppedAt = i;
        }
    }
    EXPECT_EQ(stoppedAt, 38);
    EXPECT_EQ(splat->velocity, engine::Vector2<float>(0.0f, 0.0f));
}

// The coin is 40 wide, so the start is moved in by half its width: 5 becomes 20 and 790 becomes
// 780, which matches a screen 800 wide, while 400 is left alone.
TEST_F(SplatTest, StartsInsideTheScreen) {
    loadSplats(R"(<splat name="c"><resource type="image" path="coin.png"/></splat>)");
    struct Case {
        float x, expected;
    } cases[] = {{5, 20}, {790, 780}, {400, 400}};
    for (const Case& c : cases) {
        Splat* splat = m_factory->createSplat("c", c.x, 50, nullptr, 0);
        EXPECT_FLOAT_EQ(splat->getPosition().x, c.expected) << c.x;
    }
}

TEST_F(SplatTest, FinishedSplatsCallBackWithTheirValue) {
    loadSplats(R"(<splat name="zero" lifeTime="0"/><splat name="one" lifeTime="0.5"/>
                  <splat name="there" lifeTime="9"><velocity startX="10" startY="0"/><destination pos="100, 100"/></splat>)");
    std::vector<int> called;
    ValueReceiver receiver;
    // A zero life finishes on the first update and must report 7 both to its callback and to the
    // connected signal.
    Splat* zero = m_factory->createSplat(
        "zero", 10, 10, [&](int v) { called.push_back(v); }, 7);
    zero->finished.connect(&receiver, &ValueReceiver::onFinished);
    m_factory->createSplat(
        "one", 10, 10, [&](int v) { called.push_back(v); }, 8);
    // A destination equal to the start finishes at once.
    Splat* there = m_factory->createSplat(
        "there", 100, 100, [&](int v) { called.push_back(v); }, 9);
    // Already finished on creation, yet its callback runs on the first update, after the zero
    // splat's.
    EXPECT_TRUE(there->isFinished());
    step(0.1f);
    EXPECT_EQ(called, (std::vector<int>{7, 9}));
    EXPECT_EQ(receiver.value, 7);
    // The half-second splat has finished by the end of these steps; afterwards the factory holds
    // no splats and reports itself finished.
    step(0.5f);
    step(0.0f);
    EXPECT_EQ(called, (std::vector<int>{7, 9, 8}));
    EXPECT_EQ(m_factory->getChildCount(), 0);
    EXPECT_TRUE(m_factory->isFinished());
}

TEST_F(SplatTest, DestinationEasesInAndArrivesAsLifeEnds) {
    // No lifeTime is given and the life comes out as 1 s; after half of it the splat is not yet
    // halfway, and it reaches the destination as the life ends.
    loadSplats(R"(<splat name="d"><velocity startX="100" startY="0"/><destination pos="200, 100"/></splat>)");
    Splat* splat = m_factory->createSplat("d", 100, 100, nullptr, 0);
    EXPECT_FLOAT_EQ(splat->life, 1.0f);
    step(0.0f);
    step(0.5f);
    EXPECT_GT(splat->getPosition().x, 100.0f);
    EXPECT_LT(splat->getPosition().x, 150.0f); // slow start
    step(0.5f);
    EXPECT_NEAR(splat->getPosition().x, 200.0f, 1e-3f);
}

// Only a format with a single integer conversion, with flags and a modest width, is kept; %s, %n,
// two conversions and a huge width are shown as plain text, and "100%" passes through unchanged.
TEST_F(SplatTest, FormatsFromDataAreChecked) {
    struct Case {
        const char* fmt;
        const char* shown;
    } cases[] = {
        {"%d pts", "42 pts"}, {"%s", "%s"},     {"%n", "%n"},           {"%d%d", "%d%d"},
        {"%+5i%%", "  +42%"}, {"100%", "100%"}, {"%99999d", "%99999d"},
    };
    for (const Case& c : cases) {
        Splat splat;
        splat.format = SplatFactory::checkFormat(c.fmt);
        EXPECT_EQ(splat.formatValue(42), c.shown) << c.fmt;
    }
}

TEST_F(SplatTest, AmountsAreGroupedInTheDesktopsNumberForm) {
    // A '.' separator in groups of three makes 1300 read "1.300".
    m_engine.localeFormat = {".", 3, ":", true};
    Splat splat;
    splat.format = "+%d";
    EXPECT_EQ(splat.formatValue(1300), "+1.300");
}

// Each path element placed outside a splat must raise an error that names the element, the splat
// element and the file.
TEST_F(SplatTest, PathElementsOutsideASplatAreNamedErrors) {
    for (const char* element : {"splinePath", "pathParams"}) {
        m_engine.addFile("bad.xml", std::string("<splats>\n<") + element + "/></splats>");
        EXPECT_THAT(
            errorOf([&] { m_factory->load("bad.xml"); }),
            testing::AllOf(HasSubstr(std::string("\"") + element + "\" outside \"splat\""), HasSubstr("bad.xml")));
    }
}

// The nodes are taken relative to the start at (300, 200), so the 100-unit path ends at x 400 once
// the 1 s travel time has passed, with y unchanged.
TEST_F(SplatTest, SplinePathIsFollowedOverTheTravelTime) {
    loadSplats(R"(<splat name="p" lifeTime="3"><splinePath><splineNode pos="0,0"/><splineNode pos="100,0"/>
                  </splinePath><pathParams travelTime="1"/></splat>)");
    Splat* splat = m_factory->createSplat("p", 300, 200, nullptr, 0);
    step(0.0f);
    step(0.5f);
    EXPECT_GT(splat->getPosition().x, 300.0f);
    step(0.6f);
    EXPECT_NEAR(splat->getPosition().x, 400.0f, 1e-3f);
    EXPECT_FLOAT_EQ(splat->getPosition().y, 200.0f);
}

} // namespace
} // namespace toolstest
