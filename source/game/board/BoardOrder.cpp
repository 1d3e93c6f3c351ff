// Board order keys of cells and segments.
#include "game/board/BoardOrder.h"

#include "data/PathId.h"
#include "game/board/ICellPathSegment.h"
#include "game/board/IGameCell.h"
#include "game/board/IPathHost.h"
#include "game/board/IPot.h"

// The key stays off the board, so it sorts after every placed key, when the cell is null, is not
// pot contents, has no host pot or that pot has no grid position. Row is compared before column,
// so (x 4, y 1) sorts before (x 0, y 2).
BoardOrderKey boardOrderKey(IGameCell* cell) {
    BoardOrderKey key;
    IPotContents* const contents = cell ? cell->asPotContents() : nullptr;
    IPot* const pot = contents ? contents->getHost() : nullptr;
    if (const engine::Vector2<int>* const place = pot ? pot->getGridPosition() : nullptr) {
        key.offBoard = false;
        key.row = place->y;
        key.column = place->x;
    }
    return key;
}

// A null segment or a host that is not a game cell gives an off-board place; a null segment also
// leaves the path digits empty, which sort before any other digits at the same place.
BoardOrderKey boardOrderKey(ICellPathSegment* segment) {
    IPathHost* const host = segment ? segment->getHost() : nullptr;
    BoardOrderKey key = boardOrderKey(host ? host->asGameCell() : nullptr);
    if (segment) {
        key.pathDigits = segment->getPathId().getDigits();
    }
    return key;
}

std::vector<IGameCell*> inBoardOrder(const std::set<IGameCell*>& cells) {
    std::vector<IGameCell*> ordered(cells.begin(), cells.end());
    sortInBoardOrder(ordered);
    return ordered;
}
