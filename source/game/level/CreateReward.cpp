// Making a reward by name: the look-ups of the three reward classes with the data access's reports silenced, the
// random pick, and the refusal of names that lead back to themselves.
#include "game/level/CreateReward.h"

#include "data/DataAccess.h"
#include "data/DataSet.h"
#include "data/ErrorSuppressionStack.h"
#include "data/classes/CellRewardClasses.h"
#include "engine/ErrorReport.h"
#include "engine/Text.h"
#include "game/level/CellReward.h"
#include "game/level/CellRewardSequence.h"
#include "game/progression/IVelmarisGameMgr.h"

#include <set>

namespace {

// The keys of the names being made right now, shared by every call (a random reward makes its pick inside its own
// making). Main thread only.
std::set<std::string>& namesBeingMade() {
    static std::set<std::string> names;
    return names;
}

// Holds a name in the set for one scope, so that no exit, not even a thrown report, leaves it there.
class NameBeingMade {
public:
    explicit NameBeingMade(std::string key) : m_key(std::move(key)) { namesBeingMade().insert(m_key); }
    ~NameBeingMade() { namesBeingMade().erase(m_key); }
    NameBeingMade(const NameBeingMade&) = delete;
    NameBeingMade& operator=(const NameBeingMade&) = delete;

private:
    std::string m_key;
};

} // namespace

engine::Ref<ICellReward> createReward(const std::string& name) {
    // Names from lists are written with blanks after the commas.
    const std::string trimmed = engine::trim(name);
    const std::string key = DataSet::normaliseKey(trimmed);
    if (namesBeingMade().count(key)) {
        fatalErrorf("CIRCULAR REFERENCE IN REWARD! \"%s\" encountered twice", name.c_str());
    }
    engine::Ref<ICellReward> reward;
    {
        const NameBeingMade making(key);
        const ErrorSuppressionScope silenced;
        reward = instantiate<CellReward, CellRewardClass>(trimmed, nullptr);
        if (!reward) {
            reward = instantiate<CellRewardSequence, CellRewardSequenceClass>(trimmed, nullptr);
        }
        if (!reward) {
            if (const CellRewardRandomClass* const random = getDataClass<CellRewardRandomClass>(trimmed)) {
                const std::string pick = CellRewardRandom::pickName(*random);
                logGameEvent("random reward " + random->name + " draws " + pick);
                if (!pick.empty()) {
                    reward = createReward(pick);
                }
            }
        }
    }
    if (!reward) {
        fatalErrorf("Could not find reward, rewardsequence or rewardrandom named \"%s\"!!!", name.c_str());
    }
    return reward;
}

std::string CellRewardRandom::pickName(const CellRewardRandomClass& randomClass) {
    return randomClass.choices.pick();
}

void registerRewardFactories() {
    CellReward::registerFactory();
    CellRewardSequence::registerFactory();
}
