// Tables of the bonus level's rules: the sequence's timing and the thingies' lifetimes, hits of several thingies at
// once and their score-event suffixes, landings with the clicked count at its limits, the result's timing and
// result line, the click area; and the level's start, its missing screens, level objects and missing attach point.
#include "data/DataAccess.h"
#include "data/classes/BonusLevelClasses.h"
#include "data/classes/SceneClasses.h"
#include "engine/Container.h"
#include "engine/Image.h"
#include "engine/Surface.h"
#include "game/bonus/BonusLevelThingy.h"
#include "game/hud/CoinFlip.h"
#include "tests/game/bonus/BonusLevelFixture.h"
#include "tools/GenericScreen.h"

#include <algorithm>
#include <cmath>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace bonustest {
namespace {

class BonusLevelTablesTest : public BonusLevelFixture {
protected:
    // The class names of the sequence's live thingies in spawn order, joined by blanks.
    static std::string liveThingies(const BonusLevelThingySequence& sequence) {
        std::string names;
        for (const engine::Ref<BonusLevelThingy>& thingy : sequence.getThingies()) {
            names += (names.empty() ? "" : " ") + thingy->getThingyClass()->name;
        }
        return names;
    }

    // How often the game manager was asked to fire exactly these names.
    int firedCount(const std::string& names) const {
        return static_cast<int>(std::count_if(m_manager.fired.begin(), m_manager.fired.end(),
                                              [&](const auto& fired) { return fired.names == names; }));
    }

    engine::Component* item(BonusLevel& level, const std::string& name) {
        return level.getScreen()->getComponent(name, true);
    }
};

// Events at 1.5 s and 3 s of sequence time; the clock runs at the time multiplier, the thingies in real seconds: the
// short-lived one spawned at 3 s lives 3 real seconds whatever the multiplier.
TEST_F(BonusLevelTablesTest, SequenceTiming) {
    const struct {
        float multiplier;
        int frames;
        const char* live;
        int remaining;
    } cases[] = {
        {1.0f, 95, "", 3},
        {1.0f, 96, "dot", 2},
        {1.0f, 191, "dot", 2},
        {1.0f, 192, "dot dot brief", 0},
        {1.0f, 288, "dot dot brief", 0},
        {2.0f, 47, "", 3},
        {2.0f, 48, "dot", 2},
        {2.0f, 96, "dot dot brief", 0},
        {2.0f, 286, "dot dot brief", 0},
        {2.0f, 287, "dot dot", 0},
    };
    const engine::Ref<BonusLevel> level = make("garden");
    for (const auto& c : cases) {
        const engine::Ref<BonusLevelThingySequence> sequence = makeSequence("timing", *level);
        sequence->setTimeMultiplier(c.multiplier);
        for (int frame = 0; frame < c.frames; ++frame) {
            sequence->update(kFrame);
        }
        EXPECT_EQ(liveThingies(*sequence), c.live) << c.multiplier << " x " << c.frames;
        EXPECT_EQ(sequence->getRemainingEventCount(), c.remaining) << c.multiplier << " x " << c.frames;
    }
}

// A lifetime of 0 in the data means 10000 s; the player's bonus is added; a sum of 0 or less lives 3 s.
TEST_F(BonusLevelTablesTest, ThingyLifetimes) {
    const struct {
        float bonus;
        const char* thingy;
        float lifetime;
    } cases[] = {
        {0.0f, "dot", 10000.0f}, {2.0f, "dot", 10002.0f}, {0.0f, "brief", 3.0f},
        {5.0f, "brief", 3.0f},   {6.0f, "brief", 1.0f},
    };
    const engine::Ref<BonusLevel> level = make("garden");
    const engine::Ref<BonusLevelThingySequence> sequence = makeSequence("timing", *level);
    for (const auto& c : cases) {
        m_services.bonusThingyLifetime = c.bonus;
        const engine::Ref<BonusLevelThingy> thingy(
            sequence->spawnThingy(nullptr, nullptr, sequence->findThingyClass(c.thingy), false, 0));
        ASSERT_TRUE(thingy);
        EXPECT_EQ(thingy->getLifetime(), c.lifetime) << c.thingy << " with " << c.bonus;
    }
}

// One click (a press and its release in the same frame) over several buds: every bud fires the click's scoring
// events and changes once; only the first in spawn order fires its follow-up's events, with "_2" for one other bud
// and "_3" for two or more. Nothing is hit while the game is paused.
TEST_F(BonusLevelTablesTest, MultiHitSuffixes) {
    const struct {
        int buds;
        bool paused;
        const char* fired;
    } cases[] = {
        {1, false, "bloomed"}, {2, false, "bloomed_2"}, {3, false, "bloomed_3"}, {4, false, "bloomed_3"}, {2, true, ""},
    };
    const engine::Ref<BonusLevel> level = make("garden");
    for (const auto& c : cases) {
        const engine::Ref<BonusLevelThingySequence> sequence = makeSequence("hits", *level);
        for (int i = 0; i < c.buds; ++i) {
            sequence->spawnThingy(item(*level, "left"), nullptr, sequence->findThingyClass("bud"), false, 0);
        }
        m_manager.fired.clear();
        m_manager.paused = c.paused;
        click(100, 100);
        sequence->update(kFrame);
        m_manager.paused = false;
        std::vector<std::string> blooms;
        for (const auto& fired : m_manager.fired) {
            if (fired.names.rfind("bloomed", 0) == 0) {
                blooms.push_back(fired.names);
            }
        }
        const std::vector<std::string> expected =
            *c.fired ? std::vector<std::string>{c.fired} : std::vector<std::string>{};
        EXPECT_EQ(blooms, expected) << c.buds << " buds";
        EXPECT_EQ(firedCount("clickscore"), c.paused ? 0 : c.buds) << c.buds << " buds";
        std::string live;
        for (int i = 0; i < c.buds; ++i) {
            live += std::string(i ? " " : "") + (c.paused ? "bud" : "bloom");
        }
        EXPECT_EQ(liveThingies(*sequence), live) << c.buds << " buds";
    }
}

// A thingy whose arc has no speed (its velocity multiplier draws 0) lands in the pot at once, at the pot; good
// landings count up to 99, nasty ones down to 0.
TEST_F(BonusLevelTablesTest, LandingsClampTheClickedCount) {
    const struct {
        int before;
        const char* thingy;
        int after;
        const char* event;
    } cases[] = {
        {0, "badstuck", 0, "nastyfx"}, {1, "badstuck", 0, "nastyfx"}, {5, "stuck", 6, "potfx"},
        {98, "stuck", 99, "potfx"},    {99, "stuck", 99, "potfx"},
    };
    const engine::Ref<BonusLevel> level = make("garden");
    for (const auto& c : cases) {
        const engine::Ref<BonusLevelThingySequence> sequence = makeSequence("hits", *level);
        sequence->setClickedCount(c.before);
        m_services.firedEvents.clear();
        BonusLevelThingy* const thingy =
            sequence->spawnThingy(item(*level, "left"), nullptr, sequence->findThingyClass(c.thingy), false, 0);
        ASSERT_TRUE(thingy);
        EXPECT_EQ(sequence->getClickedCount(), c.after) << c.before << " " << c.thingy;
        EXPECT_EQ(textOf(*level, "clicked"), std::to_string(c.after));
        ASSERT_EQ(m_services.firedEvents.size(), 1u);
        EXPECT_EQ(m_services.firedEvents[0].first, c.event);
        const engine::Vector2<float> at = thingy->getScreenPosition();
        EXPECT_EQ(at, engine::Vector2<float>(400.0f, 500.0f)) << c.before << " " << c.thingy;
        EXPECT_TRUE(thingy->hasLanded());
        EXPECT_TRUE(sequence->update(kFrame)) << "the landed thingy is done and the sequence with it";
    }
}

// In the game's scene the level screen and the thingies' layer stand in the land region, below the sky, and the
// camera rests on the land during play: a thingy shows where its start item shows, a click on the window where it
// shows hits it, its follow-up starts there, and a flight ends where the pot shows.
TEST_F(BonusLevelTablesTest, ThingiesShowAtTheirItemsAndTakeClicksWithTheCameraOnTheLand) {
    const engine::Ref<VelmarisSceneRegionClass> land(new VelmarisSceneRegionClass());
    land->position = engine::Vector2<float>(0.0f, 600.0f);
    m_sceneClass->regions["land"] = land;
    for (const char* name : {"background", "bonuslevelthingies"}) {
        m_sceneClass->layers[name]->baseRegion = "land";
    }
    m_scene = new VelmarisScene(m_sceneClass.get());
    m_app.scene = m_scene.get();
    m_scene->setRegion("land");
    const engine::Ref<BonusLevel> level = make("garden");
    m_scene->getLayer("background")->addChild(level->getComponent());
    const engine::Ref<BonusLevelThingySequence> sequence = makeSequence("hits", *level);

    BonusLevelThingy* const bud =
        sequence->spawnThingy(item(*level, "left"), nullptr, sequence->findThingyClass("bud"), false, 0);
    ASSERT_TRUE(bud);
    const engine::Vector2<float> shown = bud->getComponent()->getAbsolutePosition();
    EXPECT_EQ(shown, engine::Vector2<float>(100.0f, 100.0f));
    click(static_cast<int>(shown.x), static_cast<int>(shown.y));
    sequence->update(kFrame);
    ASSERT_EQ(liveThingies(*sequence), "bloom") << "the click where the bud shows missed it";
    EXPECT_EQ(sequence->getThingies()[0]->getComponent()->getAbsolutePosition(), shown);

    BonusLevelThingy* const landed =
        sequence->spawnThingy(item(*level, "left"), nullptr, sequence->findThingyClass("stuck"), false, 0);
    ASSERT_TRUE(landed);
    EXPECT_EQ(landed->getComponent()->getAbsolutePosition(), engine::Vector2<float>(400.0f, 500.0f));
}

// From the result's start to the fade-out: 1 s plus "statustime" for a lost and a won result; a perfect one throws a
// gold thingy per clicked thingy every "flipoutperiod" (the first 1 s later) and fades out "statustime" after the
// last. The result line keeps the count as play ended.
TEST_F(BonusLevelTablesTest, StatusTimingAndResult) {
    const struct {
        int needed;
        int clicked;
        int total;
        float statusTime;
        int frames;
        bool won;
        const char* sound;
        int gold;
        const char* result;
    } cases[] = {
        {2, 1, 3, 0.5f, 97, false, "fail", 0, "1\t3"},
        {2, 2, 3, 0.5f, 97, true, "complete", 0, "2\t3"},
        {2, 2, 2, 2.0f, 227, true, "perfect", 2, "2\t2"},
        {0, 0, 0, 0.5f, 97, true, "perfect", 0, "0\t0"},
    };
    for (const auto& c : cases) {
        const engine::Ref<BonusLevel> level = make("quiet");
        level->getDataClass()->thingiesNeeded = c.needed;
        level->getDataClass()->statusTime = c.statusTime;
        ASSERT_TRUE(runUntil(*level, &level->playingState, 5.0f));
        BonusLevelThingySequence* const sequence = level->getSequence();
        for (int i = 0; i < c.total; ++i) {
            sequence->spawnThingy(nullptr, nullptr, sequence->findThingyClass("blip"), false, 0);
        }
        sequence->setClickedCount(c.clicked);
        m_app.sounds.clear();
        ASSERT_TRUE(runUntil(*level, &level->statusState, 1.0f));
        int frames = 0;
        while (level->getCurrentState() == &level->statusState && frames < 64 * 10) {
            step(*level);
            ++frames;
        }
        EXPECT_EQ(frames, c.frames) << c.clicked << " of " << c.total;
        EXPECT_EQ(level->isWon(), c.won);
        ASSERT_FALSE(m_app.sounds.empty());
        EXPECT_EQ(m_app.sounds[0].name, c.sound);
        EXPECT_EQ(textOf(*level, "clicked"), c.gold > 0 ? "0" : "");
        EXPECT_EQ(level->takeResultString(), c.result);
        EXPECT_EQ(level->takeResultString(), "0\t0") << "the sequence goes with its result";
    }
}

// A point counts when it lies in the click area after truncation; an area without width or height lets every
// point through.
TEST_F(BonusLevelTablesTest, ClickBounds) {
    const struct {
        engine::Rect<int> bounds;
        float x;
        float y;
        bool inside;
    } cases[] = {
        {{0, 0, 400, 300}, 0.0f, 0.0f, true},      {{0, 0, 400, 300}, 399.9f, 299.9f, true},
        {{0, 0, 400, 300}, 400.0f, 10.0f, false},  {{0, 0, 400, 300}, 10.0f, 300.0f, false},
        {{0, 0, 400, 300}, -0.5f, 10.0f, true},    {{0, 0, 400, 300}, -1.0f, 10.0f, false},
        {{0, 0, 0, 300}, 5000.0f, -5000.0f, true}, {{0, 0, 400, 0}, -5000.0f, 5000.0f, true},
        {{0, 0, 400, 300}, 3.0e9f, 10.0f, false},
    };
    const engine::Ref<BonusLevel> level = make("bare");
    for (const auto& c : cases) {
        level->getDataClass()->clickBounds = c.bounds;
        EXPECT_EQ(level->isInClickBounds({c.x, c.y}), c.inside) << c.x << "," << c.y;
    }
}

// The start hides the result and count-in items and shows the titles, the title picture and the thingy picture,
// which is a copy of the theme's with its origin at its right edge and half its height.
TEST_F(BonusLevelTablesTest, StartShowsTheLevelScreen) {
    const engine::Ref<BonusLevel> level = make("garden");
    for (const char* hidden : {"congrats", "failed", "ready", "set", "go", "leftgroup"}) {
        EXPECT_TRUE(item(*level, hidden)->suppressedFlags & engine::kFlagVisible) << hidden;
        EXPECT_TRUE(item(*level, hidden)->suppressedFlags & engine::kFlagInteractive) << hidden;
    }
    for (const char* shown : {"title1", "title2", "titleimg", "leftimage", "clicked"}) {
        EXPECT_FALSE(item(*level, shown)->suppressedFlags & engine::kFlagVisible) << shown;
    }
    EXPECT_EQ(textOf(*level, "title1"), "GARDEN");
    EXPECT_EQ(textOf(*level, "title2"), "BONUS");
    EXPECT_EQ(level->getScreen()->getGroup("titleimg", true)->getChildCount(), 1);
    auto* const image = dynamic_cast<engine::Image*>(level->getScreen()->getGroup("leftimage", true)->getChild(0));
    ASSERT_TRUE(image);
    engine::Surface* const surface = image->getSurface();
    ASSERT_TRUE(surface);
    EXPECT_NE(surface, m_theme->getSurface("thingy", false));
    EXPECT_EQ(surface->getOrigin()[0], 10.0f);
    EXPECT_EQ(surface->getOrigin()[1], 4.0f);
    EXPECT_EQ(level->getFadeLevel(), 0.0f);
    EXPECT_EQ(stateName(*level), "intro");
}

// The round is played on its screen: without its layout the game stops, naming the level and the file. The intro,
// which the data may leave out, is left out with a line in the log, and the fade-in follows as it does without one.
TEST_F(BonusLevelTablesTest, AMissingScreenStopsTheGameButAMissingIntroIsLeftOut) {
    BonusLevelClass* const garden = getDataClass<BonusLevelClass>("garden");
    ASSERT_TRUE(garden);
    garden->levelIntro = "layouts/gone.xml";
    const size_t pushes = m_app.pushes.size();
    const engine::Ref<BonusLevel> level = make("garden");
    EXPECT_TRUE(runUntil(*level, &level->fadeInState, 0.5f)) << stateName(*level);
    EXPECT_EQ(m_app.pushes.size(), pushes);
    EXPECT_THAT(m_engine.log, testing::HasSubstr(R"(BONUS LEVEL "garden", KEY "levelintro": the layout )"
                                                 R"("layouts/gone.xml" could not be loaded; the screen is left out)"));

    garden->levelLayout = "layouts/gone.xml";
    EXPECT_THAT(errorOf([&] { make("garden"); }),
                testing::HasSubstr(R"(BONUS LEVEL "garden", KEY "levellayoutfile": COULD NOT LOAD THE LAYOUT )"
                                   R"("layouts/gone.xml")"));
}

// Level objects follow the fade while someone else shows them; one only the level still holds is let go.
TEST_F(BonusLevelTablesTest, LevelObjectsFollowTheFade) {
    const engine::Ref<BonusLevel> level = make("garden");
    const engine::Ref<engine::Container> shown(new engine::Container("shown"));
    level->addLevelObject(shown.get());
    level->addLevelObject(new engine::Container("orphan"));
    EXPECT_EQ(level->getLevelObjectCount(), 1u);
    level->setFadeTarget(1.0f);
    for (int frame = 0; frame < 32; ++frame) {
        step(*level);
    }
    EXPECT_EQ(level->getFadeLevel(), 0.5f);
    EXPECT_EQ(shown->getOpacity(), 0.5f);
    level->removeLevelObject(shown.get());
    EXPECT_EQ(level->getLevelObjectCount(), 0u);
}

// The developer's finish counts 40 thingies clicked and runs the rest of the sequence a hundred times faster.
TEST_F(BonusLevelTablesTest, DebugFinish) {
    const engine::Ref<BonusLevel> level = make("garden");
    level->introState.getScreen()->fireAction("ok");
    ASSERT_TRUE(runUntil(*level, &level->playingState, 5.0f));
    step(*level);
    level->debugFinish();
    EXPECT_EQ(level->getSequence()->getClickedCount(), 40);
    EXPECT_EQ(level->getSequence()->getTimeMultiplier(), 100.0f);
    EXPECT_EQ(textOf(*level, "clicked"), "40");
    ASSERT_TRUE(runUntil(*level, &level->statusState, 5.0f)) << "the seeds still live their four seconds";
    EXPECT_TRUE(level->isWon());
}

// Without a "sequenceattach" group and without a scene to take the thingies, play cannot start.
TEST_F(BonusLevelTablesTest, MissingAttachPointIsFatal) {
    m_app.scene = nullptr;
    const engine::Ref<BonusLevel> level = make("quiet");
    const std::string error = errorOf([&] { runUntil(*level, &level->playingState, 5.0f); });
    EXPECT_NE(error.find("CANNOT FIND ATTACHPOINT FOR BONUSLEVELTHINGYSEQUENCE"), std::string::npos) << error;
}

} // namespace
} // namespace bonustest
