// The jackpot chest on a small HUD layout: a chest group with its glow, lock, ice and a twelve-frame opening
// animation. Its freeze hits, the opening with the lock pop, losing it, fading back in, the tooltip, and a layout
// without any of its parts.
#include "game/hud/JackpotChest.h"

#include "data/ClassNameOf.h"
#include "data/DataAccess.h"
#include "data/DataSet.h"
#include "data/classes/CellClass.h"
#include "data/classes/HudInstrumentClasses.h"
#include "engine/AnimatedImage.h"
#include "engine/Ref.h"
#include "engine/UpdateContext.h"
#include "game/level/VelmarisScoringEvent.h"
#include "tests/game/hud/HudFixture.h"
#include "tools/GenericScreen.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace gametest {
namespace {

using engine::Ref;

// The group sits at (40,30). The lock is 4 below the group's centre, which matches the y of 34
// that the tests expect for the ice debris and the lock pop. The freeze rect comes last, so it
// covers the chest.
const char* const kHudLayout = R"(<group name="jackpotgroup" x="40" y="30">)"
                               R"(<rect bounds="-12,-8,12,8" color="120,70,30"/>)"
                               R"(<rect name="chestglow" bounds="-14,-10,14,10" color="255,240,120"/>)"
                               R"(<animation name="chestanim" file="coin" animmode="once" animdir="stop"/>)"
                               R"(<rect name="chestlock" y="4" bounds="-2,-2,2,2" color="200,200,200"/>)"
                               R"(<rect name="chestfreeze" bounds="-14,-10,14,10" color="160,210,255"/>)"
                               R"(</group>)";

class JackpotChestTest : public HudFixture {
protected:
    // Registers a full layout and an empty one, an empty data config, and a data set with one cell
    // class keyed "<CellClass name> / bonuscell". That data set is pushed onto the DataAccess
    // singleton, and the destructor resets the singleton so no data leaks into the next test.
    JackpotChestTest() {
        addLayout("layouts/hud.xml", kHudLayout);
        addLayout("layouts/bare.xml", "");
        m_engine.addFile("config/datasets.xml", "<velmarisdata/>");
        m_bonusCell->name = "bonuscell";
        m_cells->addItem(classNameOf<CellClass>() + " / bonuscell", m_bonusCell);
        DataAccess::instance()->pushDataSet(m_cells.get(), "");
    }
    ~JackpotChestTest() override { DataAccess::resetInstance(); }

    // Each call replaces m_screen, so item() always searches the layout attached most recently.
    Ref<JackpotChest> attached(const char* layout = "layouts/hud.xml") {
        m_screen = new GenericScreen(layout, m_theme.get());
        const Ref<JackpotChest> chest(new JackpotChest());
        chest->attach(m_screen.get());
        return chest;
    }

    // The level attaches with a level that uses the chest; the chest fades in and rests idle.
    Ref<JackpotChest> ready() {
        const Ref<JackpotChest> chest = attached();
        chest->enabled = true;
        chest->reset();
        // Allows up to 80 frames, about 1.33 s at 60 fps, for the fade-in to reach idle.
        for (int frame = 0; frame < 80 && !chest->getState()->isIdle(); ++frame) {
            chest->update(1.0f / 60.0f);
        }
        EXPECT_TRUE(chest->getState()->isIdle());
        return chest;
    }

    engine::Component* item(const char* name) { return m_screen->getComponent(name, true); }

    // A frame of the HUD: its screen (which plays the chest's animation), then the chest.
    void frame(JackpotChest& chest, float dt) {
        // The screen updates first so the chest's animation advances before the chest reads it.
        engine::UpdateContext ctx;
        ctx.dt = dt;
        m_screen->update(&ctx);
        chest.update(dt);
    }

    // A stand-in address for a fired event; the fake game manager only counts it.
    VelmarisScoringEvent* fakeEvent() { return m_lockPop.get(); }

    Ref<GenericScreen> m_screen;
    Ref<DataSet> m_cells{new DataSet("cells", 0)};
    // Handed to m_cells in the constructor. lose() expects exactly this pointer as the replacement
    // for time cells.
    CellClass* m_bonusCell = new CellClass();
    VelmarisScoringEventClass m_lockPopClass;
    // The test's own reference; the chest holds a second one while it keeps the lock pop.
    Ref<VelmarisScoringEvent> m_lockPop{new VelmarisScoringEvent(&m_lockPopClass)};
};

// One freeze needs two hits, and each further freeze adds one, so three freezes need four. A
// forced thaw clears the ice at once. Breaking the ice yields exactly one sound and one shell
// event, while an unbroken or never-frozen chest yields neither.
TEST_F(JackpotChestTest, AFrozenChestNeedsItsHitsBeforeItThaws) {
    const struct {
        const char* what;
        int freezes;
        int thaws;
        bool forced;
        int hitsLeft;
        bool frozen;
    } cases[] = {
        {"one freeze, one hit", 1, 1, false, 1, true},
        {"one freeze, two hits", 1, 2, false, 0, false},
        // Freezing a frozen chest twice more leaves four hits.
        {"three freezes, three hits", 3, 3, false, 1, true},
        {"three freezes, four hits", 3, 4, false, 0, false},
        {"forced", 3, 1, true, 0, false},
        {"never frozen", 0, 2, false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share the fakes, so their records are cleared before each case.
        m_app.sounds.clear();
        m_shell.events.clear();
        const Ref<JackpotChest> chest = attached();
        for (int i = 0; i < c.freezes; ++i) {
            chest->setFrozen(true, true, false);
        }
        // Traced: freezes=1 gives 2 hits, freezes=3 gives 4, and 0 freezes gives 0.
        EXPECT_EQ(chest->getHitsLeft(), c.freezes == 0 ? 0 : c.freezes + 1);
        for (int i = 0; i < c.thaws; ++i) {
            chest->setFrozen(false, true, c.forced);
        }
        EXPECT_EQ(chest->getHitsLeft(), c.hitsLeft);
        EXPECT_EQ(chest->isFrozen(), c.frozen);
        // Ice broke only if the chest was frozen at some point and has now thawed.
        const bool broke = c.freezes > 0 && !c.frozen;
        ASSERT_EQ(m_shell.events.size(), broke ? 1u : 0u);
        ASSERT_EQ(m_app.sounds.size(), broke ? 1u : 0u);
        if (broke) {
            EXPECT_EQ(m_app.sounds[0].name, "timerfreezebreak");
            EXPECT_EQ(m_shell.events[0].name, "icedebris");
            EXPECT_EQ(m_shell.events[0].position.x, 40.0f);
            EXPECT_EQ(m_shell.events[0].position.y, 34.0f);
        }
    }
}

// After 1/3 s the opacity is 0.5, so the ice fades in at 1.5 a second. Another second is capped at
// 1. A forced thaw drops the ice to 0 immediately, and later updates keep it there.
TEST_F(JackpotChestTest, TheIceFadesInAndVanishesWithTheThaw) {
    const Ref<JackpotChest> chest = attached();
    EXPECT_EQ(item("chestfreeze")->getOpacity(), 0.0f);
    chest->setFrozen(true, false, false);
    chest->update(1.0f / 3.0f);
    EXPECT_FLOAT_EQ(item("chestfreeze")->getOpacity(), 0.5f);
    chest->update(1.0f);
    EXPECT_EQ(item("chestfreeze")->getOpacity(), 1.0f);
    chest->setFrozen(false, false, true);
    EXPECT_EQ(item("chestfreeze")->getOpacity(), 0.0f);
    chest->update(1.0f);
    EXPECT_EQ(item("chestfreeze")->getOpacity(), 0.0f);
}

TEST_F(JackpotChestTest, OpeningThawsPopsTheLockAndPlaysTheChestOpen) {
    // Makes the fake manager return the test's event when "chestlockpop" is fired.
    m_manager.firedAnswers["chestlockpop"] = fakeEvent();
    const Ref<JackpotChest> chest = ready();
    // Two freezes leave three hits, yet open() still thaws the chest.
    chest->setFrozen(true, false, false);
    chest->setFrozen(true, false, false);
    chest->open();
    EXPECT_FALSE(chest->isFrozen());
    EXPECT_EQ(m_shell.events.size(), 1u);
    ASSERT_EQ(m_manager.fired.size(), 1u);
    EXPECT_EQ(m_manager.fired[0].names, "chestlockpop");
    EXPECT_EQ(m_manager.fired[0].position.y, 34.0f);
    EXPECT_EQ(item("chestlock")->getOpacity(), 0.0f);
    EXPECT_EQ(chest->getLockPopEvent(), fakeEvent());
    // Two references: the test's and the one the chest keeps while it holds the pop.
    EXPECT_EQ(fakeEvent()->getRefCount(), 2);

    bool glowed = false;
    // Allows up to 120 frames (2 s) for the opening. The glow must reach full opacity on at least
    // one of those frames.
    for (int i = 0; i < 120 && !chest->getState()->isOpen(); ++i) {
        frame(*chest, 1.0f / 60.0f);
        glowed = glowed || item("chestglow")->getOpacity() == 1.0f;
    }
    EXPECT_TRUE(chest->getState()->isOpen());
    EXPECT_TRUE(glowed);
    // A second pop while the first is held does nothing.
    chest->popLock();
    EXPECT_EQ(m_manager.fired.size(), 1u);

    // Releasing the pop drops the count back to the test's single reference and sets the group's
    // target opacity to 0.
    chest->clearLockPop();
    EXPECT_EQ(chest->getLockPopEvent(), nullptr);
    EXPECT_EQ(fakeEvent()->getRefCount(), 1);
    EXPECT_EQ(chest->groupTargetOpacity, 0.0f);
}

// Dropping the last reference to the chest must also release the lock pop it holds, leaving only
// the test's reference.
TEST_F(JackpotChestTest, AHeldLockPopIsKilledWithTheChest) {
    m_manager.firedAnswers["chestlockpop"] = fakeEvent();
    Ref<JackpotChest> chest = ready();
    chest->popLock();
    chest = nullptr;
    EXPECT_EQ(fakeEvent()->getRefCount(), 1);
}

TEST_F(JackpotChestTest, ALostChestFallsOnceAndTurnsTimeCellsIntoBonusCells) {
    const Ref<JackpotChest> chest = ready();
    chest->lose();
    EXPECT_TRUE(chest->getState()->isDisabled());
    EXPECT_EQ(m_manager.midasEvents, std::vector<std::string>{"losechest"});
    ASSERT_EQ(m_manager.fired.size(), 1u);
    EXPECT_EQ(m_manager.fired[0].names, "lostbonuschest");
    EXPECT_EQ(m_manager.fired[0].position.x, 40.0f);
    ASSERT_EQ(m_level.privateItems.size(), 1u);
    EXPECT_EQ(m_level.privateItems[0].first, classNameOf<CellClass>() + " / timecell");
    EXPECT_EQ(m_level.privateItems[0].second, m_bonusCell);
    EXPECT_EQ(m_level.endRequests, 1);
    // The sideways fall speed is random but stays within ±50.
    EXPECT_GE(chest->getFallSpeed().x, -50.0f);
    EXPECT_LE(chest->getFallSpeed().x, 50.0f);

    // It rises, then falls off the screen and stays lost.
    float highest = 30.0f;
    int frames = 0;
    // Allows up to 600 frames (10 s) for the fall to end.
    while (chest->getState() == &chest->disablingState && frames < 600) {
        chest->update(1.0f / 60.0f);
        highest = std::min(highest, item("jackpotgroup")->getPosition().y);
        ++frames;
    }
    EXPECT_EQ(chest->getState(), &chest->disabledState);
    EXPECT_LT(highest, 0.0f);
    // After the fall the group rests at y 750 or lower on screen.
    EXPECT_GE(item("jackpotgroup")->getPosition().y, 750.0f);
    EXPECT_FALSE(chest->isEnabled());
    // A second private item is recorded by the time the fall ends.
    EXPECT_EQ(m_level.privateItems.size(), 2u);

    // Lost again: the character complains again, but the chest falls only once.
    chest->lose();
    EXPECT_EQ(m_manager.midasEvents.size(), 2u);
    EXPECT_EQ(m_manager.fired.size(), 1u);
    EXPECT_EQ(chest->getState(), &chest->disabledState);

    // The next level brings it home, faded out, and it fades back in.
    chest->enabled = true;
    chest->reset();
    EXPECT_EQ(item("jackpotgroup")->getPosition().y, 30.0f);
    EXPECT_EQ(item("jackpotgroup")->getOpacity(), 0.0f);
    // 70 frames, about 1.17 s, is enough for the fade-in to finish.
    for (int frame = 0; frame < 70; ++frame) {
        chest->update(1.0f / 60.0f);
    }
    EXPECT_TRUE(chest->getState()->isIdle());
    EXPECT_EQ(item("jackpotgroup")->getOpacity(), 1.0f);
}

// At a board fade of 0.5 no tooltip is requested. At 1.0, two updates lead to a single request,
// and a reset does not re-arm it.
TEST_F(JackpotChestTest, TheTooltipIsOfferedOnlyOnAShownBoardAndOnlyOnce) {
    m_manager.tooltipsShow = true;
    const Ref<JackpotChest> chest = ready();
    chest->tooltipArmed = true;
    m_level.fadeLevel = 0.5f;
    chest->update(0.1f);
    EXPECT_TRUE(m_manager.tooltipRequests.empty());
    m_level.fadeLevel = 1.0f;
    chest->update(0.1f);
    chest->update(0.1f);
    EXPECT_EQ(m_manager.tooltipRequests, std::vector<std::string>{"bonuschesttooltip"});
    EXPECT_TRUE(chest->isTooltipShown());
    // A new level does not offer it again.
    chest->reset();
    for (int frame = 0; frame < 70; ++frame) {
        chest->update(1.0f / 60.0f);
    }
    EXPECT_EQ(m_manager.tooltipRequests.size(), 1u);
}

// With the empty layout none of the named parts exist, yet every state change must still complete.
TEST_F(JackpotChestTest, AChestWithoutItsPartsStillOpensFallsAndResets) {
    const Ref<JackpotChest> chest = attached("layouts/bare.xml");
    chest->enabled = true;
    chest->reset();
    chest->update(0.1f);
    EXPECT_TRUE(chest->getState()->isIdle());
    chest->setFrozen(true, true, false);
    chest->open();
    chest->update(0.1f);
    EXPECT_TRUE(chest->getState()->isOpen());
    chest->lose();
    chest->update(0.1f);
    EXPECT_EQ(chest->getState(), &chest->disabledState);
    // A bonus level has no time cells to replace.
    m_level.normal = false;
    m_level.privateItems.clear();
    chest->reset();
    chest->lose();
    EXPECT_TRUE(m_level.privateItems.empty());
}

} // namespace
} // namespace gametest
