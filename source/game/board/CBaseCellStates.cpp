// The base cell's states and the operations that move a cell between them: clicks and turning, falling,
// previewing and sparkle waiting, rewards, crushing, condemning, the fade switch, the time bomb and lightning.
#include "data/PathId.h"
#include "engine/ErrorReport.h"
#include "game/IGameAppServices.h"
#include "game/board/CBaseCell.h"
#include "game/board/ICellPathSegment.h"
#include "game/board/IPathHost.h"
#include "game/board/IPot.h"
#include "game/level/INormalGameLevel.h"
#include "game/level/IUnlockProcessor.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kOneStep = 6.28318531f / Direction::kCount;
constexpr float kInstantFade = 100000.0f;

} // namespace

// ---- idle and inactive

void CBaseCell::InactiveState::enter() {
    if (INormalGameLevel* const level = owner->getLevel()) {
        level->setCellBusy(owner, false);
    }
}

void CBaseCell::IdleState::enter() {
    // The preview and sparkle image classes and the preview view name come from the last unlock
    // processor; they are cleared so that the next preview starts without them.
    owner->m_previewPathImage.clear();
    owner->m_sparklePathImage.clear();
    owner->m_previewView.clear();
    owner->onIdleEnter();
    if (INormalGameLevel* const level = owner->getLevel()) {
        // The board-changed note comes before the busy mark is cleared, and it carries the cell's
        // debug name for tracing.
        level->noteBoardChanged(owner->getDebugName() + " begin idle");
        level->setCellBusy(owner, false);
    }
}

void CBaseCell::IdleState::exit() {
    owner->onIdleExit();
}

// Each idle frame checks whether the cell may drop; a cell the level marks as settled stays put
// even when there is room below it.
void CBaseCell::IdleState::update(float) {
    const Direction down = owner->getFallDirection();
    if (owner->canFallTo(down) && !owner->isSettled()) {
        owner->fall(down);
    }
}

void CBaseCell::IdleState::onClick(int button) {
    // A cell whose class forbids rotation ignores clicks while idle.
    if (owner->getCellClass()->noRotate) {
        return;
    }
    // The owner is kept in a local because setState leaves this state, and the click is then
    // passed to the rotating state that has just been entered.
    CBaseCell* const cell = owner;
    cell->setState("rotate");
    cell->m_rotating.onClick(button);
}

// ---- clicks, the wheel and hovering

void CBaseCell::onPotClick(int button) {
    IGameAppServices* const services = IGameAppServices::getInstance();
    // In debug mode a click never reaches the cell's states: button 1 crushes the cell and every
    // other button does nothing.
    if (services && services->isDebugMode()) {
        if (button == 1) {
            crush();
        }
        return;
    }
    onCellClick(button);
}

void CBaseCell::onCellClick(int button) {
    INormalGameLevel* const level = getLevel();
    // In a click frenzy a click rewards the cell instead of turning it, unless the cell is already
    // rewarding; in that case the click falls through to the current state.
    if ((!m_current || !m_current->isRewarding()) && level && level->isClickFrenzy()) {
        m_crushSoundEvent.clear();
        IPathLengthMeter* const meter = level->getPathLengthMeter();
        // The frenzy click sound has a second form that plays when the path length meter's last
        // tier is full.
        playSoundEvent(meter && meter->isLastTierFull() ? "frenzyclick_metercapped" : "frenzyclick");
        notifyCounted();
        if (IClickFrenzyMeter* const frenzy = level->getClickFrenzyMeter()) {
            frenzy->fireCellClickEvent(this);
        }
        const std::string& frenzyReward = getCellClass()->frenzyReward;
        // A class with no frenzy reward of its own falls back to the "frenzyreward" name;
        // m_extraReward makes the reward state take the entry's extra reward and strip the path.
        m_rewardName = frenzyReward.empty() ? "frenzyreward" : frenzyReward;
        m_extraReward = true;
        setViewMode("clickfrenzy_reward", true);
        // Passing "gold" sets both the colour and the reward colour before the reward state is
        // entered.
        reward("gold");
        level->onFrenzyCellClicked(this);
        return;
    }
    if (m_current) {
        m_current->onClick(button);
    }
}

void CBaseCell::onWheel(int steps) {
    INormalGameLevel* const level = getLevel();
    if (!level || level->isClickFrenzy()) {
        return;
    }
    // A debug click among them may crush the cell and make its pot let it go.
    const engine::Ref<CBaseCell> keep(this);
    // The sign picks the button and the size gives the count; for example, steps = -3 sends three
    // clicks with button 1, and steps = 2 sends two with button 0.
    const int button = steps < 0 ? 1 : 0;
    for (int i = std::abs(steps); i > 0; --i) {
        onPotClick(button);
    }
}

void CBaseCell::onMouseEnter() {
    IGameAppServices* const services = IGameAppServices::getInstance();
    // m_hovered stops a second enter from scaling the layers again.
    if ((services && services->isGamePaused()) || m_hovered) {
        return;
    }
    // Hover feedback is shown only while previewing, idle or rotating; falling, rewarding and the
    // other states get none.
    if (!isPreviewing() && m_current != &m_idle && m_current != &m_rotating) {
        return;
    }
    updateCursorModes(true);
    m_hovered = true;
    const CellClass& cls = *getCellClass();
    // Each class flag picks the layer it scales, and index 3 is used when the flag is off;
    // onMouseLeave builds the same list so that it undoes the scale on the same layers.
    const unsigned scaled[] = {cls.scaleUnderPathOnMouseOver ? 0u : 3u, cls.scaleOverPathOnMouseOver ? 2u : 3u};
    for (unsigned index : scaled) {
        if (engine::Container* const layer = getLayerContainer(index)) {
            layer->setSmoothType(1);
            layer->setScale(1.05f);
        }
    }
    INormalGameLevel* const level = getLevel();
    // The frenzy hover view is set on or off each time, so a hover that starts outside a frenzy
    // also turns off any stale frenzy view.
    setViewMode("clickfrenzy_hover", level && level->isClickFrenzy());
    setViewMode("mouseover", true);
}

void CBaseCell::onMouseLeave() {
    // Leaving does nothing if the enter was refused, so the scale is never reset on layers that
    // were not scaled.
    if (!m_hovered) {
        return;
    }
    updateCursorModes(false);
    m_hovered = false;
    const CellClass& cls = *getCellClass();
    const unsigned scaled[] = {cls.scaleUnderPathOnMouseOver ? 0u : 3u, cls.scaleOverPathOnMouseOver ? 2u : 3u};
    for (unsigned index : scaled) {
        if (engine::Container* const layer = getLayerContainer(index)) {
            layer->setSmoothType(0);
            layer->setScale(1.0f);
        }
    }
    setViewMode("clickfrenzy_hover", false);
    setViewMode("mouseover", false);
}

// ---- rotating

void CBaseCell::RotatingState::enter() {
    // steps counts the net turn of this rotation; pending is the angle still left to turn, in the
    // same units as kOneStep, which is a full turn of 2π radians split into Direction::kCount
    // steps.
    steps = Direction();
    pending = 0.0f;
    angle = directionAngle(owner->m_direction);
    owner->playSoundEvent("rotate");
    owner->onRotateStart();
    // The layer stack starts from the angle of the current direction, so a turn always begins from
    // where the cell is facing.
    owner->m_layerStack->beginRotation(angle);
    owner->setViewMode("rotating", true);
    if (INormalGameLevel* const level = owner->getLevel()) {
        level->noteBoardChanged(owner->getDebugName() + " begin rotate");
        level->setCellBusy(owner, false);
    }
}

void CBaseCell::RotatingState::onClick(int button) {
    // Clicks stop being queued once the angle left to turn reaches kPendingCap in either
    // direction; the counter is not bumped for such clicks.
    if (std::fabs(pending) >= kPendingCap) {
        return;
    }
    if (button == 1) {
        // Button 1 turns one step in the positive direction and button 0 one step in the negative;
        // any other button is ignored and is not counted.
        ++steps;
        pending += kOneStep;
    } else if (button == 0) {
        pending -= kOneStep;
        --steps;
    } else {
        return;
    }
    IGameAppServices* const services = IGameAppServices::getInstance();
    if (INormalGameLevel* const current = services ? services->getCurrentLevel() : nullptr) {
        current->incCounter();
    }
}

void CBaseCell::RotatingState::update(float dt) {
    // The turn is capped by m_rotateSpeed * dt and keeps the sign of pending, and the last part is
    // exactly the remaining pending. For example, pending -0.1 with a cap of 0.2 gives turn -0.1,
    // so pending becomes exactly 0 and the equality checks below can be trusted.
    const float turn = std::copysign(std::min(std::fabs(pending), owner->m_rotateSpeed * dt), pending);
    pending -= turn;
    angle += turn;
    if (pending == 0.0f) {
        // The direction changes only once the whole queued turn is done, and all queued clicks are
        // applied together as the net steps.
        owner->m_direction += steps;
        // The exact angle of the new direction takes out the rounding gathered on the way.
        angle = directionAngle(owner->m_direction);
    }
    owner->m_layerStack->setRotation(angle);
    if (pending == 0.0f) {
        // The owner is kept in a local because onRotated and setState can change which state is
        // current.
        CBaseCell* const cell = owner;
        const Direction turned = steps;
        cell->onRotated(turned);
        // A cell that keeps turning stops between two steps when the pot below it has emptied: a turning cell
        // cannot fall, and that pot and every pot above it would otherwise stay empty for good.
        if (cell->m_keepTurning && cell->m_current == this && !cell->hasRoomToFall()) {
            // The layers snap to the new direction and the next right-hand step starts from there.
            cell->m_layerStack->endRotation();
            // Steps is reset and then raised by one, so the next pass adds exactly one positive
            // step to the direction when its pending turn runs out.
            steps = Direction();
            ++steps;
            pending = kOneStep;
            cell->m_layerStack->beginRotation(angle);
            return;
        }
        cell->setState("idle");
    }
}

void CBaseCell::RotatingState::exit() {
    owner->setViewMode("rotating", false);
    // endRotation runs on every way out of the rotating state, including a setState that comes
    // from outside, so the layer stack is never left in the middle of a rotation.
    owner->m_layerStack->endRotation();
    owner->onRotateEnd();
}

void CBaseCell::RotatingState::finish(const std::string&) {
    owner->setState("idle");
}

// ---- falling

void CBaseCell::fall(const Direction& direction) {
    // A settled cell is never sent into the falling state, whatever the caller asks.
    if (isSettled()) {
        return;
    }
    setState("falling");
    // The direction is set after entering, because enter resets it to invalid.
    m_falling.setFallDirection(direction);
}

void CBaseCell::FallingState::enter() {
    // A falling cell loses its hover so that its scaled layers do not travel with it.
    if (owner->m_hovered) {
        owner->onMouseLeave();
    }
    settleTime = 0.0f;
    direction = Direction::invalid();
    accumulator = 0.0f;
    const CellClass& cls = *owner->getCellClass();
    // The start speed and acceleration are drawn once per fall from the class ranges, so cells of
    // the same class can fall at different rates.
    speed = cls.fallStartSpeed.getRandom();
    acceleration = cls.fallAccel.getRandom();
    owner->onFallStart();
    owner->setViewMode("falling", true);
    if (INormalGameLevel* const level = owner->getLevel()) {
        level->setCellBusy(owner, true);
        level->noteBoardChanged(owner->getDebugName() + " begin fall");
    }
}

void CBaseCell::FallingState::setFallDirection(const Direction& d) {
    direction = d;
}

void CBaseCell::FallingState::update(float dt) {
    accumulator += dt;
    // The fall moves in fixed steps of kStep, and the leftover time carries to the next frame, so
    // the fall does not depend on the frame rate. Several steps may run in one frame.
    while (accumulator >= kStep) {
        accumulator -= kStep;
        if (step()) {
            CBaseCell* const cell = owner;
            cell->playSoundEvent("land");
            cell->setState("idle");
            return;
        }
    }
}

bool CBaseCell::FallingState::step() {
    // Each step adds a thirtieth of the acceleration to the speed and moves the cell by a
    // thirtieth of the speed along the fall direction.
    speed += acceleration / 30.0f;
    const engine::Vector2<float> unit = direction.toVector();
    const engine::Vector2<float> at = owner->getPosition();
    const engine::Vector2<float> next(at.x + unit.x * speed / 30.0f, at.y + unit.y * speed / 30.0f);
    owner->setPosition(next);
    // The position is relative to the cell's pot, so a negative dot product with the fall
    // direction means the cell has not yet reached its pot's origin and keeps moving.
    if (unit.x * next.x + unit.y * next.y < 0.0f) {
        return false;
    }
    if (owner->canFallTo(direction)) {
        // When there is room ahead, the cell changes pots. settleTime is set to 0.1, so a later
        // stop waits that long before landing.
        owner->hopToNeighbour(direction);
        settleTime = 0.1f;
        return false;
    }
    // At a blocked pot the cell snaps to the origin. settleTime starts at 0 in enter, so a cell
    // that was blocked from its first step lands after one step; after a hop it lands once 0.1 has
    // run out.
    owner->setPosition(engine::Vector2<float>(0.0f, 0.0f));
    settleTime -= kStep;
    return settleTime < 0.0f;
}

void CBaseCell::FallingState::exit() {
    owner->onFallEnd();
    owner->setViewMode("falling", false);
}

void CBaseCell::FallingState::finish(const std::string&) {
    owner->setState("idle");
}

void CBaseCell::hopToNeighbour(const Direction& direction) {
    IPot* const from = m_host;
    IHostPot* const fromHost = from ? from->asHostPot() : nullptr;
    if (!fromHost) {
        return;
    }
    // The scene position is read before the cell leaves its pot, so that the new offset keeps the
    // cell where it is on screen and the fall goes on smoothly.
    const engine::Vector2<float> absolute = getScenePosition();
    IPot* const target = from->getNeighbour2(direction);
    // removeContents can drop the pot's hold on this cell, so a local reference keeps the cell
    // alive through the move.
    const engine::Ref<CBaseCell> keep(this);
    fromHost->removeContents();
    IHostPot* const targetHost = target ? target->asHostPot() : nullptr;
    if (!targetHost) {
        return;
    }
    targetHost->setContents(this);
    ILayeredSceneObject* const pot = target->asObject();
    const engine::Vector2<float> origin = pot ? pot->getScenePosition() : engine::Vector2<float>(0.0f, 0.0f);
    // The offset is the old absolute position less the new pot's scene position; with no scene
    // object for that pot, the absolute position is used as it is.
    setPosition(absolute - origin);
}

// ---- previewing and sparkle waiting

void CBaseCell::startPreview(IUnlockProcessor* processor) {
    // A second preview request while previewing keeps the first processor and its colours.
    if (isPreviewing()) {
        return;
    }
    if (INormalGameLevel* const level = getLevel()) {
        // The level records the processor as owner even when it is null; getOwner later returns it
        // to the preview and reward states.
        level->setCellOwner(this, processor);
    }
    if (processor) {
        m_previewPathImage = processor->getPreviewPathImageClass();
        m_colour = processor->getEnergizeColour();
        m_sparklePathImage = processor->getSparklePathImageClass();
    }
    setState("preview");
}

void CBaseCell::endPreview() {
    // Release runs even when the cell is not previewing, so the ownership taken by startPreview is
    // dropped in every case.
    if (INormalGameLevel* const level = getLevel()) {
        level->noteBoardChanged(getDebugName() + " end preview");
        level->releaseCell(this);
    }
    if (isPreviewing()) {
        setState("idle");
    }
}

void CBaseCell::PreviewingState::enter() {
    IUnlockProcessor* const processor = owner->getOwner();
    // The view name is the processor's energize colour followed by "_preview", for example
    // "blue_preview"; with no owner it is just "_preview".
    owner->m_previewView = (processor ? processor->getEnergizeColour() : std::string()) + "_preview";
    owner->onPreviewStart();
    if (INormalGameLevel* const level = owner->getLevel()) {
        level->setCellBusy(owner, true);
    }
}

void CBaseCell::PreviewingState::exit() {
    owner->onPreviewEnd();
}

void CBaseCell::PreviewingState::onClick(int button) {
    CBaseCell* const cell = owner;
    // A preview click does the same as an idle click, and it also tells listeners that the cell's
    // path segment has changed.
    if (cell->getCellClass()->noRotate) {
        return;
    }
    cell->setState("rotate");
    cell->m_rotating.onClick(button);
    // The turn breaks the path the preview showed.
    cell->emitSegmentChanged();
}

void CBaseCell::PreviewingState::reserveForSparkle() {
    owner->setState("sparklewaiting");
}

void CBaseCell::SparkleWaitingState::enter() {
    firstSeen = false;
    secondSeen = false;
    // Entering marks one reservation for the sparkle and resets both update flags, so each hook
    // below runs once per entry.
    reservations = 1;
    owner->m_layerStack->setViewModeParts(owner->m_colour, "sparklewaiting");
    owner->onSparkleWaitStart();
    owner->setViewMode("sparkle", true);
    if (INormalGameLevel* const level = owner->getLevel()) {
        level->setCellBusy(owner, true);
    }
}

void CBaseCell::SparkleWaitingState::update(float) {
    // The first update calls one hook and the second update calls the other; later updates do
    // nothing.
    if (!firstSeen) {
        firstSeen = true;
        owner->onSparkleWaitFirstUpdate();
    } else if (!secondSeen) {
        secondSeen = true;
        owner->onSparkleWaitSecondUpdate();
    }
}

void CBaseCell::SparkleWaitingState::exit() {
    owner->onSparkleWaitEnd();
}

// ---- rewards

void CBaseCell::reward(const std::string& colour) {
    // An empty colour keeps the current colour and reward colour, so a repeated reward call cannot
    // wipe them.
    if (!colour.empty()) {
        m_colour = colour;
        m_rewardColour = colour;
    }
    // A cell that is already rewarding is not sent into the reward state again, so a reward in
    // progress is never restarted.
    if (!m_current || !m_current->isRewarding()) {
        setState("reward");
    }
}

void CBaseCell::clearReward() {
    m_crushSoundEvent.clear();
    // Indestructable cells are reset instead of crushed, here and in the reward fallback and the
    // time bomb.
    if (getCellClass()->indestructable) {
        reset();
    } else {
        crush();
    }
}

void CBaseCell::RewardState::enter() {
    CBaseCell* const cell = owner;
    const CellClass& cls = *cell->getCellClass();
    // m_statsCounted makes each class stat count once per cell, even if the cell is rewarded
    // again.
    if (!cell->m_statsCounted) {
        cell->m_statsCounted = true;
        if (IGameAppServices* const services = IGameAppServices::getInstance()) {
            for (const std::string& stat : cls.gameStats) {
                services->addStats(stat, 1.0f);
            }
        }
    }
    // An empty class name makes setSwitchTarget take the switch class from the reward entry first
    // and then from the cell class.
    cell->setSwitchTarget(std::string(), "normal", "default");
    fallback = kFallback;
    hurry = false;
    given = false;
    cell->setViewMode(cell->m_zappedView, false);
    cell->m_layerStack->setViewGroup("crossed", true);
    cell->m_layerStack->setViewModeParts(cell->getRewardVariant(), cell->m_colour, "sparklecrossed", "prereward",
                                         false);
    if (INormalGameLevel* const level = cell->getLevel()) {
        level->setCellBusy(cell, true);
    }
    cell->onRewardStart();

    engine::Container* host = nullptr;
    if (engine::Component* const node = cell->m_layerStack->findLayerNode("reward")) {
        // The reward layer node is unhidden and made opaque, and it hosts the reward object if it
        // is a container; otherwise layer container 2 hosts it.
        node->suppressedFlags &= ~engine::kFlagVisible;
        node->setOpacity(1.0f);
        host = dynamic_cast<engine::Container*>(node);
    }
    if (!host) {
        host = cell->getLayerContainer(2);
    }

    reward = nullptr;
    std::string name = cell->getRewardName();
    // "__noreward" on the cell, or as the entry's reward, gives nothing: reward stays null, so
    // finishReward returns at once and update moves on to the owner or the fallback timer.
    if (name == "__noreward") {
        finishReward();
        return;
    }
    if (name.empty()) {
        if (const CellEffectEntry* const entry = cell->rewardEntry()) {
            name = cell->m_extraReward ? entry->extraReward : entry->reward;
        }
    }
    if (name.empty() || name == "__noreward") {
        finishReward();
        return;
    }
    IGameAppServices* const services = IGameAppServices::getInstance();
    reward = services ? services->createCellReward(name) : nullptr;
    if (!reward) {
        // A reward name that the services cannot create is a fatal error.
        fatalErrorf("Could not spawn reward \"%s\"", name.c_str());
    }
    // The extra flag is set before build, and build, setCell, attaching the node and prepare keep
    // that order.
    reward->setExtra(cell->m_extraReward);
    reward->build();
    reward->setCell(cell);
    ISceneObject* const object = reward->asObject();
    if (engine::Container* const node = object ? object->getComponent() : nullptr) {
        host->addChild(node);
    }
    reward->prepare();
    // A frenzy reward takes the path off the cell. The reward hook has already switched the segment off, so the
    // cell's segment is emptied whether or not it is still active.
    if (cell->m_extraReward) {
        IPathHost* const pathHost = cell->asPathHost();
        if (ICellPathSegment* const segment = pathHost ? pathHost->getSegment() : nullptr) {
            segment->setPathId(PathId(std::string()));
        }
    }
}

void CBaseCell::RewardState::update(float dt) {
    CBaseCell* const cell = owner;
    // A cell that is hurried counts m_rewardDelay down and gives its reward once the delay reaches
    // 0 or less; otherwise the reward is given by exit or when the state has no reward object.
    if (reward) {
        reward->update(dt);
        // A delay that is 0 or less when the unlock hurries the cell gives at once: the unlock waits for the reward.
        if (hurry && !given) {
            cell->m_rewardDelay -= dt;
            if (cell->m_rewardDelay <= 0.0f) {
                finishReward();
            }
        }
    } else {
        finishReward();
    }
    // Nothing more happens until the reward object says it has finished.
    if (reward && !reward->isFinished()) {
        return;
    }
    // An owning processor decides what happens after the reward; a cell with no owner waits
    // kFallback seconds and then resets or crushes itself.
    if (IUnlockProcessor* const processor = cell->getOwner()) {
        processor->onCellRewardDone(cell);
        return;
    }
    fallback -= dt;
    if (fallback < 0.0f) {
        // The fallback timer is restarted for the case where reset or crush leaves the cell still
        // in this state.
        fallback = kFallback;
        if (cell->getCellClass()->indestructable) {
            cell->reset();
        } else {
            cell->crush();
        }
    }
}

void CBaseCell::RewardState::finishReward() {
    // given makes the reward, its sound and the post-reward view happen at most once per entry.
    if (!reward || given) {
        return;
    }
    given = true;
    reward->give();
    owner->playSoundEvent("onreward");
    owner->m_layerStack->setViewModeParts(owner->getRewardVariant(), owner->m_colour, "sparklecrossed", "postreward",
                                          true);
}

void CBaseCell::RewardState::exit() {
    // A reward that has not finished is given on the way out, so leaving the state early never
    // loses it.
    if (reward && !reward->isFinished()) {
        finishReward();
    }
    owner->m_rewardName.clear();
    owner->onRewardEnd();
}

// m_switchTarget holds the class, the path class and the path id that crush builds the replacement
// from. The level's class count goes down for the old target and up for the new one, so each
// non-empty target is counted once.
void CBaseCell::setSwitchTarget(const std::string& cellClass, const std::string& pathClass, const std::string& pathId) {
    std::string target = cellClass;
    if (target.empty()) {
        if (const CellEffectEntry* const entry = rewardEntry()) {
            target = entry->switchToOnPop;
        }
    }
    if (target.empty()) {
        target = getCellClass()->switchToOnPop;
    }
    INormalGameLevel* const level = getLevel();
    if (!m_switchTarget[0].empty()) {
        setViewMode("switchingto_" + switchTargetDisplayName(m_switchTarget[0]), false);
        if (level) {
            level->decClassCount(m_switchTarget[0]);
        }
    }
    m_switchTarget[0] = target;
    m_switchTarget[1] = pathClass;
    m_switchTarget[2] = pathId;
    if (!target.empty()) {
        setViewMode("switchingto_" + switchTargetDisplayName(target), true);
        if (level) {
            level->incClassCount(target);
        }
    }
}

// ---- crushing and condemning

void CBaseCell::playClassEffects() {
    // The reward colour falls back to the current colour when no reward set it.
    if (m_rewardColour.empty()) {
        m_rewardColour = m_colour;
    }
    bool shown = false;
    if (const CellEffectEntry* const entry = rewardEntry()) {
        for (const std::string& fx : entry->explodeFx) {
            // The call comes before the ||, so every effect of the entry is shown even after one
            // has succeeded; the class effect is used only when none of them showed.
            shown = showFxAtCentre(fx) != nullptr || shown;
        }
    }
    if (!shown) {
        showFxAtCentre(getCellClass()->explodeFx);
    }
}

void CBaseCell::crush() {
    // The switch below makes the pot release the cell; it must live until this returns.
    const engine::Ref<CBaseCell> keep(this);
    INormalGameLevel* const level = getLevel();
    if (level) {
        level->setCellBusy(this, true);
    }
    playClassEffects();
    // A crush by the minotaur plays its own sound. Otherwise m_crushSoundEvent plays, which the
    // frenzy click and clearReward have emptied beforehand.
    playSoundEvent(m_crushedByMinotaur ? "minotaurcrushedme" : m_crushSoundEvent);
    // With a switch target, a replacement cell is built from it while the level's limits are off,
    // and the cell's pot fades over to it.
    if (!m_switchTarget[0].empty() && level) {
        const std::string target = m_switchTarget[0];
        // The count is lowered here because the target is cleared below without going through
        // setSwitchTarget.
        level->decClassCount(target);
        level->setLimitsEnabled(false);
        IGameCell* const made = level->createCell(target, m_switchTarget[1], m_switchTarget[2], true);
        // Held so that a cell no pot takes is freed, not leaked.
        const engine::Ref<IPotContents> replacement(made ? made->asPotContents() : nullptr);
        m_switchTarget[0].clear();
        IHostPot* const pot = m_host ? m_host->asHostPot() : nullptr;
        if (replacement && pot) {
            pot->switchContentsFade100000(replacement.get());
        }
        level->setLimitsEnabled(true);
        // A locked cell refuses the switch; it is condemned anyway so that it never stays busy.
        if (replacement && m_current != &m_condemned) {
            condemn();
        }
        // When the replacement was built, this cell is done; if it could not be built, the cell is
        // only condemned.
        if (replacement) {
            return;
        }
    }
    condemn();
}

void CBaseCell::condemn() {
    const engine::Ref<CBaseCell> keep(this);
    // The segment change is sent while the cell is still in the level and its pot, before it is
    // removed from either.
    emitSegmentChanged();
    if (INormalGameLevel* const level = getLevel()) {
        level->removeCell(this);
        level->setCellBusy(this, false);
    }
    // The condemned state is entered directly, not by name, and the pot lets the cell go only
    // after that.
    enterState(&m_condemned);
    if (IHostPot* const pot = m_host ? m_host->asHostPot() : nullptr) {
        pot->removeContents();
    }
}

void CBaseCell::CondemnedState::enter() {
    owner->onCondemnedEnter();
    if (INormalGameLevel* const level = owner->getLevel()) {
        level->setCellBusy(owner, false);
    }
}

void CBaseCell::CondemnedState::exit() {
    owner->onCondemnedExit();
}

// ---- the fade switch and the level-done wave

void CBaseCell::fadeSwitchFrom(IPotContents* old, float speed) {
    // A cell already in a fade switch, or locked by a level-done switch, ignores new switches.
    if (isFadeSwitching() || m_switchLocked) {
        return;
    }
    if (old) {
        playSoundEvent("switchfrom");
        auto* const oldCell = dynamic_cast<CBaseCell*>(old);
        // When the old cell is itself mid-switch, its old contents are taken over, so the fade
        // starts from what is still on screen and chains do not pile up.
        m_oldContents = oldCell && oldCell->m_oldContents ? oldCell->m_oldContents.get() : old;
    } else {
        m_oldContents = nullptr;
    }
    // A speed that is not above 0 would divide the fade times by zero: such a switch is instant.
    m_fadeSpeed = std::isfinite(speed) && speed > 0.0f ? speed : kInstantFade;
    setState("fadeswitch");
}

void CBaseCell::FadeSwitchingState::enter() {
    CBaseCell* const cell = owner;
    done = false;
    // For example, speed 1 gives fadeTime 0.3 and stagger 0.2, so layer 0 fades in over 0 to 0.3,
    // layer 1 over 0.2 to 0.5 and layer 2 over 0.4 to 0.7; at kInstantFade all three are done
    // within the first frame.
    fadeTime = 0.3f / cell->m_fadeSpeed;
    stagger = 0.2f / cell->m_fadeSpeed;
    elapsed = 0.0f;
    std::fill(std::begin(layerAlphas), std::end(layerAlphas), 0.0f);
    cell->onFadeSwitchStart();
    ILayeredSceneObject* const old = cell->m_oldContents ? cell->m_oldContents->asSceneObject() : nullptr;
    for (unsigned i = 0; i < 3; ++i) {
        engine::Container* const layer = cell->getLayerContainer(i);
        savedChildren[i].clear();
        // The cell's own layer children are held in savedChildren, and then re-added on top of the
        // old contents' layer node at opacity 0, so the old contents show through while the new
        // layers fade in.
        for (int c = 0; c < layer->getChildCount(); ++c) {
            savedChildren[i].emplace_back(layer->getChild(c));
        }
        layer->removeAllChildren();
        ISceneObject* const oldLayer = old ? old->getLayerObject(i) : nullptr;
        if (engine::Container* const oldNode = oldLayer ? oldLayer->getComponent() : nullptr) {
            layer->addChild(oldNode);
        }
        for (const auto& child : savedChildren[i]) {
            layer->addChild(child.get());
            child->setOpacity(0.0f);
        }
    }
    if (INormalGameLevel* const level = cell->getLevel()) {
        level->setCellBusy(cell, true);
    }
}

void CBaseCell::FadeSwitchingState::update(float dt) {
    CBaseCell* const cell = owner;
    elapsed += dt;
    // Once the delay has passed, the level-done wave is passed once to every neighbouring pot
    // whose contents are not already fade switching. Each of them starts its own switch with the
    // same delay, so the wave spreads across the board.
    if (cell->m_levelDonePending && elapsed > cell->m_levelDoneDelay) {
        cell->m_levelDonePending = false;
        for (int side = 0; side < Direction::kCount && cell->m_host; ++side) {
            IPot* const neighbour = cell->m_host->getNeighbour(Direction::fromIndex(side));
            IPotContents* const contents = neighbour && neighbour->asHostPot() ? neighbour->getContents() : nullptr;
            IGameCell* const next = contents && !contents->isFadeSwitching() ? contents->asGameCell() : nullptr;
            if (next) {
                next->onLevelDone(cell->m_levelDoneDelay, cell->m_fadeSpeed);
            }
        }
    }
    ILayeredSceneObject* const old = cell->m_oldContents ? cell->m_oldContents->asSceneObject() : nullptr;
    for (unsigned i = 0; i < 3; ++i) {
        // Layer i starts i * stagger later and its alpha climbs linearly to 1; layers whose start
        // has not come yet are left untouched.
        const float d = elapsed - static_cast<float>(i) * stagger;
        if (d <= 0.0f) {
            continue;
        }
        layerAlphas[i] = std::min(d / fadeTime, 1.0f);
        for (const auto& child : savedChildren[i]) {
            child->setOpacity(layerAlphas[i]);
        }
        // From layer 1 up, the old layer fades out as the new one fades in, and the old layer
        // below it is never brighter than that, so old layers do not show through from beneath.
        if (i > 0 && old) {
            if (ISceneObject* const oldLayer = old->getLayerObject(i)) {
                oldLayer->setOpacity(1.0f - layerAlphas[i]);
            }
            if (ISceneObject* const below = old->getLayerObject(i - 1)) {
                below->setOpacity(std::min(1.0f - layerAlphas[i], below->getOpacity()));
            }
        }
    }
    const bool allIn = layerAlphas[2] >= 1.0f;
    // The switch sound and effect play on the first update only; the fast sound is chosen when the
    // top layer is already fully in by then.
    if (!done) {
        cell->playSoundEvent(allIn ? "fastswitchto" : "switchto");
        cell->showFxAtCentre(cell->getCellClass()->switchFx);
        done = true;
    }
    // The cell stays in this state until the top layer is fully in and the level-done wave has
    // been passed on.
    if (allIn && !cell->m_levelDonePending) {
        cell->setState("idle");
    }
}

void CBaseCell::FadeSwitchingState::exit() {
    CBaseCell* const cell = owner;
    // A level-done switch locks the cell when it ends, so fadeSwitchFrom refuses any later switch.
    if (cell->m_lockAfterSwitch) {
        cell->m_switchLocked = true;
    }
    cell->onFadeSwitchEnd();
    ILayeredSceneObject* const old = cell->m_oldContents ? cell->m_oldContents->asSceneObject() : nullptr;
    for (unsigned i = 0; i < 3; ++i) {
        layerAlphas[i] = 0.0f;
        ISceneObject* const oldLayer = old ? old->getLayerObject(i) : nullptr;
        engine::Container* const oldNode = oldLayer ? oldLayer->getComponent() : nullptr;
        engine::Container* const layer = cell->getLayerContainer(i);
        // Only the old node that is still attached to this layer is taken out; the new children
        // stay where enter put them.
        if (oldNode && oldNode->getParent() == layer) {
            layer->removeChild(oldNode);
        }
        savedChildren[i].clear();
    }
    cell->m_oldContents = nullptr;
    if (INormalGameLevel* const level = cell->getLevel()) {
        level->setCellBusy(cell, false);
    }
    cell->m_levelDonePending = false;
    cell->m_levelDoneDelay = 0.0f;
}

void CBaseCell::setLevelDoneDelay(float delay) {
    m_levelDoneDelay = delay;
    // Any cell given a delay, including a delay of 0, locks after its switch and passes the wave
    // on.
    m_lockAfterSwitch = true;
    m_levelDonePending = true;
}

void CBaseCell::onLevelDone(float delay, float speed) {
    if (isFadeSwitching()) {
        return;
    }
    INormalGameLevel* const level = getLevel();
    IHostPot* const pot = m_host ? m_host->asHostPot() : nullptr;
    if (!level || !pot) {
        return;
    }
    // The switch condemns this cell.
    const engine::Ref<CBaseCell> keep(this);
    // A fresh "cellonleveldone" cell replaces this one. A null result or one that cannot go in a
    // pot stops the wave here.
    IGameCell* const made = level->buildCell("cellonleveldone", "normal", "default");
    const engine::Ref<IPotContents> next(made ? made->asPotContents() : nullptr);
    if (!next) {
        return;
    }
    // The delay is set before the switch starts, so the replacement's fade sees the pending wave
    // from its first update.
    made->setLevelDoneDelay(delay);
    pot->switchContents(next.get(), speed);
}

// ---- the time bomb and lightning

void CBaseCell::startTimeBomb(const engine::RandomRange& range) {
    // The time bomb state is entered directly, not by name, and armTimer runs after enter.
    enterState(&m_timeBomb);
    m_timeBomb.armTimer(range);
}

void CBaseCell::TimeBombState::armTimer(const engine::RandomRange& range) {
    if (owner->getCellClass()->indestructable) {
        // Indestructable cells ignore the random draw and wait just past the top of the range; for
        // example, 2 to 4 gives 4.2.
        timer = range.max + (range.max - range.min) * 0.1f;
    } else {
        timer = range.getRandom();
    }
}

void CBaseCell::TimeBombState::enter() {
    if (INormalGameLevel* const level = owner->getLevel()) {
        level->setCellBusy(owner, true);
    }
}

void CBaseCell::TimeBombState::update(float dt) {
    // A timer below zero has already fired, so the bomb goes off only once.
    if (timer < 0.0f) {
        return;
    }
    timer -= dt;
    if (timer < 0.0f) {
        if (owner->getCellClass()->indestructable) {
            owner->reset();
        } else {
            owner->crush();
        }
    }
}

void CBaseCell::TimeBombState::exit() {
    if (INormalGameLevel* const level = owner->getLevel()) {
        level->setCellBusy(owner, false);
    }
}

void CBaseCell::lightningZapped(const std::string& name) {
    // Only a crushable cell is made to finish its state and marked as zapped; the zapped view is
    // set on every cell, and RewardState::enter turns it off again.
    if (isCrushable()) {
        finishState(name);
        m_zapped = true;
    }
    m_zappedView = name + "_lightningzapped";
    setViewMode(m_zappedView, true);
}
