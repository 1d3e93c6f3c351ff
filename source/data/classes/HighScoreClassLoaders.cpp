// The element grammars of the high-score and statistics data classes.
#include "data/classes/HighScoreClassLoaders.h"

#include "engine/ErrorReport.h"
#include "engine/Params.h"
#include "engine/Random.h"
#include "engine/Text.h"

// Both elements are accepted only directly under the root, each with its own attribute set.
void HighScoreScreenClassLoader::registerTagHandlers(TagTable& table) {
    static const FieldTable entryAttributes{known("name score")};
    static const FieldTable componentAttributes{known("name")};
    table.addOpenHandler("__root", "entry", &HighScoreScreenClassLoader::openEntry, entryAttributes);
    table.addOpenHandler("__root", "hidecomponent", &HighScoreScreenClassLoader::openHideComponent,
                         componentAttributes);
}

void HighScoreScreenClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    // The record's name is set from the item name before the other fields are read.
    m_typedItem->name = getItemName();
    HighScoreScreenClass::fields().read(*m_typedItem, attributes, {"HIGH SCORE SCREEN CLASS", &getItemName()});
}

bool HighScoreScreenClassLoader::openEntry(const engine::Params& attributes) {
    const std::string entryName = attributes.getString("name", "");
    // Drawn only when needed: a content file that gives every score leaves the stream alone.
    const int score = attributes.has("score") ? attributes.getInt("score", 0) : (engine::rand() % 1901) * 10 + 1000;
    if (entryName.empty()) {
        raiseDataError("NAMELESS ENTRY");
    }
    // push_front puts the most recent entry of a score first. The map orders the scores highest
    // first.
    m_typedItem->defaultEntries[score].push_front(entryName);
    return true;
}

bool HighScoreScreenClassLoader::openHideComponent(const engine::Params& attributes) {
    const std::string componentName = attributes.getString("name", "");
    if (componentName.empty()) {
        raiseDataError("NAMELESS HIDECOMPONENT");
    }
    // Order and duplicates are kept as written.
    m_typedItem->hiddenComponents.push_back(componentName);
    return true;
}

void GameStatsClassLoader::registerTagHandlers(TagTable& table) {
    static const FieldTable statAttributes{known("name type")};
    table.addOpenHandler("__root", "stat", &GameStatsClassLoader::openStat, statAttributes);
}

bool GameStatsClassLoader::openStat(const engine::Params& attributes) {
    const std::string statName = attributes.getString("name", "");
    // A nameless stat is skipped before its type is parsed, so its type text is never checked.
    if (statName.empty()) {
        return true;
    }
    // A repeated trimmed name replaces the earlier kind, so the last "stat" wins.
    m_typedItem->statKinds[engine::trim(statName)] = parseStatType(attributes.getString("type", ""));
    return true;
}

void GameStatsScreenClassLoader::registerTagHandlers(TagTable& table) {
    static const FieldTable numberAttributes{known("name statname1 statname2 operation")};
    static const FieldTable operandAttributes{known("statname1 statname2 operation")};
    // The attributes of "displaystat" are read with the DisplayStatDesc field table. "number",
    // "score" and "display" are accepted only inside a displaystat.
    table.addOpenHandler("__root", "displaystat", &GameStatsScreenClassLoader::openDisplayStat,
                         DisplayStatDesc::fields());
    table.addCloseHandler("displaystat", &GameStatsScreenClassLoader::closeDisplayStat);
    table.addOpenHandler("displaystat", "number", &GameStatsScreenClassLoader::openNumber, numberAttributes);
    table.addOpenHandler("displaystat", "score", &GameStatsScreenClassLoader::openScore, operandAttributes);
    table.addOpenHandler("displaystat", "display", &GameStatsScreenClassLoader::openDisplay, operandAttributes);
}

void GameStatsScreenClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    GameStatsScreenClass::fields().read(*m_typedItem, attributes, {"GAME STATS SCREEN CLASS", &getItemName()});
}

bool GameStatsScreenClassLoader::openDisplayStat(const engine::Params& attributes) {
    DisplayStatDesc stat;
    DisplayStatDesc::fields().read(stat, attributes, {"GAME STATS SCREEN CLASS", &getItemName(), " DISPLAYSTAT"});
    // A count without its own time runs at this speed, so there a speed of 0 or less could never count; a
    // count with a time of its own never reads the speed.
    if (!(stat.countTime > 0.0f) && !(stat.countSpeed > 0.0f)) {
        raiseDataError("DISPLAYSTAT %zu IN GAMESTATSSCREEN %s: countspeed %g MUST BE ABOVE 0 WHEN counttime IS NOT",
                       m_typedItem->displayStats.size() + 1, getItemName().c_str(),
                       static_cast<double>(stat.countSpeed));
    }
    m_typedItem->displayStats.push_back(stat);
    return true;
}

bool GameStatsScreenClassLoader::closeDisplayStat() {
    // The close handler runs after the children, so back() is this stat with all its numbers read.
    const std::string cycle = GameStatsScreenClass::findNumberCycle(m_typedItem->displayStats.back());
    if (!cycle.empty()) {
        raiseDataError("NUMBER \"%s\" OF DISPLAYSTAT %zu IN GAMESTATSSCREEN %s DEPENDS ON ITSELF", cycle.c_str(),
                       m_typedItem->displayStats.size(), getItemName().c_str());
    }
    return true;
}

bool GameStatsScreenClassLoader::openNumber(const engine::Params& attributes) {
    const std::string numberName = attributes.getString("name", "");
    if (numberName.empty()) {
        raiseDataError("NAMELESS NUMBER!");
    }
    readNumber(numberName, attributes);
    return true;
}

bool GameStatsScreenClassLoader::openScore(const engine::Params& attributes) {
    // "score" and "display" fill the reserved numbers "__score" and "__display".
    readNumber("__score", attributes);
    return true;
}

bool GameStatsScreenClassLoader::openDisplay(const engine::Params& attributes) {
    readNumber("__display", attributes);
    return true;
}

void GameStatsScreenClassLoader::readNumber(const std::string& name, const engine::Params& attributes) {
    // A repeated name overwrites the earlier number in place.
    StatNumberDesc& number = GameStatsScreenClass::numberEntry(m_typedItem->displayStats.back(), name);
    // A missing operand is empty and evaluates to 0, and a missing operation adds. For example, a
    // number with no attributes always gives 0.
    number.operand1 = attributes.getString("statname1", "");
    number.operand2 = attributes.getString("statname2", "");
    number.operation = &parseStatOperation(attributes.getString("operation", ""));
}
