// The element grammars of the application-level data classes.
#include "data/classes/ApplicationClassLoaders.h"

#include "engine/ErrorReport.h"
#include "engine/Params.h"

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
    table.addOpenHandlers("__root", {"randomcoins"}, &VelmarisGameMgrClassLoader::acceptElement);
    table.addOpenHandlers("randomcoins", {"randcoin"}, &VelmarisGameMgrClassLoader::acceptElement);
}

TagTable GameModeClassLoader::s_tagTable(&GameModeClassLoader::registerTagHandlers);

GameModeClassLoader::GameModeClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* GameModeClassLoader::create(DataSet* target) {
    return new GameModeClassLoader(target);
}

void GameModeClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandlers("__root", {"diffmode"}, &GameModeClassLoader::acceptElement);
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
