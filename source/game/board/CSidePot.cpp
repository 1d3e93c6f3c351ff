// CSidePot: the side cell and its path from the neighbours.
#include "game/board/CSidePot.h"

#include "data/classes/BoardClasses.h"
#include "engine/Container.h"
#include "game/board/IGameCell.h"
#include "game/level/INormalGameLevel.h"

CSidePot::CSidePot(const PotClass& potClass) : CPotBase(potClass), sidePathId(potClass.sidePotPathId) {}

void CSidePot::update(float dt) {
    if (!contents) {
        buildSideCell();
    }
    CPotBase::update(dt);
}

std::string CSidePot::getSidePathId() {
    if (!sidePathId.empty()) {
        return sidePathId;
    }
    std::string pathId;
    for (int i = 0; i < Direction::kCount; ++i) {
        IPot* const neighbour = getNeighbour(Direction::fromIndex(i));
        if (neighbour && neighbour->asHostPot()) {
            pathId += static_cast<char>('0' + i);
        }
    }
    return pathId.size() == 1 ? std::string() : pathId;
}

void CSidePot::buildSideCell() {
    INormalGameLevel* const current = getLevel();
    if (!current) {
        return;
    }
    // The level answers a data set without "sidecell" with no cell.
    IGameCell* const cell = current->createCell("sidecell", "normal", getSidePathId(), false);
    IPotContents* const fresh = cell ? cell->asPotContents() : nullptr;
    if (!fresh) {
        return;
    }
    if (contents) {
        // A cell made over an earlier one must not leave the earlier one's pictures behind.
        for (unsigned i = 0; i < 3; ++i) {
            getLayerContainer(i)->removeAllChildren();
        }
    }
    contents = fresh;
    fresh->setHost(this);
    fresh->attachToPot();
    addContentsLayers();
}
