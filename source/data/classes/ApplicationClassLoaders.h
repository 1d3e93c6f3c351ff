// The class loaders of the application-level data classes. Each registers its class's element grammar; the elements
// whose content the class reads get their readers with the records' fields.
#pragma once

#include "data/DataItemLoader.h"
#include "data/classes/ApplicationClasses.h"

// "appoptions"
class VelmarisAppClassLoader : public DataItemLoader<VelmarisAppClass> {
public:
    explicit VelmarisAppClassLoader(DataSet* target);
    static AbstractDataItemLoader* create(DataSet* target);

private:
    static void registerTagHandlers(TagTable& table);
    static TagTable s_tagTable;
};

// "gameoptions"
class VelmarisGameMgrClassLoader : public DataItemLoader<VelmarisGameMgrClass> {
public:
    explicit VelmarisGameMgrClassLoader(DataSet* target);
    static AbstractDataItemLoader* create(DataSet* target);

private:
    static void registerTagHandlers(TagTable& table);
    static TagTable s_tagTable;
};

// "gamemode"
class GameModeClassLoader : public DataItemLoader<GameModeClass> {
public:
    explicit GameModeClassLoader(DataSet* target);
    static AbstractDataItemLoader* create(DataSet* target);

private:
    static void registerTagHandlers(TagTable& table);
    static TagTable s_tagTable;
};

// "debugmanager"
class VelmarisDebugManagerClassLoader : public DataItemLoader<VelmarisDebugManagerClass> {
public:
    explicit VelmarisDebugManagerClassLoader(DataSet* target);
    static AbstractDataItemLoader* create(DataSet* target);

private:
    static TagTable s_tagTable;
};

// "mousecursormgr"
class MouseCursorMgrClassLoader : public DataItemLoader<MouseCursorMgrClass> {
public:
    explicit MouseCursorMgrClassLoader(DataSet* target);
    static AbstractDataItemLoader* create(DataSet* target);

private:
    static void registerTagHandlers(TagTable& table);
    static TagTable s_tagTable;
};

// "sound"
class VelmarisSoundClassLoader : public DataItemLoader<VelmarisSoundClass> {
public:
    explicit VelmarisSoundClassLoader(DataSet* target);
    static AbstractDataItemLoader* create(DataSet* target);

private:
    static TagTable s_tagTable;
};

// "gamestring"
class GameStringClassLoader : public DataItemLoader<GameStringClass> {
public:
    explicit GameStringClassLoader(DataSet* target);
    static AbstractDataItemLoader* create(DataSet* target);

private:
    static TagTable s_tagTable;
};
