// BoardDriver: a real board run on the fake level the way the game level runs it: cells made by class through the
// data system with their paths drawn from the board's pools, clicks at board points, and each frame's energizing,
// update and re-settling with the completed-path search, whose announced routes it keeps.
#pragma once

#include "engine/Ref.h"
#include "engine/Vector2.h"
#include "engine/sigslot.h"
#include "game/board/ICellPathSegment.h"
#include "tests/support/game/FakeGameLevel.h"

#include <string>
#include <vector>

class Gameboard;
class GameboardClass;
class GameLevelClass;
class IEnergyCell;
class IGameCell;

namespace testsupport {

class BoardDriver : public sigslot::HasSlots {
public:
    // Settle passes after the frame's update, as the level's play state runs them.
    static constexpr int kSettlePasses = 4;

    BoardDriver();
    ~BoardDriver() override;
    BoardDriver(const BoardDriver&) = delete;
    BoardDriver& operator=(const BoardDriver&) = delete;

    // Builds the board item of that name for the level; null when there is none.
    Gameboard* build(const std::string& boardName, const GameLevelClass* levelClass = nullptr);
    // Builds a board of a record made in code.
    Gameboard* build(GameboardClass* boardClass, const GameLevelClass* levelClass = nullptr);
    Gameboard* getBoard() const { return m_board.get(); }
    // Lets go of the board and forgets its energy cells.
    void release();

    // A cell of exactly that class, its path made from the text by the board (a pool name or a literal id).
    IGameCell* buildCell(const std::string& cellClass, const std::string& pathClass, const std::string& pathId);

    // A click at a point in board coordinates, as the level passes it to the pot under it; false over no pot.
    bool click(const engine::Vector2<float>& point, int button);
    // One frame: energize when the board changed, update, settle at most four passes, then completed paths.
    void frame(float dt);
    // The level's energy refresh over the registered energy cells.
    void refreshEnergy();
    // The completed-path search of every registered energy cell.
    void findCompletedPaths();

    FakeGameLevel level;
    // Registered energy cells in the order they registered.
    std::vector<IEnergyCell*> energyCells;
    // Every route announced, as it was announced: the search's start first.
    std::vector<ICellPathSegment::SegmentList> routes;
    // Frames that ended with the board still changing after the last settle pass.
    int unsettledFrames = 0;

private:
    void onRegistered(IGameCell* cell);
    void onPathsCompleted(ICellPathSegment::SegmentList& path);

    engine::Ref<Gameboard> m_board;
};

} // namespace testsupport
