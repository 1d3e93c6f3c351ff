// BoardPlayer: a simple player's choice of move on a normal level's board, shared by levelcheck (which plays
// headless) and the playthrough of the real program (which clicks through the window). It looks for the shortest
// chain of cells whose turns would join two gems of a colour and makes the first of those turns (a cell that never
// turns joins a chain only as it lies); without such a chain it turns a random cell that can turn.
#pragma once

#include "engine/Vector2.h"

class GameLevel;
class IGameCell;

namespace boardplayer {

// A player looks at the board for a moment before each move.
inline constexpr float kThinkTime = 0.3f;

// One move: clicks on one cell, all with one button (1, the right, turns it one side clockwise; 0, the left, one
// side back). No cell when waiting is best or nothing can turn.
struct BoardMove {
    IGameCell* cell = nullptr;
    int button = 1;
    int clicks = 0;
    // Whether the move is a step of a chain that joins two gems, rather than a random turn.
    bool planned = false;
};

// The best move for the board as it stands. Random moves draw from the engine's generator.
BoardMove chooseMove(GameLevel& level);

// Where a click on the cell lands, in the level's (the screen's) coordinates; false when the cell is off the
// board.
bool clickPoint(GameLevel& level, IGameCell* cell, engine::Vector2<int>& point);

// Whether the level waits for a move: it is in play and nothing on the board is moving.
bool awaitsMove(GameLevel& level);

} // namespace boardplayer
