// RequiredLayouts: the screen layouts the game cannot go on without, each a key of a data class whose records name a
// file, or a file the program names itself for a screen. The game builds those screens by these rows and contentlint
// checks every row, so that what the game needs and what is checked stay one list.
#pragma once

#include "tools/LayoutSource.h"

#include <string>
#include <vector>

class IBaseDataItem;

struct RequiredLayout {
    // The data item's kind as the game's report names it ("MAP").
    const char* kind;
    // The record's key, or the name of a screen the program names itself.
    const char* key;
    // That screen's file; null for a key.
    const char* file;
    // For a key: the file the record names under it, or null when the item is not of the row's class.
    const std::string* (*fileOf)(const IBaseDataItem& item);

    // The source the game's report names when the screen of item (a data item's name) does not load.
    LayoutSource source(const std::string& item) const {
        return file ? LayoutSource::screen(kind, item, key) : LayoutSource::key(kind, item, key);
    }
};

namespace layouts {

const std::string* mapFile(const IBaseDataItem& item);
const std::string* hudFile(const IBaseDataItem& item);
const std::string* coinScaleFile(const IBaseDataItem& item);
const std::string* gameTimerFile(const IBaseDataItem& item);
const std::string* frenzyMeterFile(const IBaseDataItem& item);
const std::string* characterQuoteFile(const IBaseDataItem& item);
const std::string* statisticsFile(const IBaseDataItem& item);
const std::string* journalFile(const IBaseDataItem& item);
const std::string* highScoreTableFile(const IBaseDataItem& item);
const std::string* inGameMenuFile(const IBaseDataItem& item);

inline constexpr RequiredLayout kMap{"MAP", "layoutfile", nullptr, &mapFile};
inline constexpr RequiredLayout kHud{"HUD", "layoutfile", nullptr, &hudFile};
inline constexpr RequiredLayout kCoinScale{"COIN SCALE", "layout", nullptr, &coinScaleFile};
inline constexpr RequiredLayout kGameTimer{"GAME TIMER", "layout", nullptr, &gameTimerFile};
inline constexpr RequiredLayout kFrenzyMeter{"CLICK FRENZY METER", "layout", nullptr, &frenzyMeterFile};
inline constexpr RequiredLayout kCharacterQuote{"MIDAS DUDE", "quotelayout", nullptr, &characterQuoteFile};
inline constexpr RequiredLayout kStatistics{"STATISTICS SCREEN", "layout", nullptr, &statisticsFile};
inline constexpr RequiredLayout kJournal{"JOURNAL", "layoutfile", nullptr, &journalFile};
inline constexpr RequiredLayout kHighScoreTable{"HIGH SCORE TABLE", "layout", nullptr, &highScoreTableFile};
inline constexpr RequiredLayout kInGameMenu{"GAME", "ingamemenulayout", nullptr, &inGameMenuFile};

inline constexpr RequiredLayout kLevelComplete{"LEVEL", "levelcompletebubble", "config/screens/levelcompletebubble.xml",
                                               nullptr};
inline constexpr RequiredLayout kJackpotCount{"LEVEL", "postleveljackpotcounter",
                                              "config/screens/postleveljackpotcounter.xml", nullptr};
inline constexpr RequiredLayout kCoinMeter{"LEVEL", "postlevelcoinmeter", "config/screens/postlevelcoinmeter.xml",
                                           nullptr};
inline constexpr RequiredLayout kAskContinue{"CHAPTER", "askcontinue", "config/screens/askcontinue.xml", nullptr};
inline constexpr RequiredLayout kAskContinueNoHighScore{"CHAPTER", "askcontinuenohs",
                                                        "config/screens/askcontinuenohs.xml", nullptr};
inline constexpr RequiredLayout kHeroModeUnlocked{"CHAPTER", "heromodeunlocked", "config/screens/heromodeunlocked.xml",
                                                  nullptr};
inline constexpr RequiredLayout kSky{"CHAPTER", "skybg", "config/screens/skybg.xml", nullptr};
inline constexpr RequiredLayout kAskNewGame{"GAME MODE", "asknewgame", "config/screens/menus/asknewgame.xml", nullptr};
inline constexpr RequiredLayout kGameOver{"GAME", "gameover", "config/screens/menus/gameover.xml", nullptr};
inline constexpr RequiredLayout kGameOverNoHighScore{"GAME", "gameovernohs", "config/screens/menus/gameovernohs.xml",
                                                     nullptr};
inline constexpr RequiredLayout kCredits{"APPLICATION", "credits", "config/screens/menus/storyCredits.xml", nullptr};

// Every row above.
const std::vector<const RequiredLayout*>& all();

} // namespace layouts
