// The building on the hall script: a tier's sequence and its timeline, the bonus tier names, the pieces' timelines,
// progress, darkness, statues and their coins, what its key keeps, its sounds, its composite picture and its data
// errors.
#include "data/classes/BuildingClasses.h"
#include "engine/Component.h"
#include "engine/Container.h"
#include "engine/Random.h"
#include "engine/Surface.h"
#include "game/progression/VelmarisBuildingComponent.h"
#include "tests/game/progression/BuildingFixture.h"
#include "tests/support/HeadlessRender.h"
#include "tools/GenericScreen.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace buildingtest {
namespace {

using engine::Ref;

// Counts how often a connected signal fires; the tests check the count afterwards to see whether a
// signal fired and how many times.
struct SignalCounter : sigslot::HasSlots {
    void count() { ++signals; }
    int signals = 0;
};

class BuildingTest : public BuildingFixture {
protected:
    // Finds a layout component by name on the building's screen; the tests read its opacity and
    // flags to see what the building shows.
    engine::Component* component(VelmarisBuilding& building, const std::string& name) {
        return building.getScreen()->getComponent(name, true);
    }
    // A component counts as shown only if its visibility flag is not suppressed and its opacity is
    // above zero, so a piece that is faded to nothing but still flagged visible counts as hidden.
    static bool shown(engine::Component* component) {
        return !(component->suppressedFlags & engine::kFlagVisible) && component->getOpacity() > 0.0f;
    }
    // Counts the building's live pieces whose description targets the named layout component; the
    // progress test uses it to see how many times each time tier has been revealed.
    static int liveNamed(VelmarisBuilding& building, const std::string& name) {
        int count = 0;
        for (const Ref<VelmarisBuildingComponent>& piece : building.getLiveComponents()) {
            count += piece->getDescription().componentName == name ? 1 : 0;
        }
        return count;
    }
};

// With the defaults (1 s before, the rank's 3 s, 1 s after) the tier-done signal comes a little after 5 s, on the
// first update of the tier-done state; a rank the tier lacks plays copper.
TEST_F(BuildingTest, ATierPlaysItsDelaysAndRankAndSignalsDoneJustAfterFiveSeconds) {
    // The rank asked for, and the rank expected to play; "platinum" and the empty name are not
    // ranks of the tier, so copper plays instead.
    struct Case {
        const char* rank;
        const char* playedRank;
    };
    for (const Case& c : {Case{"gold", "gold"}, Case{"platinum", "copper"}, Case{"", "copper"}}) {
        SCOPED_TRACE(c.rank);
        const Ref<VelmarisBuilding> building = makeBuilding();
        SignalCounter done;
        building->tierDoneSignal.connect(&done, &SignalCounter::count);
        // The building is put in the idle state first, because begin only starts a tier from idle.
        building->setState(&building->idleState);
        EXPECT_TRUE(building->isIdle());
        building->startTier("Walls", c.rank);
        building->getState()->begin();
        EXPECT_FALSE(building->isIdle());
        // Stepping in 0.05 s frames, the state is checked once the time reaches each mark. Each
        // mark sits just short of a boundary (0.95 before 1 s, 3.95 before 4 s, 4.95 before 5 s),
        // and 5.2 s falls after the tier-done state has been entered and updated.
        const struct {
            float until;
            const char* state;
        } timeline[] = {{0.95f, "Pre Fundage Delay"},
                        {3.95f, "Rank State"},
                        {4.95f, "Post Fundage Delay"},
                        {5.2f, "Building Tier Done"}};
        float t = 0.0f;
        for (const auto& step : timeline) {
            while (t < step.until) {
                // The done signal is checked only before 5 s, because the frame that fires it
                // comes just after 5 s and the summed float time gives that frame some slack.
                if (t < 5.0f) {
                    EXPECT_EQ(done.signals, 0) << t;
                }
                building->update(0.05f);
                t += 0.05f;
            }
            EXPECT_EQ(building->getState()->getDebugName(), step.state) << t;
        }
        EXPECT_EQ(done.signals, 1);
        // The rank being played points at the tier's own rank object for the expected rank, so the
        // copper fallback takes a real rank of the tier and not a copy.
        EXPECT_EQ(building->doingRank.rank, building->getCurrentTier()->ranks.at(c.playedRank).get());
        // Acknowledging the finished tier returns the building to idle and clears its current
        // tier.
        building->getState()->acknowledge();
        EXPECT_EQ(building->getState(), &building->idleState);
        EXPECT_EQ(building->getCurrentTier(), nullptr);
    }
}

TEST_F(BuildingTest, BeginOnlyStartsFromIdleAndAcknowledgeOnlyEndsATierThatIsDone) {
    const Ref<VelmarisBuilding> building = makeBuilding();
    building->setState(&building->idleState);
    building->startTier("walls", "copper");
    building->getState()->begin();
    // The second begin comes when the building is no longer idle, so it is ignored and the
    // building stays in the pre-rank delay.
    building->getState()->begin();
    EXPECT_EQ(building->getState(), &building->preRankDelay);
    // Acknowledging before the tier is done is ignored: the building stays in the post-rank delay
    // and keeps its tier.
    runUntil(*building, &building->postRankDelay);
    building->getState()->acknowledge();
    EXPECT_EQ(building->getState(), &building->postRankDelay);
    EXPECT_NE(building->getCurrentTier(), nullptr);
}

// Hurried, one frame ends each delay and the rank; the queued sounds are dropped, the completion sounds still play.
TEST_F(BuildingTest, AHurriedBuildingRunsItsTierInAFewFramesWithoutItsQueuedSounds) {
    const Ref<VelmarisBuilding> building = makeBuilding();
    building->setState(&building->idleState);
    // There is nothing to hurry before a tier has begun.
    building->hurry();
    EXPECT_FALSE(building->isHurried()) << "a hurry while idle is ignored";
    building->startTier("walls", "copper");
    building->getState()->begin();
    building->hurry();
    EXPECT_TRUE(building->isHurried());
    // A non-negative result means the tier-done state was reached within at most five frames of
    // 1/60 s: one for each delay, one for the rank, and one to spare.
    EXPECT_GE(runUntil(*building, &building->tierDone, 1.0f / 60.0f, 5), 0.0f);
    // One more update enters tier-done, which plays the "done" completion sound; the hurry dropped
    // the queued sounds, so nothing is held.
    building->update(0.016f);
    EXPECT_TRUE(m_services.heldSounds.empty());
    ASSERT_EQ(m_app.sounds.size(), 1u);
    EXPECT_EQ(m_app.sounds[0].name, "done");
}

TEST_F(BuildingTest, QueuedSoundsStartOnTheNextFrameAndAreHeldWhilePlaying) {
    const Ref<VelmarisBuilding> building = makeBuilding();
    building->setState(&building->idleState);
    building->startTier("walls", "copper");
    building->getState()->begin();
    // Reaching the rank state queues the "hammer" sound. The next update starts it, and from then
    // on it is held by the services and counted as playing.
    runUntil(*building, &building->doingRank);
    building->update(0.01f);
    ASSERT_EQ(m_services.heldSounds.size(), 1u);
    EXPECT_EQ(m_services.heldSounds[0]->name, "hammer");
    EXPECT_EQ(building->getPlayingSoundCount(), 1u);
}

TEST_F(BuildingTest, BonusTierNamesTakeTheChaptersBonusLevelModuloTheStatueCount) {
    const Ref<VelmarisBuilding> building = makeBuilding();
    struct Case {
        int bonusIndex;
        int maxStatues;
        const char* name;
        const char* expected;
    };
    // The statue name gets the bonus index modulo the statue count: 4 % 2 = 0 gives "statue_0" and
    // 5 % 3 = 2 gives "statue_2". A count of 0 leaves the name as it is, and a tier other than the
    // statue passes through even with index -1.
    for (const Case& c :
         {Case{0, 2, "statue", "statue_0"}, Case{1, 2, "statue", "statue_1"}, Case{4, 2, "statue", "statue_0"},
          Case{5, 3, "statue", "statue_2"}, Case{3, 0, "statue", "statue"}, Case{-1, 2, "walls", "walls"}}) {
        m_chapter->bonusIndex = c.bonusIndex;
        buildingClass().maxBonusStatues = c.maxStatues;
        EXPECT_EQ(building->remapTierName(c.name), c.expected) << c.bonusIndex << " of " << c.maxStatues;
    }
    // Index -1 on the statue tier with statues configured is an error, not a pass-through.
    m_chapter->bonusIndex = -1;
    buildingClass().maxBonusStatues = 2;
    EXPECT_EQ(errorOf([&] { building->remapTierName("statue"); }), "BAD STATUE ID (-1) when remapping statue!");
}

// One piece on the layout's "wall", revealed for a duration; its opacity and whether it has finished over time.
TEST_F(BuildingTest, APieceFadesItsLayoutComponentAlongItsTimeline) {
    // The time in seconds since the piece was created, the expected opacity of "wall" at that
    // time, and whether update reported the piece finished.
    struct Sample {
        float t;
        float opacity;
        bool finished;
    };
    // Each time is given as text for parseComponentTime: plain seconds, a percentage of the
    // duration, or a signed offset from the end. An empty field keeps the default.
    struct Case {
        const char* name;
        const char* delay;
        const char* fadeIn;
        const char* kill;
        const char* fadeOut;
        float duration;
        std::vector<Sample> samples;
    };
    const std::vector<Case> cases = {
        {"fade in over 1 s, kept to the end",
         "",
         "1",
         "100%",
         "",
         3.0f,
         {{0.5f, 0.5f, false}, {2.0f, 1.0f, false}, {3.05f, 1.0f, true}}},
        {"fade-out only", "", "", "0", "0.5", 3.0f, {{0.25f, 0.5f, false}, {0.55f, 0.0f, true}}},
        {"delay then fade in, measured from creation",
         "1",
         "2",
         "100%",
         "",
         3.0f,
         {{0.5f, 0.0f, false}, {1.1f, 0.55f, false}, {2.1f, 1.0f, false}}},
        {"kill counted back from the end", "", "", "-0.5", "", 3.0f, {{2.4f, 1.0f, false}, {2.55f, 1.0f, true}}},
        {"kill past the end",
         "",
         "",
         "+1",
         "0.5",
         3.0f,
         {{3.9f, 1.0f, false}, {4.25f, 0.5f, false}, {4.55f, 0.0f, true}}},
        {"a share of the duration", "", "50%", "100%", "", 4.0f, {{1.0f, 0.5f, false}, {2.5f, 1.0f, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ref<VelmarisBuilding> building = makeBuilding();
        const Ref<VelmarisBuildingComponentDesc> description(new VelmarisBuildingComponentDesc());
        description->componentName = "wall";
        description->delay = parseComponentTime(c.delay);
        description->fadeInEnd = parseComponentTime(c.fadeIn);
        description->killTime = parseComponentTime(c.kill);
        description->fadeOutLength = parseComponentTime(c.fadeOut);
        const Ref<VelmarisBuildingComponent> piece(
            new VelmarisBuildingComponent(description.get(), building.get(), c.duration));
        engine::Component* const wall = component(*building, "wall");
        int frames = 0;
        bool finished = false;
        for (const Sample& sample : c.samples) {
            // The frame count carries over between samples, so the piece runs on without a
            // restart; a sample at 3.05 s ends after lround(3.05 / 0.05) = 61 frames. In the delay
            // case, fade-in runs from creation: at 1.1 s the opacity is 1.1 / 2 = 0.55. In the
            // share case, 50% of 4 s ends the fade-in at 2 s, giving 0.5 at 1 s.
            for (const long target = std::lround(sample.t / 0.05f); frames < target; ++frames) {
                finished = piece->update(0.05f);
            }
            // The 0.03 tolerance covers the 0.05 s frame steps.
            EXPECT_NEAR(wall->getOpacity(), sample.opacity, 0.03f) << "at " << sample.t;
            EXPECT_EQ(finished, sample.finished) << "at " << sample.t;
        }
    }
}

// Progress reveals each time tier once as it is crossed; falling back reveals the crossed ones again.
TEST_F(BuildingTest, ProgressRevealsTimeTiersOnceAndAgainAfterFallingBack) {
    const Ref<VelmarisBuilding> building = makeBuilding();
    // The progress set, the expected count of live "quarter" and "half" pieces, and the expected
    // last progress, which is the fraction in percent.
    struct Step {
        float fraction;
        int quarters;
        int halves;
        int lastProgress;
    };
    // From 0.5 back to 0.3 the last progress becomes 29 before the walk: the 25 % tier stays revealed, and the
    // next 0.5 reveals the 50 % tier again; below 25 % and back, the 25 % tier comes again.
    for (const Step& step : {Step{0.25f, 1, 0, 25}, Step{0.25f, 1, 0, 25}, Step{0.5f, 1, 1, 50}, Step{0.3f, 1, 1, 30},
                             Step{0.5f, 1, 2, 50}, Step{0.2f, 1, 2, 20}, Step{0.3f, 2, 2, 30}}) {
        // Setting 0.25 a second time crosses no new tier, so the quarter count stays at 1.
        building->setProgress(step.fraction);
        EXPECT_EQ(liveNamed(*building, "quarter"), step.quarters) << step.fraction;
        EXPECT_EQ(liveNamed(*building, "half"), step.halves) << step.fraction;
        EXPECT_EQ(building->getLastProgress(), step.lastProgress) << step.fraction;
    }
}

TEST_F(BuildingTest, DarknessIsHeldBetweenTheKeptFloorOrCeilingAndItsMaximum) {
    const Ref<VelmarisBuilding> building = makeBuilding();
    struct Case {
        float before;
        float value;
        bool keepFloor;
        bool keepCeiling;
        float expected;
    };
    // 0.9 is cut to the maximum of 0.7. Keeping the floor holds 0.5 against a lower 0.2, and
    // keeping the ceiling holds 0.5 against a higher 0.6. Without either, 0.3 simply replaces 0.5.
    for (const Case& c : {Case{0.0f, 0.9f, false, false, 0.7f}, Case{0.5f, 0.2f, true, false, 0.5f},
                          Case{0.5f, 0.6f, false, true, 0.5f}, Case{0.5f, 0.3f, false, false, 0.3f}}) {
        // Each case first sets its starting darkness with neither limit kept, so the earlier cases
        // do not carry over.
        building->setDarkness(c.before, false, false);
        building->setDarkness(c.value, c.keepFloor, c.keepCeiling);
        EXPECT_FLOAT_EQ(building->getDarkness(), c.expected) << c.value;
        // The layout's "dark" component carries the darkness as its opacity.
        EXPECT_FLOAT_EQ(component(*building, "dark")->getOpacity(), c.expected);
    }
}

// A statue with 5 coins at 2 a second throws them all within 2.5 s, from the plinth's rectangle in scene
// coordinates; the state ends, and the coins-done signal fires, when every statue has thrown all its coins.
TEST_F(BuildingTest, StatuesThrowTheirCoinsFromThePlinthAndSignalWhenAllAreThrown) {
    // Seeding the engine's random numbers makes the coin throws repeat from run to run.
    engine::srand(7);
    const Ref<VelmarisBuilding> building = makeBuilding();
    // The two statue additions come with bonus indexes 0 and 1, so they become two different
    // statues, statue_0 and statue_1.
    m_chapter->bonusIndex = 0;
    EXPECT_TRUE(building->addBonusStatue("statue"));
    m_chapter->bonusIndex = 1;
    EXPECT_TRUE(building->addBonusStatue("statue"));
    EXPECT_FALSE(building->addBonusStatue("walls")) << "a tier without bonus coins";
    SignalCounter done;
    building->startThrowingCoins().connect(&done, &SignalCounter::count);
    float t = 0.0f;
    // The 5 s bound turns a throwing state that never ends into a failure instead of a hang.
    while (building->getState() == &building->throwingBonusCoins && t < 5.0f) {
        building->update(0.05f);
        t += 0.05f;
    }
    EXPECT_LE(t, 2.55f);
    EXPECT_EQ(done.signals, 1);
    EXPECT_EQ(building->getState(), &building->idleState);
    // Every coin fired is checked to be a "bonusstatuecoin" placed inside the plinth's rectangle,
    // x 600 to 660 and y 460 to 520.
    ASSERT_EQ(m_game.fired.size(), 8u);
    for (const auto& coin : m_game.fired) {
        EXPECT_EQ(coin.names, "bonusstatuecoin");
        EXPECT_GE(coin.position.x, 600.0f);
        EXPECT_LE(coin.position.x, 660.0f);
        EXPECT_GE(coin.position.y, 460.0f);
        EXPECT_LE(coin.position.y, 520.0f);
    }
}

// With no statue to wait for, the throwing state ends and signals on the very first update.
TEST_F(BuildingTest, WithoutStatuesTheThrowingEndsOnItsFirstUpdate) {
    const Ref<VelmarisBuilding> building = makeBuilding();
    SignalCounter done;
    building->startThrowingCoins().connect(&done, &SignalCounter::count);
    building->update(0.01f);
    EXPECT_EQ(done.signals, 1);
    EXPECT_EQ(building->getState(), &building->idleState);
}

// The key keeps the rank's pieces, the composite names and the statues; a building restored from it shows them.
TEST_F(BuildingTest, ARestoredBuildingShowsThePiecesAndStatuesItsKeyKept) {
    {
        // The first building is released at the end of this scope, so the restored one can rely
        // only on what the key kept.
        const Ref<VelmarisBuilding> building = makeBuilding();
        m_chapter->bonusIndex = 0;
        building->addBonusStatue("statue");
        // The pieces are kept as opacity text with six decimals: "1.000000" for the shown wall and
        // "0.000000" for the hidden scaffold.
        building->persist("walls", "gold");
        EXPECT_EQ(building->getPieces().at("wall"), "1.000000");
        EXPECT_EQ(building->getPieces().at("scaffold"), "0.000000");
    }
    const Ref<VelmarisBuilding> restored = makeBuilding();
    EXPECT_TRUE(shown(component(*restored, "wall")));
    EXPECT_TRUE(shown(component(*restored, "roof")));
    EXPECT_FALSE(shown(component(*restored, "scaffold")));
    EXPECT_EQ(restored->getCompositeNames(), (std::set<std::string>{"roof", "wall"}));
    EXPECT_EQ(restored->getStatues().count("statue_0"), 1u);
    // After the restore, the key still passes its verify digest.
    EXPECT_TRUE(m_key->checkVerifyDigest());
}

// The picture starts at the main group: at (100, 100) it is 700 by 500, scaled by 175 / 700 to 175 by 125.
TEST_F(BuildingTest, TheCompositePictureIsTheScreenPastTheMainGroupScaledToFit) {
    const Ref<VelmarisBuilding> building = makeBuilding();
    const Ref<engine::Surface> full = building->renderComposite();
    ASSERT_TRUE(full);
    EXPECT_EQ(full->getWidth(), 700);
    EXPECT_EQ(full->getHeight(), 500);
    // The fit keeps the aspect ratio: 700 by 500 scaled by 175 / 700 = 0.25 gives 175 by 125.
    const Ref<engine::Surface> scaled = building->makeComposite(175, 175);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->getWidth(), 175);
    EXPECT_EQ(scaled->getHeight(), 125);
    // An unknown tier gives a null surface.
    EXPECT_FALSE(building->makeRankComposite("tower", "gold", 175, 175)) << "an unknown tier draws nothing";
    const Ref<engine::Surface> rank = building->makeRankComposite("walls", "gold", 175, 175);
    ASSERT_TRUE(rank);
    // Drawing a rank's picture shows its pieces only while drawing. Afterwards the wall is hidden
    // again and the composite set is empty.
    EXPECT_FALSE(shown(component(*building, "wall"))) << "the rank's pieces show only for the picture";
    EXPECT_TRUE(building->getCompositeSet().empty());
}

TEST_F(BuildingTest, DataFaultsStopWithErrorsNamingTheBuildingAndItsLayout) {
    // The bare layout has the composite attach group but no "mainoffset", so the script reads
    // without error, shown by the empty result, and only making the building fails.
    m_engine.addFile("layouts/bare.xml", "<screen><group name=\"compositeattach\"/></screen>");
    EXPECT_EQ(readScript("config/bare.xml", "<velmarisdata><buildingscript name=\"bare\" layout=\"layouts/bare.xml\">"
                                            "<tier name=\"t\"/></buildingscript></velmarisdata>"),
              "");
    EXPECT_NE(errorOf([&] {
                  makeBuilding("bare");
              }).find("\"mainoffset\" (in same group)! (building bare, layout layouts/bare.xml)"),
              std::string::npos);

    const Ref<VelmarisBuilding> building = makeBuilding();
    building->setState(&building->idleState);
    // Calling begin from idle with no tier started raises an error that names the building and its
    // layout.
    const std::string noTier = errorOf([&] { building->getState()->begin(); });
    EXPECT_NE(noTier.find("BUILDING hall (layout layouts/hall.xml) BEGAN A TIER SEQUENCE WITHOUT A TIER"),
              std::string::npos)
        << noTier;
    EXPECT_NE(errorOf([&] { building->startTier("tower", "gold"); }).find("tier name \"tower\" not found!"),
              std::string::npos);

    // A tier with bonus coins but zero coins per second is rejected while the script is read, and
    // the error also names the script's file.
    const std::string rate = readScript(
        "config/still.xml", "<velmarisdata><buildingscript name=\"still\" layout=\"layouts/hall.xml\">"
                            "<tier name=\"s\" bonuscoins=\"4\" coinspersecond=\"0\"/></buildingscript></velmarisdata>");
    EXPECT_NE(rate.find("BUILDING CLASS still TIER s: COINSPERSECOND MUST BE ABOVE 0 FOR 4 BONUS COINS"),
              std::string::npos)
        << rate;
    EXPECT_NE(rate.find("config/still.xml"), std::string::npos) << rate;
}

// The hall after its walls were built to gold, lightly darkened, drawn headless: the ground, the wall and roof
// faded in, the scaffold keeping its last look (it has no fade-out), the dust faded out, no flags or statue yet.
TEST_F(BuildingTest, GoldenTheHallAfterItsWallsWereBuiltToGold) {
    const Ref<VelmarisBuilding> building = makeBuilding();
    building->setState(&building->idleState);
    // The darkness is set before the tier so that the picture shows the building lightly darkened.
    building->setDarkness(0.2f, false, false);
    building->startTier("walls", "gold");
    building->getState()->begin();
    ASSERT_GE(runUntil(*building, &building->tierDone), 0.0f);
    // One more update after reaching tier-done lets the final state apply before the picture is
    // drawn.
    building->update(0.05f);
    const Ref<dxdriver::EngineSurface> picture =
        testsupport::renderTree(building->getComponent(), 800, 600, engine::Color(0.0f, 0.0f, 0.0f, 1.0f));
    const testsupport::GoldenResult result = testsupport::compareWithGolden(
        *picture, QUILLAMOOR_FIXTURES "/progression/building_walls_gold.png", ".", "building_walls_gold");
    EXPECT_TRUE(result.same) << result.message;
}

} // namespace
} // namespace buildingtest
