// The game's instance factories, registered in one place so that the program and its tests share the list.
#include "game/GameFactories.h"

#include "game/board/BoardFactories.h"
#include "game/bonus/BonusLevel.h"
#include "game/bonus/BonusLevelThingySequence.h"
#include "game/hud/ClickFrenzyMeter.h"
#include "game/hud/CoinFlightMaker.h"
#include "game/hud/CoinScale.h"
#include "game/hud/GameTimer.h"
#include "game/hud/MidasDude.h"
#include "game/hud/PathLengthMeter.h"
#include "game/hud/VelmarisHUD.h"
#include "game/level/CreateReward.h"
#include "game/level/GameLevel.h"
#include "game/level/UnlockProcessor.h"
#include "game/level/VelmarisScoringEvent.h"
#include "game/progression/GameMode.h"
#include "game/progression/GameStats.h"
#include "game/progression/GameStatsScreen.h"
#include "game/progression/VelmarisChapter.h"
#include "game/progression/VelmarisGameMgr.h"
#include "game/progression/VelmarisJournal.h"
#include "game/progression/VelmarisMap.h"
#include "game/shell/VelmarisApp.h"
#include "game/shell/VelmarisDebugManager.h"
#include "game/shell/VelmarisTooltip.h"
#include "tools/VelmarisTheme.h"

void registerGameFactories() {
    // Registers the theme factory for the data sets, alongside the game-object factories below.
    VelmarisTheme::registerThemeFactory();
    VelmarisApp::registerFactory();
    VelmarisDebugManager::registerFactory();
    VelmarisJournal::registerFactory();
    MidasDude::registerFactory();
    VelmarisScoringEvent::registerFactory();
    // Registers the reward factories as one group rather than through a single class.
    registerRewardFactories();
    ClickFrenzyMeter::registerFactory();
    VelmarisHUD::registerFactory();
    PathLengthMeter::registerFactory();
    CoinScale::registerFactory();
    // The coin flight maker is registered through its own registerMaker call, not registerFactory.
    CoinFlightMaker::registerMaker();
    GameTimer::registerFactory();
    GameStats::registerFactory();
    GameStatsScreen::registerFactory();
    GameMode::registerFactory();
    VelmarisGameMgr::registerFactory();
    VelmarisChapter::registerFactory();
    VelmarisMap::registerFactory();
    VelmarisTooltip::registerFactory();
    // The board's factories are also registered as a group, from the board module.
    registerBoardFactories();
    GameLevel::registerFactory();
    UnlockProcessor::registerFactory();
    BonusLevel::registerFactory();
    // Every factory the content's data classes can name has to be registered here before the first
    // data set loads.
    BonusLevelThingySequence::registerFactory();
}
