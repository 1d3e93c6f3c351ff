// The element grammars of the cell-reward data classes.
#include "data/classes/CellRewardClassLoaders.h"

#include "data/BoundedAttributes.h"
#include "data/ElementReaders.h"
#include "data/PrintLog.h"
#include "engine/ErrorReport.h"

#include <cmath>

TagTable CellRewardClassLoader::s_tagTable(&CellRewardClassLoader::registerTagHandlers);

CellRewardClassLoader::CellRewardClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* CellRewardClassLoader::create(DataSet* target) {
    return new CellRewardClassLoader(target);
}

void CellRewardClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandler("__root", "layers", &CellRewardClassLoader::onLayers, CellLayerReader::layersAttributes());
    table.addOpenHandler("layers", "layer", &CellRewardClassLoader::onLayer, CellImageLayerDesc::fields());
    // Every attribute of an action is one of its parameters.
    table.addOpenHandler("prepareactions", "action", &CellRewardClassLoader::onPrepareAction, TagTable::kAnyAttributes);
    table.addOpenHandler("giveactions", "action", &CellRewardClassLoader::onGiveAction, TagTable::kAnyAttributes);
    table.addContainers("__root", {"prepareactions", "giveactions"});
}

void CellRewardClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    m_layers.reset();
    std::string baseName;
    if (readBaseClass(attributes, baseName) == BaseClass::Missing) {
        raiseDataError("CELLREWARD CLASS %s CANNOT FIND BASE CLASS %s", getItemName().c_str(), baseName.c_str());
    }
    CellRewardClass& reward = *m_typedItem;
    CellRewardClass::fields().read(reward, attributes, {"CELLREWARD CLASS", &getItemName()});
    const bool clearStats = attributes.getBool("clearstats", true);
    readListAttribute(reward.gameStats, attributes, "gamestats", clearStats, true);
}

bool CellRewardClassLoader::onLayers(const engine::Params& attributes) {
    m_layers.onLayers(attributes, m_typedItem->layerOrder, m_typedItem->layerDescs);
    return true;
}

bool CellRewardClassLoader::onLayer(const engine::Params& attributes) {
    m_layers.onLayer(attributes, m_typedItem->layerOrder, m_typedItem->layerDescs, "CELLREWARD CLASS", getItemName());
    return true;
}

// The delay counts even without an action: it prolongs the phase.
void CellRewardClassLoader::addAction(std::set<float>& delays, std::map<float, CellRewardClass::ActionSet>& actions,
                                      const engine::Params& attributes) {
    const float delay = attributes.getFloat("delay", 0.0f);
    delays.insert(delay);
    engine::Ref<CellRewardActionClass> action(new CellRewardActionClass());
    action->action = attributes.getString("action", "");
    action->parameters = attributes;
    if (!action->action.empty()) {
        actions[delay].insert(action);
    }
}

bool CellRewardClassLoader::onPrepareAction(const engine::Params& attributes) {
    addAction(m_typedItem->prepareDelays, m_typedItem->prepareActions, attributes);
    return true;
}

bool CellRewardClassLoader::onGiveAction(const engine::Params& attributes) {
    addAction(m_typedItem->giveDelays, m_typedItem->giveActions, attributes);
    return true;
}

TagTable CellRewardSequenceClassLoader::s_tagTable(nullptr);

CellRewardSequenceClassLoader::CellRewardSequenceClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* CellRewardSequenceClassLoader::create(DataSet* target) {
    return new CellRewardSequenceClassLoader(target);
}

void CellRewardSequenceClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    CellRewardSequenceClass& sequence = *m_typedItem;
    const RecordOwner owner{"CELLREWARDSEQUENCE", &getItemName()};
    CellRewardSequenceClass::fields().read(sequence, attributes, owner);
    const std::string what = owner.describe();
    sequence.size = readBoundedInt(attributes, "size", static_cast<int>(sequence.sequence.size()), 0,
                                   CellRewardSequenceClass::kMaxSequenceSize, what);
    if (sequence.size > 0 && sequence.sequence.empty()) {
        raiseDataError("%s: size %d NEEDS A NON-EMPTY sequence", what.c_str(), sequence.size);
    }
    if (!std::isfinite(sequence.prepareStep) || !(sequence.prepareStep > 0.0f)) {
        raiseDataError("%s: preparetimestep %g MUST BE ABOVE 0", what.c_str(),
                       static_cast<double>(sequence.prepareStep));
    }
}

TagTable CellRewardRandomClassLoader::s_tagTable(&CellRewardRandomClassLoader::registerTagHandlers);

CellRewardRandomClassLoader::CellRewardRandomClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* CellRewardRandomClassLoader::create(DataSet* target) {
    return new CellRewardRandomClassLoader(target);
}

void CellRewardRandomClassLoader::registerTagHandlers(TagTable& table) {
    static const FieldTable rewardAttributes{known("name weight")};
    table.addOpenHandler("__root", "reward", &CellRewardRandomClassLoader::onReward, rewardAttributes);
}

bool CellRewardRandomClassLoader::onReward(const engine::Params& attributes) {
    const float weight = attributes.getFloat("weight", 1.0f);
    const std::string name = attributes.getString("name", "");
    if (name.empty()) {
        return true;
    }
    if (!std::isfinite(weight) || !(weight > 0.0f)) {
        printLog("Cell reward random %s: dropped the reward %s whose weight %g is not above 0", getItemName().c_str(),
                 name.c_str(), static_cast<double>(weight));
        return true;
    }
    m_typedItem->choices.add(name, weight);
    return true;
}
