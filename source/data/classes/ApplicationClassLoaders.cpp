// The element grammars of the application-level data classes.
#include "data/classes/ApplicationClassLoaders.h"

#include "data/BoundedAttributes.h"
#include "engine/ErrorReport.h"
#include "engine/Params.h"
#include "engine/Text.h"

#include <charconv>
#include <set>

TagTable VelmarisAppClassLoader::s_tagTable(&VelmarisAppClassLoader::registerTagHandlers);

VelmarisAppClassLoader::VelmarisAppClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* VelmarisAppClassLoader::create(DataSet* target) {
    return new VelmarisAppClassLoader(target);
}

void VelmarisAppClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandler("__root", "difficultymode", &VelmarisAppClassLoader::openDifficultyMode);
}

void VelmarisAppClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    VelmarisAppClass& app = *m_typedItem;
    app.lowPriorityTargetFps = attributes.getInt("lowprioritytargetfps", 10);
    app.targetFps = attributes.getInt("targetfps", 60);
    app.screenDimensions = attributes.getVector2i("screendimensions", engine::Vector2<int>(800, 600));
    app.vendorName = attributes.getString("vendorname", "");
    app.gameKey = attributes.getString("gamekey", "");
    app.gameTitle = attributes.getString("gametitle", "");
    app.appDataFolder = attributes.getString("appdatafolder", "");
    app.sceneClass = attributes.getString("sceneclass", "");
    app.mainMenuLayout = attributes.getString("mainmenulayout", "");
    app.optionsMenuLayout = attributes.getString("optionsmenulayout", "");
    app.userSelectLayout = attributes.getString("userselectlayout", "");
    app.userDeleteLayout = attributes.getString("userdeletelayout", "");
    app.userEntryLayout = attributes.getString("userentrylayout", "");
    app.loadingScreenLayout = attributes.getString("loadingscreenlayout", "");
    app.initialDataSet = attributes.getString("initialdataset", "");
    app.titleMusic = attributes.getString("titlemusic", "");
    app.highScoreMenuLayout = attributes.getString("highscoremenulayout", "");
    app.gameVersion = attributes.getString("gameversion", "1.0");
    app.gameBuild = attributes.getInt("gamebuild", 0);
    app.mainMenuFadeTime = readBoundedFloat(attributes, "mainmenufadetime", 1.0f, 0.01f, 10.0f, "APPOPTIONS");
    app.allowDebugActions = attributes.getBool("allowdebugactions", false);
    app.askNewGameLayout = attributes.getString("asknewgamelayout", "");
    app.quitConfirmDialog = attributes.getString("quitconfirmdialog", "");
    app.windowOverlayLayout = attributes.getString("windowoverlayout", "");
    app.defaultDifficultyMode = attributes.getString("defaultdifficultymode", "medium");
    app.buildName = attributes.getString("buildname", "");
}

bool VelmarisAppClassLoader::openDifficultyMode(const engine::Params& attributes) {
    const std::string zen = attributes.getString("zengamemgrclass", "");
    const std::string hero = attributes.getString("herogamemgrclass", "");
    const std::string mode = attributes.getString("name", "");
    if (mode.empty()) {
        raiseDataError("DIFFICULTY MODES NEED NAMES!");
    }
    m_typedItem->difficultyModes[mode] = {hero, zen};
    return true;
}

TagTable VelmarisGameMgrClassLoader::s_tagTable(&VelmarisGameMgrClassLoader::registerTagHandlers);

VelmarisGameMgrClassLoader::VelmarisGameMgrClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* VelmarisGameMgrClassLoader::create(DataSet* target) {
    return new VelmarisGameMgrClassLoader(target);
}

void VelmarisGameMgrClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandler("__root", "randomcoins", &VelmarisGameMgrClassLoader::openRandomCoins);
    table.addOpenHandler("randomcoins", "randcoin", &VelmarisGameMgrClassLoader::openRandCoin);
}

namespace {

// The value of a "continuesat" item: its leading decimal digits after an optional sign, 0 without.
int leadingInt(const std::string& text) {
    size_t pos = 0;
    while (pos < text.size() && engine::isCSpace(text[pos])) {
        ++pos;
    }
    if (pos < text.size() && text[pos] == '+') {
        ++pos;
    }
    int value = 0;
    std::from_chars(text.data() + pos, text.data() + text.size(), value);
    return value;
}

} // namespace

void VelmarisGameMgrClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    VelmarisGameMgrClass& game = *m_typedItem;
    game.continueThresholds.insert(10000);
    game.autoPauseOnBlur = true;
    game.tooltipsAllowed = true;
    game.hudClass = game.mapClass = game.journalClass = "std";
    game.growStarSpeedMult = 5.0f;
    std::string baseName;
    if (readBaseClass(attributes, baseName) == BaseClass::Missing) {
        raiseDataError("GAMEMGR CLASS %s CANNOT FIND BASE CLASS %s", getItemName().c_str(), baseName.c_str());
    }
    game.dataSet = attributes.getString("dataset", game.dataSet);
    game.autoPauseOnBlur = attributes.getBool("autopauseonblur", game.autoPauseOnBlur);
    game.tooltipsAllowed = attributes.getBool("tooltipsallowed", game.tooltipsAllowed);
    readListAttribute(game.splatFiles, attributes, "splatsfiles", false, false);
    game.hudClass = attributes.getString("hudclass", game.hudClass);
    game.mapClass = attributes.getString("mapclass", game.mapClass);
    game.journalClass = attributes.getString("journalclass", game.journalClass);
    game.growStarImage = attributes.getString("growstarimg", game.growStarImage);
    game.growStarEffect = attributes.getString("growstarfx", game.growStarEffect);
    game.growStarSound = attributes.getString("growstarsound", game.growStarSound);
    game.growStarSpeedMult = attributes.getFloat("growstarspeedmult", game.growStarSpeedMult);
    game.inGameMenuMusic = attributes.getString("ingamemenumusic", game.inGameMenuMusic);
    game.inGameMenuLayout = attributes.getString("ingamemenulayout", game.inGameMenuLayout);
    game.quitConfirmDialog = attributes.getString("ingamequitconfirmdialog", game.quitConfirmDialog);
    game.endGameConfirmDialog = attributes.getString("endgameconfirmdialog", game.endGameConfirmDialog);
    readOrderedListAttribute(game.chapterProgression, attributes, "chapterprogression");
    readOrderedListAttribute(game.bonusLevelProgression, attributes, "bonuslevelprogression");
    std::set<std::string> continues;
    if (readListAttribute(continues, attributes, "continuesat", true, true) > 0) {
        game.continueThresholds.clear();
        for (const std::string& item : continues) {
            game.continueThresholds.insert(leadingInt(item));
        }
    }
    readOrderedListAttribute(game.debugCellClasses, attributes, "debugcellclasses");
}

bool VelmarisGameMgrClassLoader::openRandomCoins(const engine::Params&) {
    m_typedItem->randomCoins.clear();
    m_typedItem->randomCoinsTotalWeight = 0.0f;
    return true;
}

bool VelmarisGameMgrClassLoader::openRandCoin(const engine::Params& attributes) {
    const std::string anim = attributes.getString("anim", "");
    const int value = attributes.getInt("value", 0);
    const float weight = attributes.getFloat("weight", 0.0f);
    if (anim.empty() || value <= 0 || !(weight > 0.0f)) {
        return true;
    }
    VelmarisGameMgrClass& game = *m_typedItem;
    const engine::Ref<VelmarisGameMgrClass::randcoin> coin(new VelmarisGameMgrClass::randcoin());
    coin->anim = anim;
    coin->value = value;
    game.randomCoinsTotalWeight += weight;
    game.randomCoins.push_back({coin, game.randomCoinsTotalWeight});
    return true;
}

TagTable GameModeClassLoader::s_tagTable(&GameModeClassLoader::registerTagHandlers);

GameModeClassLoader::GameModeClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* GameModeClassLoader::create(DataSet* target) {
    return new GameModeClassLoader(target);
}

void GameModeClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandler("__root", "diffmode", &GameModeClassLoader::openDiffMode);
}

void GameModeClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    m_typedItem->defaultDifficultyMode = attributes.getString("defaultdiffmode", "medium");
    m_typedItem->timedMode = attributes.getBool("timedmode", false);
}

bool GameModeClassLoader::openDiffMode(const engine::Params& attributes) {
    const std::string gameClass = attributes.getString("gameclass", "");
    const std::string modeName = attributes.getString("name", "");
    if (gameClass.empty() || modeName.empty()) {
        raiseDataError("EMPTY GAME CLASS OR DIFF MODE \"%s\", \"%s\"", gameClass.c_str(), modeName.c_str());
    }
    m_typedItem->difficultyModes[modeName] = gameClass;
    return true;
}

TagTable VelmarisDebugManagerClassLoader::s_tagTable(nullptr);

VelmarisDebugManagerClassLoader::VelmarisDebugManagerClassLoader(DataSet* target)
    : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* VelmarisDebugManagerClassLoader::create(DataSet* target) {
    return new VelmarisDebugManagerClassLoader(target);
}

void VelmarisDebugManagerClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    m_typedItem->sceneLayer = attributes.getString("scenelayer", "");
}

TagTable MouseCursorMgrClassLoader::s_tagTable(&MouseCursorMgrClassLoader::registerTagHandlers);

MouseCursorMgrClassLoader::MouseCursorMgrClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* MouseCursorMgrClassLoader::create(DataSet* target) {
    return new MouseCursorMgrClassLoader(target);
}

void MouseCursorMgrClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandler("__root", "cursor", &MouseCursorMgrClassLoader::openCursor);
}

bool MouseCursorMgrClassLoader::openCursor(const engine::Params& attributes) {
    MouseCursorDef cursor;
    cursor.resourceId = attributes.getInt("resourceid", 0);
    cursor.hardwareCursorImage = attributes.getString("hardwarecursorimg", "");
    cursor.transparentColor = attributes.getColor("transparentcolor", cursor.transparentColor);
    readListAttribute(cursor.viewModes, attributes, "viewmodes", false, true);
    if ((cursor.hardwareCursorImage.empty() && cursor.resourceId == 0) || cursor.viewModes.empty()) {
        raiseDataError("MOUSE CURSOR NEEDS A hardwarecursorimg OR A resourceid AND SOME viewmodes");
    }
    m_typedItem->cursors.push_back(std::move(cursor));
    return true;
}

TagTable VelmarisSoundClassLoader::s_tagTable(nullptr);

VelmarisSoundClassLoader::VelmarisSoundClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* VelmarisSoundClassLoader::create(DataSet* target) {
    return new VelmarisSoundClassLoader(target);
}

TagTable GameStringClassLoader::s_tagTable(nullptr);

GameStringClassLoader::GameStringClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* GameStringClassLoader::create(DataSet* target) {
    return new GameStringClassLoader(target);
}

void GameStringClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    m_typedItem->text = attributes.getString("text", "!!ERR:" + getNamespace() + getItemName());
}
