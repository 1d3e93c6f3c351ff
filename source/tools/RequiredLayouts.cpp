// RequiredLayouts: where each data class keeps the file of its screen.
#include "tools/RequiredLayouts.h"

#include "data/classes/ApplicationClasses.h"
#include "data/classes/CharacterClasses.h"
#include "data/classes/GameStatsClasses.h"
#include "data/classes/HighScoreClasses.h"
#include "data/classes/HudInstrumentClasses.h"
#include "data/classes/ProgressionClasses.h"

namespace layouts {

namespace {

// Casts the item to the row's record class and returns the address of its file member, so the
// pointer lives as long as the item. An item of another class gives null. The class and the member
// are fixed at compile time, one instance per row.
template <typename Record, std::string Record::*Member>
const std::string* fileOf(const IBaseDataItem& item) {
    const auto* const record = dynamic_cast<const Record*>(&item);
    return record ? &(record->*Member) : nullptr;
}

} // namespace

// The ten keyed rows' readers, each a fileOf instance for one class and member. The header's rows
// point at them.
const std::string* mapFile(const IBaseDataItem& item) {
    return fileOf<VelmarisMapClass, &VelmarisMapClass::layoutFile>(item);
}
const std::string* hudFile(const IBaseDataItem& item) {
    return fileOf<VelmarisHUDClass, &VelmarisHUDClass::layoutFile>(item);
}
const std::string* coinScaleFile(const IBaseDataItem& item) {
    return fileOf<CoinScaleClass, &CoinScaleClass::layout>(item);
}
const std::string* gameTimerFile(const IBaseDataItem& item) {
    return fileOf<GameTimerClass, &GameTimerClass::layout>(item);
}
const std::string* frenzyMeterFile(const IBaseDataItem& item) {
    return fileOf<ClickFrenzyMeterClass, &ClickFrenzyMeterClass::layout>(item);
}
const std::string* characterQuoteFile(const IBaseDataItem& item) {
    return fileOf<MidasDudeClass, &MidasDudeClass::quoteLayout>(item);
}
const std::string* statisticsFile(const IBaseDataItem& item) {
    return fileOf<GameStatsScreenClass, &GameStatsScreenClass::layout>(item);
}
const std::string* journalFile(const IBaseDataItem& item) {
    return fileOf<VelmarisJournalClass, &VelmarisJournalClass::layoutFile>(item);
}
const std::string* highScoreTableFile(const IBaseDataItem& item) {
    return fileOf<HighScoreScreenClass, &HighScoreScreenClass::layout>(item);
}
const std::string* inGameMenuFile(const IBaseDataItem& item) {
    return fileOf<VelmarisGameMgrClass, &VelmarisGameMgrClass::inGameMenuLayout>(item);
}

const std::vector<const RequiredLayout*>& all() {
    // Built on the first call and kept: the ten keyed rows, then the eleven rows that name their
    // own file, 21 in all. A row added to the header must also be listed here, or all() does not
    // return it.
    static const std::vector<const RequiredLayout*> rows = {
        &kMap,
        &kHud,
        &kCoinScale,
        &kGameTimer,
        &kFrenzyMeter,
        &kCharacterQuote,
        &kStatistics,
        &kJournal,
        &kHighScoreTable,
        &kInGameMenu,
        &kLevelComplete,
        &kJackpotCount,
        &kCoinMeter,
        &kAskContinue,
        &kAskContinueNoHighScore,
        &kHeroModeUnlocked,
        &kSky,
        &kAskNewGame,
        &kGameOver,
        &kGameOverNoHighScore,
        &kCredits,
    };
    return rows;
}

} // namespace layouts
