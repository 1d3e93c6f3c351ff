// BoardPlayer: a simple player of a normal level's board, shared by levelcheck (which plays headless) and the
// playthrough of the real program (which clicks through the window). It looks for the chain of cells whose turns
// would join two gems of a colour with the fewest clicks and makes all of its turns at once (a cell that never turns
// joins a chain only as it lies; a spinner that spins by itself joins it once a click has stopped it); when no chain
// can be joined it turns a random cell (or stops a spinning spinner) once the board is at rest. Like a person it plays
// on while a joined path pays out, reading only the cells at rest, and in a click frenzy it clicks the cells at rest
// one after another.
#pragma once

#include "engine/Vector2.h"

#include <string>
#include <vector>

class GameLevel;
class IGameCell;

namespace boardplayer {

// A player looks at the board for a moment before each move.
inline constexpr float kThinkTime = 0.3f;
// Seconds without a chain to join after which the player tries a random turn on a board at rest. Measured over the
// shipped levels, guessing at once wins them fastest: waiting for the level's new cells is slower.
inline constexpr float kGuessTime = 0.3f;
// Seconds between two clicks of a click frenzy.
inline constexpr float kFrenzyClickTime = 0.1f;

// One move: clicks on one cell, all with one button (1, the right, turns it one side clockwise; 0, the left, one
// side back).
struct BoardMove {
    IGameCell* cell = nullptr;
    int button = 1;
    int clicks = 0;
    // Whether the move is a step of a chain that joins two gems, rather than a random turn or a frenzy click.
    bool planned = false;
};

// The moves for the board as it stands, each on its own cell so that all may go in at once: the turns of the chain
// with the fewest clicks, where a spinning spinner on it gets the click that stops it; with guess set and no chain,
// one random turn or stop (drawn from the engine's generator). None
// while a joined chain waits for its payout, or when nothing can turn.
std::vector<BoardMove> chooseMoves(GameLevel& level, bool guess);

// What a player may seek besides any two gems joined, named by cell class: a chain through a cell of one class, or
// chains from gems of one colour into every arm of a junction (turned first where that serves). The first cell of
// the class on the board is sought; while the board offers no such chain, the player plays on as ever, through no
// cell of the class to avoid.
struct Aim {
    std::string through;
    std::string junction;
    std::string avoid;
};

// The moves for the board as chooseMoves gives them, but towards the aim while the board offers it: its turns, or
// none while its chains wait for their payout.
std::vector<BoardMove> chooseMoves(GameLevel& level, bool guess, const Aim& aim);

// A player's pace over a level's frames: moves every think time while the level is in play, and frenzy clicks.
class Player {
public:
    // The moves to make now, dt seconds of level time after the last call.
    std::vector<BoardMove> update(GameLevel& level, float dt);
    void aimAt(const Aim& aim) { m_aim = aim; }

private:
    Aim m_aim;
    float m_think = kThinkTime;
    float m_sinceChain = 0.0f;
    float m_frenzyClicks = 0.0f;
};

// Where a click on the cell lands, in the level's (the screen's) coordinates; false when the cell is off the
// board.
bool clickPoint(GameLevel& level, IGameCell* cell, engine::Vector2<int>& point);

} // namespace boardplayer
