// CPotBase: neighbours, input passed to the cell, the tooltip machine, the spawning feed, walks and debug labels.
#include "game/board/CPotBase.h"

#include "data/classes/BoardClasses.h"
#include "engine/Container.h"
#include "engine/Engine.h"
#include "engine/UpdateContext.h"
#include "game/IGameAppServices.h"
#include "game/board/CellSpawningPool.h"
#include "game/board/Gameboard.h"
#include "game/board/IGameCell.h"
#include "game/board/PotWalk.h"
#include "game/level/INormalGameLevel.h"
#include "tools/IVelmarisApp.h"
#include "tools/TextItem.h"
#include "tools/Theme.h"
#include "tools/ThemedImage.h"

#include <algorithm>
#include <cstdio>

namespace {

// Gives null for an invalid direction instead of indexing with it, so callers such as the walk's
// neighbour loop and feedFromPool can pass any direction and only test for null.
IPot* entryOf(IPot* const (&table)[Direction::kCount], const Direction& direction) {
    return direction.isValid() ? table[direction.index()] : nullptr;
}

// A null pot leaves the entry as it was, as the board passes null for a direction without a pot.
void storeEntry(IPot* (&table)[Direction::kCount], const Direction& direction, IPot* pot) {
    if (pot && direction.isValid()) {
        table[direction.index()] = pot;
    }
}

} // namespace

// The set keeps its names sorted, so {"b","a"} joins to "a,b", a single name comes back alone, and
// an empty set gives an empty string.
std::string joinNames(const std::set<std::string>& names) {
    std::string joined;
    bool first = true;
    for (const std::string& name : names) {
        if (!first) {
            joined += ',';
        }
        joined += name;
        first = false;
    }
    return joined;
}

CPotBase::CPotBase(const PotClass& potClass) : potClass(&potClass) {
    // Layers 0 to 2 take the contents' layers (addContentsLayers), 3 holds the class overlay and 4
    // the debug labels from showLabel.
    setLayerCount(5);
    isSpawningPot = !potClass.spawningPool.empty();
    isSolid = potClass.solid;
    if (!potClass.overlayImage.empty()) {
        const engine::Ref<ThemedImage> overlay(new ThemedImage(potClass.overlayImage));
        getLayerContainer(3)->addChild(overlay.get());
    }
    tooltipDelayLeft = potClass.tooltipDelay;
    // A class without a tooltip starts in the done state, so stepTooltip never counts down or asks
    // the app for it.
    if (potClass.tooltip.empty()) {
        tooltipState = kTooltipDone;
    }
}

CPotBase::~CPotBase() {
    // The tooltip is dismissed first so onTooltipHidden runs while the pot is still whole.
    dismissTooltip();
    INormalGameLevel* const known = level ? level : (board ? board->getLevel() : nullptr);
    if (known) {
        // Makes the same call with true as finishCellClick, for a pot destroyed after a click
        // registered it with false but before its cell went idle.
        known->asGameLevel()->updateObjectSet(true, static_cast<IPot*>(this));
    }
}

void CPotBase::setNeighbour(const Direction& direction, IPot* pot) {
    storeEntry(neighbours, direction, pot);
}

void CPotBase::setNeighbour2(const Direction& direction, IPot* pot) {
    storeEntry(reachableHosts, direction, pot);
}

void CPotBase::setNeighbour3(const Direction& direction, IPot* pot) {
    storeEntry(openHosts, direction, pot);
}

IPot* CPotBase::getNeighbour(const Direction& direction) {
    return entryOf(neighbours, direction);
}

IPot* CPotBase::getNeighbour2(const Direction& direction) {
    return entryOf(reachableHosts, direction);
}

IPot* CPotBase::getNeighbour3(const Direction& direction) {
    return entryOf(openHosts, direction);
}

void CPotBase::update(float dt) {
    stepTooltip(dt);
    if (isSpawningPot) {
        feedFromPool();
    }
    // The cell's update may end in its removal from this pot (a lifetime crush).
    const engine::Ref<IPotContents> held(contents);
    if (held) {
        held->update(dt);
    }
}

void CPotBase::stepTooltip(float dt) {
    switch (tooltipState) {
    case kTooltipCountdown: {
        INormalGameLevel* const current = getLevel();
        // The countdown is frozen, not reset, while there is no level, a processor runs or the
        // level's object set is not empty; the delay only drains on quiet frames.
        if (!current || current->hasActiveProcessor() || !current->asGameLevel()->isObjectSetEmpty()) {
            return;
        }
        // With a delay of 1.5 and dt 0.5, three quiet frames bring it to 0.0, and the fourth,
        // finding it no longer above zero, triggers the tooltip.
        if (tooltipDelayLeft > 0.0f) {
            tooltipDelayLeft -= dt;
            return;
        }
        IGameAppServices* const app = IGameAppServices::getInstance();
        // If there is no app or it triggers nothing, the machine stops for good; otherwise the
        // state stays as it is here.
        if (!app || !app->triggerTooltipsFor(potClass->tooltip, this)) {
            tooltipState = kTooltipDone;
        }
        return;
    }
    case kTooltipClickAfterClose:
        // Repeated each update: clickThroughTooltip swallows the click until the tooltip has let
        // go, then sets the done state and lets the click reach the cell.
        onClick(0);
        return;
    case kTooltipCellClicked:
        // Polled each update until the cell clicked in clickThroughTooltip is idle again.
        finishCellClick();
        return;
    default:
        return;
    }
}

void CPotBase::finishCellClick() {
    // Contents removed meanwhile (the click crushed the cell) count as idle.
    IGameCell* const cell = contents ? contents->asGameCell() : nullptr;
    if (cell && !cell->isIdle()) {
        return;
    }
    if (updateConnected && engine::gEngine) {
        engine::gEngine->updateSignal.disconnect(this);
    }
    updateConnected = false;
    // The state is set to done below as well, since dismissing does nothing when the tooltip is
    // already gone.
    dismissTooltip();
    if (INormalGameLevel* const current = getLevel()) {
        current->refreshEnergy();
        current->forEachPot();
        current->asGameLevel()->updateObjectSet(true, static_cast<IPot*>(this));
    }
    tooltipState = kTooltipDone;
}

void CPotBase::feedFromPool() {
    INormalGameLevel* const current = getLevel();
    // Cells are fed only before the tally.
    if (!current || !current->isBeforeTally()) {
        return;
    }
    // The pool is looked up once and kept; while the level has none of that name the lookup is
    // retried on each update.
    if (!spawningPool) {
        spawningPool = current->findSpawningPool(potClass->spawningPool);
        if (!spawningPool) {
            return;
        }
    }
    const Direction direction = current->getSpawnDirection();
    // The target is taken from the second neighbour table, and must be a host pot that is still
    // empty.
    IPot* const target = getNeighbour2(direction);
    IHostPot* const host = target ? target->asHostPot() : nullptr;
    if (!host || target->getContents()) {
        return;
    }
    std::set<std::string> tags;
    IGameCell* const cell = spawningPool->spawnCell(tags);
    IPotContents* const fresh = cell ? cell->asPotContents() : nullptr;
    if (!fresh) {
        return;
    }
    // Holds the new cell across setContents.
    const engine::Ref<IPotContents> held(fresh);
    host->setContents(fresh);
    // The cell already belongs to the target but starts over this pot, and drops into place.
    if (ILayeredSceneObject* const object = cell->asSceneObject()) {
        // The offset is this pot's position relative to the target: with this pot at (100,40) and
        // the target at (100,90) the cell starts at (0,-50) and falls down into place.
        object->setPosition(getScenePosition() - target->asObject()->getScenePosition());
    }
    fresh->fall(direction);
}

void CPotBase::refreshContentsView() {
    if (contents) {
        contents->refreshView();
    }
}

void CPotBase::setGridPosition(const engine::Vector2<int>& position) {
    gridPosition = position;
    static const char* const kLayerNames[] = {"Under Path Layer", "Path Layer", "Over Path Layer", "Over Cell Layer"};
    // Only layers 0 to 3 get names; the debug-label layer 4 does not. Grid (3,7) names layer 1
    // "Pot: 3,7: Path Layer"; the buffer caps a name at 95 characters.
    for (unsigned i = 0; i < 4; ++i) {
        char name[96];
        std::snprintf(name, sizeof name, "Pot: %d,%d: %s", position.x, position.y, kLayerNames[i]);
        getLayerContainer(i)->setName(name);
    }
}

const std::set<std::string>* CPotBase::getClassRecordA() {
    // Both records point into the pot's class, so they stay valid only as long as that class does.
    return &potClass->spawnTags;
}

const std::string* CPotBase::getClassRecordB() {
    return &potClass->tooltip;
}

bool CPotBase::clickThroughTooltip() {
    switch (tooltipState) {
    // While the tooltip is queued or the clicked cell is still busy, clicks are swallowed.
    case kTooltipQueued:
    case kTooltipCellClicked:
        return false;
    // A shown tooltip consumes the click in every branch; only the countdown and done states (the
    // default) let it through.
    case kTooltipShown:
        if (getLevel()->isClickFrenzy()) {
            // Closing runs onTooltipHidden; the cell gets its click on the next update.
            dismissTooltip();
            tooltipState = kTooltipClickAfterClose;
        } else if (contents) {
            const engine::Ref<IPotContents> held(contents);
            // The cell gets the click directly here, with button 0, not through onClick.
            held->onClick(0);
            // The pot stays in the level's object set until finishCellClick takes it out again,
            // which keeps stepTooltip's countdown waiting.
            getLevel()->asGameLevel()->updateObjectSet(false, static_cast<IPot*>(this));
            // Listening to the engine's update keeps this pot updating while the level is held
            // busy; updateConnected stops a second connection.
            if (engine::gEngine && !updateConnected) {
                engine::gEngine->updateSignal.connect(this, &CPotBase::onEngineUpdate);
                updateConnected = true;
            }
            tooltipState = kTooltipCellClicked;
        } else {
            tooltipState = kTooltipDone;
        }
        return false;
    case kTooltipClickAfterClose:
        // Until onTooltipHidden has cleared the tooltip, the queued click keeps waiting.
        if (tooltip) {
            return false;
        }
        tooltipState = kTooltipDone;
        return true;
    default:
        return true;
    }
}

void CPotBase::onClick(int button) {
    if (!getLevel() || !clickThroughTooltip()) {
        return;
    }
    // The click may crush the cell and so end in its removal from this pot.
    const engine::Ref<IPotContents> held(contents);
    if (!held) {
        return;
    }
    IGameAppServices* const app = IGameAppServices::getInstance();
    // The pause check comes after clickThroughTooltip, so a click in a paused game can still move
    // the tooltip machine on.
    if (app && app->isGamePaused()) {
        return;
    }
    held->onClick(button);
}

void CPotBase::onMouseEnter() {
    if (contents) {
        contents->onMouseEnter();
    }
}

void CPotBase::onMouseLeave() {
    if (contents) {
        contents->onMouseLeave();
    }
}

void CPotBase::onWheel(int steps) {
    if (contents) {
        contents->onWheel(steps);
    }
}

void CPotBase::crushContents() {
    // As in onClick, the ref keeps the cell alive while its crush may remove it from this pot.
    const engine::Ref<IPotContents> held(contents);
    if (held) {
        held->crush();
    }
}

bool CPotBase::walk(PotWalk& w) {
    IPot* const self = this;
    // Depth 0 ends a branch; a pot already visited is not entered again.
    if (w.depth == 0 || w.visited.count(self)) {
        return false;
    }
    if (canHost()) {
        // Only hosting pots are marked visited; a pot whose canHost is false can be entered again
        // from another branch.
        w.visited.insert(self);
    }
    w.path.push_back(self);
    // order records every pot entered and is never trimmed, while path holds only the current
    // branch and is popped on the way back.
    w.order.push_back(self);
    --w.depth;
    // With no filters all_of gives true; a rejected pot stays in order and visited but its
    // neighbours are not walked.
    const bool accepted = std::all_of(w.filters.begin(), w.filters.end(),
                                      [&](const PotWalk::Predicate& filter) { return filter(self, w.path); });
    if (accepted) {
        if (w.callback && w.callback(self, w.path)) {
            // A callback that returns true ends the whole walk at once, leaving path and depth as
            // they are for the caller.
            return true;
        }
        for (int i = 0; i < Direction::kCount; ++i) {
            IPot* const next = getNeighbour(Direction::fromIndex(i));
            // With depth 2 from pot A: A drops depth to 1, neighbour B drops it to 0 and so tries
            // none of its own neighbours, then B restores it to 1 and A goes on with its next
            // direction.
            if (next && w.depth != 0 && !w.visited.count(next) && next->walk(w)) {
                return true;
            }
        }
    }
    ++w.depth;
    w.path.pop_back();
    return false;
}

INormalGameLevel* CPotBase::getLevel() {
    // The level is taken from the board on first need and kept; with no board the result is null.
    if (!level && board) {
        level = board->getLevel();
    }
    return level;
}

void CPotBase::setBoard(Gameboard* newBoard) {
    board = newBoard;
    // A pot that leaves its board forgets the board's level too, so nothing reaches a level that is going.
    if (!board) {
        level = nullptr;
    }
    if (board) {
        // The board is told whether the pot holds contents each time it is set.
        board->setPotEmpty(this, contents.get() != nullptr);
    }
}

ITooltipFocus* CPotBase::getTooltipFocus() {
    // Re-arming does not reload tooltipDelayLeft, which only the constructor sets, so a re-armed
    // countdown waits only for whatever delay is left.
    rearmTooltip();
    return this;
}

void CPotBase::showLabel(engine::Ref<TextItem>& label, bool on, const std::string& text, float y) {
    // A label is made only when first switched on; its text, font and place are set then and never
    // changed afterwards.
    if (!label) {
        if (!on) {
            return;
        }
        label = new TextItem();
        IVelmarisApp* const app = IVelmarisApp::getInstance();
        Theme* const theme = app ? app->getTheme() : nullptr;
        if (engine::Font* const font = theme ? theme->getFont("debugFont") : nullptr) {
            label->setFont(font);
        }
        label->setXAlign(1);
        label->setYAlign(1);
        label->setString(text);
        label->setPosition(0.0f, y);
        getLayerContainer(4)->addChild(label.get());
    }
    if (on) {
        // Visibility goes through suppressedFlags, so turning off hides the label without removing
        // it from layer 4.
        label->suppressedFlags &= ~engine::kFlagVisible;
    } else {
        label->suppressedFlags |= engine::kFlagVisible;
    }
}

void CPotBase::debugDraw(bool on) {
    // The pool label exists only after feedFromPool has found the pool.
    if (spawningPool) {
        showLabel(poolLabel, on, potClass->spawningPool, -20.0f);
    }
}

void CPotBase::debugDraw2(bool on) {
    showLabel(tagLabel, on, joinNames(potClass->spawnTags), 0.0f);
}

bool CPotBase::queryContents(int kind) {
    // Kinds outside 0 to 2 and an empty pot count as quiet.
    if (kind < 0 || kind > 2 || !contents) {
        return true;
    }
    return contents->isQuiet(kind);
}

void CPotBase::attachTooltip(ITooltip* attached) {
    tooltipState = kTooltipQueued;
    tooltip = attached;
}

bool CPotBase::onTooltipHidden(ITooltip*) {
    // Clearing the ref here is why dismissTooltip must hold its own ref across dismiss.
    tooltipState = kTooltipDone;
    tooltip = nullptr;
    return true;
}

void CPotBase::onEngineUpdate(engine::UpdateContext* ctx) {
    // Passes the engine's frame time on to update, for as long as clickThroughTooltip's connection
    // stays.
    update(ctx->dt);
}

void CPotBase::dismissTooltip() {
    if (tooltip) {
        // Dismissing calls onTooltipHidden, which lets go of the tooltip while it still runs.
        const engine::Ref<ITooltip> held(tooltip);
        held->dismiss();
    }
}

void CPotBase::addContentsLayers() {
    ILayeredSceneObject* const object = contents ? contents->asSceneObject() : nullptr;
    if (!object) {
        return;
    }
    // Each of the contents' layers 0 to 2 goes into the pot's layer of the same index; a layer
    // without an object or component is skipped.
    for (unsigned i = 0; i < 3; ++i) {
        ISceneObject* const layer = object->getLayerObject(i);
        if (engine::Container* const component = layer ? layer->getComponent() : nullptr) {
            getLayerContainer(i)->addChild(component);
        }
    }
}
