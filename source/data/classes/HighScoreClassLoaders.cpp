// The element grammars of the high-score and statistics data classes.
#include "data/classes/HighScoreClassLoaders.h"

TagTable HighScoreScreenClassLoader::s_tagTable(&HighScoreScreenClassLoader::registerTagHandlers);

HighScoreScreenClassLoader::HighScoreScreenClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* HighScoreScreenClassLoader::create(DataSet* target) {
    return new HighScoreScreenClassLoader(target);
}

void HighScoreScreenClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandlers("__root", {"entry", "hidecomponent"}, &HighScoreScreenClassLoader::acceptElement);
}

TagTable GameStatsClassLoader::s_tagTable(&GameStatsClassLoader::registerTagHandlers);

GameStatsClassLoader::GameStatsClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* GameStatsClassLoader::create(DataSet* target) {
    return new GameStatsClassLoader(target);
}

void GameStatsClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandlers("__root", {"stat"}, &GameStatsClassLoader::acceptElement);
}

TagTable GameStatsScreenClassLoader::s_tagTable(&GameStatsScreenClassLoader::registerTagHandlers);

GameStatsScreenClassLoader::GameStatsScreenClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* GameStatsScreenClassLoader::create(DataSet* target) {
    return new GameStatsScreenClassLoader(target);
}

void GameStatsScreenClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandlers("__root", {"displaystat"}, &GameStatsScreenClassLoader::acceptElement);
    table.addOpenHandlers("displaystat", {"number", "score", "display"}, &GameStatsScreenClassLoader::acceptElement);
}
