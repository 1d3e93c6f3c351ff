// The element grammars of the high-score and statistics data classes.
#include "data/classes/HighScoreClassLoaders.h"

#include "engine/ErrorReport.h"
#include "engine/Params.h"
#include "engine/Random.h"

TagTable HighScoreScreenClassLoader::s_tagTable(&HighScoreScreenClassLoader::registerTagHandlers);

HighScoreScreenClassLoader::HighScoreScreenClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* HighScoreScreenClassLoader::create(DataSet* target) {
    return new HighScoreScreenClassLoader(target);
}

void HighScoreScreenClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandler("__root", "entry", &HighScoreScreenClassLoader::openEntry);
    table.addOpenHandler("__root", "hidecomponent", &HighScoreScreenClassLoader::openHideComponent);
}

void HighScoreScreenClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    m_typedItem->name = getItemName();
    m_typedItem->layout = attributes.getString("layout", "");
    m_typedItem->maxEntries = attributes.getInt("maxentries", 12);
}

bool HighScoreScreenClassLoader::openEntry(const engine::Params& attributes) {
    const std::string entryName = attributes.getString("name", "");
    // Drawn only when needed: a content file that gives every score leaves the stream alone.
    const int score = attributes.has("score") ? attributes.getInt("score", 0) : (engine::rand() % 1901) * 10 + 1000;
    if (entryName.empty()) {
        raiseDataError("NAMELESS ENTRY");
    }
    m_typedItem->defaultEntries[score].push_front(entryName);
    return true;
}

bool HighScoreScreenClassLoader::openHideComponent(const engine::Params& attributes) {
    const std::string componentName = attributes.getString("name", "");
    if (componentName.empty()) {
        raiseDataError("NAMELESS HIDECOMPONENT");
    }
    m_typedItem->hiddenComponents.push_back(componentName);
    return true;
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
