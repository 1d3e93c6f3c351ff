// The element grammars of the application-level data classes.
#include "data/classes/ApplicationClassLoaders.h"

TagTable VelmarisAppClassLoader::s_tagTable(&VelmarisAppClassLoader::registerTagHandlers);

VelmarisAppClassLoader::VelmarisAppClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* VelmarisAppClassLoader::create(DataSet* target) {
    return new VelmarisAppClassLoader(target);
}

void VelmarisAppClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandlers("__root", {"difficultymode"}, &VelmarisAppClassLoader::acceptElement);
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

TagTable MouseCursorMgrClassLoader::s_tagTable(&MouseCursorMgrClassLoader::registerTagHandlers);

MouseCursorMgrClassLoader::MouseCursorMgrClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* MouseCursorMgrClassLoader::create(DataSet* target) {
    return new MouseCursorMgrClassLoader(target);
}

void MouseCursorMgrClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandlers("__root", {"cursor"}, &MouseCursorMgrClassLoader::acceptElement);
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
