// The class loaders of the board, cell, path and unlock-processor data classes. Each registers its class's element
// grammar; the elements whose content the class reads get their readers with the records' fields.
#pragma once

#include "data/DataItemLoader.h"
#include "data/classes/BoardClasses.h"

// "board"
class GameboardClassLoader : public DataItemLoader<GameboardClass> {
public:
    explicit GameboardClassLoader(DataSet* target);
    static AbstractDataItemLoader* create(DataSet* target);

private:
    static void registerTagHandlers(TagTable& table);
    static TagTable s_tagTable;
};

// "cellclass"
class CellClassLoader : public DataItemLoader<CellClass> {
public:
    explicit CellClassLoader(DataSet* target);
    static AbstractDataItemLoader* create(DataSet* target);

private:
    static void registerTagHandlers(TagTable& table);
    static TagTable s_tagTable;
};

// "pathclass"
class PathClassLoader : public DataItemLoader<PathClass> {
public:
    explicit PathClassLoader(DataSet* target);
    static AbstractDataItemLoader* create(DataSet* target);

private:
    static TagTable s_tagTable;
};

// "pathimageclass"
class PathImageClassLoader : public DataItemLoader<PathImageClass> {
public:
    explicit PathImageClassLoader(DataSet* target);
    static AbstractDataItemLoader* create(DataSet* target);

private:
    static void registerTagHandlers(TagTable& table);
    static TagTable s_tagTable;
};

// "unlockprocessor"
class UnlockProcessorClassLoader : public DataItemLoader<UnlockProcessorClass> {
public:
    explicit UnlockProcessorClassLoader(DataSet* target);
    static AbstractDataItemLoader* create(DataSet* target);

private:
    static void registerTagHandlers(TagTable& table);
    static TagTable s_tagTable;
};
