// The layout element "particleSystem": from the theme's pool or from its file, placed, bounded,
// warmed up and registered.
#include "engine/Exception.h"
#include "engine/Random.h"
#include "tests/tools/LayoutFixture.h"
#include "tools/ParticleSystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace toolstest {
namespace {

class LayoutParticleTest : public LayoutFixture {
protected:
    LayoutParticleTest() {
        // A fixed seed makes the particles' random lifetimes the same on every run.
        engine::srand(5);
        addPicture("fx/p0.png", 2, 2, 0xffffffffu);
        m_engine.addFile("fx/p0.png", "");
        // The stream emits particles whose lifetime falls between 1 and 3, using the resource path
        // "fx/p" that the picture above is stored under.
        m_engine.addFile("fx/spark.xml", R"x(<particleSystem><particleStream emitRate="4">
            <particleLife lifeTime="(1, 3)"/><resource path="fx/p"/></particleStream></particleSystem>)x");
    }
};

TEST_F(LayoutParticleTest, ElementBuildsAPlayingSystem) {
    const auto layout = loadBody(
        R"(<particleSystem file="fx/spark.xml" name="Sparks" x="30" y="40" bounds="-5,-5,5,5" warmup="2"/>
           <particleSystem/>)");
    auto* system = dynamic_cast<ParticleSystem*>(layout->getComponent("sparks", true));
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(layout->getChildCount(), 1); // the element without a file makes nothing
    EXPECT_EQ(system->getName(), "Sparks");
    EXPECT_EQ(system->getPosition(), engine::Vector2<float>(30.0f, 40.0f));
    EXPECT_TRUE(system->isPlaying());
    // The element's bounds attribute becomes the first stream's killRect.
    EXPECT_EQ(system->getStream(0)->killRect, engine::Rect<int>(-5, -5, 5, 5));
    // Warmup must have emitted particles before their ages can be checked below.
    ASSERT_GT(system->getStream(0)->getLiveCount(), 0);
    const Particle* p = system->getStream(0)->getParticle(0);
    EXPECT_GE(p->life - p->remainingLife, 2.0f); // warmed up at play and again by the element
}

TEST_F(LayoutParticleTest, ThemePoolComesFirstAndAMissingFileIsFatal) {
    // The theme's particle effect is registered under the same name that the element's file
    // attribute uses.
    const auto theme = themeOf(R"(<theme><particleEffect name="fx/spark.xml" fullPath="fx/spark.xml"/></theme>)");
    const auto layout = loadBody(R"(<particleSystem file="fx/spark.xml"/>)", theme.get());
    // With no name attribute, the component can be found under its file name.
    EXPECT_NE(layout->getComponent("fx/spark.xml", true), nullptr);
    bool loaded = true;
    // A file that is neither in the pool nor stored makes the load fail, and the error report
    // captures the message.
    loadBody(R"(<particleSystem file="fx/absent.xml"/>)", nullptr, &loaded);
    EXPECT_FALSE(loaded);
    EXPECT_THAT(m_errors.log, testing::HasSubstr("CAN'T LOAD PARTICLE SYSTEM \"fx/absent.xml\""));
}

} // namespace
} // namespace toolstest
