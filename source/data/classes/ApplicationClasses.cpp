// The tables of the application-level records.
#include "data/classes/ApplicationClasses.h"

#include "data/RecordTable.h"

namespace {

// Writes one group per mode in the map's key order, each holding the hero and zen classes.
void writeAppModes(FieldWriter& out, const VelmarisAppClass& app) {
    out.beginGroup("difficultyModes");
    for (const auto& [mode, classes] : app.difficultyModes) {
        out.beginGroup(FieldWriter::quote(mode));
        out.field("hero", classes.first);
        out.field("zen", classes.second);
        out.endGroup();
    }
    out.endGroup();
}

// The set is already sorted and free of duplicates; {500, 10000} prints as "continueThresholds =
// [500, 10000]" and an empty set as "[]".
void writeContinueThresholds(FieldWriter& out, const VelmarisGameMgrClass& game) {
    std::string thresholds;
    for (const int threshold : game.continueThresholds) {
        // The separator goes in only once something has been written, so there is no leading
        // comma.
        thresholds += (thresholds.empty() ? "" : ", ") + std::to_string(threshold);
    }
    out.line("continueThresholds = [" + thresholds + "]");
}

// Prints each coin with its running total rather than its own weight; weights 2 and 3 show as
// totalWeight 2 and 5.
void writeRandomCoins(FieldWriter& out, const VelmarisGameMgrClass& game) {
    out.beginGroup("randomCoins");
    for (const VelmarisGameMgrClass::RandomCoinEntry& entry : game.randomCoins) {
        out.beginGroup("coin");
        out.field("anim", entry.coin->anim);
        out.field("value", entry.coin->value);
        out.field("totalWeight", entry.totalWeight);
        out.endGroup();
    }
    out.endGroup();
}

// The quoted mode name serves as the field's key, so names with spaces or symbols still print as
// one key.
void writeModeClasses(FieldWriter& out, const GameModeClass& mode) {
    out.beginGroup("difficultyModes");
    for (const auto& [name, gameClass] : mode.difficultyModes) {
        out.field(FieldWriter::quote(name).c_str(), gameClass);
    }
    out.endGroup();
}

} // namespace

// A function-local static, built once on its first call; the constructor's initialise call gives
// each new record the defaults listed here, such as targetFps 60 and screenDimensions 800 by 600.
const RecordTable<VelmarisAppClass>& VelmarisAppClass::fields() {
    using R = VelmarisAppClass;
    // Each field pairs the attribute name read from data with the name used when the record is
    // written; the custom writer adds the difficulty modes, which the loader fills from child
    // elements.
    static const RecordTable<R> table{
        field<&R::lowPriorityTargetFps>("lowprioritytargetfps", "lowPriorityTargetFps", 10),
        field<&R::targetFps>("targetfps", "targetFps", 60),
        field<&R::screenDimensions>("screendimensions", "screenDimensions", 800, 600),
        field<&R::vendorName>("vendorname", "vendorName"),
        field<&R::gameKey>("gamekey", "gameKey"),
        field<&R::gameTitle>("gametitle", "gameTitle"),
        field<&R::appDataFolder>("appdatafolder", "appDataFolder"),
        field<&R::sceneClass>("sceneclass", "sceneClass"),
        field<&R::mainMenuLayout>("mainmenulayout", "mainMenuLayout"),
        field<&R::optionsMenuLayout>("optionsmenulayout", "optionsMenuLayout"),
        field<&R::userSelectLayout>("userselectlayout", "userSelectLayout"),
        field<&R::userDeleteLayout>("userdeletelayout", "userDeleteLayout"),
        field<&R::userEntryLayout>("userentrylayout", "userEntryLayout"),
        field<&R::loadingScreenLayout>("loadingscreenlayout", "loadingScreenLayout"),
        field<&R::initialDataSet>("initialdataset", "initialDataSet"),
        field<&R::titleMusic>("titlemusic", "titleMusic"),
        field<&R::highScoreMenuLayout>("highscoremenulayout", "highScoreMenuLayout"),
        field<&R::buildName>("buildname", "buildName"),
        field<&R::gameVersion>("gameversion", "gameVersion", "1.0"),
        field<&R::gameBuild>("gamebuild", "gameBuild"),
        field<&R::allowDebugActions>("allowdebugactions", "allowDebugActions"),
        field<&R::askNewGameLayout>("asknewgamelayout", "askNewGameLayout"),
        field<&R::quitConfirmDialog>("quitconfirmdialog", "quitConfirmDialog"),
        field<&R::windowOverlayLayout>("windowoverlayout", "windowOverlayLayout"),
        field<&R::defaultDifficultyMode>("defaultdifficultymode", "defaultDifficultyMode", "medium"),
        custom<&writeAppModes>(),
    };
    return table;
}

// The loader reads "baseclass" before this table, so the defaults below matter only for a class
// without a base.
const RecordTable<VelmarisGameMgrClass>& VelmarisGameMgrClass::fields() {
    using R = VelmarisGameMgrClass;
    // The entries marked known are accepted as attributes, but the table does not store them: the
    // loader reads "baseclass" and "continuesat" itself.
    static const RecordTable<R> table{
        field<&R::dataSet>("dataset", "dataSet"),
        field<&R::preChapterDelay>("prechapterdelay", "preChapterDelay", 1.0f),
        field<&R::postChapterDelay>("postchapterdelay", "postChapterDelay", 1.0f),
        field<&R::chapterProgression>("chapterprogression", "chapterProgression").replaces(),
        field<&R::bonusLevelProgression>("bonuslevelprogression", "bonusLevelProgression").replaces(),
        field<&R::autoPauseOnBlur>("autopauseonblur", "autoPauseOnBlur", true),
        field<&R::tooltipsAllowed>("tooltipsallowed", "tooltipsAllowed", true),
        // Added to the base's files, as written.
        field<&R::splatFiles>("splatsfiles", "splatFiles").asWritten(),
        field<&R::hudClass>("hudclass", "hudClass", "std"),
        field<&R::mapClass>("mapclass", "mapClass", "std"),
        field<&R::journalClass>("journalclass", "journalClass", "std"),
        field<&R::growStarImage>("growstarimg", "growStarImage"),
        field<&R::growStarEffect>("growstarfx", "growStarEffect"),
        field<&R::growStarSound>("growstarsound", "growStarSound"),
        field<&R::growStarSpeedMult>("growstarspeedmult", "growStarSpeedMult", 5.0f),
        // A comma list of scores, read into the thresholds.
        known("continuesat"),
        custom<&writeContinueThresholds>(),
        field<&R::inGameMenuMusic>("ingamemenumusic", "inGameMenuMusic"),
        field<&R::inGameMenuLayout>("ingamemenulayout", "inGameMenuLayout"),
        field<&R::totalWorldPointsAvailable>("totalworldpointsavailable", "totalWorldPointsAvailable", 100),
        field<&R::quitConfirmDialog>("ingamequitconfirmdialog", "quitConfirmDialog"),
        field<&R::endGameConfirmDialog>("endgameconfirmdialog", "endGameConfirmDialog"),
        custom<&writeRandomCoins>(),
        listed<&R::randomCoinsTotalWeight>("randomCoinsTotalWeight"),
        field<&R::debugCellClasses>("debugcellclasses", "debugCellClasses").replaces(),
        known("baseclass"),
    };
    // The thresholds and the coins are written by custom writers, because they are filled from a
    // list attribute and from child elements rather than from one attribute each.
    return table;
}

// The difficulty modes have no attribute; they come from "diffmode" children and are only written
// by the custom writer.
const RecordTable<GameModeClass>& GameModeClass::fields() {
    static const RecordTable<GameModeClass> table{
        custom<&writeModeClasses>(),
        field<&GameModeClass::defaultDifficultyMode>("defaultdiffmode", "defaultDifficultyMode", "medium"),
        field<&GameModeClass::timedMode>("timedmode", "timedMode"),
    };
    return table;
}

// One field only; an empty scene layer means the debug display is added nowhere.
const RecordTable<VelmarisDebugManagerClass>& VelmarisDebugManagerClass::fields() {
    static const RecordTable<VelmarisDebugManagerClass> table{
        field<&VelmarisDebugManagerClass::sceneLayer>("scenelayer", "sceneLayer"),
    };
    return table;
}

// Also passed as the attribute grammar of "cursor", so the element accepts exactly these four
// attributes.
const RecordTable<MouseCursorDef>& MouseCursorDef::fields() {
    using R = MouseCursorDef;
    static const RecordTable<R> table{
        field<&R::resourceId>("resourceid", "resourceId"),
        field<&R::hardwareCursorImage>("hardwarecursorimg", "hardwareCursorImage"),
        field<&R::transparentColor>("transparentcolor", "transparentColor", 0.0f, 0.0f, 0.0f, 1.0f),
        field<&R::viewModes>("viewmodes", "viewModes"),
    };
    return table;
}

// A group field writes the cursor list as a "cursors" group of "cursor" entries; the loader
// appends to it.
const RecordTable<MouseCursorMgrClass>& MouseCursorMgrClass::fields() {
    static const RecordTable<MouseCursorMgrClass> table{
        group<&MouseCursorMgrClass::cursors>("cursors", "cursor"),
    };
    return table;
}

// An empty table: the record reads and writes no fields.
const RecordTable<VelmarisSoundClass>& VelmarisSoundClass::fields() {
    static const RecordTable<VelmarisSoundClass> table{};
    return table;
}

// Marked as read by code: the loader sets the text itself, because its default is built from the
// namespace and the item name.
const RecordTable<GameStringClass>& GameStringClass::fields() {
    static const RecordTable<GameStringClass> table{
        // By default "!!ERR:" with the namespace prefix and the name, so a missing text shows which string
        // lacks it.
        field<&GameStringClass::text>("text", "text").readByCode(),
    };
    return table;
}
