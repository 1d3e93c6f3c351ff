// The base cell: construction, the per-frame update, attaching to pots, queries and the shared helpers the
// states use. The states themselves are in CBaseCellStates.cpp.
#include "game/board/CBaseCell.h"

#include "data/DataAccess.h"
#include "data/ErrorSuppressionStack.h"
#include "engine/ErrorReport.h"
#include "game/IGameAppServices.h"
#include "game/board/CellFactory.h"
#include "game/board/IPot.h"
#include "game/level/INormalGameLevel.h"
#include "game/shell/ShellFunctions.h"
#include "tools/IVelmarisApp.h"

#include <cstdio>

CBaseCell::CBaseCell(CellClass* cellClass)
    : VelmarisClassInstance<CellClass>(cellClass), m_classRef(cellClass), m_stateOwner(this) {
    setLayerCount(3);
    m_layerStack = buildCellLayerStacks(cellClass->layers, this);
    unsigned index = 0;
    // Only the first three stacks of the chain get a container, one for each of the three layers
    // set above; any later stack is not added.
    for (CellImageLayerStack* stack = m_layerStack.get(); stack && index < 3; stack = stack->getNext(), ++index) {
        getLayerContainer(index)->addChild(stack->getNode());
    }
    m_layerStack->setViewMode("normal");
    // The lifetime is drawn once per cell from the class's range; update crushes the cell when its
    // age reaches it.
    m_lifetime = cellClass->lifetime.getRandom();
    m_rotateSpeed = cellClass->rotateSpeed;
}

CBaseCell::~CBaseCell() {
    // The pointer is cleared before dismiss, because dismiss makes this focus hear onTooltipHidden
    // while the tooltip is closing.
    if (ITooltip* const tooltip = m_tooltip) {
        m_tooltip = nullptr;
        tooltip->dismiss();
    }
    updateCursorModes(false);
    m_current = nullptr;
}

float CBaseCell::directionAngle(const Direction& direction) {
    constexpr float kTwoPi = 6.28318531f;
    // Valid indices split a full turn evenly, index i giving i times 2π over Direction::kCount;
    // index 0 is 0 radians.
    return direction.isValid() ? static_cast<float>(direction.index()) * kTwoPi / Direction::kCount : 0.0f;
}

CBaseCell::GameCellState* CBaseCell::getState(const std::string& name) {
    // The two arrays pair by position, so a new state must go at the same index in both. The time
    // bomb state has no name and is entered only through enterState.
    GameCellState* const states[] = {&m_idle,        &m_rotating,   &m_falling,       &m_condemned, &m_sparkleWaiting,
                                     &m_rewardState, &m_previewing, &m_fadeSwitching, &m_inactive};
    static const std::string order[] = {"idle",   "rotate",  "falling",    "condemned", "sparklewaiting",
                                        "reward", "preview", "fadeswitch", "inactive"};
    for (size_t i = 0; i < sizeof(order) / sizeof(order[0]); ++i) {
        if (name == order[i]) {
            return states[i];
        }
    }
    return nullptr;
}

CBaseCell::GameCellState* CBaseCell::setState(const std::string& name) {
    GameCellState* const state = getState(name);
    // An unknown name leaves the current state running.
    if (state) {
        enterState(state);
    }
    return state;
}

void CBaseCell::enterState(GameCellState* state) {
    // The old state exits before the new one is made current; current and owner are set before
    // enter, so enter already sees itself as the cell's state. Naming the current state runs its
    // exit and then its enter.
    if (m_current) {
        m_current->exit();
    }
    state->owner = m_stateOwner;
    m_current = state;
    state->enter();
}

void CBaseCell::finishState(const std::string& name) {
    if (m_current) {
        m_current->finish(name);
    }
}

void CBaseCell::reset() {
    // A falling cell keeps falling; any other state goes back to idle.
    if (!isFalling()) {
        setState("idle");
    }
    // Clearing the counted flag lets notifyCounted tell the level again.
    m_counted = false;
    m_derivedFlag = false;
    m_colour.clear();
    m_layerStack->setViewMode("normal");
    setViewMode("normal", true);
}

void CBaseCell::emitSegmentChanged() {
    segmentChanged.emit(this, nullptr);
}

bool CBaseCell::showsHighlight() {
    return m_host && !m_host->isSidePot() && (m_hovered || m_highlighted);
}

bool CBaseCell::canFallTo(const Direction& direction) {
    IPot* const below = m_host ? m_host->getNeighbour2(direction) : nullptr;
    // True only when a neighbour pot exists in that direction and holds nothing.
    return below && !below->getContents();
}

Direction CBaseCell::getFallDirection() {
    INormalGameLevel* const level = getLevel();
    // Without a level the fall direction is Direction index 3.
    return level ? level->getSpawnDirection() : Direction::fromIndex(3);
}

bool CBaseCell::hasRoomToFall() {
    return getCellClass()->canFall && canFallTo(getFallDirection());
}

void CBaseCell::playSoundEvent(const std::string& event) {
    const auto* const sounds = getCellClass()->findSounds(event);
    if (!sounds) {
        return;
    }
    for (const auto& entry : *sounds) {
        playCellSoundEvent(*entry);
    }
}

// Loops share the class's one sound table, so a loop name is found like an event.
void CBaseCell::playSoundLoops(const std::string& name) {
    playSoundEvent(name);
}

void CBaseCell::stopSoundLoops(const std::string&) {}

bool CBaseCell::setViewMode(const std::string& name, bool on) {
    return m_layerStack->setViewGroup(name, on);
}

bool CBaseCell::isSwitchable() {
    return getCellClass()->cellSwitchAllowed && (!m_current || m_current->isIdle());
}

void CBaseCell::setClashState(bool clash, bool low) {
    m_clash = clash;
    m_clashLow = low;
}

IUnlockProcessor* CBaseCell::getOwner() {
    INormalGameLevel* const level = getLevel();
    return level ? level->getCellOwner(this) : nullptr;
}

void CBaseCell::hurryReward() {
    if (m_current) {
        m_current->hurryReward();
    }
}

void CBaseCell::reserveForSparkle() {
    if (m_current) {
        m_current->reserveForSparkle();
    }
}

void CBaseCell::notifyCounted() {
    INormalGameLevel* const level = getLevel();
    // The level hears only the first count; m_counted blocks repeats until reset clears it.
    if (getCellClass()->advancesPathMeter && !m_counted && level) {
        level->onCellCounted(this);
    }
    m_counted = true;
}

void CBaseCell::notifyState(const void* value) {
    if (m_current) {
        m_current->notify(value);
    }
}

void CBaseCell::notifyStateFloat(float value) {
    if (m_current) {
        m_current->notifyFloat(value);
    }
}

INormalGameLevel* CBaseCell::getLevel() {
    // The level is taken from the host on the first ask and kept; detachFromLevel clears it so the
    // next call asks the host again.
    if (!m_level && m_host) {
        m_level = m_host->getLevel();
    }
    return m_level;
}

bool CBaseCell::isMinotaurCrushable() {
    return getCellClass()->minotaurCrushable && !isIndestructible() && !isUnlocking() && !isPreviewing();
}

bool CBaseCell::isMedusaZappable() {
    return m_current && m_current->isZappable() && getCellClass()->canMedusaZap;
}

std::string CBaseCell::getDebugName() {
    const engine::Vector2<int>* const grid = m_host ? m_host->getGridPosition2() : nullptr;
    char position[48];
    // A class "ruby" in pot (2,5) gives "ruby/(2,5)"; with no host or grid position it gives
    // "ruby/(-1,-1)".
    std::snprintf(position, sizeof(position), "/(%d,%d)", grid ? grid->x : -1, grid ? grid->y : -1);
    return getCellClass()->name + position;
}

void CBaseCell::setSpawnPoint(const engine::Vector2<float>& point) {
    m_spawnPoint = point;
    m_spawnPointUnset = false;
}

void CBaseCell::trackObject(const void* object, bool add) {
    if (add) {
        m_trackedObjects.insert(object);
    } else {
        m_trackedObjects.erase(object);
    }
}

bool CBaseCell::isSettled() {
    // A cell whose class cannot fall counts as settled at once, and so does one whose current
    // state is busy.
    return !getCellClass()->canFall || (m_current && m_current->isBusy());
}

bool CBaseCell::isQuiet(int) {
    // The settle counter starts at 1 and update lowers it, so a new cell is not quiet until after
    // its first update.
    return !m_hovered && !m_highlighted && m_settleCounter <= 0 && m_trackedObjects.empty() && m_current == &m_idle;
}

void CBaseCell::attachToPot() {
    INormalGameLevel* const level = getLevel();
    if (!level) {
        fatalErrorf("ATTACHING WITH NO LEVEL");
    }
    // Registration happens once, and only where the cell has no empty pot below it (index 3); a
    // cell with room there stays unregistered until it attaches at a pot where it has none.
    if (m_needsRegistering && !canFallTo(Direction::fromIndex(3))) {
        level->registerCell(this);
        m_needsRegistering = false;
    }
    // A cell attached for the first time has no state yet, so reset puts it in idle.
    if (!m_current) {
        reset();
    }
}

void CBaseCell::detachFromPot() {
    updateCursorModes(false);
    m_host = nullptr;
}

void CBaseCell::update(float dt) {
    // A crush from here can make the pot let the cell go.
    const engine::Ref<CBaseCell> keep(this);
    if (m_settleCounter > 0) {
        --m_settleCounter;
    }
    // The clash sound plays only on the change into clash, not on every frame of it.
    if (m_clash != m_clashShown) {
        if (m_clash) {
            playSoundEvent(m_clashLow ? "clashlow" : "clashhigh");
        }
        m_clashShown = m_clash;
    }
    m_layerStack->update(dt);
    m_age += dt;
    // A cell at the end of its lifetime is crushed and its state does not update this frame.
    if (m_age >= m_lifetime) {
        crush();
        return;
    }
    if (m_current) {
        m_current->update(dt);
    }
}

void CBaseCell::attachTooltip(ITooltip* tooltip) {
    // Attaching a different tooltip dismisses the old one, cleared first so its hidden callback
    // does not touch the new one; attaching the same tooltip again keeps it.
    if (m_tooltip && m_tooltip != tooltip) {
        ITooltip* const old = m_tooltip;
        m_tooltip = nullptr;
        old->dismiss();
    }
    m_tooltip = tooltip;
}

bool CBaseCell::onTooltipHidden(ITooltip*) {
    m_tooltip = nullptr;
    return true;
}

void CBaseCell::debugDraw(engine::DrawContext* ctx) {
    if (m_current) {
        m_current->debugDraw(ctx);
    }
}

void CBaseCell::updateCursorModes(bool on) {
    IGameAppServices* const services = IGameAppServices::getInstance();
    if (!services || !getCellClass()->notifyMouseCursorMgr) {
        return;
    }
    // Both modes are keyed by this cell, so switching them off affects only this cell's entries.
    services->setCursorViewMode("overcell", this, on);
    services->setCursorViewMode("cellclass:" + getCellClass()->name, this, on);
}

engine::Component* CBaseCell::showFxAtCentre(const std::string& name) {
    IGameAppServices* const services = IGameAppServices::getInstance();
    return services ? showFxScreenAt(*services, nullptr, name, getSceneCenter()) : nullptr;
}

void CBaseCell::removeFromLevel() {
    if (m_removedFromLevel) {
        return;
    }
    // A level already set aside through markRemovedFromLevel is skipped; otherwise the cell's own
    // level is used, or the current level when the cell has none.
    INormalGameLevel* level = getLevel();
    if (!level) {
        IGameAppServices* const services = IGameAppServices::getInstance();
        level = services ? services->getCurrentLevel() : nullptr;
    }
    if (level) {
        // The cell is marked not busy before the level removes it.
        level->setCellBusy(this, false);
        level->removeCell(this);
    }
}

const CellEffectEntry* CBaseCell::rewardEntry() const {
    return getDataClass()->findEnergizeEntry(m_rewardColour);
}

std::string CBaseCell::switchTargetDisplayName(const std::string& target) {
    // A target that names no cell class falls back to its text, so the look-up must not be fatal.
    const ErrorSuppressionScope quiet;
    CellClass* const found = ::getDataClass<CellClass>(target);
    return found ? found->name : target;
}
