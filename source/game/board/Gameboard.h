// Gameboard: the hexagonal playing field of a normal level: a grid of pots laid out from the board record, wired
// to their six neighbours and given their first cells; it maps a point to the pot under it, updates every pot each
// frame, tracks the pot under the mouse, and keeps the level's named spawning and path-id pools.
#pragma once

#include "data/AbstractClassInstance.h"
#include "data/PathId.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Vector2.h"
#include "engine/sigslot.h"
#include "tools/LayeredSceneObjectMixin.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class CellSpawningPool;
class GameboardClass;
class IBaseDataClass;
class GameLevelClass;
class INormalGameLevel;
class IPot;
class ISceneObject;
class PathIDPool;
class PotClass;

namespace engine {
class Component;
class Container;
class PersistKey;
} // namespace engine

class Gameboard : public VelmarisClassInstance<GameboardClass>,
                  public engine::Object,
                  public LayeredSceneObjectMixin,
                  public sigslot::HasSlots {
public:
    // The widest and tallest grid a board may span; a pot placed farther out is a data error.
    static constexpr int kMaxSpan = 64;

    explicit Gameboard(GameboardClass* boardClass);
    // A board of an empty record of its own, for pots wired by hand.
    Gameboard();
    ~Gameboard() override;

    // Builds the board for the level: pots, neighbours, first cells. The level's record, when given, is where
    // pools that the board's record does not name are looked for. Called once.
    void init(INormalGameLevel* level, const GameLevelClass* levelClass = nullptr);
    // The level without building anything, for pots wired by hand.
    void setLevel(INormalGameLevel* level) { m_level = level; }
    INormalGameLevel* getLevel() const { return m_level; }

    // The pot under a point in board coordinates, or null (outside the grid, a hole, or a point or scale that is
    // not a finite number).
    IPot* getPotAt(const engine::Vector2<float>& point);
    // Every pot's update, then every pot's contents view, in the board's pot order.
    void update(float dt);
    // Every pot's contents view.
    void forEachPot();
    void updateHover(const engine::Vector2<float>& point);
    engine::Vector2<float> getMidPotPosition();
    ISceneObject* getMidPotValue();
    void setOverlay(engine::Component* overlay);
    engine::Component* getOverlay() const { return m_overlay.get(); }

    // A path id drawn from the path-id pool of that instance name, or the name read as a literal path id; a name
    // that is neither is a fatal error.
    PathId makePathId(const std::string& name);
    CellSpawningPool* findSpawningPool(const std::string& name);
    CellSpawningPool* findOrCreateSpawningPool(const std::string& name, const std::string& className);

    // Called by the pots: true adds the pot to the set of empty pots, false takes it out.
    void setPotEmpty(IPot* pot, bool empty);
    bool isPotEmpty(IPot* pot) const { return m_emptyPots.count(pot) != 0; }
    bool hasEmptiedPots() const { return !m_emptyPots.empty(); }

    void onDebugKey(int key);

    // The pot at a grid place, or null.
    IPot* getPot(int column, int row) const;
    int getLowestColumn() const { return m_lowColumn; }
    int getLowestRow() const { return m_lowRow; }
    int getColumnCount() const { return m_columns; }
    int getRowCount() const { return m_rows; }
    float getCellWidth() const { return m_cellWidth; }
    float getCellHeight() const { return m_cellHeight; }
    // The pots in the board's order: row by row from the lowest, each row from the lowest column.
    const std::vector<IPot*>& getPots() const { return m_potOrder; }
    IPot* getHoveredPot() const { return m_hovered; }
    engine::Container* getCellContainer() const { return m_cellContainer.get(); }
    const std::map<std::string, engine::Ref<CellSpawningPool>>& getSpawningPools() const { return m_spawningPools; }

private:
    IPot* getMidPot() const;
    void computeBounds();
    void placePots();
    void placePot(const PotClass& potClass, int column, int row);
    void wireNeighbours();
    void createInitialCells();
    void refreshSpawningPoolOverlay();
    void rebuildPotOrder();
    // The host pot reached by stepping from a place in a direction; blocked pots end the walk unless passed over.
    IPot* walkToHost(int column, int row, int direction, bool passBlocked) const;
    // The pool class that the board's record, else the level's record, names for a pool instance.
    std::string spawningPoolClassOf(const std::string& name) const;
    std::string pathIdPoolClassOf(const std::string& name) const;
    int index(int column, int row) const { return (row - m_lowRow) * m_columns + (column - m_lowColumn); }
    bool inGrid(int column, int row) const {
        return column >= m_lowColumn && column < m_lowColumn + m_columns && row >= m_lowRow && row < m_lowRow + m_rows;
    }

    engine::Ref<GameboardClass> m_classRef;
    INormalGameLevel* m_level = nullptr;
    const GameLevelClass* m_levelClass = nullptr;
    int m_lowColumn = 0;
    int m_lowRow = 0;
    int m_columns = 0;
    int m_rows = 0;
    // Row by row, each row from the lowest column; null where the place has no pot.
    std::vector<engine::Ref<IPot>> m_grid;
    std::vector<IPot*> m_potOrder;
    float m_cellWidth = 48.0f;
    float m_cellHeight = 56.0f;
    IPot* m_hovered = nullptr;
    std::map<std::string, engine::Ref<CellSpawningPool>> m_spawningPools;
    std::map<std::string, engine::Ref<PathIDPool>> m_pathIdPools;
    std::set<IPot*> m_emptyPots;
    engine::Ref<engine::Container> m_overlayContainer;
    engine::Ref<engine::Container> m_cellContainer;
    engine::Ref<engine::Container> m_sideContainer;
    engine::Ref<engine::Container> m_pathContainer;
    engine::Ref<engine::Container> m_overPathContainer;
    engine::Ref<engine::Container> m_topContainerA;
    engine::Ref<engine::Container> m_topContainerB;
    engine::Ref<engine::Component> m_overlay;
    bool m_debugViewA = false;
    bool m_debugViewB = false;
};

// The instance factory of GameboardClass.
AbstractClassInstance* createBoard(IBaseDataClass& dataClass, engine::PersistKey* key);
