// The class loaders of the application-level data classes. Each registers its class's element grammar; the elements
// whose content the class reads get their readers with the records' fields.
#pragma once

#include "data/DataItemLoader.h"
#include "data/classes/ApplicationClasses.h"

// "appoptions"
class VelmarisAppClassLoader : public RecordLoader<VelmarisAppClass, VelmarisAppClassLoader> {
public:
    using RecordLoader::RecordLoader;
    static void registerTagHandlers(TagTable& table);

    // The table's attributes.
    void readItemAttributes(const engine::Params& attributes) override;

private:
    // "difficultymode": the named mode's (hero, zen) game-manager classes; a mode needs a name.
    bool openDifficultyMode(const engine::Params& attributes);
};

// "gameoptions"
class VelmarisGameMgrClassLoader : public RecordLoader<VelmarisGameMgrClass, VelmarisGameMgrClassLoader> {
public:
    using RecordLoader::RecordLoader;
    static void registerTagHandlers(TagTable& table);

    // "baseclass", then the table's attributes over the current values; "splatsfiles" adds
    // to the inherited files.
    void readItemAttributes(const engine::Params& attributes) override;

private:
    // "randomcoins": drops the coins taken over from the base.
    bool openRandomCoins(const engine::Params& attributes);
    // "randcoin": kept only with an animation, a positive value and a positive weight.
    bool openRandCoin(const engine::Params& attributes);
};

// "gamemode"
class GameModeClassLoader : public RecordLoader<GameModeClass, GameModeClassLoader> {
public:
    using RecordLoader::RecordLoader;
    static void registerTagHandlers(TagTable& table);

    // "defaultdiffmode", "timedmode".
    void readItemAttributes(const engine::Params& attributes) override;

private:
    // "diffmode": needs both a name and a game class.
    bool openDiffMode(const engine::Params& attributes);
};

// "mousecursormgr"
class MouseCursorMgrClassLoader : public RecordLoader<MouseCursorMgrClass, MouseCursorMgrClassLoader> {
public:
    using RecordLoader::RecordLoader;
    static void registerTagHandlers(TagTable& table);

private:
    // "cursor": appended in document order; it needs an image or a resource, and a view mode.
    bool openCursor(const engine::Params& attributes);
};

// "gamestring"
class GameStringClassLoader : public RecordLoader<GameStringClass, GameStringClassLoader> {
public:
    using RecordLoader::RecordLoader;

    // "text", by default "!!ERR:" with the namespace prefix and the name, so a missing text shows
    // which string lacks it.
    void readItemAttributes(const engine::Params& attributes) override;
};
