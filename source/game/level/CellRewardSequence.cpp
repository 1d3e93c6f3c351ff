// A sequence of rewards: made one per preparing step around the cell, given one per action step from the last made
// to the first, and finished when all of them are.
#include "game/level/CellRewardSequence.h"

#include "data/ClassNameOf.h"
#include "data/InstanceFactoryRegistry.h"
#include "engine/ErrorReport.h"
#include "game/board/IGameCell.h"
#include "game/level/CreateReward.h"
#include "game/progression/IVelmarisGameMgr.h"

#include <string>

namespace {

// Sequences being made inside the making of another sequence right now: a sequence makes its first reward when it
// is prepared, so a sequence that leads back to itself would recurse here. Main thread only.
int s_spawnDepth = 0;

// Raises the nesting count for one scope, so every exit, including a thrown report, lowers it
// again.
class SpawnDepth {
public:
    SpawnDepth() { ++s_spawnDepth; }
    ~SpawnDepth() { --s_spawnDepth; }
    SpawnDepth(const SpawnDepth&) = delete;
    SpawnDepth& operator=(const SpawnDepth&) = delete;
};

} // namespace

// ---- states

void CellRewardSequence::CellRewardSequencePreparingState::enter() {
    // The timer starts at one full step, so update(0) makes the first reward at once when
    // entering.
    nameCursor = 0;
    timer = owner->getDataClass()->prepareStep;
    update(0.0f);
}

void CellRewardSequence::CellRewardSequencePreparingState::update(float dt) {
    CellRewardSequence* const sequence = owner;
    const CellRewardSequenceClass& sequenceClass = *sequence->getDataClass();
    timer += dt;
    // A large dt catches up several rewards. With step 0.2 and dt 0.5, two are made and 0.1
    // remains. The size of the class caps the count even when the step is zero.
    while (timer >= sequenceClass.prepareStep && static_cast<int>(sequence->m_rewards.size()) < sequenceClass.size) {
        sequence->spawnNext();
        timer -= sequenceClass.prepareStep;
    }
}

bool CellRewardSequence::CellRewardSequencePreparingState::isReady() {
    const CellRewardSequence& sequence = *owner;
    // The sequence is ready only when all of its rewards are made and each of them reports ready.
    if (static_cast<int>(sequence.m_rewards.size()) < sequence.getDataClass()->size) {
        return false;
    }
    for (const engine::Ref<ICellReward>& reward : sequence.m_rewards) {
        if (!reward->isReady()) {
            return false;
        }
    }
    return true;
}

void CellRewardSequence::CellRewardSequenceGivingState::enter() {
    logGameEvent("reward sequence " + owner->getDataClass()->name + " gives " + std::to_string(owner->m_rewards.size()));
    timer = owner->getDataClass()->actionStep;
    // Giving starts with the last reward made and goes back to the first.
    index = static_cast<int>(owner->m_rewards.size()) - 1;
}

void CellRewardSequence::CellRewardSequenceGivingState::exit() {
    owner->m_finished = true;
}

void CellRewardSequence::CellRewardSequenceGivingState::update(float dt) {
    CellRewardSequence* const sequence = owner;
    const float step = sequence->getDataClass()->actionStep;
    timer += dt;
    // This test comes before giving, so done is reached on an update after the last give, once
    // every reward has finished.
    if (index < 0 && sequence->allFinished()) {
        sequence->m_state.setState(&sequence->doneState);
        return;
    }
    // The comparison is strict. With step 0.3, the preloaded timer plus a first dt of 0.1 gives
    // 0.4, so the last reward is given and 0.1 remains. With dt 0, nothing is given.
    while (timer > step && index >= 0) {
        sequence->m_rewards[static_cast<size_t>(index)]->give();
        timer -= step;
        --index;
    }
}

// ---- the sequence

CellRewardSequence::CellRewardSequence(CellRewardSequenceClass* sequenceClass)
    : VelmarisClassInstance(sequenceClass), m_classRef(sequenceClass) {}

CellRewardSequence::~CellRewardSequence() = default;

AbstractClassInstance* CellRewardSequence::create(IBaseDataClass& dataClass, engine::PersistKey*) {
    auto* const sequenceClass = dynamic_cast<CellRewardSequenceClass*>(&dataClass);
    if (!sequenceClass) {
        return nullptr;
    }
    auto* const sequence = new CellRewardSequence(sequenceClass);
    if (!sequence->isOk()) {
        // Same as the reward's factory: a failed instance is handed to a Ref and null is returned.
        const engine::Ref<CellRewardSequence> discarded(sequence);
        return nullptr;
    }
    return sequence;
}

void CellRewardSequence::registerFactory() {
    InstanceFactoryRegistry::instance().registerFactory(classNameOf<CellRewardSequenceClass>(),
                                                        &CellRewardSequence::create);
}

void CellRewardSequence::detach() {
    // The sequence draws nothing itself, so detaching means detaching each of its rewards.
    for (const engine::Ref<ICellReward>& reward : m_rewards) {
        reward->detach();
    }
}

// Its rewards' actions may reach other cells and their rewards; whoever updates the sequence holds it meanwhile.
bool CellRewardSequence::update(float dt) {
    const engine::Ref<CellRewardSequence> keep(this);
    for (size_t i = 0; i < m_rewards.size(); ++i) {
        // Indexing with a fresh size check, plus a local Ref, keeps each reward alive through its
        // own update even if the list grows meanwhile.
        const engine::Ref<ICellReward> reward = m_rewards[i];
        reward->update(dt);
    }
    if (m_state.current) {
        m_state.current->update(dt);
    }
    return m_finished;
}

void CellRewardSequence::build() {
    // No reward is made here; they are made one by one in preparing.
    m_state.setState(&initState);
}

void CellRewardSequence::prepare() {
    if (m_state.current == &givingState || m_state.current == &doneState) {
        return;
    }
    m_state.setState(&preparingState);
}

void CellRewardSequence::give() {
    if (m_state.current == &givingState || m_state.current == &doneState) {
        return;
    }
    m_state.setState(&givingState);
}

void CellRewardSequence::spawnNext() {
    const CellRewardSequenceClass& sequenceClass = *getDataClass();
    // The check runs before the count rises. At 16 nested makings, the next one is fatal.
    if (s_spawnDepth >= kMaxNesting) {
        fatalErrorf("REWARD SEQUENCE \"%s\" NESTED MORE THAN %d DEEP", sequenceClass.name.c_str(), kMaxNesting);
    }
    const SpawnDepth depth;
    int& cursor = preparingState.nameCursor;
    const engine::Ref<ICellReward> reward = createReward(sequenceClass.rewardAt(cursor));
    reward->setExtra(m_extra);
    // The extra flag is set before build. The cell is set after it, and setCell then gives the
    // reward's layers their host.
    reward->build();
    reward->setCell(m_cell);
    ISceneObject* const object = reward->asObject();
    // Only a reward that has a scene component is added to the sequence's container.
    if (engine::Container* const node = object ? object->getComponent() : nullptr) {
        container->addChild(node);
    }
    engine::Vector2<float> offset(0.0f, 0.0f);
    // Each reward lands one random step past the cell's current spawn point, and that spot becomes
    // the new spawn point. With steps of (10, 0) and a start at (0, 0), rewards fall at 10, 20 and
    // 30. An unset spawn point places the reward at the origin.
    if (m_cell && !m_cell->isSpawnPointUnset()) {
        // Drawn x first, then y, so a seeded game places its rewards alike every time.
        const float stepX = sequenceClass.stepOffsetX.getRandom();
        const float stepY = sequenceClass.stepOffsetY.getRandom();
        offset = m_cell->getSpawnPoint() + engine::Vector2<float>(stepX, stepY);
    }
    if (m_cell) {
        m_cell->setSpawnPoint(offset);
    }
    if (object) {
        object->setPosition(offset);
    }
    reward->prepare();
    m_rewards.push_back(reward);
    const int count = static_cast<int>(sequenceClass.sequence.size());
    // The names repeat in turn. Two names over a size of 5 give names 0, 1, 0, 1, 0. An empty list
    // keeps the cursor at 0.
    cursor = count > 0 ? (cursor + 1) % count : 0;
}

bool CellRewardSequence::allFinished() const {
    // With no rewards at all, this counts as finished.
    for (const engine::Ref<ICellReward>& reward : m_rewards) {
        if (!reward->isFinished()) {
            return false;
        }
    }
    return true;
}
