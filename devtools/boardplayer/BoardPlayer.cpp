// BoardPlayer: reads the board's track shapes to pick the player's turns, and paces them over the level's frames.
#include "devtools/boardplayer/BoardPlayer.h"

#include "data/Direction.h"
#include "data/PathId.h"
#include "data/classes/CellClass.h"
#include "engine/Random.h"
#include "game/board/CSpinnerCell.h"
#include "game/board/Gameboard.h"
#include "game/board/ICellPathSegment.h"
#include "game/board/IEnergyCell.h"
#include "game/board/IGameCell.h"
#include "game/board/IPathHost.h"
#include "game/board/IPot.h"
#include "game/level/GameLevel.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace boardplayer {

namespace {

constexpr int kSides = 6;

// One place of the board as the player sees it: its cell, the sides its track joins, and its gem colour.
struct Place {
    IGameCell* cell = nullptr;
    unsigned sides = 0;
    std::string colour;
    // A path cell a chain may go through; only a rotatable one may be turned to join it.
    bool turnable = false;
    bool rotatable = false;
    // A spinner that spins by itself: a click stops it, and only once it is at rest can it be turned to a chain.
    bool spinning = false;
    ICellPathSegment* segment = nullptr;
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

int clicksFor(int steps) {
    return steps <= 3 ? steps : kSides - steps;
}

// One turn of a plan: the place and the steps clockwise.
struct Step {
    int place;
    int steps;
};

class BoardModel {
public:
    explicit BoardModel(Gameboard& board) {
        std::map<IPot*, int> index;
        for (IPot* const pot : board.getPots()) {
            IPotContents* const contents = pot->getContents();
            IGameCell* const cell = contents ? contents->asGameCell() : nullptr;
            IPathHost* const host = cell ? cell->asPathHost() : nullptr;
            ICellPathSegment* const segment = host ? host->getSegment() : nullptr;
            auto* const spinner = dynamic_cast<CSpinnerCell*>(cell);
            const bool spinning = spinner && spinner->isSpinning();
            if (!segment || (!cell->isIdle() && !spinning)) {
                continue;
            }
            Place place;
            place.cell = cell;
            place.spinning = spinning;
            place.segment = segment;
            place.sides = sidesOf(segment->getPathId().getDigits());
            if (IEnergyCell* const energy = cell->asEnergyCell()) {
                place.colour = energy->getColourName();
            } else {
                // A junction lets a chain through only once every arm carries its colour, which a chain between two
                // gems never brings: the player plans round it, and only turns it as a guess.
                place.turnable = !segment->isComboPath();
                place.rotatable = !cell->getCellClass() || !cell->getCellClass()->noRotate;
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

    // The turns that join two gems of one colour by the shortest chain of cells, each turned so that its track
    // joins the side the chain enters by to the side it leaves by; of all such chains, the one with the fewest
    // clicks, which it returns: 0 when a chain is already joined, -1 when there is none. With a place to pass
    // through, only chains through it count; places held are never entered.
    int plan(std::vector<Step>& best, int through = -1, const std::vector<char>* held = nullptr) const {
        int bestClicks = -1;
        Goal goal;
        goal.through = through;
        goal.held = held;
        for (size_t start = 0; start < places.size(); ++start) {
            if (places[start].colour.empty()) {
                continue;
            }
            std::vector<Step> route;
            std::vector<int> chain;
            const int clicks = search(static_cast<int>(start), route, chain, goal);
            if (clicks >= 0 && (bestClicks < 0 || clicks < bestClicks)) {
                best = route;
                bestClicks = clicks;
            }
        }
        return bestClicks;
    }

    // Chains from gems of one colour into every arm of the junction, each on places no other one uses, the junction
    // turned first where its arms lie better so: the turns of the colour and angle that take the fewest clicks, and
    // those clicks (0 when every arm is joined, -1 when no colour reaches them all).
    int planJunction(int junction, std::vector<Step>& best) const {
        std::vector<std::string> colours;
        for (const Place& place : places) {
            if (!place.colour.empty() && std::find(colours.begin(), colours.end(), place.colour) == colours.end()) {
                colours.push_back(place.colour);
            }
        }
        const Place& hub = places[static_cast<size_t>(junction)];
        int bestClicks = -1;
        for (int steps = 0; steps < (hub.rotatable ? kSides : 1); ++steps) {
            const unsigned arms = turned(hub.sides, steps);
            for (const std::string& colour : colours) {
                std::vector<char> held(places.size(), 0);
                std::vector<Step> all;
                int total = clicksFor(steps);
                if (steps > 0) {
                    all.push_back(Step{junction, steps});
                }
                for (int arm = 0; arm < kSides && total >= 0; ++arm) {
                    if ((arms & (1u << arm)) == 0) {
                        continue;
                    }
                    const int clicks = joinArm(junction, arm, colour, held, all);
                    total = clicks < 0 ? -1 : total + clicks;
                }
                if (total >= 0 && (bestClicks < 0 || total < bestClicks)) {
                    best = all;
                    bestClicks = total;
                }
            }
        }
        return bestClicks;
    }

    // The places of the cells of the class, marked.
    std::vector<char> marked(const std::string& cellClass) const {
        std::vector<char> marks(places.size(), 0);
        for (size_t i = 0; !cellClass.empty() && i < places.size(); ++i) {
            const CellClass* const found = places[i].cell->getCellClass();
            marks[i] = found && found->name == cellClass ? 1 : 0;
        }
        return marks;
    }

    // The place of the first cell of the class on the board, or -1.
    int placeOf(const std::string& cellClass) const {
        for (size_t i = 0; !cellClass.empty() && i < places.size(); ++i) {
            const CellClass* const found = places[i].cell->getCellClass();
            if (found && found->name == cellClass) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

private:
    // The fewest steps (0 to 5) that turn the place's track onto both sides; -1 when its shape cannot. A cell that
    // never turns (a kraken, a medusa) joins them only as it lies.
    int stepsJoining(int place, int a, int b) const {
        int bestSteps = -1;
        const int tries = places[static_cast<size_t>(place)].rotatable ? kSides : 1;
        for (int steps = 0; steps < tries; ++steps) {
            const unsigned mask = turned(places[place].sides, steps);
            if ((mask & (1u << a)) && (mask & (1u << b)) &&
                (bestSteps < 0 || clicksFor(steps) < clicksFor(bestSteps))) {
                bestSteps = steps;
            }
        }
        return bestSteps;
    }

    // A chain may go on through a cell that turns, and ends at a gem of its colour whose track faces it.
    static bool canEnter(const Place& place, const std::string& colour, int side) {
        return place.turnable || (place.colour == colour && (place.sides & (1u << side)));
    }

    // A cell that holds the energy of a colour ranked above the gem's is no part of the gem's paths as it lies: the
    // game's path search does not enter it, so a chain may only pass through it by turning it. A spinning cell takes
    // no energy while it turns, which tells nothing of what it holds once stopped.
    static bool heldAbove(const Place& place, int rank) {
        return !place.spinning && place.segment && !place.segment->acceptsRank(rank);
    }

    // What a search ends at: another gem of the start's colour (through the place `through` when one is given), or
    // the junction entered by its arm; places held by other chains are never entered.
    struct Goal {
        int through = -1;
        int junction = -1;
        int arm = -1;
        const std::vector<char>* held = nullptr;
    };

    // The shortest chain from a free gem of the colour into the junction's arm: its turns added to route, its places
    // held, and its clicks returned; -1 when none reaches the arm.
    int joinArm(int junction, int arm, const std::string& colour, std::vector<char>& held,
                std::vector<Step>& route) const {
        Goal goal;
        goal.junction = junction;
        goal.arm = arm;
        goal.held = &held;
        int bestClicks = -1;
        std::vector<Step> bestRoute;
        std::vector<int> bestChain;
        for (size_t start = 0; start < places.size(); ++start) {
            if (places[start].colour != colour || held[start]) {
                continue;
            }
            std::vector<Step> steps;
            std::vector<int> chain;
            const int clicks = search(static_cast<int>(start), steps, chain, goal);
            if (clicks >= 0 && (bestClicks < 0 || clicks < bestClicks)) {
                bestClicks = clicks;
                bestRoute = steps;
                bestChain = chain;
            }
        }
        for (const int place : bestChain) {
            held[static_cast<size_t>(place)] = 1;
        }
        route.insert(route.end(), bestRoute.begin(), bestRoute.end());
        return bestClicks;
    }

    // A breadth-first search from the gem at start through turnable cells to another gem of its colour, over
    // (place, side entered by) so that a place may be tried from each side, keeping every chain free of repeats;
    // fills route with the turns (steps above 0) and returns their clicks, or -1 when no gem is reached.
    int search(int start, std::vector<Step>& route, std::vector<int>& chain, const Goal& goal) const {
        const Place& gem = places[start];
        const int rank = gem.segment ? gem.segment->getEnergizeRank() : 0;
        struct State {
            int place;
            int entry;
            int parent;
            // The turn of the parent's place that leads into this place.
            int turn;
            // Whether the chain up to here has passed the place it must go through.
            bool passed;
        };
        std::vector<State> states;
        std::vector<char> seen(places.size() * kSides * 2, 0);
        auto onChain = [&](int state, int place) {
            for (; state >= 0; state = states[static_cast<size_t>(state)].parent) {
                if (states[static_cast<size_t>(state)].place == place) {
                    return true;
                }
            }
            return place == start;
        };
        auto mayEnter = [&](int next, int entry) {
            if (next == goal.junction) {
                return entry == goal.arm;
            }
            return !(goal.held && (*goal.held)[static_cast<size_t>(next)]) &&
                   canEnter(places[static_cast<size_t>(next)], gem.colour, entry);
        };
        auto enter = [&](int from, int next, int side, int turn) {
            const int entry = (side + 3) % kSides;
            const bool passed = next == goal.through || (from >= 0 && states[static_cast<size_t>(from)].passed);
            const size_t key = static_cast<size_t>((next * kSides + entry) * 2 + (passed ? 1 : 0));
            if (seen[key] || !mayEnter(next, entry) || onChain(from, next)) {
                return;
            }
            seen[key] = 1;
            states.push_back(State{next, entry, from, turn, passed});
        };
        for (int side = 0; side < kSides; ++side) {
            const int next = gem.neighbour[side];
            if ((gem.sides & (1u << side)) && next >= 0) {
                enter(-1, next, side, 0);
            }
        }
        for (size_t at = 0; at < states.size(); ++at) {
            const State state = states[at];
            const Place& place = places[static_cast<size_t>(state.place)];
            const bool atJunction = state.place == goal.junction;
            if (!place.colour.empty() || atJunction) {
                // A gem ends every chain; only the one sought is reached.
                if (atJunction != (goal.junction >= 0) || (goal.through >= 0 && !state.passed)) {
                    continue;
                }
                int clicks = 0;
                chain.push_back(start);
                for (int child = static_cast<int>(at); child >= 0; child = states[static_cast<size_t>(child)].parent) {
                    const State& link = states[static_cast<size_t>(child)];
                    chain.push_back(link.place);
                    if (link.parent < 0) {
                        continue;
                    }
                    const int from = states[static_cast<size_t>(link.parent)].place;
                    // A spinning cell on the chain is stopped first, whatever turn it then needs: one click more.
                    const bool spinning = places[static_cast<size_t>(from)].spinning;
                    if (link.turn != 0 || spinning) {
                        route.push_back(Step{from, link.turn});
                        clicks += clicksFor(link.turn) + (spinning ? 1 : 0);
                    }
                }
                return clicks;
            }
            for (int side = 0; side < kSides; ++side) {
                const int next = place.neighbour[side];
                if (side == state.entry || next < 0) {
                    continue;
                }
                const int turn = stepsJoining(state.place, state.entry, side);
                if (turn > 0 || (turn == 0 && !heldAbove(place, rank))) {
                    enter(static_cast<int>(at), next, side, turn);
                }
            }
        }
        return -1;
    }

public:
    std::vector<IPot*> pots;
    std::vector<Place> places;
};

BoardMove turn(IGameCell* cell, int steps, bool planned) {
    return BoardMove{cell, steps <= 3 ? 1 : 0, clicksFor(steps), planned};
}

// The cells on the board that are at rest, in board order.
std::vector<IGameCell*> cellsAtRest(GameLevel& level) {
    std::vector<IGameCell*> cells;
    if (Gameboard* const board = level.getBoard()) {
        for (IPot* const pot : board->getPots()) {
            IPotContents* const contents = pot->getContents();
            IGameCell* const cell = contents ? contents->asGameCell() : nullptr;
            if (cell && cell->isIdle()) {
                cells.push_back(cell);
            }
        }
    }
    return cells;
}

} // namespace

std::vector<BoardMove> chooseMoves(GameLevel& level, bool guess) {
    return chooseMoves(level, guess, Aim());
}

std::vector<BoardMove> chooseMoves(GameLevel& level, bool guess, const Aim& aim) {
    Gameboard* const board = level.getBoard();
    if (!board) {
        return {};
    }
    const BoardModel model(*board);
    std::vector<Step> plan;
    int clicks = -1;
    if (const int junction = model.placeOf(aim.junction); junction >= 0) {
        clicks = model.planJunction(junction, plan);
    }
    if (const int through = model.placeOf(aim.through); clicks < 0 && through >= 0) {
        clicks = model.plan(plan, through);
    }
    if (clicks < 0) {
        plan.clear();
        const std::vector<char> avoided = model.marked(aim.avoid);
        clicks = model.plan(plan, -1, &avoided);
    }
    // A chain already joined waits for its payout; turning now would only break it.
    if (clicks == 0) {
        return {};
    }
    std::vector<BoardMove> moves;
    if (clicks > 0) {
        // The chain's places are all different cells, so its turns go in together. A spinning cell only gets the
        // right click that stops it: where it comes to rest is known only then, and the next look turns it.
        for (const Step& step : plan) {
            const Place& place = model.places[static_cast<size_t>(step.place)];
            moves.push_back(place.spinning ? BoardMove{place.cell, 1, 1, true} : turn(place.cell, step.steps, true));
        }
        return moves;
    }
    // A random turn, or a click that stops a spinning cell: what comes to rest may join the next chain.
    std::vector<size_t> turnable;
    for (size_t i = 0; guess && i < model.places.size(); ++i) {
        if (model.places[i].rotatable) {
            turnable.push_back(i);
        }
    }
    if (turnable.empty()) {
        return {};
    }
    const Place& place = model.places[turnable[static_cast<size_t>(engine::rand()) % turnable.size()]];
    const int steps = 1 + engine::rand() % (kSides - 1);
    moves.push_back(place.spinning ? BoardMove{place.cell, 1, 1, false} : turn(place.cell, steps, false));
    return moves;
}

std::vector<BoardMove> Player::update(GameLevel& level, float dt) {
    std::vector<BoardMove> moves;
    if (level.getCurrentState() == &level.clickFrenzyState) {
        // Each click pays a cell out and takes it off the cells at rest.
        m_frenzyClicks = std::min(m_frenzyClicks + dt / kFrenzyClickTime, 1.0f + dt / kFrenzyClickTime);
        for (IGameCell* const cell : cellsAtRest(level)) {
            if (m_frenzyClicks < 1.0f) {
                break;
            }
            m_frenzyClicks -= 1.0f;
            moves.push_back(BoardMove{cell, 0, 1, false});
        }
        return moves;
    }
    m_frenzyClicks = 0.0f;
    if (level.getCurrentState() != &level.playState) {
        return moves;
    }
    // A random turn waits for the board to come to rest: what is still moving may yet bring a chain.
    m_sinceChain += dt;
    m_think -= dt;
    if (m_think > 0.0f) {
        return moves;
    }
    m_think = kThinkTime;
    const bool guess = m_sinceChain >= kGuessTime && level.isQuiet();
    moves = chooseMoves(level, guess, m_aim);
    if (!moves.empty()) {
        m_sinceChain = 0.0f;
    }
    return moves;
}

bool clickPoint(GameLevel& level, IGameCell* cell, engine::Vector2<int>& point) {
    Gameboard* const board = level.getBoard();
    IPotContents* const contents = cell ? cell->asPotContents() : nullptr;
    IPot* const pot = contents ? contents->getHost() : nullptr;
    if (!board || !pot) {
        return false;
    }
    const engine::Vector2<float> origin = board->getScenePosition();
    const engine::Vector2<float> local = pot->asObject()->getPosition();
    point = engine::Vector2<int>(static_cast<int>(std::floor(origin.x) + local.x),
                                 static_cast<int>(std::floor(origin.y) + local.y));
    return true;
}

} // namespace boardplayer
