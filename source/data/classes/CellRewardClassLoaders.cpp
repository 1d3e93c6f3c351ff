// The element grammars of the cell-reward data classes.
#include "data/classes/CellRewardClassLoaders.h"

#include "data/BoundedAttributes.h"
#include "data/ElementReaders.h"
#include "data/PrintLog.h"
#include "engine/ErrorReport.h"

#include <cmath>

namespace {

// A sequence starts one reward per step with its own layers: the bound keeps a cell from starting thousands.
constexpr int kMaxSequenceSize = 64;

} // namespace

TagTable CellRewardClassLoader::s_tagTable(&CellRewardClassLoader::registerTagHandlers);

CellRewardClassLoader::CellRewardClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* CellRewardClassLoader::create(DataSet* target) {
    return new CellRewardClassLoader(target);
}

void CellRewardClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandler("__root", "layers", &CellRewardClassLoader::onLayers);
    table.addOpenHandler("layers", "layer", &CellRewardClassLoader::onLayer);
    table.addOpenHandler("prepareactions", "action", &CellRewardClassLoader::onPrepareAction);
    table.addOpenHandler("giveactions", "action", &CellRewardClassLoader::onGiveAction);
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
    readListAttribute(reward.prepareSounds, attributes, "preparesounds", false, true);
    readListAttribute(reward.giveSounds, attributes, "givesounds", false, true);
    reward.scoreEvent = attributes.getString("scoreevent", "");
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
        actions[delay].push_back(action);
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
    const std::string what = "CELLREWARDSEQUENCE " + getItemName();
    splitList(true, sequence.sequence, attributes.getString("sequence", ""));
    sequence.size =
        readBoundedInt(attributes, "size", static_cast<int>(sequence.sequence.size()), 0, kMaxSequenceSize, what);
    if (sequence.size > 0 && sequence.sequence.empty()) {
        raiseDataError("%s: size %d NEEDS A NON-EMPTY sequence", what.c_str(), sequence.size);
    }
    sequence.prepareStep = attributes.getFloat("preparetimestep", 0.2f);
    if (!std::isfinite(sequence.prepareStep) || !(sequence.prepareStep > 0.0f)) {
        raiseDataError("%s: preparetimestep %g MUST BE ABOVE 0", what.c_str(),
                       static_cast<double>(sequence.prepareStep));
    }
    sequence.actionStep = attributes.getFloat("actiontimestep", 0.2f);
    sequence.stepOffsetX = attributes.getRange("stepoffsetx", {0.0f, 0.0f});
    sequence.stepOffsetY = attributes.getRange("stepoffsety", {0.0f, 0.0f});
}

TagTable CellRewardRandomClassLoader::s_tagTable(&CellRewardRandomClassLoader::registerTagHandlers);

CellRewardRandomClassLoader::CellRewardRandomClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* CellRewardRandomClassLoader::create(DataSet* target) {
    return new CellRewardRandomClassLoader(target);
}

void CellRewardRandomClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandler("__root", "reward", &CellRewardRandomClassLoader::onReward);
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
