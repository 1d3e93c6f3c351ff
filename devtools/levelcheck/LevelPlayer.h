// LevelPlayer: a simple player for one normal level run headless on the real level code: it looks for the shortest
// chain of cells whose turns would join two gems of a colour and makes the first of those turns (a cell that never
// turns joins a chain only as it lies); without such a chain it turns a random cell that can turn. It plays until
// the level is done or the time limit runs out.
#pragma once

#include <functional>
#include <string>

class GameLevel;
class IGameCell;

namespace levelcheck {

struct LevelResult {
    std::string level;
    bool won = false;
    // Seconds of level time from the start of play to its end (or to the limit).
    float seconds = 0.0f;
    int clicks = 0;
    int paths = 0;
    int coins = 0;
    int score = 0;
    // Why the level was not won: "time out", "limit", or empty.
    std::string note;
};

class LevelPlayer {
public:
    // limit: seconds of play after which an untimed level counts as lost.
    explicit LevelPlayer(float limit) : m_limit(limit) {}

    // Plays the level item of that name from its start to its end; the caller owns the fakes the level talks to.
    LevelResult play(GameLevel& level);

    // Called after every frame's update: the caller lands coins on its stand-in scale there.
    std::function<void()> onFrame;

private:
    struct Turn {
        IGameCell* cell = nullptr;
        int steps = 0;
    };
    // The best turn for the board as it stands, or none when no cell may turn.
    Turn chooseTurn(GameLevel& level);
    // Sends the clicks of one turn (right turns one side clockwise, left one side back).
    void click(GameLevel& level, IGameCell* cell, int button);

    float m_limit;
    int m_clicks = 0;
};

} // namespace levelcheck
