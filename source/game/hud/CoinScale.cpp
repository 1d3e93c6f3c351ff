// The coin scale. The tray's spring cannot give a place that is not a number: the class and layout guarantee a
// positive mass and travel, a step that leaves the numbers is held at the tray's ends, and a stalled frame runs at
// most a bounded number of steps.
#include "game/hud/CoinScale.h"

#include "data/ClassNameOf.h"
#include "data/InstanceFactoryRegistry.h"
#include "engine/Container.h"
#include "engine/ErrorReport.h"
#include "engine/Random.h"
#include "game/IGameAppServices.h"
#include "game/hud/CoinArt.h"
#include "game/hud/CoinScaleStack.h"
#include "game/progression/IVelmarisGameMgr.h"
#include "simplesound/SoundHandle.h"
#include "tools/FreezableContainer.h"
#include "tools/GenericScreen.h"
#include "tools/IVelmarisApp.h"
#include "tools/LayoutSource.h"
#include "tools/RequiredLayouts.h"
#include "tools/TextItem.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The spring's pull per coin of mass and its damping.
constexpr float kWeightPull = 500.0f;
constexpr float kDamping = 40.0f;
// A frame longer than this many steps (10 s) drops the rest: the tray has long settled.
constexpr int kMaxStepsPerUpdate = 300;
// The eat sound fades out over this when the last acid goes.
constexpr float kEatSoundFade = 0.25f;
// Where a tooltip points, from the tray's corner.
const engine::Vector2<float> kTooltipOffset(10.0f, 10.0f);

// This is the tray's acceleration, with x its drop below rest and down taken as positive. The
// weight pull pushes down, while damping and k*x push back, and the result is divided by the mass,
// which checkClass keeps above 0. At rest, x = 500*mass/k.
float acceleration(float x, float v, float mass, float k) {
    return (kWeightPull * mass - kDamping * v - k * x) / mass;
}

float randomPitch() {
    // Gives a pitch between 0.9 and 1.1.
    return 0.9f + 0.2f * (static_cast<float>(engine::rand()) / engine::kRandMax);
}

} // namespace

CoinScale::CoinScale(CoinScaleClass* dataClass) : VelmarisClassInstance(dataClass) {
    checkClass();
    container->setName("CoinScale");
    m_screen = new GenericScreen(dataClass->layout, currentTheme());
    checkLayout(*m_screen, layouts::kCoinScale.source(dataClass->name), dataClass->layout);
    container->addChild(m_screen.get());
    // The order matters: the stacks attach to the screen's groups, buildTray sets m_travel,
    // setGoal divides by m_travel, and update needs the tray nodes.
    createStacks();
    buildTray();
    // The starting goal sets the spring constant and is what each stack's minGoalCoinsToUse is
    // compared with.
    setGoal(100.0f);
    if (!dataClass->coinsTextItem.empty()) {
        m_coinText = m_screen->getTextItem(dataClass->coinsTextItem, true);
    }
    // A zero-length update runs no spring step; it only brings the counts, the count text and the
    // frozen tray up to date for the state just built.
    update(0.0f);
}

CoinScale::~CoinScale() {
    // A looping sound must not outlive the acid it belongs to.
    if (m_eatSound) {
        m_eatSound->setFadeOut(kEatSoundFade);
        m_eatSound->stop();
    }
}

AbstractClassInstance* CoinScale::create(IBaseDataClass& dataClass, engine::PersistKey*) {
    auto* const scaleClass = dynamic_cast<CoinScaleClass*>(&dataClass);
    // Returns null for a data class that is not a CoinScaleClass.
    return scaleClass ? new CoinScale(scaleClass) : nullptr;
}

void CoinScale::registerFactory() {
    InstanceFactoryRegistry::instance().registerFactory(classNameOf<CoinScaleClass>(), &CoinScale::create);
}

void CoinScale::checkClass() const {
    const CoinScaleClass& scaleClass = *getDataClass();
    if (scaleClass.stacks.empty()) {
        raiseDataError("COIN SCALE CLASS %s HAS NO \"stack\": THERE IS NOTHING TO THROW COINS AT",
                       scaleClass.name.c_str());
    }
    if (!(scaleClass.trayWeight > 0.0f) || !std::isfinite(scaleClass.trayWeight)) {
        raiseDataError("COIN SCALE CLASS %s: trayweight %g MUST BE A NUMBER ABOVE 0", scaleClass.name.c_str(),
                       static_cast<double>(scaleClass.trayWeight));
    }
}

// A missing item is reported through fatalErrorAt with the item, class and layout names.
engine::Component* CoinScale::requireItem(const std::string& name) {
    engine::Component* const item = m_screen->getComponent(name, true);
    if (!item) {
        fatalErrorAt(__FILE__, __LINE__, "no item named \"%s\" in scale.xml\n(coin scale class \"%s\", layout \"%s\")",
                     name.c_str(), getDataClass()->name.c_str(), getDataClass()->layout.c_str());
    }
    return item;
}

void CoinScale::createStacks() {
    // Rebuilding starts from nothing, so a repeated call first drops the old stacks together with
    // their acid and eat sound.
    removeStacks();
    for (const CoinScaleStackClass& stackClass : getDataClass()->stacks) {
        const engine::Ref<CoinScaleStack> stack(new CoinScaleStack(stackClass, this));
        engine::Container* const attach = m_screen->getGroup(stackClass.layoutAttach, true);
        if (!attach) {
            // With no item of that name at all, requireItem reports it as missing; an item that
            // exists but is not a group reaches the report below.
            requireItem(stackClass.layoutAttach);
            fatalErrorAt(__FILE__, __LINE__, "the item \"%s\" of the coin scale layout \"%s\" is not a group",
                         stackClass.layoutAttach.c_str(), getDataClass()->layout.c_str());
        }
        attach->addChild(stack->getComponent());
        m_stacks.push_back(stack);
    }
    classifyStacks();
}

void CoinScale::removeStacks() {
    for (const engine::Ref<CoinScaleStack>& stack : m_stacks) {
        stack->removeAcid();
        if (engine::Container* const parent = stack->getComponent()->getParent()) {
            parent->removeChild(stack->getComponent());
        }
    }
    m_stacks.clear();
    // The eating sound belongs to the acid of the stacks that went.
    m_acidStacks.clear();
    if (m_eatSound) {
        m_eatSound->setFadeOut(kEatSoundFade);
        m_eatSound->stop();
        m_eatSound = nullptr;
    }
    markDirty();
}

void CoinScale::buildTray() {
    const CoinScaleClass& scaleClass = *getDataClass();
    engine::Component* const trayGroup = requireItem(scaleClass.trayGroup);
    engine::Container* const trayParent = trayGroup->getParent();
    if (!trayParent) {
        fatalErrorf("TRAY CONTAINER HAS NO PARENT");
    }
    m_trayNode = new FreezableContainer();
    m_trayNode->setName("Coin Scale Tray");
    // The tray group's children move into the freezable node. The flights get their own container
    // at the same position, and physicsStep moves it together with the tray, so coins flying to a
    // stack sink with it.
    if (auto* const group = dynamic_cast<engine::Container*>(trayGroup)) {
        m_trayNode->takeChildrenOf(group);
    }
    m_trayNode->setPosition(trayGroup->getPosition());
    trayParent->addChild(m_trayNode.get());
    m_flightContainer = new engine::Container("Coin Scale Flights");
    m_flightContainer->setPosition(trayGroup->getPosition());
    trayParent->addChild(m_flightContainer.get());
    m_trayNode->setSmoothType(0);
    m_flightContainer->setSmoothType(0);

    // The lower bound's y is the tray's full drop. stepSpring keeps the drop within 0 to m_travel,
    // and setGoal divides by it.
    m_travel = requireItem(scaleClass.trayLowerBound)->getPosition().y;
    if (!(m_travel > 0.0f) || !std::isfinite(m_travel)) {
        raiseDataError("COIN SCALE CLASS %s: THE TRAY'S LOWER BOUND \"%s\" IN \"%s\" LIES AT %g; IT MUST LIE BELOW 0",
                       scaleClass.name.c_str(), scaleClass.trayLowerBound.c_str(), scaleClass.layout.c_str(),
                       static_cast<double>(m_travel));
    }
}

CoinScaleStack* CoinScale::getStack(int index) const {
    // Returns null for any index outside 0 to count - 1.
    return index >= 0 && index < getStackCount() ? m_stacks[static_cast<size_t>(index)].get() : nullptr;
}

float CoinScale::getTrayDrop() const {
    return m_trayNode->getPosition().y;
}

void CoinScale::setGoal(float coins) {
    const CoinScaleClass& scaleClass = *getDataClass();
    m_goal = coins > 0.0f ? coins : 0.0f;
    // A negative goal counts as 0. The resting drop is 500*mass/k; when springConstantMult*accel
    // is 500, a mass of goal plus tray weight rests exactly at m_travel, and half that mass rests
    // at half the travel.
    m_springConstant = (m_goal + scaleClass.trayWeight) / m_travel * scaleClass.springConstantMult * scaleClass.accel;
}

// Takes one classic fourth-order Runge-Kutta step of drop x and velocity v over kStep, with
// kHalfStep used for the midpoint evaluations.
void CoinScale::stepSpring(float& x, float& v, float mass, float k, float travel) {
    const float h = kStep;
    const float h2 = kHalfStep;
    const float k1x = v;
    const float k1v = acceleration(x, v, mass, k);
    const float k2x = v + h2 * k1v;
    const float k2v = acceleration(x + h2 * k1x, v + h2 * k1v, mass, k);
    const float k3x = v + h2 * k2v;
    const float k3v = acceleration(x + h2 * k2x, v + h2 * k2v, mass, k);
    const float k4x = v + h * k3v;
    const float k4v = acceleration(x + h * k3x, v + h * k3v, mass, k);
    const float nextX = x + h / 6.0f * (k1x + 2.0f * k2x + 2.0f * k3x + k4x);
    const float nextV = v + h / 6.0f * (k1v + 2.0f * k2v + 2.0f * k3v + k4v);
    // A step past either end stops the tray at that end with zero velocity. These checks come
    // before the finite test because they catch infinities, while NaN fails both and falls through
    // to the last branch.
    if (nextX > travel) {
        x = travel;
        v = 0.0f;
    } else if (nextX < 0.0f) {
        x = 0.0f;
        v = 0.0f;
    } else if (std::isfinite(nextX) && std::isfinite(nextV)) {
        x = nextX;
        v = nextV;
    } else {
        // An overflow inside the step: the tray stops where it was.
        x = std::clamp(std::isfinite(x) ? x : 0.0f, 0.0f, travel);
        v = 0.0f;
    }
}

void CoinScale::physicsStep() {
    float x = m_trayNode->getPosition().y;
    // Only whole landed coins weigh; the tray's own weight keeps the mass above 0 even with no
    // coins.
    const float mass = std::trunc(getLandedCoins()) + getDataClass()->trayWeight;
    stepSpring(x, m_velocity, mass, m_springConstant, m_travel);
    const float y = std::min(x, m_travel);
    m_trayNode->setPosition(0.0f, y);
    m_flightContainer->setPosition(0.0f, y);
}

void CoinScale::update(float dt) {
    for (const engine::Ref<CoinScaleStack>& stack : m_stacks) {
        stack->update(dt);
    }
    for (const engine::Ref<CoinScaleStack>& stack : m_stacks) {
        stack->updateFlips(dt);
    }
    // While a tooltip is shown, no time accumulates and the spring pauses, so the tray does not
    // jump when the tooltip is hidden.
    if (!m_tooltipShown) {
        if (dt > 0.0f) {
            m_accumulator += dt;
        }
        // These are fixed kStep slices; after 300 steps, the rest of the frame's time is dropped.
        for (int steps = 0; m_accumulator >= kStep; ++steps) {
            if (steps == kMaxStepsPerUpdate) {
                m_accumulator = 0.0f;
                break;
            }
            physicsStep();
            m_accumulator -= kStep;
        }
    }
    if (m_dirty) {
        recount();
        if (m_coinText) {
            // The float count is shown truncated to a whole number.
            m_coinText->setString(std::to_string(static_cast<int>(m_landed)));
        }
        m_trayNode->freeze();
        m_dirty = false;
    }
    const CoinScaleClass& scaleClass = *getDataClass();
    // The tooltip fires once per arming, and only once no coin is in flight and at least
    // tooltipCoinCount coins have landed; onCoinLanded re-arms it while no tooltip is attached.
    if (m_tooltipArmed && m_landed == m_landedPlusFlying &&
        static_cast<float>(scaleClass.tooltipCoinCount) <= m_landed) {
        m_tooltipArmed = false;
        IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
        if (manager && !scaleClass.tooltip.empty()) {
            manager->triggerTooltipsFor(scaleClass.tooltip, this);
        }
    }
}

bool CoinScale::recount() {
    // The counts are cached, and the walk over the stacks runs only when they are marked dirty;
    // the return value tells whether it ran.
    if (!m_countsDirty) {
        return false;
    }
    float landed = 0.0f;
    float value = 0.0f;
    float flying = 0.0f;
    for (const engine::Ref<CoinScaleStack>& stack : m_stacks) {
        landed += static_cast<float>(stack->getCoinCount());
        value += stack->getCoinValue();
        flying += static_cast<float>(stack->getCoinFlightCount());
    }
    m_landed = landed;
    m_totalValue = value;
    m_landedPlusFlying = landed + flying;
    m_countsDirty = false;
    return true;
}

float CoinScale::getLandedCoins() {
    recount();
    return m_landed;
}

float CoinScale::getTotalValue() {
    recount();
    return m_totalValue;
}

float CoinScale::getLandedPlusFlying() {
    recount();
    return m_landedPlusFlying;
}

void CoinScale::classifyStacks() {
    m_groups.clear();
    // Everything is rebuilt on each pick, so coins that landed or were thrown since the last pick
    // are counted.
    m_usable.assign(m_stacks.size(), false);
    m_nonEmpty.clear();
    m_empty.clear();
    m_withAcid.clear();
    m_withoutAcid.clear();
    for (int i = 0; i < getStackCount(); ++i) {
        const CoinScaleStack& stack = *m_stacks[static_cast<size_t>(i)];
        const CoinScaleStackClass& stackClass = stack.getStackClass();
        // A stack is usable only when the goal reaches its minGoalCoinsToUse. With a goal of 100,
        // a stack needing 150 is skipped by pickStackForCoin.
        m_usable[static_cast<size_t>(i)] = static_cast<float>(stackClass.minGoalCoinsToUse) <= m_goal;
        const int filled = stack.getCoinCount() + stack.getCoinFlightCount();
        // Whole compartments, the last one counted as soon as a coin is in it.
        const int compartments = (filled + stackClass.compartmentSize - 1) / stackClass.compartmentSize;
        // pickStackForCoin walks these groups from the front, and pickStackToTakeFrom walks them
        // from the back.
        m_groups[compartments - stackClass.extraCompartments].push_back(i);
        if (stack.getCoinCount() > 0) {
            m_nonEmpty.push_back(i);
            (stack.getBiteCount() >= 1 ? m_withAcid : m_withoutAcid).push_back(i);
        } else {
            m_empty.push_back(i);
        }
    }
}

int CoinScale::randomStack() const {
    // Returns kNoStack only when there are no stacks; otherwise it can pick any stack, usable or
    // not.
    return m_stacks.empty() ? kNoStack : engine::rand() % getStackCount();
}

int CoinScale::pickStackForCoin() {
    classifyStacks();
    // The first group that holds a usable stack wins, and a random usable stack within it is
    // chosen.
    for (const auto& [key, members] : m_groups) {
        std::vector<int> usable;
        for (const int i : members) {
            if (m_usable[static_cast<size_t>(i)]) {
                usable.push_back(i);
            }
        }
        if (!usable.empty()) {
            return usable[static_cast<size_t>(engine::rand() % static_cast<int>(usable.size()))];
        }
    }
    return kNoStack;
}

int CoinScale::pickStackForAcid() {
    classifyStacks();
    if (m_nonEmpty.empty()) {
        return kNoStack;
    }
    // Acid prefers stacks with coins but no bite yet; when every such stack already has a bite,
    // any stack with acid is taken.
    const std::vector<int>& from = m_withoutAcid.empty() ? m_withAcid : m_withoutAcid;
    return from[static_cast<size_t>(engine::rand() % static_cast<int>(from.size()))];
}

int CoinScale::pickStackToTakeFrom() {
    classifyStacks();
    // Walking from the back takes coins from the fullest group, choosing at random among its
    // stacks that hold coins.
    for (auto group = m_groups.rbegin(); group != m_groups.rend(); ++group) {
        std::vector<int> filled;
        for (const int i : group->second) {
            if (m_stacks[static_cast<size_t>(i)]->getCoinCount() > 0) {
                filled.push_back(i);
            }
        }
        if (!filled.empty()) {
            return filled[static_cast<size_t>(engine::rand() % static_cast<int>(filled.size()))];
        }
    }
    return kNoStack;
}

void CoinScale::throwCoin(const std::string& animation, int value, const engine::Vector2<float>& start,
                          float startScale, const std::string& trailEffect) {
    // With no usable stack, the coin still flies to a random stack; only a scale with no stacks
    // drops the throw.
    int target = pickStackForCoin();
    if (target == kNoStack) {
        target = randomStack();
    }
    CoinScaleStack* const stack = getStack(target);
    if (!stack) {
        return;
    }
    stack->addCoinFlight(
        new ScaleCoinFlip(m_flightContainer.get(), stack, animation, value, start, startScale, trailEffect));
    markDirty();
}

void CoinScale::throwAcidGlob(const std::string& animation, const engine::Vector2<float>& start) {
    int target = pickStackForAcid();
    if (target == kNoStack) {
        target = randomStack();
    }
    CoinScaleStack* const stack = getStack(target);
    if (!stack) {
        return;
    }
    // Acid flies like a coin, with kind kAcidKind, scale 1 and the class's acid throw effect as
    // its trail.
    stack->addAcidFlight(new ScaleCoinFlip(m_flightContainer.get(), stack, animation, kAcidKind, start, 1.0f,
                                           getDataClass()->acidThrowEffect));
    markDirty();
}

void CoinScale::setAcidEnabled(bool enabled) {
    for (const engine::Ref<CoinScaleStack>& stack : m_stacks) {
        stack->setAcidEnabled(enabled);
    }
}

void CoinScale::removeAllAcid() {
    for (const engine::Ref<CoinScaleStack>& stack : m_stacks) {
        stack->removeAcid();
    }
    update(0.0f);
}

void CoinScale::onCoinLanded() {
    markDirty();
    // Landings while a tooltip is attached neither re-arm the tooltip nor play the landing sound.
    if (!m_tooltip) {
        m_tooltipArmed = true;
        playAppSound(getDataClass()->coinLandSound, randomPitch());
    }
}

void CoinScale::onAcidPlaced(CoinScaleStack* stack) {
    logGameEvent("acid lands on the scale's coins");
    playAppSound(getDataClass()->acidLandSound, randomPitch());
    markDirty();
    // The looping eat sound starts when acid first lands with no acid stack recorded, and
    // onAcidRemoved stops it when the record empties.
    const bool wasEmpty = m_acidStacks.empty();
    m_acidStacks.insert(stack);
    if (wasEmpty && !m_eatSound) {
        if (IGameAppServices* const services = IGameAppServices::getInstance()) {
            m_eatSound = services->playSoundHandle(getDataClass()->acidEatSound, 1.0f, 1.0f);
            if (m_eatSound) {
                // There is no fade while it loops; a fade is set only when it is stopped.
                m_eatSound->setFadeOut(0.0f);
                m_eatSound->setLooping(true);
            }
        }
    }
}

void CoinScale::onAcidRemoved(CoinScaleStack* stack) {
    markDirty();
    m_acidStacks.erase(stack);
    if (m_acidStacks.empty() && m_eatSound) {
        m_eatSound->setFadeOut(kEatSoundFade);
        m_eatSound->stop();
        m_eatSound = nullptr;
    }
}

void CoinScale::attachTooltip(ITooltip* tooltip) {
    m_tooltip = tooltip;
}

void CoinScale::onTooltipShown(ITooltip*) {
    m_tooltipShown = true;
}

// Detaching the tooltip lets the next landings arm it again, and clearing the shown flag restarts
// the spring.
bool CoinScale::onTooltipHidden(ITooltip*) {
    m_tooltip = nullptr;
    m_tooltipShown = false;
    return true;
}

engine::Vector2<float> CoinScale::getTooltipAnchor(ITooltip*) {
    // The anchor follows the tray node's offset as it sinks, moved by kTooltipOffset.
    return m_trayNode->getOffsetTo(nullptr) + kTooltipOffset;
}
