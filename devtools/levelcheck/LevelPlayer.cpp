// LevelPlayer: the level's frames at 60 a second, and a player that reads the board's track shapes to pick its turns.
#include "devtools/levelcheck/LevelPlayer.h"

#include "data/Direction.h"
#include "engine/Random.h"
#include "engine/Vector2.h"
#include "game/board/Gameboard.h"
#include "game/board/ICellPathSegment.h"
#include "game/board/IEnergyCell.h"
#include "game/board/IGameCell.h"
#include "game/board/IPathHost.h"
#include "game/board/IPot.h"
#include "game/board/PathId.h"
#include "game/level/GameLevel.h"

#include <cmath>
#include <deque>
#include <map>
#include <vector>

namespace levelcheck {

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// A player looks at the board for a moment before each turn.
constexpr float kThinkTime = 0.3f;
constexpr int kSides = 6;

// One place of the board as the player sees it: its cell, the sides its track joins, and its gem colour.
struct Place {
    IGameCell* cell = nullptr;
    unsigned sides = 0;
    std::string colour;
    bool turnable = false;
    // Index of the neighbouring place on each side, -1 for none.
    int neighbour[kSides] = {-1, -1, -1, -1, -1, -1};
};

unsigned sidesOf(const std::string& digits) {
    unsigned mask = 0;
    for (const char digit : digits) {
        if (digit >= '0' && digit < '0' + kSides) {
            mask |= 1u << (digit - '0');
        }
    }
    return mask;
}

unsigned turned(unsigned mask, int steps) {
    unsigned out = 0;
    for (int side = 0; side < kSides; ++side) {
        if (mask & (1u << side)) {
            out |= 1u << ((side + steps) % kSides);
        }
    }
    return out;
}

class BoardModel {
public:
    explicit BoardModel(Gameboard& board) {
        std::map<IPot*, int> index;
        for (IPot* const pot : board.getPots()) {
            IPotContents* const contents = pot->getContents();
            IGameCell* const cell = contents ? contents->asGameCell() : nullptr;
            IPathHost* const host = cell ? cell->asPathHost() : nullptr;
            ICellPathSegment* const segment = host ? host->getSegment() : nullptr;
            if (!segment || !cell->isIdle()) {
                continue;
            }
            Place place;
            place.cell = cell;
            place.sides = sidesOf(segment->getPathId().getDigits());
            if (IEnergyCell* const energy = cell->asEnergyCell()) {
                place.colour = energy->getColourName();
            } else {
                place.turnable = true;
            }
            index[pot] = static_cast<int>(places.size());
            pots.push_back(pot);
            places.push_back(place);
        }
        for (size_t i = 0; i < pots.size(); ++i) {
            for (int side = 0; side < kSides; ++side) {
                const auto found = index.find(pots[i]->getNeighbour(Direction::fromIndex(side)));
                places[i].neighbour[side] = found == index.end() ? -1 : found->second;
            }
        }
    }

    // With the place at turnIndex turned by steps: whether a route joins two gems of one colour, and how many cells
    // the gems' tracks reach in all.
    void evaluate(int turnIndex, int steps, bool& completes, int& reach) const {
        completes = false;
        reach = 0;
        auto sidesAt = [&](int i) { return i == turnIndex ? turned(places[i].sides, steps) : places[i].sides; };
        for (size_t start = 0; start < places.size(); ++start) {
            const std::string& colour = places[start].colour;
            if (colour.empty()) {
                continue;
            }
            std::vector<char> seen(places.size(), 0);
            std::deque<int> open{static_cast<int>(start)};
            seen[start] = 1;
            while (!open.empty()) {
                const int at = open.front();
                open.pop_front();
                ++reach;
                for (int side = 0; side < kSides; ++side) {
                    const int next = places[at].neighbour[side];
                    if (next < 0 || seen[next] || !(sidesAt(at) & (1u << side)) ||
                        !(sidesAt(next) & (1u << ((side + 3) % kSides)))) {
                        continue;
                    }
                    seen[next] = 1;
                    if (places[next].colour == colour) {
                        completes = true;
                        continue;
                    }
                    open.push_back(next);
                }
            }
        }
    }

    std::vector<IPot*> pots;
    std::vector<Place> places;
};

} // namespace

void LevelPlayer::click(GameLevel& level, IGameCell* cell, int button) {
    Gameboard* const board = level.getBoard();
    IPot* const pot = cell->getHost();
    if (!board || !pot) {
        return;
    }
    const engine::Vector2<float> origin = board->getScenePosition();
    const engine::Vector2<float> local = pot->asObject()->getPosition();
    level.onMouseDown(engine::Vector2<int>(static_cast<int>(std::floor(origin.x) + local.x),
                                           static_cast<int>(std::floor(origin.y) + local.y)),
                      button);
    ++m_clicks;
}

LevelPlayer::Turn LevelPlayer::chooseTurn(GameLevel& level) {
    Gameboard* const board = level.getBoard();
    if (!board) {
        return {};
    }
    const BoardModel model(*board);
    bool completes = false;
    int baseReach = 0;
    model.evaluate(-1, 0, completes, baseReach);
    Turn best;
    int bestReach = baseReach;
    int bestSteps = kSides;
    std::vector<int> turnable;
    for (size_t i = 0; i < model.places.size(); ++i) {
        if (!model.places[i].turnable) {
            continue;
        }
        turnable.push_back(static_cast<int>(i));
        for (int steps = 1; steps < kSides; ++steps) {
            int reach = 0;
            model.evaluate(static_cast<int>(i), steps, completes, reach);
            const int clicks = steps <= 3 ? steps : kSides - steps;
            if (completes) {
                // A completing turn wins; of two, the one with fewer clicks.
                reach += 100000 - clicks;
            }
            if (reach > bestReach || (reach == bestReach && reach > baseReach && clicks < bestSteps)) {
                bestReach = reach;
                bestSteps = clicks;
                best.cell = model.places[i].cell;
                best.steps = steps;
            }
        }
    }
    if (!best.cell && !turnable.empty()) {
        best.cell = model.places[static_cast<size_t>(turnable[static_cast<size_t>(engine::rand()) % turnable.size()])].cell;
        best.steps = 1 + engine::rand() % (kSides - 1);
    }
    return best;
}

LevelResult LevelPlayer::play(GameLevel& level) {
    LevelResult result;
    m_clicks = 0;
    float think = kThinkTime;
    size_t processors = 0;
    // Frames are counted so that a level that never ends cannot hold the check for ever.
    const int maxFrames = static_cast<int>((m_limit + 120.0f) / kFrame);
    for (int frame = 0; frame < maxFrames && !level.isDone(); ++frame) {
        const bool playing = level.getCurrentState() == &level.playState;
        if (playing && level.getProgress() > m_limit) {
            result.note = "limit";
            break;
        }
        if (playing && level.isQuiet()) {
            think -= kFrame;
            if (think <= 0.0f) {
                think = kThinkTime;
                const Turn turn = chooseTurn(level);
                // Clicks on a turning cell add to its turn, so a whole turn goes in at once.
                const int clicks = turn.steps <= 3 ? turn.steps : kSides - turn.steps;
                for (int i = 0; turn.cell && i < clicks; ++i) {
                    click(level, turn.cell, turn.steps <= 3 ? 1 : 0);
                }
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
