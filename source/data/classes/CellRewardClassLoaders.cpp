// The element grammars of the cell-reward data classes.
#include "data/classes/CellRewardClassLoaders.h"

TagTable CellRewardClassLoader::s_tagTable(&CellRewardClassLoader::registerTagHandlers);

CellRewardClassLoader::CellRewardClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* CellRewardClassLoader::create(DataSet* target) {
    return new CellRewardClassLoader(target);
}

void CellRewardClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandlers("__root", {"layers"}, &CellRewardClassLoader::acceptElement);
    table.addOpenHandlers("layers", {"layer"}, &CellRewardClassLoader::acceptElement);
    table.addOpenHandlers("prepareactions", {"action"}, &CellRewardClassLoader::acceptElement);
    table.addOpenHandlers("giveactions", {"action"}, &CellRewardClassLoader::acceptElement);
    table.addContainers("__root", {"prepareactions", "giveactions"});
}

TagTable CellRewardSequenceClassLoader::s_tagTable(nullptr);

CellRewardSequenceClassLoader::CellRewardSequenceClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* CellRewardSequenceClassLoader::create(DataSet* target) {
    return new CellRewardSequenceClassLoader(target);
}

TagTable CellRewardRandomClassLoader::s_tagTable(&CellRewardRandomClassLoader::registerTagHandlers);

CellRewardRandomClassLoader::CellRewardRandomClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* CellRewardRandomClassLoader::create(DataSet* target) {
    return new CellRewardRandomClassLoader(target);
}

void CellRewardRandomClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandlers("__root", {"reward"}, &CellRewardRandomClassLoader::acceptElement);
}
