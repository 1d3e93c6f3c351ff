// LevelPlayer: one normal level run headless on the real level code, its frames driven here and its moves chosen by
// the shared board player (devtools/boardplayer). It plays until the level is done or the time limit runs out.
#pragma once

#include <functional>
#include <string>
#include <vector>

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
    // The tooltips the level asked for, in order.
    std::vector<std::string> tips;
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
    // Sends the clicks of one turn (right turns one side clockwise, left one side back).
    void click(GameLevel& level, IGameCell* cell, int button);

    float m_limit;
    int m_clicks = 0;
};

} // namespace levelcheck
