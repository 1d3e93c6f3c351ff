// CPotBase: one place of the hexagonal board: holds at most one cell, knows its neighbours, passes mouse
// input to its cell, offers its class's tooltips and, as a source pot, feeds cells into the pot below it.
#pragma once

#include "data/Direction.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/sigslot.h"
#include "game/ITooltipFocus.h"
#include "game/board/IPot.h"
#include "tools/LayeredSceneObjectMixin.h"

#include <map>
#include <set>
#include <string>

class CellSpawningPool;
class PotClass;
class TextItem;

namespace engine {
struct UpdateContext;
}

// The spawn tags in the set's order, joined by "," alone.
std::string joinNames(const std::set<std::string>& names);

class CPotBase : public virtual IPot,
                 public LayeredSceneObjectMixin,
                 public engine::Object,
                 public virtual ITooltipFocus,
                 public sigslot::HasSlots {
public:
    // The tooltip machine's states; 5 is never used.
    static constexpr int kTooltipCountdown = 0;
    static constexpr int kTooltipQueued = 1;
    static constexpr int kTooltipShown = 2;
    static constexpr int kTooltipClickAfterClose = 3;
    static constexpr int kTooltipCellClicked = 4;
    static constexpr int kTooltipDone = 6;

    // The class is kept, not copied: the board's record outlives its pots.
    explicit CPotBase(const PotClass& potClass);
    ~CPotBase() override;

    void setNeighbour(const Direction& direction, IPot* pot) override;
    void setNeighbour2(const Direction& direction, IPot* pot) override;
    void setNeighbour3(const Direction& direction, IPot* pot) override;
    IPot* getNeighbour(const Direction& direction) override;
    IPot* getNeighbour2(const Direction& direction) override;
    IPot* getNeighbour3(const Direction& direction) override;
    void onBoardBuilt(int) override {}
    IPotContents* getContents() override { return contents.get(); }
    void update(float dt) override;
    void refreshContentsView() override;
    NeighbourIterator neighboursBegin() override { return NeighbourIterator(this, Direction::fromIndex(0)); }
    NeighbourIterator neighboursEnd() override { return NeighbourIterator(this, Direction::invalid()); }
    IHostPot* asHostPot() override { return nullptr; }
    ILayeredSceneObject* asObject() override { return this; }
    void setGridPosition(const engine::Vector2<int>& position) override;
    const engine::Vector2<int>* getGridPosition() override { return &gridPosition; }
    bool isSidePot() override { return false; }
    bool isBlocked() override { return isSolid || isSpawningPot; }
    const std::set<std::string>* getClassRecordA() override;
    IPotContents* spawnInitialCell() override { return nullptr; }
    void onClick(int button) override;
    void onMouseEnter() override;
    void onMouseLeave() override;
    void onWheel(int steps) override;
    void onLevelStart() override {}
    void crushContents() override;
    bool canHost() override { return true; }
    bool walk(PotWalk& walk) override;
    INormalGameLevel* getLevel() override;
    void setBoard(Gameboard* board) override;
    void onBoardReady() override {}
    const std::string* getClassRecordB() override;
    ITooltipFocus* getTooltipFocus() override;
    void debugDraw(bool on) override;
    void debugDraw2(bool on) override;
    using LayeredSceneObjectMixin::debugDraw;
    bool queryContents(int kind) override;
    const engine::Vector2<int>* getGridPosition2() override { return &gridPosition; }

    void attachTooltip(ITooltip* tooltip) override;
    void onTooltipShown(ITooltip*) override { tooltipState = kTooltipShown; }
    bool onTooltipHidden(ITooltip* tooltip) override;
    engine::Vector2<float> getTooltipAnchor(ITooltip*) override { return getSceneCenter(); }
    bool isReadyForTooltip(ITooltip*) override { return true; }

    virtual void rearmTooltip() { tooltipState = kTooltipCountdown; }
    // Connected to the engine's update signal while the clicked cell holds the level busy, so the pot and
    // its cell keep moving while the game stands still for the tooltip.
    virtual void onEngineUpdate(engine::UpdateContext* ctx);

    int getTooltipState() const { return tooltipState; }

protected:
    // Hangs the contents' layers 0 to 2 into the pot's own.
    void addContentsLayers();

    const PotClass* potClass;
    Gameboard* board = nullptr;
    INormalGameLevel* level = nullptr;
    engine::Ref<CellSpawningPool> spawningPool;
    engine::Ref<ITooltip> tooltip;
    bool isSpawningPot = false;
    bool isSolid = false;
    float tooltipDelayLeft = 0.0f;
    engine::Vector2<int> gridPosition{0, 0};
    engine::Ref<IPotContents> contents;
    // By direction; null where the direction has no pot. Cells ask them on every link test, so they are arrays.
    IPot* neighbours[Direction::kCount] = {};
    IPot* reachableHosts[Direction::kCount] = {};
    IPot* openHosts[Direction::kCount] = {};
    engine::Ref<TextItem> poolLabel;
    engine::Ref<TextItem> tagLabel;
    int tooltipState = kTooltipCountdown;

private:
    // Guards against a second connection when the machine is re-armed while it waits for the cell.
    bool updateConnected = false;

    void stepTooltip(float dt);
    void finishCellClick();
    void feedFromPool();
    // True when the click goes on to the cell.
    bool clickThroughTooltip();
    void showLabel(engine::Ref<TextItem>& label, bool on, const std::string& text, float y);
    void dismissTooltip();
};
