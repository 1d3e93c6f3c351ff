// The element grammars of the cell-reward data classes.
#include "data/classes/CellRewardClassLoaders.h"

#include "data/BoundedAttributes.h"
#include "data/ClassNameOf.h"
#include "data/DataSet.h"
#include "data/ElementReaders.h"
#include "data/PrintLog.h"
#include "engine/ErrorReport.h"
#include "engine/Text.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

// A coin's points and value: the unlock processor sums the points of a whole network.
constexpr int kMaxActionAmount = 1000000;
constexpr float kMaxRewardSeconds = CellRewardSequenceClass::kMaxRewardSeconds;

// Follows reward names as a reward is made of them: a plain reward ends the chain, a sequence leads on to its names
// and a random reward to its choices (in that order of precedence). The item being read is not stored yet, so its
// own key stands for it. Names not read yet lead nowhere now: the last item of a cycle to be read finds it.
class RewardCycleFinder {
public:
    RewardCycleFinder(DataSet* set, const std::string& ownFullName)
        : m_set(set), m_ownKey(DataSet::normaliseKey(ownFullName)) {}

    // The names from one of names back to the item being read, or empty.
    std::vector<std::string> find(const std::vector<std::string>& names) {
        for (const std::string& written : names) {
            const std::string name = engine::trim(written);
            if (name.empty() || m_set->findItem(classNameOf<CellRewardClass>() + " / " + name)) {
                continue;
            }
            std::vector<std::string> next;
            bool known = false;
            for (const std::string& table :
                 {classNameOf<CellRewardSequenceClass>(), classNameOf<CellRewardRandomClass>()}) {
                const std::string key = DataSet::normaliseKey(table + " / " + name);
                if (key == m_ownKey) {
                    return {name};
                }
                IBaseDataItem* const item = m_set->findItem(key);
                if (!item) {
                    continue;
                }
                known = m_visited.insert(key).second;
                namesOf(item, next);
                break;
            }
            if (!known) {
                continue;
            }
            std::vector<std::string> rest = find(next);
            if (!rest.empty()) {
                rest.insert(rest.begin(), name);
                return rest;
            }
        }
        return {};
    }

    static void namesOf(IBaseDataItem* item, std::vector<std::string>& names) {
        if (const auto* const sequence = dynamic_cast<const CellRewardSequenceClass*>(item)) {
            names = sequence->sequence;
        } else if (const auto* const random = dynamic_cast<const CellRewardRandomClass*>(item)) {
            for (const WeightedNameTable::Entry& entry : random->choices.entries()) {
                names.push_back(entry.name);
            }
        }
    }

private:
    DataSet* m_set;
    std::string m_ownKey;
    std::set<std::string> m_visited;
};

// A data error naming the chain, when the item being read reaches itself through the names it leads to.
void refuseRewardCycle(DataSet* set, const std::string& fullName, const std::string& itemName, IBaseDataItem* item) {
    std::vector<std::string> names;
    RewardCycleFinder::namesOf(item, names);
    const std::vector<std::string> cycle = RewardCycleFinder(set, fullName).find(names);
    if (cycle.empty()) {
        return;
    }
    std::string chain = itemName;
    for (const std::string& name : cycle) {
        chain += " -> " + name;
    }
    raiseDataError("REWARD CYCLE: %s", chain.c_str());
}

} // namespace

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
    m_layers.onLayers(attributes, m_typedItem->layers);
    return true;
}

bool CellRewardClassLoader::onLayer(const engine::Params& attributes) {
    m_layers.onLayer(attributes, m_typedItem->layers, "CELLREWARD CLASS", getItemName());
    return true;
}

// The delay counts even without an action: it prolongs the phase, which the unlock waits for, so it is bounded.
// The coin's amounts are summed into the unlock's total and must stay far inside an int.
void CellRewardClassLoader::addAction(std::set<float>& delays, std::map<float, CellRewardClass::ActionSet>& actions,
                                      const engine::Params& attributes) {
    const std::string what = "CELLREWARD CLASS " + getItemName();
    const float delay = readBoundedFloat(attributes, "delay", 0.0f, -kMaxRewardSeconds, kMaxRewardSeconds, what);
    for (const char* amount : {"points", "value"}) {
        readBoundedInt(attributes, amount, 0, -kMaxActionAmount, kMaxActionAmount, what);
    }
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
    if (sequence.prepareStep > kMaxRewardSeconds) {
        raiseDataError("%s: preparetimestep %g IS ABOVE %g", what.c_str(), static_cast<double>(sequence.prepareStep),
                       static_cast<double>(kMaxRewardSeconds));
    }
}

bool CellRewardSequenceClassLoader::endItem() {
    if (m_typedItem) {
        refuseRewardCycle(getTargetDataSet(), getFullName(), getItemName(), m_typedItem);
    }
    return DataItemLoader::endItem();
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
        printLog("Cell reward random %s: dropped the reward %s whose weight %g is not above 0\n", getItemName().c_str(),
                 name.c_str(), static_cast<double>(weight));
        return true;
    }
    m_typedItem->choices.add(name, weight);
    return true;
}

bool CellRewardRandomClassLoader::endItem() {
    if (m_typedItem) {
        refuseRewardCycle(getTargetDataSet(), getFullName(), getItemName(), m_typedItem);
    }
    return DataItemLoader::endItem();
}
