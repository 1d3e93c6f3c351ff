// CNormalPot: placing, removing and swapping contents, the first cell, and the debug replacement click.
#include "game/board/CNormalPot.h"

#include "data/classes/BoardClasses.h"
#include "engine/Container.h"
#include "game/IGameAppServices.h"
#include "game/board/CellSpawningPool.h"
#include "game/board/Gameboard.h"
#include "game/board/IGameCell.h"
#include "game/level/INormalGameLevel.h"

#include <set>

CNormalPot::CNormalPot(const PotClass& potClass) : CPotBase(potClass) {}

CNormalPot::~CNormalPot() = default;

// Returns null without a level. A cell comes from the pot class's spawning pool only when the
// class names a pool other than "__default" and its initial cell class is "normal". Otherwise the
// initial cell, path class and path id are built directly. For example, an empty sourcePool always
// takes the createCell branch. A missing pool or a failed spawn gives null.
IPotContents* CNormalPot::spawnInitialCell() {
    INormalGameLevel* const current = getLevel();
    if (!current) {
        return nullptr;
    }
    const PotClass& record = *potClass;
    IGameCell* cell = nullptr;
    if (!record.sourcePool.empty() && record.sourcePool != "__default" && record.initialCellClass == "normal") {
        CellSpawningPool* const pool = current->findSpawningPool(record.sourcePool);
        std::set<std::string> tags;
        cell = pool ? pool->spawnCell(tags) : nullptr;
    } else {
        cell = current->createCell(record.initialCellClass, record.initialPathClass, record.initialPathId, false);
    }
    return cell ? cell->asPotContents() : nullptr;
}

void CNormalPot::onClick(int button) {
    IGameAppServices* const app = IGameAppServices::getInstance();
    // The debug replacement needs all four: button 0, debug mode, Ctrl and Shift. Any other click
    // goes to the base pot.
    if (button == 0 && app && app->isDebugMode() && app->isCtrlHeld() && app->isShiftHeld()) {
        replaceForDebug();
        return;
    }
    CPotBase::onClick(button);
}

void CNormalPot::replaceForDebug() {
    IGameAppServices* const app = IGameAppServices::getInstance();
    INormalGameLevel* const current = getLevel();
    if (!current) {
        return;
    }
    // Each class is tried once: a list in which no class makes a cell ends the click.
    std::set<std::string> tried;
    // Stops on an empty name, or on a name already tried, so a list that cycles with no class able
    // to make a cell cannot loop forever.
    for (;;) {
        const std::string name = app->getNextDebugCellClass(debugCellIndex);
        if (name.empty() || !tried.insert(name).second) {
            return;
        }
        IGameCell* const cell = current->buildCell(name, "normal", "default");
        if (IPotContents* const fresh = cell ? cell->asPotContents() : nullptr) {
            // Holds a reference to the new cell while the switch removes and replaces the pot's
            // contents.
            const engine::Ref<IPotContents> held(fresh);
            switchContentsFade100000(fresh);
            return;
        }
    }
}

// Does nothing for null incoming contents, or when the current contents refuse the switch.
void CNormalPot::switchContents(IPotContents* incoming, float speed) {
    if (!incoming || (contents && contents->refusesSwitch())) {
        return;
    }
    // Both references keep the old and new contents alive through removeContents, which detaches
    // the old contents and nulls the pointer. The new contents can then fade from the old one
    // before that one is condemned.
    const engine::Ref<IPotContents> old(contents);
    const engine::Ref<IPotContents> held(incoming);
    removeContents();
    setContents(incoming);
    incoming->fadeSwitchFrom(old.get(), speed);
    if (IGameCell* const cell = old ? old->asGameCell() : nullptr) {
        cell->condemn();
    }
}

void CNormalPot::setContents(IPotContents* incoming) {
    // Placing the contents the pot already holds must not free them on the way.
    const engine::Ref<IPotContents> held(incoming);
    // Clears the layers and detaches the previous contents first. Setting the host comes before
    // attachToPot, so the cell knows its pot when it attaches.
    removeContents();
    contents = incoming;
    if (board) {
        board->setPotEmpty(this, false);
    }
    if (incoming) {
        incoming->setHost(this);
        incoming->attachToPot();
        addContentsLayers();
    }
}

// The board is told the pot is empty even when it already holds nothing.
void CNormalPot::removeContents() {
    if (board) {
        board->setPotEmpty(this, true);
    }
    if (!contents) {
        return;
    }
    // Each of the three contents layer containers is emptied before the contents detach.
    for (unsigned i = 0; i < 3; ++i) {
        getLayerContainer(i)->removeAllChildren();
    }
    contents->detachFromPot();
    contents = nullptr;
}
