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

// One timed click of a script: at a time in seconds, a button (0 left, 1 right) at a point of the board's picture.
struct BoardClick {
    float time = 0.0f;
    int button = 0;
    engine::Vector2<float> point;
};

// Reads a click script: one click a line, "SECONDS left X Y" or "SECONDS right X Y", X and Y in pixels of the
// board's picture; '#' starts a comment. Times must not go back. False with the file and line in error.
bool readClickScript(const std::string& path, std::vector<BoardClick>& clicks, std::string& error);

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
    // Runs frames of dt for the given time, sending each click of the script before the first frame that starts
    // at or after its time; every route announced is noted in the log with the frame's time.
    void play(const std::vector<BoardClick>& clicks, float seconds, float dt);

    // Where the board's picture puts the board: a pixel of the picture is a board point plus the origin. The
    // picture holds every place of the grid with a margin around it.
    engine::Vector2<float> pictureOrigin() const;
    int pictureWidth() const;
    int pictureHeight() const;

    // One line per pot in the board's order: place, cell class, path id, energize colour ("-" for none).
    std::string dumpBoard() const;
    // A route as "colour: c,r c,r ...", from its start.
    static std::string describeRoute(const ICellPathSegment::SegmentList& route);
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
    // What play noted: clicks sent and routes announced, with their times.
    std::string log;

private:
    void onRegistered(IGameCell* cell);
    void onPathsCompleted(ICellPathSegment::SegmentList& path);
    // The grid's extent in board points: left, top, right, bottom.
    void extent(float& left, float& top, float& right, float& bottom) const;

    float m_now = 0.0f;
    bool m_playing = false;

    engine::Ref<Gameboard> m_board;
};

} // namespace testsupport
