// The first chapter's building raised to its last tier on a real X server, against golden pictures: the first level
// pays 78 coins onto the scale, every later level of the chapter is won by popping coins up to the best rank's cost
// from the board, as paths would pay them, the money
// count is passed with Enter, and the bonus levels are played by clicking the good thingies as they fly. The building
// is pictured when the last tier's sequence has ended, and the chapter plays on to its end and the map, whose picture
// shows the building rebuilt. The run is the real game's, on a stepped clock and a fixed seed; tips are closed and
// waiting screens answered with Enter. The chapter's statistics page counts the bonus levels' catches.
#include "data/DataAccess.h"
#include "data/classes/ApplicationClasses.h"
#include "data/classes/BonusLevelClasses.h"
#include "data/classes/CharacterClasses.h"
#include "engine/Random.h"
#include "game/bonus/BonusLevel.h"
#include "game/bonus/BonusLevelThingy.h"
#include "game/bonus/BonusLevelThingySequence.h"
#include "game/hud/MidasDude.h"
#include "game/hud/VelmarisHUD.h"
#include "game/level/GameLevel.h"
#include "game/level/ILevelHUD.h"
#include "game/level/ILevelHost.h"
#include "game/progression/GameStats.h"
#include "game/progression/GameStatsScreen.h"
#include "game/progression/VelmarisBuilding.h"
#include "game/progression/VelmarisJournal.h"
#include "game/progression/VelmarisMap.h"
#include "tests/app/GameOnX.h"
#include "tools/GenericScreen.h"
#include "tools/TextItem.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

// Each frame is given this many frame intervals of game time: the fades and the building's sequences pass in a
// quarter of the frames, while a flying thingy still moves little enough between two frames to be clicked.
constexpr std::uint64_t kBuildingClockSpeed = 4;
constexpr std::uint32_t kBuildingSeed = 2026;
// Frames between two clicks on a bonus level, and frames of the first bonus level's play before its picture.
constexpr int kClickFrames = 4;
constexpr int kBonusPlayFrames = 45;
// The coins the first level pays onto the scale, far more than its ranks ask.
constexpr int kManyCoins = 78;
// Frames of the first bonus level's result before its picture.
constexpr int kStatusFrames = 8;
// The right edge of the HUD's column, and the half width of a thingy's picture.
constexpr float kHudColumnRight = 192.0f;
constexpr float kThingyRadius = 24.0f;
// The chapter played, and the tier its last level builds (the mill's ridge, which completes it).
constexpr const char* kChapter = "meadowford";
constexpr const char* kLastTier = "ridge";

// The texts of the lines the miller says in a state of his class "std", as the game shows them.
std::vector<std::string> linesOf(const std::string& state) {
    std::vector<std::string> lines;
    const MidasDudeClass* const miller = getDataClass<MidasDudeClass>("std");
    if (!miller || !miller->states.count(state)) {
        return lines;
    }
    for (const auto& entry : miller->states.at(state)->quotes.entries) {
        const GameStringClass* const text = DataAccess::instance()->getGameString(entry.item->text);
        lines.push_back(text ? text->text : entry.item->text);
    }
    return lines;
}

// The player of the first chapter: every frame it looks at the game and does what a player would next, and it takes
// the pictures at their moments.
class BuildingOnXTest : public gametest::FramePlayerFixture {
protected:
    // One frame of play; true once the map after the chapter is pictured.
    bool playOn(VelmarisApp& app) {
        ++frame;
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        if (!game || app.getState() != &app.playState) {
            return false;
        }
        if (game->getShownTooltip()) {
            // Every tip is closed with Enter.
            pressNowAndThen(SDLK_RETURN, SDL_SCANCODE_RETURN);
            return false;
        }
        if (game->getState() == &game->mapState) {
            VelmarisMap* const map = game->getInGameMap();
            if (map) {
                statueStone = shownOnMap(*map, "statue_meadow_stone");
                statueGold = shownOnMap(*map, "statue_meadow_gold");
            }
            return map && map->getState() == &map->postMoveDelayState && settled("map_rebuilt", true);
        }
        VelmarisChapter* const chapter = runningChapter();
        if (!chapter || chapter->getName() != kChapter) {
            return false;
        }
        readStatsPage(*game, *chapter);
        if (chapter->getState() == &chapter->levelPlayState && chapter->levelPlayState.level) {
            IGameLevel* const level = chapter->levelPlayState.level.get();
            if (auto* const normal = dynamic_cast<GameLevel*>(level)) {
                playLevel(*chapter, *normal);
            } else if (auto* const bonus = dynamic_cast<BonusLevel*>(level)) {
                playBonus(app, *bonus);
            }
            return false;
        }
        if (chapter->getState() == &chapter->levelBuildingState) {
            watchBuilding(*chapter);
            return false;
        }
        pressNowAndThen(SDLK_RETURN, SDL_SCANCODE_RETURN);
        return false;
    }

    // The coins, once play has begun; the money count goes on at Enter. The first level is paid far more coins than
    // its best rank asks, and the scale is pictured once they have all landed.
    void playLevel(VelmarisChapter& chapter, GameLevel& level) {
        if (m_manyPaid && !pictures.count("scale_coins")) {
            ILevelHUD* const hud = level.getHUD();
            const float landed = hud ? hud->getLandedCoins() : 0.0f;
            // A kraken may have taken a coin or two on its way.
            settled("scale_coins",
                    landed >= static_cast<float>(kManyCoins - 5) && landed == hud->getLandedPlusFlying());
            return;
        }
        if (level.getCurrentState() == &level.countMoneyState) {
            // The first count is pictured once its bar has stopped at the rank reached, before Enter hurries it.
            const GameLevel::LevelCountMoneyState& count = level.countMoneyState;
            const bool counted = count.coinLanded && count.flights.empty() && count.barX >= count.targetX;
            if (settled("level_rank", counted)) {
                pressNowAndThen(SDLK_RETURN, SDL_SCANCODE_RETURN);
            }
            return;
        }
        if (level.getCurrentState() == &level.playState && !m_manyPaid) {
            m_manyPaid = true;
            for (int i = 0; i < kManyCoins; ++i) {
                level.popCoin("copperCoinFlip", 1,
                              engine::Vector2<float>(440.0f + 4.0f * static_cast<float>(i % 20), 320.0f));
            }
            return;
        }
        if (level.getCurrentState() == &level.playState) {
            payBestRankOnce(chapter, level);
        }
    }

    // A click on a flying thingy worth one, now and then; the first bonus level is pictured as its play begins, in
    // play and with its result. What the miller says once play is over, and how far left any thingy flies, are noted.
    void playBonus(VelmarisApp& app, BonusLevel& bonus) {
        // Read while the game's data is there.
        if (playingLines.empty()) {
            playingLines = linesOf("bonusidle");
            wonLines = linesOf("bonuslevelsucceeded");
        }
        if (bonus.isPlayOver()) {
            noteQuote();
        }
        // The result stands for "statustime" only: it is pictured a few frames after it has come up.
        if (bonus.getCurrentState() == &bonus.statusState) {
            if (++m_statusFrames == kStatusFrames && !pictures.count("bonus_result")) {
                pictures["bonus_result"] = capture();
            }
            return;
        }
        BonusLevelThingySequence* const sequence = bonus.getSequence();
        if (!sequence || bonus.getCurrentState() != &bonus.playingState) {
            return;
        }
        if (++m_bonusFrames == 1) {
            pictures["bonus_start"] = capture();
        } else if (m_bonusFrames == kBonusPlayFrames) {
            pictures["bonus_play"] = capture();
        }
        for (const engine::Ref<BonusLevelThingy>& thingy : sequence->getThingies()) {
            leftmostThingy = std::min(leftmostThingy, thingy->getScreenPosition().x - kThingyRadius);
        }
        if (frame % kClickFrames != 0) {
            return;
        }
        for (const engine::Ref<BonusLevelThingy>& thingy : sequence->getThingies()) {
            const BonusLevelThingyClass& kind = *thingy->getThingyClass();
            if (!thingy->isClicked() && !kind.nasty && !kind.changeOnClick.empty()) {
                gametest::pushClick(gametest::inWindow(app, thingy->getScreenPosition()));
                return;
            }
        }
    }

    // The chapter's statistics page in the journal, once it has counted: what it shows for the bonus catch, and the
    // chapter's statistics it counts.
    void readStatsPage(VelmarisGameMgr& game, VelmarisChapter& chapter) {
        VelmarisJournal* const journal = game.getJournal();
        if (!catchShown.empty() || !journal || !chapter.getStats()) {
            return;
        }
        for (GenericScreen* const page : journal->getActivePages()) {
            auto* const stats = dynamic_cast<GameStatsScreen*>(page);
            TextItem* const text = stats ? stats->getTextItem("bonustext", true) : nullptr;
            if (text && stats->isFinished()) {
                catchShown = text->getString();
                itemsClicked = chapter.getStats()->getValue("bonusitemsclicked");
                itemsTotal = chapter.getStats()->getValue("totalbonusitems");
            }
        }
    }

    // Every tier's sequence is noted as it ends; the last tier's end is pictured.
    void watchBuilding(VelmarisChapter& chapter) {
        VelmarisBuilding* const building = chapter.getBuilding();
        if (!building || building->getState() != &building->tierDone ||
            !m_noted.insert(chapter.getCurrentEntry()).second) {
            return;
        }
        tiersBuilt.push_back(building->getCurrentTierName() + "/" + building->getCurrentRankName());
        if (building->getCurrentTierName() == kLastTier && !pictures.count("building_last_tier")) {
            pictures["building_last_tier"] = capture();
            statuesAtLastTier = building->getStatues().size();
        }
    }

    static bool shownOnMap(VelmarisMap& map, const char* name) {
        engine::Component* const component = map.getScreen()->getComponent(name, true);
        return component && component->isVisibleInScene();
    }

    // The miller's quote, when one shows.
    void noteQuote() {
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        MidasDude* const miller = game && game->getHUD() ? game->getHUD()->getMidasDude() : nullptr;
        if (miller && miller->isQuoteShowing() && miller->getQuoteTextItem()) {
            quotesAfterPlay.insert(miller->getQuoteTextItem()->getString());
        }
    }

    std::vector<std::string> tiersBuilt;
    std::size_t statuesAtLastTier = 0;
    // The stages of Meadowford's statue on the map after the chapter.
    bool statueStone = false;
    bool statueGold = false;
    // The lines the miller showed while a bonus level's play was over, and the least x any thingy reached.
    std::set<std::string> quotesAfterPlay;
    float leftmostThingy = 800.0f;
    // The miller's lines while a round is played, and those of a won round.
    std::vector<std::string> playingLines;
    std::vector<std::string> wonLines;
    // The statistics page's bonus catch, and the chapter's counts of the bonus items caught and flown.
    std::string catchShown;
    float itemsClicked = -1.0f;
    float itemsTotal = -1.0f;

private:
    int m_bonusFrames = 0;
    int m_statusFrames = 0;
    bool m_manyPaid = false;
    std::set<std::size_t> m_noted;
};

// The whole first chapter, each level won at its best rank and each bonus level won: the mill stands complete with
// both coin statues after the last level, and the map after the chapter shows it rebuilt on its site, with the bonus
// statue beside it gilded.
TEST_F(BuildingOnXTest, TheMillStandsCompleteAtItsLastTierAndOnTheMap) {
    enterName("Wren");
    steps.push_back([](VelmarisApp& app) {
        app.onTitleButton("startstorymode");
        return true;
    });
    steps.push_back([this](VelmarisApp& app) { return playOn(app); });
    returnToTitleAndQuit();

    // The chapter and the map take about 4700 frames on this clock.
    giveUpFrame = 8000;
    if (!runStage(kBuildingClockSpeed, kBuildingSeed)) {
        GTEST_SKIP() << "run by run-game-stages.sh in a home of its own";
    }
    // Each level raises a part of its own: none builds what the level before it built.
    const std::vector<std::string> tiers = {"footing/gold",       "lowwall/gold",       "highwall/gold", "door/gold",
                                            "statue_0/__default", "axle/gold",          "rim/gold",      "spokes/gold",
                                            "paddles/gold",       "statue_1/__default", "storey/gold",   "windows/gold",
                                            "thatch/gold",        "ridge/gold"};
    EXPECT_EQ(tiersBuilt, tiers);
    EXPECT_EQ(statuesAtLastTier, 2u) << "a won bonus level raises a coin statue";
    // Both bonus levels won: the map's statue beside the mill stands at its second stage, the first hidden.
    EXPECT_TRUE(statueGold && !statueStone) << "stone " << statueStone << ", gilded " << statueGold;
    // The thingies fly over the play area only, never over the HUD's column.
    EXPECT_GE(leftmostThingy, kHudColumnRight);
    // Once a round is over the miller says its result, never the lines he says while the thingies fly.
    EXPECT_FALSE(playingLines.empty());
    EXPECT_TRUE(!wonLines.empty() && quotesAfterPlay.count(wonLines.front())) << "the won round was never told";
    for (const std::string& line : playingLines) {
        EXPECT_FALSE(quotesAfterPlay.count(line)) << "\"" << line << "\" after the round";
    }
    // Both baskets were filled by clicks: the chapter's statistics page counts what was caught of what flew.
    EXPECT_GT(itemsClicked, 0.0f) << "the chapter's statistics lost the bonus catches";
    EXPECT_GE(itemsTotal, itemsClicked);
    const int percent = itemsTotal > 0.0f ? static_cast<int>(std::floor(itemsClicked / itemsTotal * 100.0f)) : 0;
    EXPECT_EQ(catchShown, std::to_string(percent) + "%");
    expectGoldens({"scale_coins", "bonus_start", "bonus_play", "bonus_result", "level_rank", "building_last_tier",
                   "map_rebuilt"});
}

} // namespace
