// Gameboard: building the grid from the record, neighbour wiring, first cells, the point-to-pot mapping, the frame
// update, hover tracking, the named pools and the debug keys.
#include "game/board/Gameboard.h"

#include "data/DataAccess.h"
#include "data/ErrorSuppressionStack.h"
#include "data/classes/BoardClasses.h"
#include "data/classes/LevelClasses.h"
#include "engine/Component.h"
#include "engine/Container.h"
#include "engine/Engine.h"
#include "engine/ErrorReport.h"
#include "game/IGameAppServices.h"
#include "game/board/CellSpawningPool.h"
#include "game/board/IGameCell.h"
#include "game/board/IPot.h"
#include "game/board/PathIDPool.h"
#include "game/board/PotFactory.h"
#include "game/level/INormalGameLevel.h"
#include "tools/GenericScreen.h"
#include "tools/TextItem.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

// The reader refuses places beyond the grid the board can build.
static_assert(Gameboard::kMaxSpan == GameboardClass::kMaxPlaces);

namespace {

// Wiring orders of the three neighbour tables.
constexpr int kFirstOrder[6] = {0, 3, 5, 4, 1, 2};
// kFirstOrder fills the direct neighbours; kWalkOrder serves both walked tables, the one that
// stops at blocked pots and the one that passes them.
constexpr int kWalkOrder[6] = {0, 3, 5, 1, 4, 2};

// Also right for negative columns: -1 % 2 is -1, which is not 0.
bool isOdd(int column) {
    return column % 2 != 0;
}

// The neighbour place of (column, row) in a direction, 0 up and clockwise.
void neighbourPlace(int column, int row, int direction, int& outColumn, int& outRow) {
    // Odd columns sit half a row toward lower rows, so their diagonal neighbours are counted from
    // row - 1. Example: even (2, 5) reaches (3, 6), (3, 5), (1, 5), (1, 6) in directions 1, 2, 4,
    // 5; odd (3, 5) reaches (4, 5), (4, 4), (2, 4), (2, 5).
    const int t = isOdd(column) ? row - 1 : row;
    static constexpr int kColumnStep[6] = {0, 1, 1, 0, -1, -1};
    static constexpr int kRowFromT[6] = {1, 1, 0, 0, 0, 1};
    outColumn = column + kColumnStep[direction];
    if (direction == 0) {
        outRow = row + 1;
    } else if (direction == 3) {
        outRow = row - 1;
    } else {
        outRow = t + kRowFromT[direction];
    }
}

void toggleShown(engine::Component* component) {
    // The new shown state is read from whether kFlagVisible is among the component's suppressed
    // flags.
    engine::setShown(component, (component->suppressedFlags & engine::kFlagVisible) != 0);
}

// A number of whole places within int, or false for anything that is not a finite number in range.
bool toPlace(double value, int& place) {
    // Checked before the cast because converting a non-finite or out-of-range double to int is
    // undefined behaviour; callers pass floor results, so the value is already whole.
    if (!std::isfinite(value) || value < static_cast<double>(INT_MIN) || value > static_cast<double>(INT_MAX)) {
        return false;
    }
    place = static_cast<int>(value);
    return true;
}

} // namespace

Gameboard::Gameboard(GameboardClass* boardClass)
    : VelmarisClassInstance<GameboardClass>(boardClass), m_classRef(boardClass),
      m_overlayContainer(new engine::Container("Gameboard: Overlay")),
      m_cellContainer(new engine::Container("Gameboard: Cells")),
      m_sideContainer(new engine::Container("Gameboard: Side Paths")),
      m_pathContainer(new engine::Container("Gameboard: Paths")),
      m_overPathContainer(new engine::Container("Gameboard: Over Paths")),
      m_topContainerA(new engine::Container("Gameboard: Top A")),
      m_topContainerB(new engine::Container("Gameboard: Top B")) {
    // Seven layers: 0 holds the overlay; 2, 3, 4 and 5 hold the cell, side-path, path and
    // over-path containers, and 5 also both top containers; 1 and 6 stay empty.
    setLayerCount(7);
    getLayerContainer(2)->setName("Gameboard: Cell Layer");
    getLayerContainer(3)->setName("Gameboard: SidePath Layer");
    getLayerContainer(4)->setName("Gameboard: Path Layer");
    getLayerContainer(5)->setName("Gameboard: OverPath Layer");
    getLayerContainer(0)->addChild(m_overlayContainer.get());
    getLayerContainer(2)->addChild(m_cellContainer.get());
    getLayerContainer(3)->addChild(m_sideContainer.get());
    getLayerContainer(4)->addChild(m_pathContainer.get());
    getLayerContainer(5)->addChild(m_overPathContainer.get());
    getLayerContainer(5)->addChild(m_topContainerA.get());
    getLayerContainer(5)->addChild(m_topContainerB.get());
    // The cell size is taken before computeBounds checks it is above 0. Example: pot size 48 x 56
    // and offset (1, 2) put the board at (48, -112).
    m_cellWidth = static_cast<float>(boardClass->potSize.x);
    m_cellHeight = static_cast<float>(boardClass->potSize.y);
    setPosition(engine::Vector2<float>(static_cast<float>(boardClass->offset.x) * m_cellWidth,
                                       -static_cast<float>(boardClass->offset.y) * m_cellHeight));
    // Without an engine the debug keys are not connected.
    if (engine::gEngine) {
        engine::gEngine->keyDownSignal.connect(this, &Gameboard::onDebugKey);
    }
}

// The board holds its own reference to this new record through m_classRef.
Gameboard::Gameboard() : Gameboard(new GameboardClass()) {}

Gameboard::~Gameboard() {
    m_overlay = nullptr;
    m_spawningPools.clear();
    m_pathIdPools.clear();
    m_potOrder.clear();
    m_hovered = nullptr;
    // Pots that outlive the board must not reach back into it.
    for (auto& pot : m_grid) {
        if (pot) {
            pot->setBoard(nullptr);
        }
    }
    m_grid.clear();
    m_emptyPots.clear();
}

// ---- building

void Gameboard::init(INormalGameLevel* level, const GameLevelClass* levelClass) {
    // The level is set first because placePot registers each pot with it. The steps after it
    // depend on each other in turn: bounds size the grid, pots fill it, wiring needs every pot
    // placed, and initial cells and onBoardReady come on the wired board.
    m_level = level;
    m_levelClass = levelClass;
    computeBounds();
    placePots();
    wireNeighbours();
    createInitialCells();
    for (IPot* pot : m_potOrder) {
        pot->onBoardReady();
    }
    refreshSpawningPoolOverlay();
}

void Gameboard::computeBounds() {
    const GameboardClass& record = *getDataClass();
    // A level's own board is always "leveldefault": the level and the file tell which one it is.
    const std::string title =
        "BOARD \"" + record.name + "\"" + (m_levelClass ? " OF LEVEL \"" + m_levelClass->name + "\"" : std::string());
    const char* const name = title.c_str();
    // fileLine fills the last %s of each message below.
    const std::string fileLine = record.sourceFileLine();
    const char* const file = fileLine.c_str();
    if (record.potSize.x <= 0 || record.potSize.y <= 0) {
        fatalErrorf("%s: THE POT SIZE %d x %d MUST BE ABOVE 0%s", name, record.potSize.x, record.potSize.y, file);
    }
    if (record.layout.empty()) {
        fatalErrorf("%s HAS NO POTS: ITS LAYOUT HOLDS NO POT AND NO SPAN%s", name, file);
    }
    const BoardGrid grid = record.readGrid();
    if (grid.columns() > kMaxSpan || grid.rows() > kMaxSpan) {
        // The stray entry is the one farthest from the median place of all entries.
        std::vector<int> columns;
        std::vector<int> rows;
        for (const auto& span : record.layout) {
            columns.push_back(span->position.x);
            rows.push_back(span->position.y);
        }
        // nth_element puts the median at size / 2 (the upper one for an even count) without a full
        // sort.
        std::nth_element(columns.begin(), columns.begin() + static_cast<std::ptrdiff_t>(columns.size() / 2),
                         columns.end());
        std::nth_element(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(rows.size() / 2), rows.end());
        // The int64_t differences and llabs keep the distance from overflowing when positions lie
        // far apart.
        const int64_t midColumn = columns[columns.size() / 2];
        const int64_t midRow = rows[rows.size() / 2];
        const VSpanInstance* stray = record.layout.front().get();
        int64_t farthest = -1;
        for (const auto& span : record.layout) {
            // A Chebyshev distance; the strict > keeps the first of equally far entries. Example:
            // columns 0, 1, 2, 100 in one row give median column 2, so the entry at 100 (distance
            // 98) is reported.
            const int64_t distance =
                std::max(std::llabs(span->position.x - midColumn), std::llabs(span->position.y - midRow));
            if (distance > farthest) {
                farthest = distance;
                stray = span.get();
            }
        }
        fatalErrorf("%s: THE %s AT %d, %d LIES OUTSIDE A GRID OF %d BY %d PLACES%s", name,
                    stray->single ? "POT" : "SPAN", stray->position.x, stray->position.y, kMaxSpan, kMaxSpan, file);
    }
    m_lowColumn = static_cast<int>(grid.lowColumn);
    m_lowRow = static_cast<int>(grid.lowRow);
    // A negative count is clamped to 0, which leaves an empty grid.
    m_columns = static_cast<int>(std::max<int64_t>(grid.columns(), 0));
    m_rows = static_cast<int>(std::max<int64_t>(grid.rows(), 0));
    // Every place starts without a pot; index() maps (column, row) into this row-major vector.
    m_grid.assign(static_cast<size_t>(m_columns) * static_cast<size_t>(m_rows), nullptr);
}

void Gameboard::placePots() {
    for (const BoardGrid::Place& place : getDataClass()->readGrid().pots) {
        placePot(*place.pot, place.column, place.row);
    }
    // m_potOrder holds raw pointers to the pots owned by m_grid, so it is rebuilt once the pots
    // are placed.
    rebuildPotOrder();
}

void Gameboard::placePot(const PotClass& potClass, int column, int row) {
    // The pot is made before the grid check; one outside the grid is dropped along with the Ref on
    // return.
    const engine::Ref<IPot> pot(createPot(potClass));
    if (!pot || !inGrid(column, row)) {
        return;
    }
    pot->setBoard(this);
    engine::Ref<IPot>& place = m_grid[static_cast<size_t>(index(column, row))];
    // A pot already at the place is unregistered, detached from the board and taken out of the
    // empty set before being replaced, so none of them keeps a pointer to it.
    if (place) {
        if (m_level) {
            m_level->unregisterPot(place.get());
        }
        place->setBoard(nullptr);
        m_emptyPots.erase(place.get());
        place = nullptr;
    }
    place = pot;
    if (m_level) {
        m_level->registerPot(pot.get());
    }
    ILayeredSceneObject* const object = pot->asObject();
    const float x = static_cast<float>(column) * m_cellWidth;
    // Odd columns are shifted half a cell. Example: 48 x 56 cells put (3, 2) at (144, -84) and (2,
    // 2) at (96, -112).
    const float y = -static_cast<float>(row) * m_cellHeight + (isOdd(column) ? 0.5f * m_cellHeight : 0.0f);
    object->setPosition(engine::Vector2<float>(x, y));
    const auto layer = [object](unsigned i) -> engine::Container* {
        ISceneObject* const part = object->getLayerObject(i);
        return part ? part->getComponent() : nullptr;
    };
    // A pot's layer 0 goes to the side-path or cell container according to isSidePot; layers 1 to
    // 4 go to the path, over-path and the two top containers. Missing layer objects are skipped.
    engine::Container* const targets[5] = {pot->isSidePot() ? m_sideContainer.get() : m_cellContainer.get(),
                                           m_pathContainer.get(), m_overPathContainer.get(), m_topContainerA.get(),
                                           m_topContainerB.get()};
    for (unsigned i = 0; i < 5; ++i) {
        if (engine::Container* const node = layer(i)) {
            targets[i]->addChild(node);
        }
    }
}

void Gameboard::rebuildPotOrder() {
    m_potOrder.clear();
    for (const auto& pot : m_grid) {
        if (pot) {
            m_potOrder.push_back(pot.get());
        }
    }
}

IPot* Gameboard::getPot(int column, int row) const {
    // The inGrid check keeps index() from reaching outside m_grid.
    return inGrid(column, row) ? m_grid[static_cast<size_t>(index(column, row))].get() : nullptr;
}

IPot* Gameboard::walkToHost(int column, int row, int direction, bool passBlocked) const {
    // The loop ends because each step changes the row (directions 0 and 3) or the column, so the
    // walk leaves the grid. Holes and pots that are neither blocked nor hosts are stepped over.
    for (;;) {
        int nextColumn = 0;
        int nextRow = 0;
        neighbourPlace(column, row, direction, nextColumn, nextRow);
        column = nextColumn;
        row = nextRow;
        if (!inGrid(column, row)) {
            return nullptr;
        }
        IPot* const pot = getPot(column, row);
        if (!pot) {
            continue;
        }
        if (pot->isBlocked()) {
            if (!passBlocked) {
                return nullptr;
            }
            continue;
        }
        if (pot->asHostPot()) {
            return pot;
        }
    }
}

void Gameboard::wireNeighbours() {
    // First pass: grid position and direct neighbours, set only where a neighbour pot exists. It
    // runs column by column, unlike m_potOrder.
    for (int c = m_lowColumn; c < m_lowColumn + m_columns; ++c) {
        for (int r = m_lowRow; r < m_lowRow + m_rows; ++r) {
            IPot* const pot = getPot(c, r);
            if (!pot) {
                continue;
            }
            pot->setGridPosition(engine::Vector2<int>(c, r));
            for (const int d : kFirstOrder) {
                int nc = 0;
                int nr = 0;
                neighbourPlace(c, r, d, nc, nr);
                if (IPot* const neighbour = getPot(nc, nr)) {
                    pot->setNeighbour(Direction::fromIndex(d), neighbour);
                }
            }
        }
    }
    // Second pass: both walked tables are always written, null included, first without and then
    // with passing blocked pots.
    for (int c = m_lowColumn; c < m_lowColumn + m_columns; ++c) {
        for (int r = m_lowRow; r < m_lowRow + m_rows; ++r) {
            IPot* const pot = getPot(c, r);
            if (!pot) {
                continue;
            }
            for (const int d : kWalkOrder) {
                pot->setNeighbour2(Direction::fromIndex(d), walkToHost(c, r, d, false));
            }
            for (const int d : kWalkOrder) {
                pot->setNeighbour3(Direction::fromIndex(d), walkToHost(c, r, d, true));
            }
        }
    }
}

void Gameboard::createInitialCells() {
    // Only host pots get an initial cell; a pot that returns no contents stays empty.
    for (IPot* pot : m_potOrder) {
        IHostPot* const host = pot->asHostPot();
        if (!host) {
            continue;
        }
        const engine::Ref<IPotContents> contents(pot->spawnInitialCell());
        if (!contents) {
            continue;
        }
        // A monster on the starting board starts without its spawn sickness.
        if (IGameCell* const cell = contents->asGameCell()) {
            cell->onPlacedAtStart();
        }
        // onPlacedAtStart runs before the contents go into the host.
        host->setContents(contents.get());
    }
}

// ---- every frame

IPot* Gameboard::getPotAt(const engine::Vector2<float>& point) {
    if (m_grid.empty()) {
        return nullptr;
    }
    const double scale = getScale();
    // A zero, negative or non-finite scale would make the divisions below meaningless.
    if (!std::isfinite(scale) || !(scale > 0.0)) {
        return nullptr;
    }
    const engine::Vector2<float>& origin = m_cellContainer->getPosition();
    // This inverts placePot's layout; the + 0.5 makes each column cover half a cell on either side
    // of its centre.
    const double x = (static_cast<double>(point.x) - origin.x) / (scale * m_cellWidth) + 0.5;
    int column = 0;
    if (!toPlace(std::floor(x), column)) {
        return nullptr;
    }
    const double v = -(static_cast<double>(point.y) - origin.y) / (scale * m_cellHeight) + 0.5;
    int row = 0;
    // Odd columns add another half row for their shift. Example: scale 1, origin (0, 0), 48 x 56
    // cells, point (150, -80): x = 3.625 gives column 3, which is odd, so v = 1.93 + 0.5 = 2.43
    // gives row 2, the pot centred at (144, -84).
    if (!toPlace(std::floor(isOdd(column) ? v + 0.5 : v), row)) {
        return nullptr;
    }
    return getPot(column, row);
}

void Gameboard::update(float dt) {
    // Every pot updates before any contents view refreshes, so each refresh sees the whole board's
    // state for this frame.
    for (IPot* pot : m_potOrder) {
        pot->update(dt);
    }
    for (IPot* pot : m_potOrder) {
        pot->refreshContentsView();
    }
}

void Gameboard::forEachPot() {
    for (IPot* pot : m_potOrder) {
        pot->refreshContentsView();
    }
}

void Gameboard::updateHover(const engine::Vector2<float>& point) {
    IPot* const pot = getPotAt(point);
    // Staying on the same pot sends nothing. Moving sends leave to the old pot before enter to the
    // new one, and moving off the grid sends only leave.
    if (pot && pot == m_hovered) {
        return;
    }
    if (m_hovered) {
        m_hovered->onMouseLeave();
    }
    m_hovered = pot;
    if (pot) {
        pot->onMouseEnter();
    }
}

// Half the column count is the column itself, not counted from the lowest column: on a grid that starts left of
// column 0 the middle pot lies right of the grid's middle, or outside the grid.
IPot* Gameboard::getMidPot() const {
    return getPot(m_columns / 2, m_lowRow + 2);
}

engine::Vector2<float> Gameboard::getMidPotPosition() {
    IPot* const pot = getMidPot();
    // Without a middle pot the position (0, 0) is returned.
    return pot ? pot->asObject()->getScenePosition() : engine::Vector2<float>(0.0f, 0.0f);
}

ISceneObject* Gameboard::getMidPotValue() {
    IPot* const pot = getMidPot();
    return pot ? pot->asObject() : nullptr;
}

void Gameboard::setOverlay(engine::Component* overlay) {
    // The old overlay is removed only while it still hangs under the overlay container, so one
    // moved elsewhere is not pulled out of its new parent.
    if (m_overlay && m_overlay->getParent() == m_overlayContainer.get()) {
        m_overlayContainer->removeChild(m_overlay.get());
    }
    m_overlay = overlay;
    if (overlay) {
        // The overlay is put at the container's origin; passing null only clears it.
        overlay->setPosition(0.0f, 0.0f);
        m_overlayContainer->addChild(overlay);
    }
}

void Gameboard::setPotEmpty(IPot* pot, bool empty) {
    if (empty) {
        // A set, so repeated calls with the same value change nothing.
        m_emptyPots.insert(pot);
    } else {
        m_emptyPots.erase(pot);
    }
}

// ---- pools

std::string Gameboard::spawningPoolClassOf(const std::string& name) const {
    // The board's record wins over the level's; an unknown name gives an empty string.
    const auto& own = getDataClass()->spawningPools;
    if (const auto found = own.find(name); found != own.end()) {
        return found->second;
    }
    if (m_levelClass) {
        if (const auto found = m_levelClass->cellSpawningPools.find(name);
            found != m_levelClass->cellSpawningPools.end()) {
            return found->second;
        }
    }
    return std::string();
}

std::string Gameboard::pathIdPoolClassOf(const std::string& name) const {
    const auto& own = getDataClass()->pathIdPools;
    if (const auto found = own.find(name); found != own.end()) {
        return found->second;
    }
    if (m_levelClass) {
        if (const auto found = m_levelClass->pathIdPools.find(name); found != m_levelClass->pathIdPools.end()) {
            return found->second;
        }
    }
    return std::string();
}

PathId Gameboard::makePathId(const std::string& name) {
    auto found = m_pathIdPools.find(name);
    // A failed lookup is cached as a null pool, so the record search and instantiation run once
    // per name; later calls read the name as a literal at once.
    if (found == m_pathIdPools.end()) {
        const std::string className = pathIdPoolClassOf(name);
        PathIDPool* pool = nullptr;
        {
            // A name that is no pool is then tried as a path id.
            const ErrorSuppressionScope quiet;
            pool = className.empty() ? nullptr : instantiate<PathIDPool, PathIDPoolClass>(className, nullptr);
        }
        found = m_pathIdPools.emplace(name, pool).first;
    }
    if (PathIDPool* const pool = found->second.get()) {
        return pool->nextPathId();
    }
    const PathId literal(name);
    // A literal is accepted only when it has distinct sides; otherwise the name is a fatal error.
    if (!literal.hasDistinctSides()) {
        fatalErrorf("Could not make path \"%s\"\nIt is either not a valid pathID, or not a valid Path ID Pool Instance "
                    "name!",
                    name.c_str());
    }
    return literal;
}

CellSpawningPool* Gameboard::findSpawningPool(const std::string& name) {
    // A pool is made only when the board's or the level's record names a class for it; a failed
    // creation is not cached and is tried again on the next call.
    if (!m_spawningPools.count(name)) {
        const std::string className = spawningPoolClassOf(name);
        if (!className.empty()) {
            const engine::Ref<CellSpawningPool> pool(
                instantiate<CellSpawningPool, CellSpawningPoolClass>(className, nullptr));
            if (pool) {
                pool->setLevel(m_level);
                m_spawningPools[name] = pool;
            }
        }
    }
    // Refreshed on every lookup, so a newly made pool's label appears at once.
    refreshSpawningPoolOverlay();
    const auto found = m_spawningPools.find(name);
    return found == m_spawningPools.end() ? nullptr : found->second.get();
}

CellSpawningPool* Gameboard::findOrCreateSpawningPool(const std::string& name, const std::string& className) {
    // The given className is used only when neither record yields a pool for the name; an existing
    // pool keeps its class.
    if (!findSpawningPool(name)) {
        const engine::Ref<CellSpawningPool> pool(
            instantiate<CellSpawningPool, CellSpawningPoolClass>(className, nullptr));
        if (pool) {
            m_spawningPools[name] = pool;
        }
    }
    const auto found = m_spawningPools.find(name);
    if (found != m_spawningPools.end()) {
        // The level is set here as well, since a pool made in this method gets none otherwise.
        found->second->setLevel(m_level);
    }
    // The second lookup also refreshes the overlay labels.
    return findSpawningPool(name);
}

void Gameboard::refreshSpawningPoolOverlay() {
    IGameLevel* const level = m_level ? m_level->asGameLevel() : nullptr;
    GenericScreen* const screen = level ? level->getScreen() : nullptr;
    if (!screen) {
        return;
    }
    // Pools are labelled in map order, sorted by name: the third gets the item
    // "dbgspawningpools2". A missing item still uses up its number.
    int n = 0;
    for (const auto& [name, pool] : m_spawningPools) {
        const std::string item = std::string("dbgspawningpools") + static_cast<char>('0' + n++);
        engine::Component* const component = screen->getComponent(item, false);
        if (!component) {
            continue;
        }
        if (auto* const text = dynamic_cast<TextItem*>(component)) {
            text->setString("instance: \"" + name + "\"  class: \"" + spawningPoolClassOf(name) + "\"");
        }
        // The labels follow the same flag as debug key 6.
        engine::setShown(component, m_debugViewA);
    }
}

// ---- debug keys

void Gameboard::onDebugKey(int key) {
    IGameAppServices* const services = IGameAppServices::getInstance();
    // Only in debug mode, with Ctrl held and Shift not held.
    if (!services || !services->isDebugMode() || !services->isCtrlHeld() || services->isShiftHeld()) {
        return;
    }
    switch (key) {
    case '1':
        toggleShown(m_overlayContainer.get());
        break;
    case '2':
        toggleShown(m_cellContainer.get());
        toggleShown(m_sideContainer.get());
        break;
    case '3':
        toggleShown(m_pathContainer.get());
        break;
    case '4':
        toggleShown(m_overPathContainer.get());
        break;
    case '5':
        toggleShown(m_topContainerA.get());
        break;
    case '6':
        // The pool labels are refreshed because their visibility follows this flag.
        m_debugViewA = !m_debugViewA;
        for (IPot* pot : m_potOrder) {
            pot->debugDraw(m_debugViewA);
        }
        refreshSpawningPoolOverlay();
        break;
    case '7':
        m_debugViewB = !m_debugViewB;
        for (IPot* pot : m_potOrder) {
            pot->debugDraw2(m_debugViewB);
        }
        break;
    default:
        break;
    }
}

// ---- the factory

AbstractClassInstance* createBoard(IBaseDataClass& dataClass, engine::PersistKey*) {
    // Returns null for a record of another type; the persist key is not used.
    auto* const boardClass = dynamic_cast<GameboardClass*>(&dataClass);
    return boardClass ? new Gameboard(boardClass) : nullptr;
}
