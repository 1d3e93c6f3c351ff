// The level HUD built from data: its instruments on their attach groups, the rolling score and its digit groups,
// the jackpot counter with the frozen chest, the multiplier crown, the menu actions, a missing meter attach and
// missing layouts, and a golden picture of the HUD drawn through the software draw context.
#include "game/hud/VelmarisHUD.h"

#include "data/ClassNameOf.h"
#include "data/DataAccess.h"
#include "data/DataSet.h"
#include "data/MessageMap.h"
#include "data/classes/ApplicationClasses.h"
#include "data/classes/ProgressionClasses.h"
#include "engine/Exception.h"
#include "game/hud/ClickFrenzyMeter.h"
#include "game/hud/CoinScale.h"
#include "game/hud/GameTimer.h"
#include "game/hud/JackpotChest.h"
#include "tests/data/DataTestSupport.h"
#include "tests/game/hud/HudFixture.h"
#include "tests/support/game/FakeChapter.h"
#include "tools/GenericScreen.h"
#include "tools/TextItem.h"
#include "tools/VelmarisScene.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

namespace gametest {
namespace {

using engine::Ref;

// The "std" HUD class names the events the crown test looks for in the manager's fired list:
// "crownup", "crownback" and "crownoff". "timerless" and "nometer" set an empty timer class, and
// "nometer" is the one that points at the layout without the meter attach.
const char* const kClasses = R"(<velmarisdata>
    <hudclass name="std" layoutfile="layouts/hud.xml" pointcountspeed="100" jackpotsplat="jackpotfx"
              continuesplat="continuesplat" scoremultcrownattach="crown" scoremultscoreboardgrillattach="grill"
              scoremultscoreeventattach="crown" scoreeventsonscoremult="crownup"
              scoreeventsonscoremultreenable="crownback" scoreeventsonscorenormal="crowndown"
              scoreeventsonscorenormalunenable="crownoff"/>
    <hudclass name="timerless" layoutfile="layouts/hud.xml" gametimerclass=""/>
    <hudclass name="nometer" layoutfile="layouts/nometer.xml" gametimerclass=""/>
    <clickfrenzymeter name="std" layout="layouts/frenzy.xml" numstars="3" minstarstoactivate="2"
                      sittingstarimg="face_sun" frenzysittingstarimg="face_moon" throwstarimg="face_sun"/>
    <coinscale name="std" layout="layouts/scale.xml" traygroup="tray" traylowerbound="lower">
        <stack layoutattach="left" compartmentsize="2"/>
        <stack layoutattach="right" compartmentsize="2"/>
    </coinscale>
    <gametimer name="std" layout="layouts/timer.xml" warningtime="5" superwarningtime="2">
        <segment timealpha="0.5" rotationmark="90" timerface="face_sun"/>
        <segment timealpha="1" rotationmark="180" timerface="face_moon"/>
    </gametimer>
</velmarisdata>)";

// The three star slots match numstars="3" of the "std" click frenzy meter class. The rects' bounds
// and colours are drawn into the golden picture, so changing them changes "hud_level".
const char* const kFrenzyLayout =
    R"(<group name="normalslots"><rect bounds="0,0,70,24" color="40,40,90"/></group>)"
    R"(<group name="frenzyslots"><rect bounds="0,0,70,24" color="120,30,120"/></group>)"
    R"(<rect name="bar_notready" bounds="0,26,70,30" color="90,90,90"/>)"
    R"(<rect name="bar_ready" bounds="0,26,70,30" color="40,160,40"/>)"
    R"(<rect name="bar_active" bounds="0,26,70,30" color="220,120,0"/>)"
    R"(<rect name="button_notready" bounds="74,6,86,18" color="90,90,90"/>)"
    R"(<rect name="button_ready" bounds="74,6,86,18" color="40,160,40"/>)"
    R"(<rect name="button_active" bounds="74,6,86,18" color="220,120,0"/>)"
    R"(<group name="starslot0" x="0" y="0"/><group name="starslot1" x="24" y="0"/><group name="starslot2" x="48" y="0"/>)"
    R"(<group name="overflowstars" x="90" y="0"/>)"
    R"(<group name="scoremultgroup"><rect bounds="74,20,86,24" color="250,220,0"/></group>)"
    R"(<group name="tooltipfocus" x="30" y="12"/>)";

// "tray" and "lower" are the names the coin scale class gives as its traygroup and traylowerbound,
// and "left" and "right" are the layoutattach values of its two stacks.
const char* const kHudScaleLayout = R"(<group name="tray"><rect bounds="-45,0,45,3" color="150,110,50"/>)"
                                    R"(<group name="left" x="-22"></group><group name="right" x="22"></group>)"
                                    R"(</group><group name="lower" y="50"></group>)";

// "layer0" and "layer1" are the timer's two layers, whose containers the first test expects under
// "suntimerlayer0" and "suntimerlayer1".
const char* const kTimerLayout = R"(<group name="layer0"><group name="sunwheel" x="24" y="24"></group></group>)"
                                 R"(<group name="layer1"><text name="timetext" font="pixel" x="4" y="52" string="0"/>)"
                                 R"(<rect name="freezeimg" bounds="0,0,48,48" color="160,210,255"/></group>)";

// The HUD layout comes in two forms because "nometer.xml" must lack the meter attach while keeping
// everything else. The backing at 5,7 is the position the backing test checks after it moves out
// of the screen.
std::string hudLayout(bool withMeterAttach) {
    std::string body =
        R"(<group name="backing" x="5" y="7"/>)"
        R"(<group name="suntimerlayer0" x="700" y="20"/><group name="suntimerlayer1" x="700" y="20"/>)"
        R"(<group name="scaleattach" x="700" y="480"/>)"
        R"(<text name="scoreboardtext" font="pixel" x="20" y="20" string=""/>)"
        R"(<group name="goaltextgroup"><text name="goalText" font="pixel" x="680" y="560" string=""/></group>)"
        R"(<text name="continues" font="pixel" x="20" y="60" string=""/>)"
        R"(<group name="midassplatattach" x="40" y="80"/>)"
        R"(<text name="jackpots" font="pixel" x="560" y="560" string=""/>)"
        R"(<group name="jackpotgroup" x="560" y="500"><rect bounds="0,0,40,30" color="150,90,30"/>)"
        R"(<rect name="chestlock" bounds="15,0,25,8" color="220,200,60"/>)"
        R"(<rect name="chestfreeze" bounds="0,0,40,30" color="160,210,255"/></group>)"
        R"(<rect name="crown" bounds="120,10,150,20" color="250,220,0"/>)"
        R"(<rect name="grill" bounds="20,34,110,38" color="90,90,90"/>)";
    // This group is the only difference between "hud.xml" and "nometer.xml". Leaving it out makes
    // build("nometer") fail with "NO CLICK FRENZY ATTACH!".
    if (withMeterAttach) {
        body += R"(<group name="clickfrenzymeterattach" x="20" y="540"/>)";
    }
    return body;
}

class VelmarisHUDTest : public HudFixture {
protected:
    // The order matters: the layouts and the class file go in first, the classes are read into
    // m_set and the set is pushed, and the factories are registered, all before any test calls
    // build(). The score of 4321 is what the first test sees rolled up to 4330.
    VelmarisHUDTest() {
        addLayout("layouts/hud.xml", hudLayout(true));
        addLayout("layouts/nometer.xml", hudLayout(false));
        addLayout("layouts/frenzy.xml", kFrenzyLayout);
        addLayout("layouts/scale.xml", kHudScaleLayout);
        addLayout("layouts/timer.xml", kTimerLayout);
        m_engine.addFile("config/datasets.xml", "<velmarisdata/>");
        m_engine.addFile("classes.xml", kClasses);
        // An empty result means the class file was read without an error message; any parse
        // problem shows up here before a test runs.
        EXPECT_EQ(datatest::readDataFile("classes.xml", m_set.get()), "");
        DataAccess::instance()->pushDataSet(m_set.get(), "");
        VelmarisHUD::registerFactory();
        ClickFrenzyMeter::registerFactory();
        CoinScale::registerFactory();
        GameTimer::registerFactory();
        m_manager.chapter = m_chapter.get();
        m_manager.score = 4321;
    }
    // The HUD is released before the data access instance is reset, so it goes away while the data
    // set it was built from is still pushed.
    ~VelmarisHUDTest() override {
        m_hud = nullptr;
        DataAccess::resetInstance();
    }

    // Each call instantiates the named class and attaches it at once. Assigning to m_hud releases
    // any HUD an earlier call built, which the missing-layout loop relies on as it builds
    // repeatedly.
    VelmarisHUD& build(const std::string& name = "std") {
        m_hud = instantiate<VelmarisHUD, VelmarisHUDClass>(name, nullptr);
        m_hud->attach();
        return *m_hud;
    }
    // A missing text item yields "(none)" instead of a null dereference, so a wrong name fails as
    // a readable mismatch.
    std::string text(const char* name) const {
        TextItem* const item = m_hud->getScreen()->getTextItem(name, true);
        return item ? item->getString() : "(none)";
    }
    std::vector<std::string> firedNames() const {
        std::vector<std::string> names;
        for (const auto& fired : m_manager.fired) {
            names.push_back(fired.names);
        }
        return names;
    }

    Ref<DataSet> m_set{new DataSet("hud", 0)};
    Ref<VelmarisChapterClass> m_chapterClass{new VelmarisChapterClass()};
    // The fake chapter is what m_manager.chapter points to, so the menu test can count its skips.
    Ref<testsupport::FakeChapter> m_chapter{new testsupport::FakeChapter(m_chapterClass.get(), nullptr)};
    Ref<VelmarisHUD> m_hud;
};

TEST_F(VelmarisHUDTest, AttachPlacesEveryInstrumentAndShowsTheScoreAtOnce) {
    VelmarisHUD& hud = build();
    ASSERT_NE(hud.getGameTimer(), nullptr);
    ASSERT_NE(hud.getCoinScale(), nullptr);
    ASSERT_NE(hud.getClickFrenzyMeter(), nullptr);
    ASSERT_NE(hud.getJackpotChest(), nullptr) << "an untimed game with a \"jackpotgroup\" has a chest";
    GenericScreen* const screen = hud.getScreen();
    EXPECT_EQ(hud.getClickFrenzyMeter()->getComponent()->getParent(), screen->getGroup("clickfrenzymeterattach", true));
    EXPECT_EQ(hud.getCoinScale()->getComponent()->getParent(), screen->getGroup("scaleattach", true));
    EXPECT_EQ(hud.getGameTimer()->getLayerContainer(0)->getParent(), screen->getGroup("suntimerlayer0", true));
    EXPECT_EQ(hud.getGameTimer()->getLayerContainer(1)->getParent(), screen->getGroup("suntimerlayer1", true));
    // The manager's 4321 is rounded up to the next ten, 4330, and shown at once on attach instead
    // of rolling up from zero.
    EXPECT_EQ(text("scoreboardtext"), "4,330");
    EXPECT_EQ(hud.getShownScore(), 4330);
    // The crown stays transparent until a multiplier raises it.
    EXPECT_EQ(screen->getComponent("crown", true)->getOpacity(), 0.0f);
    EXPECT_TRUE(screen->getComponent("goaltextgroup", true)->suppressedFlags & engine::kFlagVisible);

    hud.setCoinGoal(25.0f);
    EXPECT_EQ(text("goalText"), "25");
    EXPECT_EQ(hud.getCoinGoal(), 25.0f);
    hud.setContinues(3);
    EXPECT_EQ(text("continues"), "3");
    // The splat fired here is the class's "continuesplat" attribute.
    EXPECT_EQ(firedNames().back(), "continuesplat");
}

// The backing stays with the HUD, not with a level: it lies in the layer "main" above what the chapter put there
// (its level screen and building), where it keeps its place on the screen, and leaves with the HUD.
TEST_F(VelmarisHUDTest, TheBackingLiesAboveTheChapterInTheMainLayerUntilTheHudGoes) {
    // The chapter's container is added before the HUD is built, so the backing's holder must land
    // after it, at index 1.
    engine::Container* const main = m_scene->getLayer("main");
    ASSERT_NE(main, nullptr);
    const Ref<engine::Container> chapter(new engine::Container("chapter"));
    main->addChild(chapter.get());

    VelmarisHUD& hud = build();
    engine::Container* const holder = hud.getBackingContainer();
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(main->getChildCount(), 2);
    EXPECT_EQ(main->getChild(0), chapter.get());
    EXPECT_EQ(main->getChild(1), holder);
    ASSERT_EQ(holder->getChildCount(), 1);
    engine::Component* const backing = holder->getChild(0);
    EXPECT_EQ(backing->getName(), "backing");
    // The offset of 5,7 from the layout's "backing" group survives the move into the holder.
    EXPECT_EQ(backing->getOffsetTo(nullptr).x, 5.0f);
    EXPECT_EQ(backing->getOffsetTo(nullptr).y, 7.0f);

    // Releasing m_hud alone has to take the holder out of "main" and leave the chapter's container
    // in place.
    m_hud = nullptr;
    ASSERT_EQ(main->getChildCount(), 1);
    EXPECT_EQ(main->getChild(0), chapter.get());
}

// A timed mode together with the "timerless" class leaves out both the timer and the chest. Every
// chest query then falls back: setJackpots reports false, the chest is not ready, and it counts as
// open.
TEST_F(VelmarisHUDTest, TimedGameAndTimerlessClassLeaveTheirInstrumentsOut) {
    GameModeClass timed;
    timed.timedMode = true;
    m_manager.gameModeClass = &timed;
    VelmarisHUD& hud = build("timerless");
    EXPECT_EQ(hud.getGameTimer(), nullptr);
    EXPECT_FALSE(hud.hasGameTimer());
    EXPECT_EQ(hud.getJackpotChest(), nullptr);
    EXPECT_FALSE(hud.setJackpots(3, true));
    EXPECT_FALSE(hud.isJackpotChestReady());
    EXPECT_TRUE(hud.isChestOpen()) << "a missing chest counts as finished";
}

TEST_F(VelmarisHUDTest, MissingMeterAttachIsFatal) {
    std::string error;
    try {
        build("nometer");
    } catch (const engine::Exception& e) {
        error = e.what();
    }
    EXPECT_NE(error.find("NO CLICK FRENZY ATTACH!"), std::string::npos) << error;
}

// Each instrument is built from its own layout; one that is missing stops the game, naming the class, its key and
// the file, rather than a part that the empty screen lacks.
TEST_F(VelmarisHUDTest, AnInstrumentWhoseLayoutIsMissingStopsTheGameNamingItsClass) {
    const struct {
        const char* file;
        std::string body;
        const char* source;
    } cases[] = {
        {"layouts/hud.xml", hudLayout(true), R"(HUD "std", KEY "layoutfile")"},
        {"layouts/frenzy.xml", kFrenzyLayout, R"(CLICK FRENZY METER "std", KEY "layout")"},
        {"layouts/scale.xml", kHudScaleLayout, R"(COIN SCALE "std", KEY "layout")"},
        {"layouts/timer.xml", kTimerLayout, R"(GAME TIMER "std", KEY "layout")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The file is removed for one build and then restored, so the next case starts with every
        // other layout present; an empty errorOf result means the build threw nothing.
        m_engine.removeFile(c.file);
        EXPECT_THAT(errorOf([&] { build(); }),
                    testing::HasSubstr(std::string(c.source) + ": COULD NOT LOAD THE LAYOUT \"" + c.file + "\""));
        addLayout(c.file, c.body);
        EXPECT_EQ(errorOf([&] { build(); }), "") << "with the file back";
    }
}

TEST(ScoreRollUp, TargetsTheNextTenAndSpeedsUpWithTheDistance) {
    // The target rounds up to a multiple of ten, so 1231 goes to 1240 and 9 to 10. A multiple of
    // ten, zero and the negative -5 stay as they are.
    const std::pair<int, int> targets[] = {{1231, 1240}, {1230, 1230}, {0, 0}, {9, 10}, {-5, -5}};
    for (const auto& [score, target] : targets) {
        EXPECT_EQ(VelmarisHUD::rollUpTarget(score), target) << score;
    }
    struct Step {
        int shown;
        int target;
        int after;
    };
    // "pointcountspeed" 100 at 30 frames a second.
    const Step steps[] = {{0, 500, 3}, {0, 5000, 10}, {1000, 1000, 1000}, {1000, 400, 400}, {0, 2, 2}};
    for (const Step& s : steps) {
        EXPECT_EQ(VelmarisHUD::rollUpStep(s.shown, s.target, 100.0f, 1.0f / 30.0f), s.after)
            << s.shown << " toward " << s.target;
    }
}

TEST_F(VelmarisHUDTest, ScoreIsGroupedInTheDesktopsNumberForm) {
    // German: the score reads as the statistics and the high scores do, not "1,160", a decimal there.
    m_engine.localeFormat = {".", 3, ":", true};
    m_manager.score = 1155;
    VelmarisHUD& hud = build();
    EXPECT_EQ(text("scoreboardtext"), "1.160");
    // 2147483640 is already a multiple of ten, so its target is itself, and the long step of 1000
    // s lets the shown score reach it.
    m_manager.score = 2147483640;
    hud.updateScoreDisplay(1000.0f);
    EXPECT_EQ(text("scoreboardtext"), "2.147.483.640");
}

TEST_F(VelmarisHUDTest, ScoreRollsUpFrameByFrameAndFallsAtOnce) {
    VelmarisHUD& hud = build();
    m_manager.score = 4830;
    // From the shown 4330 toward 4830 the gap is 500, and one step of 1/30 s adds 3, as in the
    // 0-toward-500 case, giving 4333.
    hud.updateScoreDisplay(1.0f / 30.0f);
    EXPECT_EQ(hud.getShownScore(), 4333);
    // A score below the shown one skips the roll and displays at once.
    m_manager.score = 100;
    hud.updateScoreDisplay(1.0f / 30.0f);
    EXPECT_EQ(text("scoreboardtext"), "100");
}

TEST_F(VelmarisHUDTest, JackpotCounterLosesTheChestAtZeroAndAFrozenChestTakesHitsFirst) {
    VelmarisHUD& hud = build();
    JackpotChest& chest = *hud.getJackpotChest();
    chest.enabled = true;
    hud.getCoinScale()->setGoal(10.0f);
    // The first count fires the class's "jackpotsplat" event, "jackpotfx", and arms the chest's
    // tooltip.
    EXPECT_TRUE(hud.setJackpots(4, true));
    EXPECT_EQ(text("jackpots"), "4");
    EXPECT_TRUE(chest.tooltipArmed);
    ASSERT_FALSE(m_shell.events.empty());
    EXPECT_EQ(m_shell.events.back().name, "jackpotfx");
    EXPECT_TRUE(hud.isJackpotChestReady());

    // A frozen chest takes two hits. The first only counts against the ice and returns false, and
    // the second breaks it with a sound and "icedebris", all without changing the shown count of
    // 4.
    chest.setFrozen(true, false, false);
    EXPECT_FALSE(hud.isJackpotChestReady()) << "two hits left";
    EXPECT_FALSE(hud.setJackpots(3, true));
    EXPECT_TRUE(chest.isFrozen());
    EXPECT_TRUE(hud.isJackpotChestReady()) << "one hit left";
    const size_t sounds = m_app.sounds.size();
    EXPECT_FALSE(hud.setJackpots(3, true));
    EXPECT_FALSE(chest.isFrozen());
    ASSERT_EQ(m_app.sounds.size(), sounds + 1);
    EXPECT_EQ(m_app.sounds.back().name, "timerfreezebreak");
    EXPECT_EQ(m_shell.events.back().name, "icedebris");
    EXPECT_EQ(text("jackpots"), "4") << "a hit on the ice does not change the count";

    // A lost chest hands the level's time cells over to bonus cells; this level is no normal level.
    m_level.normal = false;
    // Reaching zero disables the chest, so it is no longer ready.
    EXPECT_TRUE(hud.setJackpots(0, true));
    EXPECT_TRUE(chest.getState()->isDisabled());
    EXPECT_FALSE(hud.isJackpotChestReady());
}

TEST_F(VelmarisHUDTest, MultiplierCrownRisesAndFallsOnce) {
    VelmarisHUD& hud = build();
    // Without a scene the camera counts as resting on the playing field.
    m_app.scene = nullptr;
    // Only the first rise from normal fires "crownup"; raising from 2 to 3 fires nothing more.
    hud.setScoreMultiplier(2.0f, false);
    hud.setScoreMultiplier(3.0f, false);
    EXPECT_EQ(firedNames(), std::vector<std::string>({"crownup"}));
    // The "show2xcrown" message is what makes both the crown and the grill opaque.
    dispatchMessage("show2xcrown", m_services.getMessageMap());
    GenericScreen* const screen = hud.getScreen();
    EXPECT_EQ(screen->getComponent("crown", true)->getOpacity(), 1.0f);
    EXPECT_EQ(screen->getComponent("grill", true)->getOpacity(), 1.0f);
    // The return to normal here fires "crownoff", hides both elements and closes the "scoremult"
    // tooltip.
    hud.setScoreMultiplier(1.0f, true);
    EXPECT_EQ(firedNames(), std::vector<std::string>({"crownup", "crownoff"}));
    EXPECT_EQ(screen->getComponent("crown", true)->getOpacity(), 0.0f);
    EXPECT_EQ(screen->getComponent("grill", true)->getOpacity(), 0.0f);
    EXPECT_NE(std::find(m_manager.closedTooltips.begin(), m_manager.closedTooltips.end(), "scoremult"),
              m_manager.closedTooltips.end());
    // A camera away from the playing field gets the re-enabled events.
    m_app.scene = m_scene.get();
    hud.setScoreMultiplier(2.0f, false);
    EXPECT_EQ(firedNames().back(), "crownback");
}

TEST_F(VelmarisHUDTest, MenuActionsReachTheChapterTheManagerAndTheLevelFade) {
    VelmarisHUD& hud = build();
    // "skiplevel" reaches the chapter and "ingamemenu" the manager. An unknown action changes
    // neither count, which both stay at 1.
    hud.onScreenAction("skiplevel");
    hud.onScreenAction("ingamemenu");
    hud.onScreenAction("something else");
    EXPECT_EQ(m_chapter->skips, 1);
    EXPECT_EQ(m_manager.pauseRequests, 1);
    // Toggling from a fully shown level aims the fade at 0, and from a partly faded 0.4 it aims it
    // at 1.
    m_level.fadeLevel = 1.0f;
    hud.onScreenAction("toggleshowbuilding");
    EXPECT_EQ(m_level.fadeTarget, 0.0f);
    m_level.fadeLevel = 0.4f;
    hud.onScreenAction("toggleshowbuilding");
    EXPECT_EQ(m_level.fadeTarget, 1.0f);
}

TEST_F(VelmarisHUDTest, GoldenHudWithTimerMeterChestScaleAndScore) {
    VelmarisHUD& hud = build();
    hud.getJackpotChest()->enabled = true;
    hud.getJackpotChest()->groupTargetOpacity = 1.0f;
    hud.setCoinGoal(12.0f);
    // With 30 s started and 20 elapsed, 10 s remain. After the 2 s of updates below, 8 s remain,
    // still above the class's warningtime of 5.
    hud.startTimer(30.0f);
    hud.setTimerElapsed(20.0f);
    hud.setTimerRunning(true);
    hud.setJackpots(2, false);
    for (int i = 0; i < 4; ++i) {
        hud.getCoinScale()->throwCoin("coin", 1, engine::Vector2<float>(400.0f, 300.0f), 1.0f, std::string());
    }
    // The 120 frames at 1/60 s give the thrown coins, the score roll and the timer 2 s to move
    // before the 800 by 600 picture is compared with "hud_level".
    for (int frame = 0; frame < 120; ++frame) {
        hud.update(1.0f / 60.0f);
    }
    expectGolden(hud.getComponent(), 800, 600, "hud_level");
}

} // namespace
} // namespace gametest
