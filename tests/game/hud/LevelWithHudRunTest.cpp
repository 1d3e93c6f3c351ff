// A normal level played inside the real HUD: the HUD binding a level and letting it go again as the chapter
// does, the character's events held back while a processor of the level is busy, and the jackpot chest lost
// when the level's last jackpot goes, which turns the level's time cells into bonus cells for the rest of it.
#include "data/MessageMap.h"
#include "game/board/ICellPathSegment.h"
#include "game/board/IGameCell.h"
#include "game/board/IPathHost.h"
#include "game/hud/JackpotChest.h"
#include "game/hud/MidasDude.h"
#include "tests/game/hud/LevelWithHudFixture.h"
#include "tools/GenericScreen.h"
#include "tools/TextItem.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace gametest {
namespace {

// A character with one event; a level with three jackpots that spawns nothing; and a level with one jackpot whose top
// row holds three time cells over a row of normal cells, which spawns nothing.
std::string runItems() {
    std::string layout;
    const char* const shapes[] = {"03", "14", "25"};
    for (int column = 0; column < 3; ++column) {
        layout += "<pot pos='" + std::to_string(column) + ",0' initialcellclass='timecell' initialpathid='" +
                  shapes[column] + "'/><pot pos='" + std::to_string(column) + ",1' initialpathid='03'/>";
    }
    return "<midasdudeclass name='std' quotelayout='layouts/hud/midas.xml' quotebubbleleftimg='tile' "
           "quotebubblerightimg='tile' quotebubblefillerimg='tile'>"
           "<state name='__base' quoteperiod='1000' animswitchperiod='1000' lifetime='1000'/>"
           "<event name='cheer' lifetime='5'/></midasdudeclass>"
           "<gamelevel name='jackpotlevel' baseclass='runlevel' usejackpotchest='true' jackpottarget='3' "
           "desiredendpoints='4' specialspawnpoolinterval='1000'/>"
           "<board name='timeboard'><potprops size='40,46'/><pathidpool name='default' class='shapes'/><layout>" +
           layout +
           "</layout></board>"
           "<gamelevel name='timechest' baseclass='runlevel' boardid='timeboard' desiredendpoints='0' "
           "usejackpotchest='true' jackpottarget='1' specialspawnpoolinterval='1000'/>";
}

class LevelWithHudRunTest : public LevelWithHudFixture {
protected:
    LevelWithHudRunTest() : LevelWithHudFixture(runItems()) {
        m_engine.addFile("layouts/hud/midas.xml", "<screen/>");
        MidasDude::registerFactory();
    }

    // The level of that item started with the fake host, as the chapter starts it, but not yet bound to the HUD.
    engine::Ref<GameLevel> startLevel(const std::string& name) {
        const engine::Ref<GameLevel> level(instantiate<GameLevel, GameLevelClass>(name, nullptr));
        if (level) {
            m_manager.currentLevel = level.get();
            m_services.currentLevel = level.get();
            level->start(&m_host);
        }
        return level;
    }
    std::string text(VelmarisHUD& hud, const char* name) {
        TextItem* const item = hud.getScreen()->getTextItem(name, true);
        return item ? item->getString() : "(none)";
    }
    bool goalShown(VelmarisHUD& hud) {
        return (hud.getScreen()->getComponent("goaltextgroup", true)->suppressedFlags & engine::kFlagVisible) == 0;
    }
    // The message the character sends once he has tapped the chest; a payout sends it itself while the chest is
    // not ready.
    void tapChest() { dispatchMessage("chesttapped", m_services.messages); }
    static std::string classAt(GameLevel& level, int column, int row) {
        IPotContents* const contents = level.getBoard()->getPot(column, row)->getContents();
        IGameCell* const cell = contents ? contents->asGameCell() : nullptr;
        return cell ? cell->getClassName() : "-";
    }
    static std::string pathAt(GameLevel& level, int column, int row) {
        IPotContents* const contents = level.getBoard()->getPot(column, row)->getContents();
        IGameCell* const cell = contents ? contents->asGameCell() : nullptr;
        IPathHost* const host = cell ? cell->asPathHost() : nullptr;
        return host && host->getSegment() ? host->getSegment()->getPathId().getDigits() : "-";
    }
};

TEST_F(LevelWithHudRunTest, TheHudBindsALevelAndLetsItGoAsTheChapterDoes) {
    const engine::Ref<VelmarisHUD> hud = makeHud();
    ASSERT_TRUE(hud);
    MidasDude* const dude = hud->getMidasDude();
    ASSERT_NE(dude, nullptr);
    hud->getJackpotChest()->enabled = true;
    dude->setCondition("leftover", true);
    EXPECT_FALSE(goalShown(*hud));

    const engine::Ref<GameLevel> level = startLevel("jackpotlevel");
    ASSERT_TRUE(level);
    hud->attachLevel(level.get());
    // Bound: the goal shows the level's coins, the character idles as the level asks, the chest counts the level's
    // jackpots, and a tap on the chest reaches the level.
    EXPECT_TRUE(goalShown(*hud));
    EXPECT_EQ(text(*hud, "goalText"), "8");
    EXPECT_EQ(dude->getConditions(), std::set<std::string>{"normalidle"});
    EXPECT_EQ(text(*hud, "jackpots"), "3");
    ASSERT_TRUE(toPlay(*hud, *level));
    run(*hud, *level, 1.5f);
    ASSERT_TRUE(hud->isJackpotChestReady());
    tapChest();
    EXPECT_EQ(level->getJackpots(), 2);
    EXPECT_EQ(text(*hud, "jackpots"), "2");

    // The character's events wait for the level's processors to be idle: one held busy drops them.
    click(*level, 0, 2, 0);
    for (int frame = 0; frame < 60 && TestProcessor::made().empty(); ++frame) {
        run(*hud, *level, kFrame);
    }
    ASSERT_FALSE(TestProcessor::made().empty());
    TestProcessor* const processor = TestProcessor::made().back();
    processor->finishAfter = -1.0f;
    processor->idle = false;
    hud->triggerMidasEvent("cheer");
    run(*hud, *level, kFrame);
    EXPECT_EQ(dude->getCurrentEventName(), "");
    processor->idle = true;
    hud->triggerMidasEvent("cheer");
    run(*hud, *level, kFrame);
    EXPECT_EQ(dude->getCurrentEventName(), "cheer");

    // Let go: the goal hides, the level's idle condition goes, and the chest's taps no longer reach the level.
    hud->detachLevel(level.get());
    EXPECT_FALSE(goalShown(*hud));
    EXPECT_TRUE(dude->getConditions().empty());
    tapChest();
    EXPECT_EQ(level->getJackpots(), 2);
    EXPECT_EQ(text(*hud, "jackpots"), "2");
}

TEST_F(LevelWithHudRunTest, ALostChestTurnsTheLevelsTimeCellsIntoBonusCellsAndStaysDisabled) {
    const engine::Ref<VelmarisHUD> hud = makeHud();
    ASSERT_TRUE(hud);
    JackpotChest* const chest = hud->getJackpotChest();
    ASSERT_NE(chest, nullptr);
    chest->enabled = true;
    const engine::Ref<GameLevel> level = startLevel("timechest");
    ASSERT_TRUE(level);
    hud->attachLevel(level.get());
    ASSERT_TRUE(toPlay(*hud, *level));
    run(*hud, *level, 1.5f);
    ASSERT_TRUE(hud->isJackpotChestReady());
    ASSERT_EQ(level->getTimeCells().size(), 3u);
    const std::string idleShapes[] = {pathAt(*level, 0, 0), pathAt(*level, 2, 0)};

    // The middle time cell is turning when the last jackpot goes.
    click(*level, 1, 0, 0);
    tapChest();
    EXPECT_EQ(level->getJackpots(), 0);
    EXPECT_TRUE(chest->getState()->isDisabled());
    EXPECT_EQ(std::count(m_manager.midasEvents.begin(), m_manager.midasEvents.end(), "losechest"), 1);
    EXPECT_TRUE(std::any_of(m_manager.fired.begin(), m_manager.fired.end(),
                            [](const auto& fired) { return fired.names == "lostbonuschest"; }));

    // The next frame turns the idle ones into bonus cells of the same shape; the turning one waits.
    run(*hud, *level, kFrame);
    EXPECT_EQ(classAt(*level, 0, 0), "bonuscell");
    EXPECT_EQ(pathAt(*level, 0, 0), idleShapes[0]);
    EXPECT_EQ(classAt(*level, 2, 0), "bonuscell");
    EXPECT_EQ(pathAt(*level, 2, 0), idleShapes[1]);
    EXPECT_EQ(classAt(*level, 1, 0), "timecell");
    EXPECT_EQ(level->getTimeCells().size(), 1u);
    run(*hud, *level, 1.5f);
    EXPECT_EQ(classAt(*level, 1, 0), "bonuscell");
    EXPECT_NE(pathAt(*level, 1, 0), "14");
    EXPECT_TRUE(level->getTimeCells().empty());

    // For the rest of the level a time cell asked for comes out as a bonus cell.
    IGameCell* const spawned = level->spawnNormal("timecell", {"__default"});
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->getClassName(), "bonuscell");
    EXPECT_TRUE(level->getTimeCells().empty());

    // The chest falls off and stays disabled: no more jackpots reach it, and it is never ready.
    run(*hud, *level, 3.0f);
    EXPECT_EQ(chest->getState(), &chest->disabledState);
    EXPECT_FALSE(chest->isEnabled());
    EXPECT_FALSE(hud->isJackpotChestReady());
    EXPECT_FALSE(hud->setJackpots(4, true));
    hud->detachLevel(level.get());
}

} // namespace
} // namespace gametest
