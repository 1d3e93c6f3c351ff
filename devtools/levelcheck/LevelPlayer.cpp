// LevelPlayer: the level's frames at 60 a second, and the shared board player's moves made as the clicks arrive.
#include "devtools/levelcheck/LevelPlayer.h"

#include "devtools/boardplayer/BoardPlayer.h"
#include "engine/Vector2.h"
#include "game/level/GameLevel.h"

namespace levelcheck {

namespace {

constexpr float kFrame = 1.0f / 60.0f;

} // namespace

void LevelPlayer::click(GameLevel& level, IGameCell* cell, int button) {
    engine::Vector2<int> point;
    if (boardplayer::clickPoint(level, cell, point)) {
        level.onMouseDown(point, button);
        ++m_clicks;
    }
}

LevelResult LevelPlayer::play(GameLevel& level) {
    LevelResult result;
    m_clicks = 0;
    boardplayer::Player player;
    size_t processors = 0;
    // Frames are counted so that a level that never ends cannot hold the check for ever.
    const int maxFrames = static_cast<int>((m_limit + 120.0f) / kFrame);
    for (int frame = 0; frame < maxFrames && !level.isDone(); ++frame) {
        const bool playing = level.getCurrentState() == &level.playState;
        if (playing && level.getProgress() > m_limit) {
            result.note = "limit";
            break;
        }
        // Clicks on a turning cell add to its turn, so a whole turn goes in at once.
        for (const boardplayer::BoardMove& move : player.update(level, kFrame)) {
            for (int i = 0; i < move.clicks; ++i) {
                click(level, move.cell, move.button);
            }
        }
        level.update(kFrame);
        if (onFrame) {
            onFrame();
        }
        if (level.getProcessorCount() > processors) {
            result.paths += static_cast<int>(level.getProcessorCount() - processors);
        }
        processors = level.getProcessorCount();
        if (level.getCurrentState() == &level.playState || level.isPlayOver()) {
            result.seconds = level.getProgress();
        }
    }
    result.won = level.isWon();
    if (!result.won && result.note.empty()) {
        result.note = level.isTimed() ? "time out" : "limit";
    }
    result.clicks = m_clicks;
    return result;
}

} // namespace levelcheck
