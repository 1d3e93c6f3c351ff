// The element grammars of the application-level data classes.
#include "data/classes/ApplicationClassLoaders.h"

#include "engine/ErrorReport.h"
#include "engine/Params.h"
#include "engine/Text.h"

#include <charconv>
#include <set>

// Registers only "difficultymode" under the root; its three attributes are read by
// openDifficultyMode, not by the record's field table.
void VelmarisAppClassLoader::registerTagHandlers(TagTable& table) {
    static const FieldTable modeAttributes{known("name herogamemgrclass zengamemgrclass")};
    table.addOpenHandler("__root", "difficultymode", &VelmarisAppClassLoader::openDifficultyMode, modeAttributes);
}

// Runs the common item reading first, then lets the field table fill the record from the same
// attributes; the context pair names the item in any data error it raises.
void VelmarisAppClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    VelmarisAppClass::fields().read(*m_typedItem, attributes, {"APP CLASS", &getItemName()});
}

bool VelmarisAppClassLoader::openDifficultyMode(const engine::Params& attributes) {
    const std::string zen = attributes.getString("zengamemgrclass", "");
    const std::string hero = attributes.getString("herogamemgrclass", "");
    const std::string mode = attributes.getString("name", "");
    if (mode.empty()) {
        raiseDataError("DIFFICULTY MODES NEED NAMES!");
    }
    // A mode named twice keeps the later pair; either class may be empty, since only the name is
    // required.
    m_typedItem->difficultyModes[mode] = {hero, zen};
    return true;
}

// "randcoin" counts only inside "randomcoins", so a coin written directly under the root has no
// handler here.
void VelmarisGameMgrClassLoader::registerTagHandlers(TagTable& table) {
    static const FieldTable coinAttributes{known("anim value weight")};
    table.addOpenHandler("__root", "randomcoins", &VelmarisGameMgrClassLoader::openRandomCoins, noAttributes());
    table.addOpenHandler("randomcoins", "randcoin", &VelmarisGameMgrClassLoader::openRandCoin, coinAttributes);
}

namespace {

// The value of a "continuesat" item: its leading decimal digits after an optional sign, 0 without.
int leadingInt(const std::string& text) {
    // Skips leading C whitespace so " 500" reads as 500.
    size_t pos = 0;
    while (pos < text.size() && engine::isCSpace(text[pos])) {
        ++pos;
    }
    // std::from_chars takes a leading '-' but not a '+', so the plus is stepped over here: "+750"
    // reads as 750 and "-3" as -3.
    if (pos < text.size() && text[pos] == '+') {
        ++pos;
    }
    int value = 0;
    // On a parse failure from_chars leaves value untouched, so "abc" gives 0; trailing text after
    // the digits, as in "500pts", is ignored.
    std::from_chars(text.data() + pos, text.data() + text.size(), value);
    return value;
}

} // namespace

void VelmarisGameMgrClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    VelmarisGameMgrClass& game = *m_typedItem;
    std::string baseName;
    // The base must be resolved before the field table reads, so that this element's attributes
    // land over the inherited values.
    if (readBaseClass(attributes, baseName) == BaseClass::Missing) {
        raiseDataError("GAMEMGR CLASS %s CANNOT FIND BASE CLASS %s", getItemName().c_str(), baseName.c_str());
    }
    VelmarisGameMgrClass::fields().read(game, attributes, {"GAMEMGR CLASS", &getItemName()});
    std::set<std::string> continues;
    // Inherited thresholds, 10000 by default, are replaced only when the attribute yields at least
    // one item; the string set orders by text, but inserting into the int set sorts numerically,
    // so "2000, 500" becomes {500, 2000}.
    if (readListAttribute(continues, attributes, "continuesat", true, true) > 0) {
        game.continueThresholds.clear();
        for (const std::string& item : continues) {
            game.continueThresholds.insert(leadingInt(item));
        }
    }
}

// Clears the inherited coins together with their total, so the cumulative weights of the new
// children start again at 0.
bool VelmarisGameMgrClassLoader::openRandomCoins(const engine::Params&) {
    m_typedItem->randomCoins.clear();
    m_typedItem->randomCoinsTotalWeight = 0.0f;
    return true;
}

bool VelmarisGameMgrClassLoader::openRandCoin(const engine::Params& attributes) {
    const std::string anim = attributes.getString("anim", "");
    const int value = attributes.getInt("value", 0);
    const float weight = attributes.getFloat("weight", 0.0f);
    // The negated comparison also turns away a NaN weight; an ignored coin is skipped without an
    // error.
    if (anim.empty() || value <= 0 || !(weight > 0.0f)) {
        return true;
    }
    VelmarisGameMgrClass& game = *m_typedItem;
    const engine::Ref<VelmarisGameMgrClass::randcoin> coin(new VelmarisGameMgrClass::randcoin());
    coin->anim = anim;
    coin->value = value;
    // Each entry stores the running total: weights 2 and 3 give totals 2 and 5, so a draw in 0..5
    // picks the first coin whose total is not below it.
    game.randomCoinsTotalWeight += weight;
    game.randomCoins.push_back({coin, game.randomCoinsTotalWeight});
    return true;
}

void GameModeClassLoader::registerTagHandlers(TagTable& table) {
    static const FieldTable modeAttributes{known("name gameclass")};
    table.addOpenHandler("__root", "diffmode", &GameModeClassLoader::openDiffMode, modeAttributes);
}

void GameModeClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    GameModeClass::fields().read(*m_typedItem, attributes, {"GAME MODE CLASS", &getItemName()});
}

// Both attributes are required; a later mode of the same name replaces the earlier class.
bool GameModeClassLoader::openDiffMode(const engine::Params& attributes) {
    const std::string gameClass = attributes.getString("gameclass", "");
    const std::string modeName = attributes.getString("name", "");
    if (gameClass.empty() || modeName.empty()) {
        raiseDataError("EMPTY GAME CLASS OR DIFF MODE \"%s\", \"%s\"", gameClass.c_str(), modeName.c_str());
    }
    m_typedItem->difficultyModes[modeName] = gameClass;
    return true;
}

void MouseCursorMgrClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandler("__root", "cursor", &MouseCursorMgrClassLoader::openCursor, MouseCursorDef::fields());
}

// Each "cursor" is read into a fresh MouseCursorDef, so it starts from the table defaults, not
// from the cursor before it.
bool MouseCursorMgrClassLoader::openCursor(const engine::Params& attributes) {
    MouseCursorDef cursor;
    MouseCursorDef::fields().read(cursor, attributes, {"MOUSE CURSOR MANAGER", &getItemName()});
    // A cursor needs some source, either an image name or a non-zero resource id, and at least one
    // view mode.
    if ((cursor.hardwareCursorImage.empty() && cursor.resourceId == 0) || cursor.viewModes.empty()) {
        raiseDataError("MOUSE CURSOR NEEDS A hardwarecursorimg OR A resourceid AND SOME viewmodes");
    }
    m_typedItem->cursors.push_back(std::move(cursor));
    return true;
}

// The text is set here rather than by the field table, because its default depends on the item's
// namespace and name.
void GameStringClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    // The stand-in text is put together only when it is needed.
    m_typedItem->text = attributes.has("text") ? attributes.getString("text", "")
                                               : "!!ERR:" + getNamespace() + getItemName();
}
