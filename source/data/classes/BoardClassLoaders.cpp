// The element grammars of the board, cell, path and unlock-processor data classes.
#include "data/classes/BoardClassLoaders.h"

TagTable GameboardClassLoader::s_tagTable(&GameboardClassLoader::registerTagHandlers);

GameboardClassLoader::GameboardClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* GameboardClassLoader::create(DataSet* target) {
    return new GameboardClassLoader(target);
}

void GameboardClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandlers("__root", {"cellspawningpool", "pathidpool", "potprops"},
                          &GameboardClassLoader::acceptElement);
    table.addOpenHandlers("layout", {"vspanclass", "vspan", "pot"}, &GameboardClassLoader::acceptElement);
    table.addOpenHandlers("vspanclass", {"pot"}, &GameboardClassLoader::acceptElement);
    table.addContainers("__root", {"layout"});
    table.addCloseHandlers({"vspanclass"}, &GameboardClassLoader::acceptClose);
}

TagTable CellClassLoader::s_tagTable(&CellClassLoader::registerTagHandlers);

CellClassLoader::CellClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* CellClassLoader::create(DataSet* target) {
    return new CellClassLoader(target);
}

void CellClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandlers("__root", {"layers"}, &CellClassLoader::acceptElement);
    table.addOpenHandlers("layers", {"layer"}, &CellClassLoader::acceptElement);
    table.addOpenHandlers("randomitems", {"item"}, &CellClassLoader::acceptElement);
    table.addOpenHandlers("energizemap", {"energizeparms"}, &CellClassLoader::acceptElement);
    table.addOpenHandlers("energizeparms", {"addrandomitems"}, &CellClassLoader::acceptElement);
    table.addOpenHandlers("addrandomitems", {"item"}, &CellClassLoader::acceptElement);
    table.addOpenHandlers("sounds", {"soundevent", "soundloop"}, &CellClassLoader::acceptElement);
    table.addContainers("__root", {"randomitems", "energizemap", "sounds"});
}

TagTable PathClassLoader::s_tagTable(nullptr);

PathClassLoader::PathClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* PathClassLoader::create(DataSet* target) {
    return new PathClassLoader(target);
}

TagTable PathImageClassLoader::s_tagTable(&PathImageClassLoader::registerTagHandlers);

PathImageClassLoader::PathImageClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* PathImageClassLoader::create(DataSet* target) {
    return new PathImageClassLoader(target);
}

void PathImageClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandlers("__root", {"endpoint", "connection"}, &PathImageClassLoader::acceptElement);
}

TagTable UnlockProcessorClassLoader::s_tagTable(&UnlockProcessorClassLoader::registerTagHandlers);

UnlockProcessorClassLoader::UnlockProcessorClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* UnlockProcessorClassLoader::create(DataSet* target) {
    return new UnlockProcessorClassLoader(target);
}

void UnlockProcessorClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandlers("__root", {"tageventmap", "sparkles", "midascomboemotes"},
                          &UnlockProcessorClassLoader::acceptElement);
    table.addOpenHandlers("endpointbonuses", {"endpointbonus"}, &UnlockProcessorClassLoader::acceptElement);
    table.addOpenHandlers("tageventmap", {"tagevent"}, &UnlockProcessorClassLoader::acceptElement);
    table.addOpenHandlers("sparkles", {"sparkle"}, &UnlockProcessorClassLoader::acceptElement);
    table.addOpenHandlers("midascomboemotes", {"comboemote"}, &UnlockProcessorClassLoader::acceptElement);
    table.addOpenHandlers("comboemote", {"trigger"}, &UnlockProcessorClassLoader::acceptElement);
    table.addOpenHandlers("trigger", {"req"}, &UnlockProcessorClassLoader::acceptElement);
    table.addOpenHandlers("lengthpopsoundmap", {"item"}, &UnlockProcessorClassLoader::acceptElement);
    table.addContainers("__root", {"endpointbonuses", "lengthpopsoundmap"});
    table.addCloseHandlers({"trigger"}, &UnlockProcessorClassLoader::acceptClose);
}
