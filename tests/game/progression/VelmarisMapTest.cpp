// The chapter map on the fixture world: its figure's first place, what a restart brings back (and what it drops),
// statues, which keypoints take clicks, the look-ups and their fatal errors, the fades, a keypoint's reveal, the
// walk, the player's actions, the run between chapters, the building pictures and the world completion.
#include "data/DataAccess.h"
#include "engine/AnimatedImage.h"
#include "engine/Container.h"
#include "engine/Image.h"
#include "game/progression/BuildingCompRegistry.h"
#include "game/progression/WorldPointRegistry.h"
#include "tests/data/DataTestSupport.h"
#include "tests/game/progression/MapFixture.h"
#include "tests/support/PixelTestEngine.h"
#include "tools/GenericScreen.h"
#include "tools/TextItem.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using engine::Ref;
using progressiontest::MapFixture;

// Key code that pressKey sends as escape in the way-back case below.
constexpr int kEscapeKey = 27;

// A component counts as shown when it exists and its own visible flag is not masked by its
// suppressed flags. Opacity plays no part, so a part faded to zero still counts as shown here.
bool mapShown(engine::Component* component) {
    return component && (component->getOwnFlags() & ~component->suppressedFlags & engine::kFlagVisible) != 0;
}

class VelmarisMapTest : public MapFixture {
protected:
    // Looks a part up by name on the map's screen. mapShown reads a null result as not shown.
    engine::Component* component(VelmarisMap& map, const std::string& name) {
        return map.getScreen()->getComponent(name, true);
    }
    // Reads a value from the fixture's key, with "(none)" standing for a value never written, so
    // an unwritten list can be told from an empty one.
    std::string stored(const char* name) { return key().getString(name, "(none)"); }
    // Each call makes a new, empty registry from the fixture's factory, with no persist key behind
    // it.
    Ref<BuildingCompRegistry> registry() {
        return Ref<BuildingCompRegistry>(
            dynamic_cast<BuildingCompRegistry*>(m_registryFactory->createInstance(nullptr)));
    }
    // A registry with a building picture for the mill's chapter "a" alone, handed to the map.
    Ref<BuildingCompRegistry> millRebuilt(VelmarisMap& map) {
        const Ref<BuildingCompRegistry> pictures = registry();
        pictures->setComposite("a", testsupport::solidPicture(20, 12, 0xffc08040u).get(), "", 5);
        map.setBuildingRegistry(pictures.get());
        // The map is handed a plain pointer, so callers keep the returned reference for as long as
        // the map may draw from the registry.
        return pictures;
    }

    // One factory serves every registry() call within a test.
    Ref<BuildingCompRegistryFactory> m_registryFactory{new BuildingCompRegistryFactory()};
};

TEST_F(VelmarisMapTest, AFreshMapStandsOnTheFirstKeypointAndJumpsToItsFirstTarget) {
    const Ref<VelmarisMap> map = makeMap();
    // A new map targets its first keypoint, the mill, with the figure at the path's start and the
    // move container at (30, 120). The map is transparent and has no state until it is shown, and
    // the figure walks rather than jumps.
    EXPECT_EQ(map->targetKeypoint, "mill");
    EXPECT_EQ(map->figurePosition, 0.0f);
    EXPECT_EQ(map->getMoveContainer()->getPosition(), engine::Vector2<float>(30.0f, 120.0f));
    EXPECT_EQ(map->getComponent()->getOpacity(), 0.0f);
    EXPECT_EQ(map->getState(), nullptr);
    EXPECT_FALSE(mapShown(component(*map, "fog")));
    EXPECT_TRUE(mapShown(map->getWalkImage()));
    EXPECT_FALSE(mapShown(map->getJumpImage()));

    // The first target set moves the figure straight onto it: the well lies at the path's end,
    // 1.0, at x 210 and the same height as the mill.
    map->setTarget("well");
    EXPECT_NEAR(map->figurePosition, 1.0f, 1e-5f);
    EXPECT_EQ(map->targetPosition, map->figurePosition);
    EXPECT_NEAR(map->getMoveContainer()->getPosition().x, 210.0f, 0.01f);
    EXPECT_NEAR(map->getMoveContainer()->getPosition().y, 120.0f, 0.01f);
    // A later target only changes where the figure should go, 0.5 for the tower. The figure itself
    // stays at 1.0 until it walks.
    map->setTarget("tower");
    EXPECT_NEAR(map->figurePosition, 1.0f, 1e-5f);
    EXPECT_NEAR(map->targetPosition, 0.5f, 1e-5f);
    EXPECT_EQ(map->targetKeypoint, "tower");
}

TEST_F(VelmarisMapTest, ARestartBuildsStoredKeypointsSilentlyAndDropsNamesTheMapNoLongerHas) {
    // The stored lists hold a keypoint the map lacks and a bonus level that raises no statue, next
    // to real names, in unsorted order.
    key().setString("showkeypoints", "mill,gone");
    key().setString("bonuslevels", "orchard_hard,orchard,retired");
    const Ref<VelmarisMap> map = makeMap();
    MapKeypoint* const mill = map->findKeypoint("mill");
    // A restored keypoint goes straight to its finished state, with no reveal.
    EXPECT_EQ(mill->getState(), &mill->doneState);
    // Built before the map holds its pictures: the rubble stays until the building's picture comes.
    EXPECT_EQ(mill->getRubble()->getOpacity(), 1.0f);
    EXPECT_EQ(component(*map, "mill_post")->getOpacity(), 1.0f);
    EXPECT_EQ(component(*map, "mill_glow")->getOpacity(), 0.0f);
    // Restoring plays no sound.
    EXPECT_TRUE(m_app.sounds.empty());
    const Ref<BuildingCompRegistry> pictures = millRebuilt(*map);
    // Handing the map its pictures afterwards hides the mill's rubble at once, still without a
    // sound.
    EXPECT_EQ(mill->getRubble()->getOpacity(), 0.0f);
    EXPECT_TRUE(m_app.sounds.empty());
    // The keypoint no longer on the map is dropped from the shown set.
    EXPECT_EQ(map->getShownKeypoints(), (std::set<std::string>{"mill"}));
    // A bonus level without a statue was still reached: it stays.
    EXPECT_EQ(map->getBonusLevels(), (std::set<std::string>{"orchard", "orchard_hard", "retired"}));
    // With both orchard levels reached, only the higher statue, gold, shows.
    EXPECT_TRUE(mapShown(component(*map, "statue_gold")));
    EXPECT_FALSE(mapShown(component(*map, "statue_copper")));
    // Each skipped name leaves its own line in the engine log. The whole log is printed when a
    // line is missing.
    for (const char* line :
         {"stored keypoint \"gone\" is skipped", "stored bonus level \"retired\" raises no statue"}) {
        EXPECT_NE(m_engine.log.find(line), std::string::npos) << line << "\n" << m_engine.log;
    }
    // Showing the same keypoint twice writes it once, and the rewritten list no longer holds
    // "gone".
    map->showKeypoint("tower");
    map->showKeypoint("tower");
    EXPECT_EQ(stored("showkeypoints"), "mill,tower");
    // Names are kept in lower case, so "Orchard" is a duplicate. The write still rewrites the
    // list, now sorted rather than in its stored order.
    map->addBonusLevel("Orchard");
    EXPECT_EQ(stored("bonuslevels"), "orchard,orchard_hard,retired");
}

TEST_F(VelmarisMapTest, AStatueRisesToItsHighestStageAndNeverBackDown) {
    // Each case lists the levels reached in order, which statue should show, and the list expected
    // in the store. The hard level reached before or after the plain one ends on gold alone.
    // "Unknown" is lowered and kept without a statue.
    const struct {
        std::vector<std::string> reached;
        bool copper;
        bool gold;
        const char* stored;
    } cases[] = {
        {{}, false, false, "(none)"},
        {{"orchard"}, true, false, "orchard"},
        {{"orchard_hard"}, false, true, "orchard_hard"},
        {{"orchard_hard", "orchard"}, false, true, "orchard,orchard_hard"},
        {{"orchard", "orchard_hard"}, false, true, "orchard,orchard_hard"},
        {{"Unknown"}, false, false, "unknown"},
        {{"unknown", "orchard"}, true, false, "orchard,unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reached.empty() ? "none" : c.reached.front());
        // Clearing the key makes each case start from a map with nothing stored.
        key().clear();
        const Ref<VelmarisMap> map = makeMap();
        for (const std::string& level : c.reached) {
            map->addBonusLevel(level);
        }
        EXPECT_EQ(mapShown(component(*map, "statue_copper")), c.copper);
        EXPECT_EQ(mapShown(component(*map, "statue_gold")), c.gold);
        // Every level reached is kept and written, a statue for it or not.
        EXPECT_EQ(stored("bonuslevels"), c.stored);
        // Each case reaches distinct names, so the set grows by one per level.
        EXPECT_EQ(map->getBonusLevels().size(), c.reached.size());
        // Emptying the scene keeps each case's map from sharing the scene with the previous one's
        // parts.
        m_scene->removeAllChildren();
    }
}

TEST_F(VelmarisMapTest, OnlyShownAndFinishedKeypointsTakeClicksAndOnlyWhereTheClassAllowsIt) {
    // Only the mill is stored as shown; the tower stays unreached.
    key().setString("showkeypoints", "mill");
    for (const char* className : {"chapterselect", "mapclass"}) {
        SCOPED_TRACE(className);
        const Ref<VelmarisMap> map = makeMap(className);
        // Of the two classes, only chapterselect lets a reached keypoint take clicks.
        const bool allowed = std::string(className) == "chapterselect";
        map->setKeypointsSelectable(true);
        EXPECT_EQ(map->findKeypoint("mill")->getSelectButton()->isInteractive(), allowed);
        EXPECT_FALSE(map->findKeypoint("tower")->getSelectButton()->isInteractive());
        // A keypoint still on its way to being built ignores the flag.
        MapKeypoint* const tower = map->findKeypoint("tower");
        // The three states before a keypoint is done are tried in turn. Each state is set first
        // and the flag raised on it afterwards.
        for (MapKeypoint::KeypointState* state : {static_cast<MapKeypoint::KeypointState*>(&tower->rubbleState),
                                                  static_cast<MapKeypoint::KeypointState*>(&tower->preBuildDelayState),
                                                  static_cast<MapKeypoint::KeypointState*>(&tower->buildingState)}) {
            tower->setState(state);
            state->setSelectable(true);
            EXPECT_FALSE(tower->getSelectButton()->isInteractive());
        }
        // Turning the flag off takes clicks away from the mill again.
        map->setKeypointsSelectable(false);
        EXPECT_FALSE(map->findKeypoint("mill")->getSelectButton()->isInteractive());
        m_scene->removeAllChildren();
    }
}

TEST_F(VelmarisMapTest, ChaptersAndKeypointsAreLookedUpByTheGameModesTiming) {
    const Ref<VelmarisMap> map = makeMap();
    // In untimed mode the tower's chapter is "b", in timed mode "hb". Each name finds nothing in
    // the other mode, and "z" finds nothing in either.
    const struct {
        bool timed;
        const char* chapter;
        const char* keypoint;
    } cases[] = {{false, "b", "tower"}, {true, "hb", "tower"}, {false, "hb", ""}, {true, "b", ""}, {false, "z", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chapter);
        m_mode.modeClass.timedMode = c.timed;
        EXPECT_EQ(map->keypointForChapter(c.chapter), c.keypoint);
        // The reverse lookup is checked only where a keypoint was found, and it answers with the
        // chapter of the current timing.
        if (*c.keypoint) {
            EXPECT_EQ(map->chapterForKeypoint(c.keypoint), c.chapter);
        }
    }
    // Timing is set back so the jumps below use the untimed names.
    m_mode.modeClass.timedMode = false;
    // Jumping to chapter "c" puts the figure at 1.0, the well, and selects that chapter.
    map->jumpToChapter("c");
    EXPECT_NEAR(map->figurePosition, 1.0f, 1e-5f);
    EXPECT_EQ(map->getSelectedChapter(), "c");
    // An unknown chapter raises no error and leaves the figure where it was.
    map->jumpToChapter("nowhere");
    EXPECT_NEAR(map->figurePosition, 1.0f, 1e-5f);
    // An unknown keypoint, looked up or set as target, is a fatal error; errorOf catches it with
    // its message.
    EXPECT_EQ(errorOf([&] { map->chapterForKeypoint("nowhere"); }), "CAN'T FIND CHAPTER FOR MAP KEYPOINT \"nowhere\"");
    EXPECT_EQ(errorOf([&] { map->setTarget("nowhere"); }), "nowhere NOT A VALID KEYPOINT ON THE MAP!");
}

TEST_F(VelmarisMapTest, AMapClassWithoutKeypointsOrPathIsADataErrorNamingIt) {
    // "bare" has a path but no keypoints, "lost" has a keypoint but no path.
    m_engine.addFile("config/bad.xml", "<velmarisdata><mapclass name='bare' spline='paths/road.xml'/>"
                                       "<mapclass name='lost'><keypoint name='k'/></mapclass></velmarisdata>");
    // The file itself reads without complaint; each fault surfaces when a map is made from its
    // class.
    ASSERT_EQ(datatest::readDataFile("config/bad.xml", m_set.get()), "");
    EXPECT_EQ(errorOf([&] { makeMap("bare"); }), "MAP CLASS bare HAS NO KEYPOINTS");
    EXPECT_EQ(errorOf([&] { makeMap("lost"); }), "MAP CLASS lost HAS NO PATH (\"spline\")");
}

TEST_F(VelmarisMapTest, TheFadeInTakesItsTimeAndTheFadeOutClosesOnce) {
    // With a one-second fade and quarter-second frames, opacity climbs by 0.25 per frame: 0.25,
    // 0.5, 0.75, then 1.0, still fading in.
    mapClass().fadeTime = 1.0f;
    const Ref<VelmarisMap> map = makeMap();
    int shownCount = 0;
    int closedCount = 0;
    // Counts each emission of a signal it is connected to; the HasSlots base lets the signal
    // connect to it.
    struct Counter : sigslot::HasSlots {
        explicit Counter(int& count) : count(count) {}
        void onSignal() { ++count; }
        int& count;
    } shownCounter(shownCount), closedCounter(closedCount);
    map->shownSignal.connect(&shownCounter, &Counter::onSignal);
    map->closedSignal.connect(&closedCounter, &Counter::onSignal);
    map->show();
    for (const float opacity : {0.25f, 0.5f, 0.75f, 1.0f}) {
        frame(*map, 0.25f);
        EXPECT_EQ(map->getState(), &map->fadingInState);
        EXPECT_EQ(map->getComponent()->getOpacity(), opacity);
    }
    // The frame after full opacity ends the fade: the map shows, signals it once and pushes its
    // tune.
    frame(*map, 0.25f);
    EXPECT_EQ(map->getState(), &map->showingState);
    EXPECT_EQ(shownCount, 1);
    EXPECT_EQ(m_services.musicStack, std::vector<std::string>{"maptune"});

    // "ok" leads into the fade-out on the next frame.
    map->onButton("ok");
    frame(*map, 0.25f);
    EXPECT_EQ(map->getState(), &map->fadingOutState);
    // Eight frames are two seconds, twice the fade. The map still closes once, stays in its
    // fading-out state and pops its tune once.
    for (int i = 0; i < 8; ++i) {
        frame(*map, 0.25f);
    }
    EXPECT_EQ(map->getComponent()->getOpacity(), 0.0f);
    EXPECT_EQ(closedCount, 1);
    EXPECT_EQ(map->getState(), &map->fadingOutState);
    EXPECT_TRUE(m_services.musicStack.empty());
    EXPECT_EQ(m_services.musicPops, 1);
    // Shown again, it fades in afresh.
    map->show();
    EXPECT_EQ(map->getState(), &map->fadingInState);
}

TEST_F(VelmarisMapTest, AKeypointRevealFadesTheBuildingInOverItsLastTwoThirds) {
    const Ref<VelmarisMap> map = makeMap();
    const Ref<BuildingCompRegistry> pictures = millRebuilt(*map);
    MapKeypoint* const mill = map->findKeypoint("mill");
    // The mill is put back to rubble, then into the delay before it builds.
    mill->setState(&mill->rubbleState);
    mill->setState(&mill->preBuildDelayState);
    // Four quarter-second frames, one second in all, end the delay, and the build sound plays once
    // as building starts.
    for (int i = 0; i < 4; ++i) {
        map->update(0.25f);
    }
    ASSERT_EQ(mill->getState(), &mill->buildingState);
    EXPECT_EQ(m_app.sounds.size(), 1u);
    EXPECT_EQ(m_app.sounds.front().name, "build");
    engine::Component* const post = component(*map, "mill_post");
    engine::Component* const glow = component(*map, "mill_glow");
    // Each step runs so many more frames, then checks the building's post part, the rubble and the
    // glow.
    const struct {
        int frames;
        float fadeIn;
        float rubble;
        float glow;
    } steps[] = {{4, 0.0f, 1.0f, 0.75f}, {2, 0.25f, 0.75f, 1.0f}, {6, 1.0f, 0.0f, 0.0f}};
    // t sums the reveal time run so far, for the trace.
    float t = 0.0f;
    for (const auto& step : steps) {
        for (int i = 0; i < step.frames; ++i) {
            map->update(0.25f);
            t += 0.25f;
        }
        SCOPED_TRACE(t);
        EXPECT_NEAR(post->getOpacity(), step.fadeIn, 1e-5f);
        EXPECT_NEAR(mill->getRubble()->getOpacity(), step.rubble, 1e-5f);
        EXPECT_NEAR(glow->getOpacity(), step.glow, 1e-5f);
    }
    EXPECT_EQ(mill->getState(), &mill->builtState);
}

// A site whose chapter was reached but never rebuilt (no picture of its building) keeps its rubble through the
// reveal and once built at once; its glows and its fading parts run as any other site's.
TEST_F(VelmarisMapTest, ASiteWithoutABuildingPictureKeepsItsRubble) {
    const Ref<VelmarisMap> map = makeMap();
    const Ref<BuildingCompRegistry> pictures = millRebuilt(*map);
    // The tower's chapter, "b", has no picture in the registry.
    MapKeypoint* const tower = map->findKeypoint("tower");
    tower->setState(&tower->preBuildDelayState);
    // Four delay frames and six reveal frames, as in the mill's reveal; the rubble stays at full
    // through all of them.
    for (int i = 0; i < 4 + 6; ++i) {
        map->update(0.25f);
        EXPECT_EQ(tower->getRubble()->getOpacity(), 1.0f);
    }
    // The glow reads 1.0 here, as the mill's did at the same point of its reveal.
    EXPECT_NEAR(component(*map, "tower_glow")->getOpacity(), 1.0f, 1e-5f);
    // Showing the keypoint outright sets it done: its post shows and its rubble stays. The mill,
    // which has its picture, keeps its rubble hidden.
    map->showKeypoint("tower");
    EXPECT_EQ(tower->getState(), &tower->doneState);
    EXPECT_EQ(component(*map, "tower_post")->getOpacity(), 1.0f);
    EXPECT_EQ(tower->getRubble()->getOpacity(), 1.0f);
    EXPECT_EQ(map->findKeypoint("mill")->getRubble()->getOpacity(), 0.0f);
}

TEST_F(VelmarisMapTest, ClosingShortensTheRevealAndARevealTimeOfNothingRevealsAtOnce) {
    const Ref<VelmarisMap> map = makeMap();
    const Ref<BuildingCompRegistry> pictures = millRebuilt(*map);
    MapKeypoint* const mill = map->findKeypoint("mill");
    // With a close requested, the delay before building passes in one short update.
    map->closeRequested = true;
    mill->setState(&mill->preBuildDelayState);
    map->update(0.01f);
    ASSERT_EQ(mill->getState(), &mill->buildingState);
    // The shortened reveal outlasts two 0.1 s updates, and a third ends it.
    for (int i = 0; i < 2; ++i) {
        map->update(0.1f);
        EXPECT_EQ(mill->getState(), &mill->buildingState);
    }
    map->update(0.1f);
    EXPECT_EQ(mill->getState(), &mill->builtState);
    // One more short update passes from built to done.
    map->update(0.01f);
    EXPECT_EQ(mill->getState(), &mill->doneState);

    map->closeRequested = false;
    // A reveal time of zero, below zero or NaN ends the reveal in an update of no time, with every
    // part at its end value.
    for (const float revealTime : {0.0f, -2.0f, std::nanf("")}) {
        SCOPED_TRACE(revealTime);
        mapClass().revealTime = revealTime;
        mill->setState(&mill->buildingState);
        map->update(0.0f);
        EXPECT_EQ(mill->getState(), &mill->builtState);
        EXPECT_EQ(component(*map, "mill_post")->getOpacity(), 1.0f);
        EXPECT_EQ(mill->getRubble()->getOpacity(), 0.0f);
        EXPECT_EQ(component(*map, "mill_glow")->getOpacity(), 0.0f);
    }
}

TEST_F(VelmarisMapTest, TheFigureWalksAfterItsJumpAndHurriesWhenTheMapCloses) {
    const Ref<VelmarisMap> map = makeMap();
    map->show();
    ASSERT_TRUE(runUntil(*map, &map->showingState));
    // Pressing the well's select button starts a move, and the jump plays first.
    map->onButton("well_select");
    EXPECT_EQ(map->getState(), &map->movingState);
    EXPECT_TRUE(map->getJumpImage()->isPlaying());
    // While it jumps, the figure stays and faces its target on the right (mirrored).
    frame(*map, 0.05f);
    EXPECT_EQ(map->figurePosition, 0.0f);
    EXPECT_TRUE(mapShown(map->getJumpImage()));
    EXPECT_EQ(map->getMoveContainer()->getScale().x, -1.0f);
    int frames = 0;
    // Frames run until the jump ends, capped at about forty so a jump that does not end cannot
    // hang the run.
    while (map->getJumpImage()->isPlaying() && frames++ < 40) {
        frame(*map, 0.05f);
    }
    float last = map->figurePosition;
    frame(*map, 0.05f);
    // One walking frame advances figurePosition by distance over path length: 100 × 0.05 = 5
    // length units per frame, divided by the path's length.
    const float step = 100.0f * 0.05f / mapClass().path->getLength();
    EXPECT_NEAR(map->figurePosition - last, step, 1e-6f);
    EXPECT_TRUE(mapShown(map->getWalkImage()));
    // Walking holds the steps sound.
    ASSERT_FALSE(m_services.heldSounds.empty());
    EXPECT_EQ(m_services.heldSounds.front()->name, "steps");
    last = map->figurePosition;
    // A close request makes the walk ten times as fast.
    map->closeRequested = true;
    frame(*map, 0.05f);
    EXPECT_NEAR(map->figurePosition - last, step * 10.0f, 1e-5f);
    // The figure reaches the well, at 1.0, before the fade-out, and the well's chapter "c" is the
    // one played.
    ASSERT_TRUE(runUntil(*map, &map->fadingOutState));
    EXPECT_NEAR(map->figurePosition, 1.0f, 1e-5f);
    EXPECT_EQ(m_mode.lastChaptersPlayed, std::vector<std::string>{"c"});
}

TEST_F(VelmarisMapTest, NoSpeedOrNoRoadPutsTheFigureOnItsTargetAtOnce) {
    // Both nodes share a place, so the path has no length.
    m_engine.addFile("paths/dot.xml", "<linearPath><linearNode pos='5, 5'/><linearNode pos='5, 5'/></linearPath>");
    m_engine.addFile("config/dot.xml",
                     "<velmarisdata><mapclass name='dot' baseclass='chapterselect' spline='paths/dot.xml'/>"
                     "</velmarisdata>");
    ASSERT_EQ(datatest::readDataFile("config/dot.xml", m_set.get()), "");
    for (const char* className : {"chapterselect", "dot"}) {
        SCOPED_TRACE(className);
        // The plain class gets no speed. For "dot", which names chapterselect as its base, the
        // speed is 100 and the road has no length.
        mapClass("chapterselect").moveSpeed = std::string(className) == "dot" ? 100.0f : 0.0f;
        const Ref<VelmarisMap> map = makeMap(className);
        // A move from 0 to 1 is set up by hand, together with the state that follows it.
        map->targetPosition = 1.0f;
        map->figurePosition = 0.0f;
        map->nextState = &map->postMoveDelayState;
        map->setState(&map->movingState);
        // One frame is enough either way: the figure lands on 1.0, the next state takes over, and
        // the position is a number, not NaN.
        frame(*map, 0.05f);
        EXPECT_EQ(map->figurePosition, 1.0f);
        EXPECT_EQ(map->getState(), &map->postMoveDelayState);
        EXPECT_FALSE(std::isnan(map->getMoveContainer()->getPosition().x));
        m_scene->removeAllChildren();
    }
}

TEST_F(VelmarisMapTest, ASecondQuickClickOnTheTargetClosesTheMapAndALateOneWalksAgain) {
    // Both the mill and the tower are reached, so the tower's button takes clicks.
    key().setString("showkeypoints", "mill,tower");
    const Ref<VelmarisMap> map = makeMap();
    map->show();
    ASSERT_TRUE(runUntil(*map, &map->showingState));
    // The first click walks the figure to the tower and back to showing.
    map->onButton("tower_select");
    ASSERT_TRUE(runUntil(*map, &map->showingState));
    // Long after the first click, a click on the target starts another jump there.
    map->onButton("tower_select");
    EXPECT_EQ(map->getState(), &map->movingState);
    EXPECT_TRUE(map->getJumpImage()->isPlaying());
    ASSERT_TRUE(runUntil(*map, &map->showingState));
    EXPECT_FALSE(map->closeRequested);
    // Two clicks 0.3 s apart count as quick, so the second one closes the map.
    frame(*map, 0.3f);
    map->onButton("tower_select");
    frame(*map, 0.3f);
    map->onButton("tower_select");
    EXPECT_TRUE(map->closeRequested);
    ASSERT_TRUE(runUntil(*map, &map->fadingOutState));
    EXPECT_EQ(map->getSelectedChapter(), "b");
    // Each of the four clicks reports the tower's chapter, "b".
    EXPECT_EQ(m_selected, (std::vector<std::string>{"b", "b", "b", "b"}));
}

TEST_F(VelmarisMapTest, ALitSiteShowsThePlayButtonWhoseOkPicksItsChapter) {
    key().setString("showkeypoints", "mill,tower");
    const Ref<VelmarisMap> map = makeMap();
    engine::Component* const play = component(*map, "playbutton");
    ASSERT_NE(play, nullptr);
    const auto playShown = [play] { return mapShown(play); };
    // Two rounds check that a closed map, shown again, starts with the play button hidden.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        m_selected.clear();
        map->show();
        // Before any site is picked, the play button is hidden and takes no clicks.
        EXPECT_FALSE(playShown());
        EXPECT_FALSE(play->isInteractive());
        ASSERT_TRUE(runUntil(*map, &map->showingState));
        // Picking the tower shows the play button and makes it clickable.
        map->onButton("tower_select");
        EXPECT_TRUE(playShown());
        EXPECT_TRUE(play->isInteractive());
        ASSERT_TRUE(runUntil(*map, &map->showingState));
        // "ok" then closes the map with the tower's chapter "b", reported once.
        map->onButton("ok");
        EXPECT_TRUE(map->closeRequested);
        ASSERT_TRUE(runUntil(*map, &map->fadingOutState));
        EXPECT_EQ(map->getSelectedChapter(), "b");
        EXPECT_EQ(m_selected, std::vector<std::string>{"b"});
    }
}

// The site picked keeps its mark whatever the pointer does: a click on a site not reached (it takes no click)
// leaves the mark and the chapter to play as they were; a click on another reached site moves the mark, and a
// quick second click on it, through its mark, picks its chapter.
TEST_F(VelmarisMapTest, TheLitSiteKeepsItsMarkUntilAnotherReachedSiteIsPicked) {
    key().setString("showkeypoints", "mill,tower");
    const Ref<VelmarisMap> map = makeMap();
    // Names the lit sites in mill, tower, well order, joined without separators; "" means no site
    // is lit.
    const auto lit = [&] {
        std::string sites;
        for (const char* site : {"mill", "tower", "well"}) {
            if (mapShown(component(*map, std::string(site) + "_lit"))) {
                sites += site;
            }
        }
        return sites;
    };
    map->show();
    ASSERT_TRUE(runUntil(*map, &map->showingState));
    EXPECT_EQ(lit(), "");
    // The rings' middles, as the player clicks them.
    click(120, 44);
    EXPECT_EQ(lit(), "tower");
    ASSERT_TRUE(runUntil(*map, &map->showingState));
    // The well is not reached, so its click changes neither the state, the mark, the target nor
    // the play button.
    click(210, 104);
    EXPECT_EQ(map->getState(), &map->showingState);
    EXPECT_EQ(lit(), "tower");
    EXPECT_EQ(map->targetKeypoint, "tower");
    EXPECT_TRUE(mapShown(component(*map, "playbutton")));
    // A click on the mill moves the mark at once.
    click(30, 104);
    EXPECT_EQ(lit(), "mill");
    // A tenth of a second later, a second click on the mill closes the map with its chapter, "a".
    frame(*map, 0.1f);
    click(30, 104);
    EXPECT_TRUE(map->closeRequested);
    ASSERT_TRUE(runUntil(*map, &map->fadingOutState));
    EXPECT_EQ(map->getSelectedChapter(), "a");
    // Showing the map again clears the mark.
    map->show();
    EXPECT_EQ(lit(), "");
}

TEST_F(VelmarisMapTest, EscapeLeavesWithoutAChapterWhenTheWayBackIsShownAndIsOkOtherwise) {
    // What escape does depends on whether the way-back button shows.
    for (const bool wayBack : {true, false}) {
        SCOPED_TRACE(wayBack);
        m_selected.clear();
        const Ref<VelmarisMap> map = makeMap();
        if (!wayBack) {
            // Hiding the button by opacity alone is enough to change what escape does.
            component(*map, "returntomainmenubutton")->setOpacity(0.0f);
        }
        map->show();
        ASSERT_TRUE(runUntil(*map, &map->showingState));
        pressKey(kEscapeKey);
        // With the way back shown, escape clears the target, reports an empty chapter and closes
        // with none. Without it, escape acts as "ok": it keeps the mill, reports nothing, and
        // selects the mill's chapter "a".
        EXPECT_EQ(map->targetKeypoint, wayBack ? "" : "mill");
        EXPECT_EQ(m_selected, wayBack ? std::vector<std::string>{""} : std::vector<std::string>{});
        ASSERT_TRUE(runUntil(*map, &map->fadingOutState));
        EXPECT_EQ(map->getSelectedChapter(), wayBack ? "" : "a");
        m_scene->removeAllChildren();
    }
}

TEST_F(VelmarisMapTest, BetweenChaptersTheFinishedKeypointIsBuiltAndTheFigureWalksOn) {
    // The registry gets the mill's picture before the map exists and is handed over afterwards.
    const Ref<BuildingCompRegistry> pictures = registry();
    pictures->setComposite("a", testsupport::solidPicture(20, 12, 0xffc08040u).get(), "", 5);
    const Ref<VelmarisMap> map = makeMap("mapclass");
    map->setBuildingRegistry(pictures.get());
    // A fresh map of this class already has the mill written as shown.
    EXPECT_EQ(stored("showkeypoints"), "mill");
    // Plays the game's part. Once the map is shown, it is pushed on from its showing state. Once
    // the mill is revealed, the tower becomes the next target.
    struct Game : sigslot::HasSlots {
        explicit Game(VelmarisMap& map) : map(map) {}
        void onShown() { map.getState()->advance(); }
        void onRevealed() {
            map.setTarget("tower");
            ++revealed;
        }
        VelmarisMap& map;
        int revealed = 0;
    } game(*map);
    map->shownSignal.connect(&game, &Game::onShown);
    map->revealedSignal.connect(&game, &Game::onRevealed);
    // Resetting chapter "a" puts the mill back to rubble, and targeting it again sets up its
    // reveal.
    map->resetChapterKeypoint("a");
    map->setTarget("mill");
    MapKeypoint* const mill = map->findKeypoint("mill");
    EXPECT_EQ(mill->getState(), &mill->rubbleState);
    map->show();
    // Running to the delay after the move covers the reveal, its one signal and the walk to the
    // tower at 0.5.
    ASSERT_TRUE(runUntil(*map, &map->postMoveDelayState));
    EXPECT_EQ(game.revealed, 1);
    EXPECT_EQ(mill->getState(), &mill->doneState);
    ASSERT_NE(mill->getBuildingImage(), nullptr);
    // The building picture hangs under the post attach point as its only child.
    EXPECT_EQ(mill->getBuildingImage()->getParent(), mill->getPostAttach());
    EXPECT_EQ(mill->getPostAttach()->getChildCount(), 1);
    EXPECT_NEAR(map->figurePosition, 0.5f, 1e-5f);
    std::vector<std::string> sounds;
    for (const auto& sound : m_app.sounds) {
        sounds.push_back(sound.name);
    }
    // The reveal plays "build", then "tada".
    EXPECT_EQ(sounds, (std::vector<std::string>{"build", "tada"}));
    // The chapter played is the tower's, "b".
    EXPECT_EQ(m_mode.lastChaptersPlayed, std::vector<std::string>{"b"});
    // Committing the pending keypoint writes the tower to the store.
    map->commitPendingKeypoint();
    EXPECT_EQ(stored("showkeypoints"), "mill,tower");
    map->onButton("ok");
    ASSERT_TRUE(runUntil(*map, &map->fadingOutState));
}

TEST_F(VelmarisMapTest, AnotherRegistrysBuildingIsImportedIntoTheMapsOwn) {
    // own is handed to the map; best only lends its picture.
    const Ref<BuildingCompRegistry> own = registry();
    const Ref<BuildingCompRegistry> best = registry();
    const Ref<dxdriver::EngineSurface> picture = testsupport::solidPicture(10, 10, 0xff00ff00u);
    best->setComposite("b", picture.get(), "laurel", 7);
    const Ref<VelmarisMap> map = makeMap();
    map->setBuildingRegistry(own.get());
    // Importing chapter "b" finishes the tower with best's picture. The map keeps its own
    // registry, which now holds that picture with its wreath and value.
    map->importChapterBuilding("b", best.get());
    MapKeypoint* const tower = map->findKeypoint("tower");
    EXPECT_EQ(tower->getState(), &tower->doneState);
    EXPECT_EQ(tower->getBuildingImage()->getSurface(), picture.get());
    EXPECT_EQ(map->getBuildingRegistry(), own.get());
    std::string wreath;
    int value = 0;
    EXPECT_EQ(own->getComposite("b", wreath, value), picture.get());
    EXPECT_EQ(wreath, "laurel");
    EXPECT_EQ(value, 7);
    // The import does not write the shown keypoints.
    EXPECT_EQ(stored("showkeypoints"), "(none)");
}

TEST_F(VelmarisMapTest, WorldCompletionIsRoundedInSinglePrecisionAndHeldToAHundred) {
    // 994 of 1000 is 99.4 and drops to 99, while 995 is 99.5 and rounds up to 100. Anything over
    // the points available, even the largest int, holds at 100. A negative total or no points
    // available gives 0.
    const struct {
        int total;
        int available;
        int percent;
    } cases[] = {{0, 1000, 0},      {500, 1000, 50}, {994, 1000, 99}, {995, 1000, 100},       {1000, 1000, 100},
                 {1005, 1000, 100}, {-40, 1000, 0},  {7, 0, 0},       {2147483647, 1000, 100}};
    for (const auto& c : cases) {
        EXPECT_EQ(VelmarisMap::worldCompletionPercent(c.total, c.available), c.percent) << c.total;
    }
    // The world point store is opened under the app key by the name the registry uses for it.
    engine::Ref<engine::PersistKey> wpsKey(m_engine.openChildPersistKey(m_appKey.get(), "worldpointregistry:wps"));
    const Ref<WorldPointRegistryFactory> factory(new WorldPointRegistryFactory());
    const Ref<WorldPointRegistry> points(dynamic_cast<WorldPointRegistry*>(factory->createInstance(wpsKey.get())));
    // Chapter "a" holds 300 + 200 = 500 points, which against 1000 available is 50%.
    points->getGroup("a") = {{"roof", 300}, {"wall", 200}};
    const Ref<VelmarisMap> map = makeMap();
    TextItem* const text = map->getScreen()->getTextItem("worldcompletepct", true);
    ASSERT_NE(text, nullptr);
    map->show();
    // With no world points in the mode the text reads 0%. Each show refreshes it, so the second
    // show reads 50%.
    EXPECT_EQ(text->getString(), "0%");
    m_mode.worldPoints = points.get();
    map->show();
    EXPECT_EQ(text->getString(), "50%");
}

} // namespace

namespace {

TEST_F(VelmarisMapTest, TheChapterSelectIsRestoredThroughTheDataSystem) {
    m_engine.addFile("config/datasets.xml", "<velmarisdata/>");
    VelmarisMap::registerFactory();
    DataAccess* const access = DataAccess::instance();
    // The map is restored as the game does it: its factory registered, the fixture's data set
    // pushed and the app key set as the mode's root.
    access->pushDataSet(m_set.get(), "");
    access->setPersistRoot(DataAccess::kModeRoot, m_appKey.get());
    key().setString("showkeypoints", "tower");
    // The digest is brought up to date after the write, before the restore reads the key.
    key().updateVerifyDigest();
    const Ref<VelmarisMap> map(
        restoreInstance<VelmarisMap, VelmarisMapClass>("global", "chapterselect", DataAccess::kModeRoot));
    // Root and data access are reset before any check, so a failed assertion cannot leave them
    // set.
    access->setPersistRoot(DataAccess::kModeRoot, nullptr);
    DataAccess::resetInstance();
    ASSERT_NE(map.get(), nullptr);
    EXPECT_EQ(map->getShownKeypoints(), (std::set<std::string>{"tower"}));
}

} // namespace
