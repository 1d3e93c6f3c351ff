// The class loaders of the cell-reward data classes. Each registers its class's element grammar; the elements
// whose content the class reads get their readers with the records' fields.
#pragma once

#include "data/DataItemLoader.h"
#include "data/classes/CellRewardClasses.h"

// "cellreward"
class CellRewardClassLoader : public DataItemLoader<CellRewardClass> {
public:
    explicit CellRewardClassLoader(DataSet* target);
    static AbstractDataItemLoader* create(DataSet* target);

private:
    static void registerTagHandlers(TagTable& table);
    static TagTable s_tagTable;
};

// "cellrewardsequence"
class CellRewardSequenceClassLoader : public DataItemLoader<CellRewardSequenceClass> {
public:
    explicit CellRewardSequenceClassLoader(DataSet* target);
    static AbstractDataItemLoader* create(DataSet* target);

private:
    static TagTable s_tagTable;
};

// "cellrewardrandom"
class CellRewardRandomClassLoader : public DataItemLoader<CellRewardRandomClass> {
public:
    explicit CellRewardRandomClassLoader(DataSet* target);
    static AbstractDataItemLoader* create(DataSet* target);

private:
    static void registerTagHandlers(TagTable& table);
    static TagTable s_tagTable;
};
