// The field listings of the application-level records.
#include "data/classes/ApplicationClasses.h"

void VelmarisAppClass::writeFields(FieldWriter& out) const {
    out.field("lowPriorityTargetFps", lowPriorityTargetFps);
    out.field("targetFps", targetFps);
    out.field("screenDimensions", screenDimensions);
    out.field("vendorName", vendorName);
    out.field("gameKey", gameKey);
    out.field("gameTitle", gameTitle);
    out.field("appDataFolder", appDataFolder);
    out.field("sceneClass", sceneClass);
    out.field("mainMenuLayout", mainMenuLayout);
    out.field("optionsMenuLayout", optionsMenuLayout);
    out.field("userSelectLayout", userSelectLayout);
    out.field("userDeleteLayout", userDeleteLayout);
    out.field("userEntryLayout", userEntryLayout);
    out.field("loadingScreenLayout", loadingScreenLayout);
    out.field("initialDataSet", initialDataSet);
    out.field("titleMusic", titleMusic);
    out.field("highScoreMenuLayout", highScoreMenuLayout);
    out.field("buildName", buildName);
    out.field("gameVersion", gameVersion);
    out.field("gameBuild", gameBuild);
    out.field("mainMenuFadeTime", mainMenuFadeTime);
    out.field("allowDebugActions", allowDebugActions);
    out.field("askNewGameLayout", askNewGameLayout);
    out.field("quitConfirmDialog", quitConfirmDialog);
    out.field("windowOverlayLayout", windowOverlayLayout);
    out.field("defaultDifficultyMode", defaultDifficultyMode);
    out.beginGroup("difficultyModes");
    for (const auto& [mode, classes] : difficultyModes) {
        out.beginGroup(FieldWriter::quote(mode));
        out.field("hero", classes.first);
        out.field("zen", classes.second);
        out.endGroup();
    }
    out.endGroup();
}

void VelmarisDebugManagerClass::writeFields(FieldWriter& out) const {
    out.field("sceneLayer", sceneLayer);
}

void MouseCursorMgrClass::writeFields(FieldWriter& out) const {
    out.beginGroup("cursors");
    for (const MouseCursorDef& cursor : cursors) {
        out.beginGroup("cursor");
        out.field("resourceId", cursor.resourceId);
        out.field("hardwareCursorImage", cursor.hardwareCursorImage);
        out.field("transparentColor", cursor.transparentColor);
        out.field("viewModes", cursor.viewModes);
        out.endGroup();
    }
    out.endGroup();
}

void GameStringClass::writeFields(FieldWriter& out) const {
    out.field("text", text);
}

void VelmarisGameMgrClass::writeFields(FieldWriter& out) const {
    out.field("dataSet", dataSet);
    out.field("chapterProgression", chapterProgression);
    out.field("bonusLevelProgression", bonusLevelProgression);
    out.field("autoPauseOnBlur", autoPauseOnBlur);
    out.field("tooltipsAllowed", tooltipsAllowed);
    out.field("splatFiles", splatFiles);
    out.field("hudClass", hudClass);
    out.field("mapClass", mapClass);
    out.field("journalClass", journalClass);
    out.field("growStarImage", growStarImage);
    out.field("growStarEffect", growStarEffect);
    out.field("growStarSound", growStarSound);
    out.field("growStarSpeedMult", growStarSpeedMult);
    std::string thresholds;
    for (const int threshold : continueThresholds) {
        thresholds += (thresholds.empty() ? "" : ", ") + std::to_string(threshold);
    }
    out.line("continueThresholds = [" + thresholds + "]");
    out.field("inGameMenuMusic", inGameMenuMusic);
    out.field("inGameMenuLayout", inGameMenuLayout);
    out.field("quitConfirmDialog", quitConfirmDialog);
    out.field("endGameConfirmDialog", endGameConfirmDialog);
    out.beginGroup("randomCoins");
    for (const RandomCoinEntry& entry : randomCoins) {
        out.beginGroup("coin");
        out.field("anim", entry.coin->anim);
        out.field("value", entry.coin->value);
        out.field("totalWeight", entry.totalWeight);
        out.endGroup();
    }
    out.endGroup();
    out.field("randomCoinsTotalWeight", randomCoinsTotalWeight);
    out.field("debugCellClasses", debugCellClasses);
}

void GameModeClass::writeFields(FieldWriter& out) const {
    out.beginGroup("difficultyModes");
    for (const auto& [mode, gameClass] : difficultyModes) {
        out.field(FieldWriter::quote(mode).c_str(), gameClass);
    }
    out.endGroup();
    out.field("defaultDifficultyMode", defaultDifficultyMode);
    out.field("timedMode", timedMode);
}
