// BoardDriver: the level's cell making, click routing, energizing and settle loop, on the fake level.
#include "tests/support/game/BoardDriver.h"

#include "data/DataAccess.h"
#include "data/ErrorSuppressionStack.h"
#include "data/classes/BoardClasses.h"
#include "data/classes/CellClass.h"
#include "game/board/CPathedCell.h"
#include "game/board/Gameboard.h"
#include "game/board/IEnergyCell.h"
#include "game/board/IGameCell.h"
#include "game/board/IPathHost.h"
#include "game/board/IPot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <locale>
#include <set>
#include <sstream>

namespace testsupport {

namespace {

// Space kept on each side of the board in the picture, in the same units as cell sizes.
constexpr float kPictureMargin = 8.0f;
// A script longer than this would only make an author wait.
constexpr float kMaxScriptTime = 600.0f;

std::string placeOf(ICellPathSegment* segment) {
    // Any step from segment to pot may be missing; a gap gives "?" instead of a grid place.
    IPathHost* const host = segment ? segment->getHost() : nullptr;
    IGameCell* const cell = host ? host->asGameCell() : nullptr;
    IPotContents* const contents = cell ? cell->asPotContents() : nullptr;
    IPot* const pot = contents ? contents->getHost() : nullptr;
    if (!pot) {
        return "?";
    }
    const engine::Vector2<int>& grid = *pot->getGridPosition();
    return std::to_string(grid.x) + "," + std::to_string(grid.y);
}

} // namespace

// A script line reads "time button x y", for example "1.5 left 120 80 # first pot"; text after #
// and blank lines are ignored.
bool readClickScript(const std::string& path, std::vector<BoardClick>& clicks, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    int number = 0;
    float last = 0.0f;
    while (std::getline(in, line)) {
        ++number;
        const std::string text = line.substr(0, line.find('#'));
        if (text.find_first_not_of(" \t\r") == std::string::npos) {
            continue;
        }
        std::istringstream words(text);
        // The classic locale keeps "." as the decimal point whatever the global locale is.
        words.imbue(std::locale::classic());
        BoardClick click;
        std::string button;
        std::string rest;
        const bool read =
            static_cast<bool>(words >> click.time >> button >> click.point.x >> click.point.y) && !(words >> rest);
        // Times must be finite, not below the previous click's time (the first not below 0) and at
        // most kMaxScriptTime.
        const bool ok = read && std::isfinite(click.time) && click.time >= last && click.time <= kMaxScriptTime &&
                        std::isfinite(click.point.x) && std::isfinite(click.point.y) &&
                        (button == "left" || button == "right");
        if (!ok) {
            // The first bad line stops the read; clicks from earlier lines stay appended to
            // clicks.
            error = path + ":" + std::to_string(number) + ": not a click: " + line;
            return false;
        }
        click.button = button == "right" ? 1 : 0;
        last = click.time;
        clicks.push_back(click);
    }
    return true;
}

BoardDriver::BoardDriver() {
    level.recordChanges = false;
    // The level's cell requests go through buildCell, and since build assigns m_board before init,
    // cells made during init can already get their paths.
    level.cellMaker = [this](const FakeGameLevel::CellRequest& request) {
        return buildCell(request.cellClass, request.pathClass, request.pathId);
    };
    level.onRegister = [this](IGameCell* cell) { onRegistered(cell); };
    // A cell the board lets go (condemned, replaced) is forgotten as the level forgets it, before it is freed.
    level.onRemove = [this](IGameCell* cell) {
        IEnergyCell* const energy = cell->asEnergyCell();
        // Only non-null energy cells are ever listed, so a cell without energy changes nothing
        // here.
        energyCells.erase(std::remove(energyCells.begin(), energyCells.end(), energy), energyCells.end());
    };
}

BoardDriver::~BoardDriver() {
    release();
}

void BoardDriver::release() {
    // The list is emptied before the board is dropped, so it keeps no pointer into cells that go
    // with that board.
    energyCells.clear();
    m_board = nullptr;
}

Gameboard* BoardDriver::build(const std::string& boardName, const GameLevelClass* levelClass) {
    release();
    // When the class cannot be made the board stays null, init is skipped and null is returned.
    m_board = instantiate<Gameboard, GameboardClass>(boardName, nullptr);
    if (m_board) {
        m_board->init(&level, levelClass);
    }
    return m_board.get();
}

Gameboard* BoardDriver::build(GameboardClass* boardClass, const GameLevelClass* levelClass) {
    release();
    m_board = new Gameboard(boardClass);
    m_board->init(&level, levelClass);
    return m_board.get();
}

IGameCell* BoardDriver::buildCell(const std::string& cellClass, const std::string& pathClass,
                                  const std::string& pathId) {
    if (cellClass.empty()) {
        return nullptr;
    }
    // A side pot asks for "sidecell" whether or not the content has one; the level answers none without it.
    if (cellClass == "sidecell") {
        // Errors stay suppressed during the lookup so that a missing sidecell class is not
        // reported.
        const ErrorSuppressionScope quiet;
        if (!::getDataClass<CellClass>(cellClass)) {
            return nullptr;
        }
    }
    IGameCell* const cell = instantiate<IGameCell, CellClass>(cellClass, nullptr);
    IPathHost* const host = cell ? cell->asPathHost() : nullptr;
    IDynamicPathHost* const dynamic = host ? host->asDynamicPathHost() : nullptr;
    // Only dynamic path hosts get a path, and only for a non-empty id that the board turns into a
    // valid PathId.
    if (dynamic && !pathId.empty() && m_board) {
        const PathId id = m_board->makePathId(pathId);
        if (id.isValid()) {
            dynamic->setPath(id, pathClass);
        }
    }
    return cell;
}

void BoardDriver::onRegistered(IGameCell* cell) {
    IEnergyCell* const energy = cell->asEnergyCell();
    // A cell registered twice is ignored, so its signal is connected once and each completed route
    // is recorded once.
    if (!energy || std::find(energyCells.begin(), energyCells.end(), energy) != energyCells.end()) {
        return;
    }
    energyCells.push_back(energy);
    energy->getPathsCompletedSignal().connect(this, &BoardDriver::onPathsCompleted);
}

void BoardDriver::onPathsCompleted(ICellPathSegment::SegmentList& path) {
    // Routes are always kept; the log line, such as "1.250 route <colour>: 0,1 1,1", is written
    // only during play.
    routes.push_back(path);
    if (m_playing) {
        char time[32];
        std::snprintf(time, sizeof time, "%.3f", static_cast<double>(m_now));
        log += std::string(time) + " route " + describeRoute(path) + "\n";
    }
}

std::string BoardDriver::describeRoute(const ICellPathSegment::SegmentList& route) {
    IPathHost* const host = route.empty() ? nullptr : route.front()->getHost();
    IGameCell* const cell = host ? host->asGameCell() : nullptr;
    IEnergyCell* const energy = cell ? cell->asEnergyCell() : nullptr;
    std::string text = energy ? energy->getColourName() : std::string("?");
    text += ":";
    for (ICellPathSegment* segment : route) {
        text += " " + placeOf(segment);
    }
    return text;
}

void BoardDriver::play(const std::vector<BoardClick>& clicks, float seconds, float dt) {
    const engine::Vector2<float> origin = pictureOrigin();
    m_playing = true;
    size_t next = 0;
    const float start = m_now;
    // The loop runs until the time is up and every click is used, so a click later than seconds
    // lengthens the run.
    for (int frameNumber = 0; m_now < start + seconds || next < clicks.size(); ++frameNumber) {
        // A click is due when its time is at most dt * 0.001 past now; with dt 0.02 that slack is
        // 0.00002, so a click at a frame's exact time is not pushed to the next frame by rounding.
        while (next < clicks.size() && clicks[next].time <= m_now + dt * 0.001f) {
            const BoardClick& c = clicks[next++];
            // Script points are picture coordinates; subtracting the origin turns them into board
            // coordinates.
            const bool hit = click(c.point - origin, c.button);
            char time[32];
            std::snprintf(time, sizeof time, "%.3f", static_cast<double>(m_now));
            log += std::string(time) + (c.button ? " right " : " left ") + std::to_string(static_cast<int>(c.point.x)) +
                   "," + std::to_string(static_cast<int>(c.point.y)) + (hit ? "" : " (no pot)") + "\n";
        }
        frame(dt);
        // Time is computed from the frame count rather than summed, so rounding does not build up
        // over long scripts.
        m_now = start + static_cast<float>(frameNumber + 1) * dt;
    }
    m_playing = false;
}

// Needs a board. With lowest column 0, five columns and w 40, left is -20 and right 180; with
// lowest row 0, four rows and h 30, top is -105 and bottom 30, a whole row below row 0.
void BoardDriver::extent(float& left, float& top, float& right, float& bottom) const {
    const float w = m_board->getCellWidth();
    const float h = m_board->getCellHeight();
    const int lowColumn = m_board->getLowestColumn();
    const int lowRow = m_board->getLowestRow();
    left = (static_cast<float>(lowColumn) - 0.5f) * w;
    right = (static_cast<float>(lowColumn + m_board->getColumnCount() - 1) + 0.5f) * w;
    // Rows grow upward and odd columns stand half a place lower.
    top = -(static_cast<float>(lowRow + m_board->getRowCount() - 1) + 0.5f) * h;
    bottom = (-static_cast<float>(lowRow) + 1.0f) * h;
}

engine::Vector2<float> BoardDriver::pictureOrigin() const {
    if (!m_board) {
        return engine::Vector2<float>(0.0f, 0.0f);
    }
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    extent(left, top, right, bottom);
    // Floored to whole offsets: a left of -20 and a top of -105 give origin (28, 113), which puts
    // the board's corner at (8, 8).
    return engine::Vector2<float>(std::floor(kPictureMargin - left), std::floor(kPictureMargin - top));
}

int BoardDriver::pictureWidth() const {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    if (m_board) {
        extent(left, top, right, bottom);
    }
    // Without a board only the margins remain, 16; the example extent gives 200 + 16 = 216.
    return static_cast<int>(std::ceil(right - left + 2.0f * kPictureMargin));
}

int BoardDriver::pictureHeight() const {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    if (m_board) {
        extent(left, top, right, bottom);
    }
    return static_cast<int>(std::ceil(bottom - top + 2.0f * kPictureMargin));
}

std::string BoardDriver::dumpBoard() const {
    std::string text;
    if (!m_board) {
        return text;
    }
    // Each pot gets one line: its grid place, then "empty", or the class name, the path digits
    // ("none" without a segment, "" when empty) and the applied tag ("-" when none).
    for (IPot* pot : m_board->getPots()) {
        const engine::Vector2<int>& grid = *pot->getGridPosition();
        IPotContents* const contents = pot->getContents();
        IGameCell* const cell = contents ? contents->asGameCell() : nullptr;
        text += "pot " + std::to_string(grid.x) + "," + std::to_string(grid.y);
        if (!cell) {
            text += " empty\n";
            continue;
        }
        text += " " + cell->getClassName();
        auto* const pathed = dynamic_cast<CPathedCell*>(cell);
        ICellPathSegment* const segment = pathed ? pathed->getSegment() : nullptr;
        const std::string& digits = segment ? segment->getPathId().getDigits() : std::string("none");
        text += " " + (digits.empty() ? std::string("\"\"") : digits);
        const std::string& tag = pathed ? pathed->getAppliedPathTag() : std::string();
        text += " " + (tag.empty() ? std::string("-") : tag) + "\n";
    }
    return text;
}

bool BoardDriver::click(const engine::Vector2<float>& point, int button) {
    IPot* const pot = m_board ? m_board->getPotAt(point) : nullptr;
    if (!pot) {
        return false;
    }
    pot->onClick(button);
    return true;
}

void BoardDriver::refreshEnergy() {
    std::set<ICellPathSegment*> shared;
    // Each step runs over every energy cell before the next begins, and the one shared set passes
    // from release through collect to resolve.
    for (IEnergyCell* cell : energyCells) {
        cell->releaseEnergized(shared);
    }
    for (IEnergyCell* cell : energyCells) {
        cell->reenergize();
    }
    for (IEnergyCell* cell : energyCells) {
        cell->collectEnergized(shared);
    }
    for (IEnergyCell* cell : energyCells) {
        cell->resolveShared(shared);
    }
}

void BoardDriver::findCompletedPaths() {
    for (IEnergyCell* cell : energyCells) {
        cell->findCompletedPaths();
    }
}

void BoardDriver::frame(float dt) {
    if (!m_board) {
        return;
    }
    // The flag is read before update so that changes made since the last frame get their energy
    // refreshed before update runs.
    const bool changed = level.boardChanged;
    if (changed) {
        refreshEnergy();
    }
    m_board->update(dt);
    int passes = 0;
    // Each pass refreshes energy, clears the flag and advances the board by a negligible 0.00001
    // so that changes it causes are caught, for at most kSettlePasses passes.
    while (level.boardChanged && passes < kSettlePasses) {
        ++passes;
        refreshEnergy();
        level.boardChanged = false;
        m_board->update(0.00001f);
    }
    if (changed || passes > 0) {
        // Completed paths are looked for only when the board changed during this frame.
        findCompletedPaths();
    }
    if (level.boardChanged) {
        // A board still changing after the last pass counts as unsettled.
        ++unsettledFrames;
    }
}

} // namespace testsupport
