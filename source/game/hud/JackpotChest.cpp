// The jackpot chest. Every part of it may be missing from the HUD layout: the chest then does without that part,
// and a missing animation counts as stopped, so opening and resetting always end.
#include "game/hud/JackpotChest.h"

#include "data/ClassNameOf.h"
#include "data/DataAccess.h"
#include "data/classes/CellClass.h"
#include "engine/AnimatedImage.h"
#include "engine/Component.h"
#include "engine/Random.h"
#include "game/level/INormalGameLevel.h"
#include "game/level/VelmarisScoringEvent.h"
#include "game/progression/IVelmarisGameMgr.h"
#include "game/shell/IShellApp.h"
#include "game/shell/ShellFunctions.h"
#include "tools/GenericScreen.h"
#include "tools/IVelmarisApp.h"
#include "tools/ScenePlaces.h"

#include <algorithm>
#include <cmath>

namespace {

// The chest's sideways drift when it falls: -50 to 50 pixels a second.
constexpr float kDriftRange = 100.0f;
constexpr float kDriftLeft = -50.0f;

// Every part of the chest may be missing, so each opacity change goes through this null check.
void setOpacity(engine::Component* component, float opacity) {
    if (component) {
        component->setOpacity(opacity);
    }
}

// Null when there is no game manager or no current level, so a non-null level also means the
// manager exists.
IGameLevel* currentLevel() {
    IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
    return manager ? manager->getCurrentLevel() : nullptr;
}

} // namespace

JackpotChest::JackpotChest() = default;

// The lock-pop scoring event is killed here so it does not outlive the chest.
JackpotChest::~JackpotChest() {
    if (m_lockPop) {
        m_lockPop->kill();
    }
}

// Must run before update, since every part pointer comes from here. A "chestanim" that is not an
// AnimatedImage counts as missing. The group's position is stored as home so the disabled state
// can put a fallen chest back. The chest starts unfrozen, disabled and idle.
void JackpotChest::attach(GenericScreen* hudScreen) {
    m_freezeLevel = 0.0f;
    m_frozen = false;
    m_hitsLeft = 0;
    tooltipArmed = false;
    enabled = false;
    m_tooltipShown = false;
    m_group = hudScreen->getComponent("jackpotgroup", true);
    m_glow = hudScreen->getComponent("chestglow", true);
    m_lock = hudScreen->getComponent("chestlock", true);
    m_anim = dynamic_cast<engine::AnimatedImage*>(hudScreen->getComponent("chestanim", true));
    m_freeze = hudScreen->getComponent("chestfreeze", true);
    setOpacity(m_freeze.get(), 0.0f);
    if (m_group) {
        m_home = m_group->getPosition();
    }
    setState(&idleState);
}

// The ice image fades up by kIceFadeRate a second but never above m_freezeLevel, so a thaw (level
// 0) hides it at once. The tooltip is retried each frame until triggerTooltipsAt accepts it, and
// then never again. The group moves toward its target opacity by one unit a second (0 to 1 takes 1
// s), with 0 as the target while disabled. A negative dt is treated as 0. The glow shows whenever
// the animation is past frame 0.
void JackpotChest::update(float dt) {
    if (m_freeze) {
        m_freeze->setOpacity(std::clamp(m_freeze->getOpacity() + kIceFadeRate * dt, 0.0f, m_freezeLevel));
    }
    if (tooltipArmed && !m_tooltipShown && enabled && m_group && m_group->getOpacity() == 1.0f) {
        IGameLevel* const level = currentLevel();
        IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
        if (level && level->getFadeLevel() == 1.0f &&
            manager->triggerTooltipsAt("bonuschesttooltip", screenPositionOf(m_group.get()))) {
            m_tooltipShown = true;
        }
    }
    if (getState()) {
        getState()->update(dt);
    }
    if (m_group) {
        const float target = enabled ? groupTargetOpacity : 0.0f;
        const float now = m_group->getOpacity();
        const float step = dt > 0.0f ? dt : 0.0f;
        const float next = now < target ? std::min(now + step, target) : std::max(now - step, target);
        m_group->setOpacity(std::clamp(next, 0.0f, 1.0f));
    }
    if (m_glow) {
        m_glow->setOpacity(m_anim && m_anim->getAnimationFrame() != 0 ? 1.0f : 0.0f);
    }
}

// Thaws with no sound or debris.
void JackpotChest::thawSilently() {
    m_freezeLevel = 0.0f;
    m_frozen = false;
    m_hitsLeft = 0;
    setOpacity(m_freeze.get(), 0.0f);
}

// A fresh freeze takes two hits to break, and each further freeze adds one. For example, freeze
// gives 2, then a thaw call leaves 1 and stays frozen, then a second thaw call reaches 0 and
// breaks. force breaks the ice at once. Calls while unfrozen do nothing.
void JackpotChest::setFrozen(bool freeze, bool effects, bool force) {
    if (freeze) {
        if (m_frozen) {
            ++m_hitsLeft;
        } else {
            m_freezeLevel = 1.0f;
            m_frozen = true;
            m_hitsLeft = 2;
            setOpacity(m_freeze.get(), 0.0f);
        }
        return;
    }
    if (!m_frozen) {
        return;
    }
    --m_hitsLeft;
    if (m_hitsLeft >= 1 && !force) {
        return;
    }
    thawSilently();
    if (effects) {
        if (IVelmarisApp* const app = IVelmarisApp::getInstance()) {
            app->playSound("timerfreezebreak", 1.0f, 1.0f);
        }
        if (IShellApp* const shell = IShellApp::getInstance()) {
            fireEventAtComponent(m_lock.get(), *shell, "icedebris");
        }
    }
}

// Fires at most once until clearLockPop. The lock is hidden even when no manager exists to fire
// the event.
void JackpotChest::popLock() {
    if (m_lockPop) {
        return;
    }
    setOpacity(m_lock.get(), 0.0f);
    IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance();
    if (!manager) {
        return;
    }
    m_lockPop = manager->fireScoringEvent("chestlockpop", screenPositionOf(m_lock.get()), 0, std::string());
}

// Besides dropping the event, this sets the group's target opacity to 0 so the chest fades out.
void JackpotChest::clearLockPop() {
    if (m_lockPop) {
        m_lockPop->kill();
        m_lockPop = nullptr;
    }
    groupTargetOpacity = 0.0f;
}

void JackpotChest::reset() {
    if (m_frozen) {
        thawSilently();
    }
    setState(&resettingState);
}

// The opening state's enter repeats this thaw, and the repeat does nothing because the chest is no
// longer frozen.
void JackpotChest::open() {
    setFrozen(false, true, true);
    setState(&openingState);
}

// The "losechest" event fires even when the chest is already disabled; only the state change is
// skipped.
void JackpotChest::lose() {
    if (IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance()) {
        manager->triggerMidasDudeEvent("losechest");
    }
    if (getState() && getState()->isDisabled()) {
        return;
    }
    setState(&disablingState);
}

// Only a normal level is affected: it registers "bonuscell" as the level's private time-cell item
// and requests the level's end.
void JackpotChest::replaceTimeCells() {
    IGameLevel* const level = currentLevel();
    INormalGameLevel* const normal = level ? level->asNormalLevel() : nullptr;
    if (!normal) {
        return;
    }
    CellClass* const bonusCell = getDataClass<CellClass>("bonuscell");
    normal->addPrivateItem(classNameOf<CellClass>() + " / timecell", bonusCell);
    normal->requestEnd();
}

bool JackpotChest::isAnimPlaying() const {
    return m_anim && m_anim->isPlaying();
}

// Stops the animation and returns it to frame 0 of its current animation, which also turns the
// glow off.
void JackpotChest::rewindAnim() {
    if (m_anim) {
        m_anim->setDirection(0);
        m_anim->setAnimation(m_anim->getAnimationIndex(), 0);
    }
}

void JackpotChest::JackpotOpeningState::enter() {
    JackpotChest& chest = *owner;
    chest.setFrozen(false, true, true);
    if (!chest.m_lockPop) {
        chest.popLock();
    }
    if (chest.m_anim) {
        chest.m_anim->play();
    }
}

// With no animation this moves to the open state on the first step.
void JackpotChest::JackpotOpeningState::update(float) {
    if (!owner->isAnimPlaying()) {
        owner->setState(&owner->openState);
    }
}

// The horizontal speed is random between -50 and 50, so a rand() of half kRandMax gives 0. The
// vertical speed starts at kFallLift.
void JackpotChest::JackpotDisablingState::enter() {
    JackpotChest& chest = *owner;
    chest.replaceTimeCells();
    chest.m_fallSpeed = engine::Vector2<float>(
        kDriftLeft + kDriftRange * (static_cast<float>(engine::rand()) / engine::kRandMax), kFallLift);
    if (IVelmarisGameMgr* const manager = IVelmarisGameMgr::getInstance()) {
        manager->fireScoringEvent("lostbonuschest", screenPositionOf(chest.m_group.get()), 0, std::string());
    }
}

// The fall ends when the group is missing or its screen y reaches kFallenY. Gravity adds
// kFallGravity·dt to the vertical speed each step, and a move that is not finite (for example from
// an infinite dt) is skipped.
void JackpotChest::JackpotDisablingState::update(float dt) {
    JackpotChest& chest = *owner;
    if (!chest.m_group || screenPositionOf(chest.m_group.get()).y >= kFallenY) {
        chest.setState(&chest.disabledState);
        return;
    }
    chest.m_fallSpeed.y += kFallGravity * dt;
    const engine::Vector2<float> move(dt * chest.m_fallSpeed.x, dt * chest.m_fallSpeed.y);
    if (std::isfinite(move.x) && std::isfinite(move.y)) {
        chest.m_group->setPosition(chest.m_group->getPosition() + move);
    }
}

// Clearing enabled makes update fade the group to 0.
void JackpotChest::JackpotDisabledState::enter() {
    owner->enabled = false;
    owner->replaceTimeCells();
}

// Animations longer than three frames are held on frame 0.
void JackpotChest::JackpotDisabledState::update(float) {
    JackpotChest& chest = *owner;
    if (chest.m_anim && chest.m_anim->getAnimationLength() > 3) {
        chest.m_anim->setAnimation(chest.m_anim->getAnimationIndex(), 0);
    }
    chest.groupTargetOpacity = 0.0f;
}

// Leaving this state puts the group back at home, invisible, so a reset fades it in from its
// original place.
void JackpotChest::JackpotDisabledState::exit() {
    JackpotChest& chest = *owner;
    if (chest.m_group) {
        chest.m_group->setPosition(chest.m_home);
        chest.m_group->setOpacity(0.0f);
    }
}

void JackpotChest::JackpotResettingState::enter() {
    JackpotChest& chest = *owner;
    chest.thawSilently();
    setOpacity(chest.m_group.get(), 0.0f);
    chest.groupTargetOpacity = 1.0f;
    setOpacity(chest.m_lock.get(), 1.0f);
    chest.rewindAnim();
}

// update only fades the group to 1 while enabled, so a disabled chest stays in this state until it
// is enabled.
void JackpotChest::JackpotResettingState::update(float) {
    JackpotChest& chest = *owner;
    const bool shown = !chest.m_group || chest.m_group->getOpacity() >= 1.0f;
    if (shown && !chest.isAnimPlaying()) {
        chest.setState(&chest.idleState);
    }
}
