// Particle-effect files, particle systems and their pools: sizes, emission, ageing, the degenerate
// inputs that must neither hang nor make NaN, and the theme's pools.
#include "tools/ParticleSystem.h"

#include "ThemeFixture.h"
#include "engine/ParseXmlFile.h"
#include "engine/Random.h"
#include "engine/UpdateContext.h"
#include "tests/support/RecordingDrawContext.h"
#include "tools/ParticleSystemDocHandler.h"

#include <cfloat>
#include <cmath>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <numbers>

using testing::HasSubstr;

namespace toolstest {
namespace {

// Theme fixture with a fixed random seed and two numbered pictures under fx/p, which every stream
// built by systemOf uses as its resource.
class ParticleSystemTest : public ThemeFixture {
protected:
    ParticleSystemTest() {
        // A fixed seed keeps ranged values such as lifetimes and velocities the same on every run.
        engine::srand(7);
        addNumbered("fx/p", 2);
    }

    // root0.png .. root<count-1>.png, each a 2x2 picture and a resource that exists.
    void addNumbered(const std::string& root, int count) {
        // Each image is added both as pixels and as a file, so the picture decodes and the
        // resource is found to exist; the colour differs by index.
        for (int i = 0; i < count; ++i) {
            const std::string name = root + std::to_string(i) + ".png";
            addPicture(name, 2, 2, 0xff102030u + static_cast<uint32_t>(i));
            m_engine.addFile(name, "");
        }
    }

    // A system loaded from one stream's text (attributes of "particleStream" and its children).
    engine::Ref<ParticleSystem> systemOf(const std::string& systemAttributes, const std::string& streamAttributes,
                                         const std::string& children) {
        // Rewrites the same fx/test.xml on each call, so only the latest system text is read; the
        // resource element follows the given children inside the one stream.
        m_engine.addFile("fx/test.xml", "<particleSystem " + systemAttributes + "><particleStream " + streamAttributes +
                                            ">" + children +
                                            "<resource path=\"fx/p\"/></particleStream></particleSystem>");
        engine::Ref<ParticleSystem> system(new ParticleSystem());
        EXPECT_TRUE(system->load("fx/test.xml"));
        return system;
    }

    // One update whose context carries only dt.
    static void step(ParticleSystem& system, float dt) {
        engine::UpdateContext ctx;
        ctx.dt = dt;
        system.update(&ctx);
    }

    static Particle* liveParticle(ParticleSystem& system, int index) {
        return system.getStream(0)->getParticle(index);
    }

    // Checks each live particle's position, opacity, scale and rotation for NaN, and the emission
    // accumulator for NaN or infinity.
    static bool allFinite(ParticleSystem& system) {
        ParticleStream* stream = system.getStream(0);
        for (int i = 0; i < stream->getLiveCount(); ++i) {
            const Particle* p = stream->getParticle(i);
            for (float v : {p->getPosition().x, p->getPosition().y, p->getOpacity(), p->getScale().x, p->rotation}) {
                if (std::isnan(v)) {
                    return false;
                }
            }
        }
        return std::isfinite(stream->getAccumulator());
    }
};

ParticleStreamDef* readStream(testsupport::PixelTestEngine& engine, const std::string& text) {
    // Static so that the handler, into whose system definition the returned pointer points, lives
    // on after the return; each call replaces it with a new one.
    static engine::Ref<ParticleSystemDocHandler> handler;
    engine.addFile("fx/read.xml", text);
    handler = new ParticleSystemDocHandler();
    engine::parseXmlFile("fx/read.xml", handler.get());
    ParticleSystemDef* def = handler->getSystemDef();
    // Gives the last stream of the system read, or null when no system or no stream was read.
    return def && !def->streams.empty() ? def->streams.back().get() : nullptr;
}

TEST_F(ParticleSystemTest, ReaderDefaultsApplyOnlyToElementsPresent) {
    // A bare stream gets these defaults: no velocity, constant opacity, a life of 1, a rate of 5
    // and a start delay of -1.
    ParticleStreamDef* bare = readStream(m_engine, "<particleSystem><particleStream/></particleSystem>");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->startVelocityX, engine::RandomRange(0, 0));
    EXPECT_TRUE(bare->opacityConstant);
    EXPECT_EQ(bare->lifeTime, engine::RandomRange(1, 1));
    EXPECT_EQ(bare->emissionRate, 5.0f);
    EXPECT_EQ(bare->startDelay, -1.0f);

    // Elements present without attributes take defaults of their own that differ from a bare
    // stream's, such as velocity ranges of (0, 10) and a life of (1, 2).
    ParticleStreamDef* s = readStream(m_engine, R"(<particleSystem><particleStream sequence="Anim">
        <velocity/><scale constant="True"/><opacity constant="true"/><particleLife/>
        <jitter axis="X"/><resource filter="x" alphaType="alphaAdd" colorMode="colorAdd"/>
        <rotation degrees="1.5" particlerotdegrees="90"/><blackHole pos="3,4" accel="9"/>
        <opacityKey alpha="0.5" value="0.25"/></particleStream><opacityKey alpha="1" value="0"/>
        <velocity startX="99"/></particleSystem>)");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->imageSequenceMode, ParticleStreamDef::kSequenceRandom); // only "anim" selects animation
    // The velocity element with startX=99 comes after the stream's end and is ignored, so X keeps
    // the element default of (0, 10).
    EXPECT_EQ(s->startVelocityX, engine::RandomRange(0, 10));
    EXPECT_EQ(s->startVelocityY, engine::RandomRange(0, 10));
    // constant="True" leaves the scale not constant, while "true" makes the opacity constant, so
    // case matters in the match.
    EXPECT_FALSE(s->scaleConstant);
    EXPECT_TRUE(s->opacityConstant);
    EXPECT_EQ(s->lifeTime, engine::RandomRange(1, 2));
    // axis="X" gives an X period of 0 and a Y period of 1.
    EXPECT_EQ(s->jitterXPeriod, engine::RandomRange(0, 0));
    EXPECT_EQ(s->jitterYPeriod, engine::RandomRange(1, 1));
    EXPECT_EQ(s->smoothing, 0);
    // alphaAdd and colorAdd select pixel kind 3 and colour mode 2; a resource without a path
    // leaves the root at INVALID_RES_PATH.
    EXPECT_EQ(s->pixelKind, 3);
    EXPECT_EQ(s->colorMode, 2);
    EXPECT_EQ(s->imageRoot, "INVALID_RES_PATH");
    // degrees sets the direction as the fixed range 1.5 to 1.5.
    EXPECT_EQ(s->directionAngle, engine::RandomRange(1.5f, 1.5f));
    EXPECT_TRUE(s->blackHole);
    EXPECT_EQ(s->blackHolePosition, engine::Vector2<float>(3, 4));
    ASSERT_EQ(s->opacityKeys.size(), 1u); // the key after the stream's end is ignored
    EXPECT_EQ(s->opacityKeys[0].value, 0.25f);

    // The second system replaces the first, streams and all.
    m_engine.addFile("fx/two.xml",
                     R"(<effects><particleSystem warmup="2"><particleStream/><particleStream/></particleSystem>
        <particleSystem autoStop="3"><particleStream emitRate="7"/></particleSystem></effects>)");
    // With two systems in one file, the reader keeps only the second, with its one stream and
    // autoStop of 3, and the first system's warmup of 2 does not carry over.
    const engine::Ref<ParticleSystemDocHandler> handler(new ParticleSystemDocHandler());
    engine::parseXmlFile("fx/two.xml", handler.get());
    ASSERT_EQ(handler->getSystemDef()->streams.size(), 1u);
    EXPECT_EQ(handler->getSystemDef()->autoStop, 3.0f);
    EXPECT_EQ(handler->getSystemDef()->warmUp, 0.0f);
}

TEST_F(ParticleSystemTest, NumberedImagesStopAtTheFirstGapAndArePrivateCopies) {
    // gap has r0 and r2 but no r1, so only r0 loads.
    addPicture("gap/r0.png", 2, 2, 1u);
    m_engine.addFile("gap/r0.png", "");
    addPicture("gap/r2.png", 2, 2, 1u);
    m_engine.addFile("gap/r2.png", "");
    addPicture("mix/r1.jpg", 2, 2, 1u);
    m_engine.addFile("mix/r1.jpg", "");
    addNumbered("mix/r", 1);
    ParticleStreamDef def;
    def.imageRoot = "gap/r";
    def.pivot = 0;
    def.pixelKind = 3;
    EXPECT_TRUE(def.loadImages());
    EXPECT_EQ(def.images.size(), 1u);
    EXPECT_EQ(def.images[0]->getPixelKind(), 3);
    // The engine's gap/r0.png is never both the same object as the loaded image and of kind 3, so
    // setting the kind did not change the shared image.
    EXPECT_EQ(m_engine.getImage("gap/r0.png")->getPixelKind() == 3 &&
                  m_engine.getImage("gap/r0.png").get() == def.images[0].get(),
              false);
    def.imageRoot = "mix/r";
    EXPECT_TRUE(def.loadImages());
    EXPECT_EQ(def.images.size(), 2u); // r0.png then r1.jpg
    def.imageRoot = "none/r";
    // With no none/r0 image at all the load fails, and a system holding such a stream fails too.
    EXPECT_FALSE(def.loadImages());
    ParticleSystemDef system;
    system.addStream(new ParticleStreamDef(def));
    EXPECT_FALSE(system.loadImages());
}

TEST_F(ParticleSystemTest, PoolSizes) {
    struct Case {
        const char* system;
        const char* stream;
        int pool;
        const char* life = "(1, 2)";
    } cases[] = {
        {"", "emitRate=\"5\"", 16},
        {"", "emitRate=\"5\" autoStop=\"0.5\"", 6},
        {"", "emitRate=\"5\" maxParticles=\"3\"", 3},
        {"", "emitRate=\"5\" maxParticles=\"1000000000\"", 16},
        {"", "emitRate=\"340282346638528859811704183484516925440\"", kParticlePoolLimit},
        {"", "emitRate=\"-5\"", 0},
        // Formed in float: 5 x 1 x 1.4 is 7 there, a hair under it in double.
        {"", "emitRate=\"1\" autoStop=\"1.4\"", 8, "5"},
    };
    // With rate 5 and a longest life of 2, the form in the theme test's note gives 2 x 5 x 1.5 + 1
    // = 16. A 0.5 autoStop shrinks this to 6, maxParticles 3 caps it, a billion does not raise it,
    // a float-max rate is clamped to kParticlePoolLimit, and a negative rate gives no pool.
    for (const Case& c : cases) {
        const auto system = systemOf(c.system, c.stream, std::string("<particleLife lifeTime=\"") + c.life + "\"/>");
        EXPECT_EQ(system->getStream(0)->getPoolSize(), c.pool) << c.stream;
    }
    // The clamp note is logged by the float-max rate case.
    EXPECT_THAT(m_engine.log, HasSubstr("clamped to 2000"));
}

TEST_F(ParticleSystemTest, FirstUpdateEmitsOneAndCarriesTheRest) {
    const auto system = systemOf("", "emitRate=\"5\"", "<particleLife lifeTime=\"1\"/>");
    system->play();
    // One 0.02 s update at rate 5 emits one particle at once and leaves 5 x 0.02 = 0.1 in the
    // accumulator.
    step(*system, 0.02f);
    EXPECT_EQ(system->getStream(0)->getLiveCount(), 1);
    EXPECT_NEAR(system->getStream(0)->getAccumulator(), 0.1f, 1e-6f);
    EXPECT_TRUE(system->isPlaying());
    EXPECT_FALSE(system->isFinished());
}

TEST_F(ParticleSystemTest, StartDelayHoldsEmissionWhileThStreamPlays) {
    const auto system = systemOf("", "emitRate=\"50\" startDelay=\"0.5\"", "");
    system->play();
    // Through the 0.5 s delay the stream plays without emitting: four 0.1 s steps show no
    // particles and the system is not finished.
    for (int i = 0; i < 4; ++i) {
        step(*system, 0.1f);
        EXPECT_EQ(system->getStream(0)->getLiveCount(), 0);
        EXPECT_TRUE(system->isPlaying());
        EXPECT_FALSE(system->isFinished());
    }
    step(*system, 0.1f); // 0.5 - 0.5 is not below 0 yet
    EXPECT_EQ(system->getStream(0)->getLiveCount(), 0);
    // The sixth step is the first in which particles appear.
    step(*system, 0.1f);
    EXPECT_GT(system->getStream(0)->getLiveCount(), 0);
}

TEST_F(ParticleSystemTest, AutoStopEmitsInTheUpdateThatStops) {
    const auto system = systemOf("", "emitRate=\"10\" autoStop=\"1\"", "<particleLife lifeTime=\"5\"/>");
    system->play();
    // Nine 0.1 s steps reach 0.9 s, still short of the 1 s autoStop.
    for (int i = 0; i < 9; ++i) {
        step(*system, 0.1f);
    }
    EXPECT_TRUE(system->getStream(0)->isEmitting());
    const int before = system->getStream(0)->getLiveCount();
    // The 0.11 s step crosses 1 s: emission ends, yet that same update still adds one particle.
    step(*system, 0.11f);
    EXPECT_FALSE(system->getStream(0)->isEmitting());
    EXPECT_EQ(system->getStream(0)->getLiveCount(), before + 1);
}

TEST_F(ParticleSystemTest, WarmUpAgesParticlesTwoSeconds) {
    const auto system = systemOf("warmup=\"2\"", "emitRate=\"2\"", "<particleLife lifeTime=\"(1, 3)\"/>");
    // play runs the 2 s warm-up at once, so particles are present before any update.
    system->play();
    ParticleStream* stream = system->getStream(0);
    ASSERT_GT(stream->getLiveCount(), 0);
    int shortLived = 0;
    for (int i = 0; i < stream->getLiveCount(); ++i) {
        Particle* p = liveParticle(*system, i);
        // Each particle has aged exactly 2 s, even those whose life is shorter; those ones are
        // counted.
        EXPECT_FLOAT_EQ(p->life - p->remainingLife, 2.0f);
        shortLived += p->life < 2.0f ? 1 : 0;
    }
    const int before = stream->getLiveCount();
    // A zero-length update removes exactly the particles whose life was under 2, so the warm-up
    // leaves expired particles in place until the next update.
    step(*system, 0.0f);
    EXPECT_EQ(stream->getLiveCount(), before - shortLived);
}

TEST_F(ParticleSystemTest, ScaleAndOpacityFollowTheLife) {
    const auto system = systemOf("", "emitRate=\"1\"",
                                 R"(<particleLife lifeTime="2"/><scale startScale="1" endScale="3"/>
                                    <opacity startOp="1" endOp="0"/>)");
    system->play();
    // Life 2, 0.5 s in, is a quarter of the life, so scale is 1 + 0.25 x (3 - 1) = 1.5 and opacity
    // is 0.75; at 1.5 s, three quarters in, they are 2.5 and 0.25.
    step(*system, 0.5f);
    Particle* p = liveParticle(*system, 0);
    EXPECT_FLOAT_EQ(p->getScale().x, 1.5f);
    EXPECT_FLOAT_EQ(p->getOpacity(), 0.75f);
    step(*system, 1.0f);
    EXPECT_FLOAT_EQ(p->getScale().x, 2.5f);
    EXPECT_FLOAT_EQ(p->getOpacity(), 0.25f);

    const auto keyed = systemOf("", "emitRate=\"1\"",
                                R"(<particleLife lifeTime="2"/><opacityKey alpha="0" value="1"/>
                                   <opacityKey alpha="1" value="0"/>)");
    keyed->play();
    // Two keys running from 1 at the start to 0 at the end give the same straight line: 0.75, 0.5
    // and 0.25 after each 0.5 s of a 2 s life.
    const float expected[] = {0.75f, 0.5f, 0.25f};
    for (float e : expected) {
        step(*keyed, 0.5f);
        EXPECT_NEAR(liveParticle(*keyed, 0)->getOpacity(), e, 1e-5f);
    }
}

TEST_F(ParticleSystemTest, RotationFollowsVelocity) {
    struct Case {
        const char* velocity;
        float rotation;
    } cases[] = {
        {R"(startX="0" startY="5")", std::numbers::pi_v<float> / 2},
        {R"(startX="-5" startY="0")", std::numbers::pi_v<float>},
        {R"(startX="0.05" startY="0")", 0.0f}, // too slow to turn: stays
    };
    // Rotation follows the emission velocity's angle: (0, 5) gives pi/2 and (-5, 0) gives pi,
    // while a speed of 0.05 leaves the rotation at 0.
    for (const Case& c : cases) {
        const auto system = systemOf("", "emitRate=\"1\"",
                                     std::string("<velocity ") + c.velocity +
                                         "/><rotation addvelocityrot=\"true\"/><particleLife lifeTime=\"9\"/>");
        system->play();
        step(*system, 0.1f);
        EXPECT_NEAR(liveParticle(*system, 0)->rotation, c.rotation, 1e-6f) << c.velocity;
    }
}

TEST_F(ParticleSystemTest, KillRectangleEndsParticlesThatLeaveIt) {
    const auto system = systemOf("", "emitRate=\"1\"", R"(<velocity startX="100" startY="0"/>
                                  <particleLife lifeTime="9" bounds="0, -5, 50, 5"/>)");
    system->play();
    step(*system, 0.4f); // at 40
    EXPECT_EQ(system->getStream(0)->getLiveCount(), 1);
    step(*system, 0.2f); // at 60, outside
    // The particle that was outside after the 0.2 s step is removed only by this following
    // zero-length update.
    step(*system, 0.0f);
    EXPECT_EQ(system->getStream(0)->getLiveCount(), 0);
}

TEST_F(ParticleSystemTest, DegenerateInputsNeitherHangNorMakeNaN) {
    struct Case {
        const char* system;
        const char* stream;
        const char* children;
    } cases[] = {
        {"", "emitRate=\"5\"", "<particleLife lifeTime=\"0\"/>"},
        {"", "emitRate=\"340282346638528859811704183484516925440\"", "<particleLife lifeTime=\"1\"/>"},
        {"warmup=\"1000000\"", "emitRate=\"5\"",
         "<velocity startX=\"10\"/><particleLife lifeTime=\"1\" bounds=\"0,0,5,5\"/>"},
        {"", "emitRate=\"5\" maxParticles=\"1000000000\"", ""},
        {"", "emitRate=\"5\"", "<velocity startX=\"0\" startY=\"5\"/><rotation addvelocityrot=\"true\"/>"},
        {"", "emitRate=\"5\"", "<velocity startX=\"0\" startY=\"0\"/><blackHole accel=\"5\"/>"},
        {"", "emitRate=\"5\"", "<particleLife lifeTime=\"-3\"/><opacityKey alpha=\"0\" value=\"1\"/>"},
    };
    // Each case gets five 0.33 s updates; no particle value may be NaN, and the live count never
    // exceeds the pool.
    for (const Case& c : cases) {
        const auto system = systemOf(c.system, c.stream, c.children);
        system->play();
        for (int i = 0; i < 5; ++i) {
            step(*system, 0.33f);
        }
        EXPECT_TRUE(allFinite(*system)) << c.stream << c.children;
        EXPECT_LE(system->getStream(0)->getLiveCount(), system->getStream(0)->getPoolSize());
    }
    // The animation mode takes its frames itself: without numbered images there is no image index
    // to step, so building the pool divides by nothing.
    engine::Ref<ParticleSystemDef> animated(new ParticleSystemDef());
    engine::Ref<ParticleStreamDef> stream(new ParticleStreamDef());
    stream->imageSequenceMode = ParticleStreamDef::kSequenceAnimation;
    stream->imageRoot = "fx/p";
    stream->emissionRate = 5.0f;
    animated->addStream(stream.get());
    const engine::Ref<ParticleSystem> anim(new ParticleSystem());
    ASSERT_TRUE(anim->init(animated.get()));
    // With the default life of 1 and rate of 5, the pool comes to 8, as in the theme test.
    EXPECT_EQ(anim->getStream(0)->getPoolSize(), 8);
    // A life of 0 never shows a particle.
    const auto zero = systemOf("", "emitRate=\"50\"", "<particleLife lifeTime=\"0\"/>");
    zero->play();
    step(*zero, 0.1f);
    EXPECT_EQ(zero->getStream(0)->getLiveCount(), 0);
}

TEST_F(ParticleSystemTest, MisplacedElementsAndMissingFramesAreNamedErrors) {
    m_engine.addFile("fx/stray.xml", "<root>\n<particleStream/>\n</root>");
    m_engine.addFile("fx/empty.xml", "<root/>");
    m_engine.addFile("fx/anim.xml", R"(<particleSystem><particleStream sequence="anim">
        <resource path="fx/none"/></particleStream></particleSystem>)");
    m_engine.addFile("fx/noimage.xml", R"(<particleSystem><particleStream><resource path="fx/none"/>
        </particleStream></particleSystem>)");
    const engine::Ref<ParticleSystem> system(new ParticleSystem());
    // The stray element sits on the file's second line, and the message must contain the file name
    // and a 2.
    EXPECT_THAT(errorOf([&] { system->load("fx/stray.xml"); }),
                testing::AllOf(HasSubstr("\"particleStream\" outside \"particleSystem\""), HasSubstr("fx/stray.xml"),
                               HasSubstr("2")));
    EXPECT_THAT(errorOf([&] { system->load("fx/empty.xml"); }),
                testing::AllOf(HasSubstr("without \"particleSystem\""), HasSubstr("fx/empty.xml")));
    // An animation stream and a plain stream with missing images fail with different messages,
    // each quoting the root.
    EXPECT_THAT(errorOf([&] { system->load("fx/anim.xml"); }),
                HasSubstr("ParticleStream Animation could not find images with root \"fx/none\""));
    EXPECT_THAT(
        errorOf([&] { system->load("fx/noimage.xml"); }),
        HasSubstr("ParticleStream can't load any specified images or images not specified. (root: \"fx/none\")"));
    EXPECT_FALSE(system->load("fx/absent.xml"));
}

TEST_F(ParticleSystemTest, SeededRunsDrawTheSameParticles) {
    // Reseeding with 99 before each run makes the ranged velocities, and so the positions after
    // 0.3 s, match exactly.
    auto run = [&] {
        engine::srand(99);
        const auto system = systemOf("", "emitRate=\"30\"", R"x(<velocity startX="(-20, 20)" startY="(-20, 20)"/>)x");
        system->play();
        step(*system, 0.3f);
        std::vector<float> xs;
        for (int i = 0; i < system->getStream(0)->getLiveCount(); ++i) {
            xs.push_back(liveParticle(*system, i)->getPosition().x);
        }
        return xs;
    };
    const auto first = run();
    EXPECT_GT(first.size(), 1u);
    EXPECT_EQ(first, run());
}

TEST_F(ParticleSystemTest, EveryLiveParticleIsDrawnOnceInEmissionOrder) {
    // More particles than one batch of draws holds.
    const auto system = systemOf("", "emitRate=\"300\"", R"x(<velocity startX="(-20, 20)" startY="(-20, 20)"/>)x");
    // Rate 300 for 0.5 s gives about 150 particles, above the 130 that is checked.
    system->play();
    step(*system, 0.5f);
    ParticleStream* stream = system->getStream(0);
    ASSERT_GT(stream->getLiveCount(), 130);
    engine::Ref<testsupport::RecordingDrawContext> ctx(new testsupport::RecordingDrawContext);
    ctx->getState().opacity = 0.5f;
    stream->draw(ctx.get());
    const auto images = ctx->images();
    // There is one image draw per live particle, in the same order as the live list.
    ASSERT_EQ(static_cast<int>(images.size()), stream->getLiveCount());
    for (int i = 0; i < stream->getLiveCount(); ++i) {
        const Particle* p = stream->getParticle(i);
        // Independent particles under an unmoved, unscaled state land on their own positions.
        EXPECT_EQ(images[i]->state.translation, p->getPosition()) << i;
        // Each draw's opacity is the context's 0.5 times the particle's own opacity.
        EXPECT_EQ(images[i]->state.opacity, 0.5f * p->getOpacity()) << i;
        EXPECT_EQ(images[i]->surface, p->image) << i;
    }
    // Drawing leaves the context as it found it: one state on the stack and opacity back at 0.5.
    EXPECT_EQ(ctx->getStateDepth(), 1);
    EXPECT_EQ(ctx->getState().opacity, 0.5f);
}

TEST_F(ParticleSystemTest, ThemePoolsHandOutAndRecycleSystems) {
    m_engine.addFile("fx/spark.xml", R"(<particleSystem><particleStream><resource path="fx/p"/></particleStream>
        </particleSystem>)");
    m_engine.addFile("fx/bad.xml", R"(<particleSystem><particleStream><resource path="fx/none"/></particleStream>
        </particleSystem>)");
    loadTheme(*m_theme, "themes/t.xml", R"(<theme>
        <particleEffect name="Spark" fullPath="fx/spark.xml" count="1"/>
        <particleEffect name="bad" fullPath="fx/bad.xml"/></theme>)");
    engine::Ref<Theme> child(new Theme());
    child->setParent(m_theme.get());
    // The child theme has no effects of its own, so it finds the parent's, and the upper-case name
    // still matches a system named spark.
    ParticleSystem* first = child->createParticleSystem("SPARK");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getName(), "spark");
    EXPECT_EQ(first->getStream(0)->getPoolSize(), 8); // life 1 x rate 5 x 1.5 + 1
    // Holding the first system in a Ref keeps it from being free, so the pool makes a second one
    // even though count is 1.
    engine::Ref<ParticleSystem> held(first);
    ParticleSystem* second = m_theme->createParticleSystem("spark"); // the held one is not free
    EXPECT_NE(second, first);
    held = nullptr;
    // Neither is held any more: the first in use comes back first.
    EXPECT_EQ(m_theme->createParticleSystem("spark"), first);
    // An effect whose images cannot load gives null and a logged warning.
    EXPECT_EQ(m_theme->createParticleSystem("bad"), nullptr);
    EXPECT_THAT(m_engine.log, HasSubstr("WARNING: Theme unable to load effect fx/bad.xml"));
}

} // namespace
} // namespace toolstest
