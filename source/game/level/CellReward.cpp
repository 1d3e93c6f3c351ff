// A cell's reward: its image layers, the preparing and giving phases that start its timed actions, the scoring
// event and sounds of the giving, and the finish once the giving phase has no action left.
#include "game/level/CellReward.h"

#include "data/ClassNameOf.h"
#include "data/InstanceFactoryRegistry.h"
#include "engine/ErrorReport.h"
#include "game/board/CellImageLayerStack.h"
#include "game/level/CellRewardAction.h"
#include "game/progression/IVelmarisGameMgr.h"
#include "tools/IVelmarisApp.h"

namespace {

// Plays each name once, in the set's sorted order; with no app instance nothing is played.
void playSoundList(const std::set<std::string>& names) {
    if (IVelmarisApp* const app = IVelmarisApp::getInstance()) {
        for (const std::string& name : names) {
            app->playSound(name, 1.0f, 1.0f);
        }
    }
}

} // namespace

// ---- phases

void CellReward::CellRewardPhaseState::begin(const Delays& delays, const Actions& actions) {
    // Running actions left from the other phase are dropped. The phase keeps pointers into its
    // class's delay and action tables, which m_classRef holds alive for the reward's lifetime.
    // Actions due at time zero start at once.
    m_running.clear();
    m_delays = &delays;
    m_actions = &actions;
    m_cursor = delays.begin();
    m_elapsed = 0.0f;
    launchDueActions();
}

bool CellReward::CellRewardPhaseState::launchDueActions() {
    CellReward* const reward = owner;
    // The delays are a sorted set, so launching stops at the first time not yet reached. For
    // example, with delays {0, 0.5} and 0.3 s elapsed, the actions at 0 start and 0.5 waits. A
    // time with no entry in the action map still moves the cursor.
    while (!allStarted() && *m_cursor <= m_elapsed) {
        const auto found = m_actions->find(*m_cursor);
        ++m_cursor;
        if (found == m_actions->end()) {
            continue;
        }
        for (const engine::Ref<CellRewardActionClass>& element : found->second) {
            const engine::Ref<CellRewardAction> action = createRewardAction(*element);
            if (!action) {
                // Any kind that createRewardAction does not know is reported as fatal.
                fatalErrorf("COULD NOT CREATE REWARD ACTION \"%s\"", element->action.c_str());
            }
            action->setCell(reward->m_cell);
            action->setReward(reward);
            // An action enters the running list before it performs, so even an instant one gets
            // its update and finish at the next updateActions.
            m_running.push_back(action);
            logGameEvent("reward " + reward->getDataClass()->name + " action " + element->action);
            action->perform();
            // An element's "viewmode" switches the reward's view after the action starts. When
            // several actions start in one batch, the last one wins.
            const std::string viewMode = element->parameters.getString("viewmode", "");
            if (!viewMode.empty()) {
                reward->showView(viewMode);
            }
        }
    }
    // This is true while delay times remain. The giving phase relies on it to know when it may
    // end.
    return !allStarted();
}

void CellReward::CellRewardPhaseState::updateActions(float dt) {
    // The running list is rebuilt from this copy with only the unfinished actions, in their old
    // order. A done action gets finish exactly once and is dropped.
    std::vector<engine::Ref<CellRewardAction>> running;
    running.swap(m_running);
    for (const engine::Ref<CellRewardAction>& action : running) {
        if (action->update(dt)) {
            action->finish();
        } else {
            m_running.push_back(action);
        }
    }
}

void CellReward::CellRewardPreparingState::enter() {
    const CellRewardClass& rewardClass = *owner->getDataClass();
    playSoundList(rewardClass.prepareSounds);
    owner->showView("preparing");
    // Sounds and the phase view come before begin, so an action due at time zero can override the
    // "preparing" view.
    begin(rewardClass.prepareDelays, rewardClass.prepareActions);
}

// Actions launched in this frame get their first update with the same dt. Preparing never ends by
// itself; isReady reports when every action has started and finished.
void CellReward::CellRewardPreparingState::update(float dt) {
    m_elapsed += dt;
    launchDueActions();
    updateActions(dt);
}

void CellReward::CellRewardGivingState::enter() {
    CellReward* const reward = owner;
    const CellRewardClass& rewardClass = *reward->getDataClass();
    IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
    // The scoring event fires only when there is a manager and the class names an event. It is
    // placed at the reward's scene centre.
    if (manager && !rewardClass.scoreEvent.empty()) {
        manager->fireScoringEvent(rewardClass.scoreEvent, reward->getSceneCenter(), 0, std::string());
    }
    playSoundList(rewardClass.giveSounds);
    reward->showView("giving");
    begin(rewardClass.giveDelays, rewardClass.giveActions);
}

void CellReward::CellRewardGivingState::exit() {
    CellRewardPhaseState::exit();
    // The reward counts as finished from the moment it leaves the giving phase.
    owner->m_finished = true;
}

void CellReward::CellRewardGivingState::update(float dt) {
    m_elapsed += dt;
    const bool more = launchDueActions();
    updateActions(dt);
    // Giving ends only when no delay time is left and no action is still running.
    if (!more && m_running.empty()) {
        owner->m_state.setState(&owner->doneState);
    }
}

// ---- the reward

CellReward::CellReward(CellRewardClass* rewardClass) : VelmarisClassInstance(rewardClass), m_classRef(rewardClass) {}

CellReward::~CellReward() = default;

AbstractClassInstance* CellReward::create(IBaseDataClass& dataClass, engine::PersistKey*) {
    // A record of another class, or an instance that is not ok, yields null. The failed instance
    // is handed to a Ref that goes out of scope here.
    auto* const rewardClass = dynamic_cast<CellRewardClass*>(&dataClass);
    if (!rewardClass) {
        return nullptr;
    }
    auto* const reward = new CellReward(rewardClass);
    if (!reward->isOk()) {
        const engine::Ref<CellReward> discarded(reward);
        return nullptr;
    }
    return reward;
}

void CellReward::registerFactory() {
    InstanceFactoryRegistry::instance().registerFactory(classNameOf<CellRewardClass>(), &CellReward::create);
}

void CellReward::setCell(IGameCell* cell) {
    CellRewardBase::setCell(cell);
    // Before build there is no layer stack yet. build gives the stack its host itself.
    if (m_layers) {
        m_layers->setHost(cell);
    }
}

// Its actions may reach other cells and their rewards; whoever updates the reward holds it meanwhile.
bool CellReward::update(float dt) {
    const engine::Ref<CellReward> keep(this);
    if (m_layers) {
        m_layers->update(dt);
    }
    if (m_state.current) {
        m_state.current->update(dt);
    }
    return m_finished;
}

void CellReward::build() {
    const CellRewardClass& rewardClass = *getDataClass();
    // The old layer node is removed before a new one is made, so a second build does not leave two
    // stacks. Each build adds 1 to every stat of the class again.
    if (m_layers) {
        container->removeChild(m_layers->getNode());
    }
    m_layers = new CellImageLayerStack();
    m_layers->addLayers(rewardClass.layers);
    m_layers->setHost(m_cell);
    container->addChild(m_layers->getNode());
    if (IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance()) {
        for (const std::string& stat : rewardClass.gameStats) {
            manager->addStat(stat, 1.0f);
        }
    }
    m_state.setState(&initState);
}

void CellReward::prepare() {
    // Once giving or done, the reward ignores prepare. From init or preparing it enters preparing.
    if (m_state.current == &givingState || m_state.current == &doneState) {
        return;
    }
    m_state.setState(&preparingState);
}

void CellReward::give() {
    if (m_state.current == &givingState || m_state.current == &doneState) {
        return;
    }
    m_state.setState(&givingState);
}

void CellReward::showView(const std::string& part) {
    if (m_layers) {
        // The view is named by three parts, such as "primary", "reward", "giving".
        m_layers->setViewModeParts(getViewGroup(), "reward", part);
    }
}
