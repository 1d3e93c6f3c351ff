// IPot and IHostPot: how cells, the board and the level reach a pot, so that cells can be built before the pots.
#pragma once

#include "data/Direction.h"
#include "engine/Interface.h"
#include "engine/Vector2.h"

#include <set>
#include <string>

class Gameboard;
class IHostPot;
class ILayeredSceneObject;
class INormalGameLevel;
class IPotContents;
class ITooltipFocus;
struct PotWalk;

class IPot : public virtual engine::Interface {
public:
    // Walks the directions of a pot's adjacent pots, from direction 0 to the invalid direction.
    class NeighbourIterator {
    public:
        NeighbourIterator(IPot* pot, Direction direction) : m_pot(pot), m_direction(direction) {}
        IPot* operator*() const { return m_pot->getNeighbour(m_direction); }
        const Direction& direction() const { return m_direction; }
        NeighbourIterator& operator++() {
            ++m_direction;
            if (m_direction.index() == 0 || !m_direction.isValid()) {
                m_direction = Direction::invalid();
            }
            return *this;
        }
        friend bool operator==(const NeighbourIterator& a, const NeighbourIterator& b) {
            return a.m_pot == b.m_pot && a.m_direction == b.m_direction;
        }

    private:
        IPot* m_pot;
        Direction m_direction;
    };

    virtual void setNeighbour(const Direction& direction, IPot* pot) = 0;
    virtual void setNeighbour2(const Direction& direction, IPot* pot) = 0;
    virtual void setNeighbour3(const Direction& direction, IPot* pot) = 0;
    virtual IPot* getNeighbour(const Direction& direction) = 0;
    // The fall link: the nearest pot that can hold cells with no blocked pot in between.
    virtual IPot* getNeighbour2(const Direction& direction) = 0;
    // The nearest pot that can hold cells and is not blocked, passing over blocked pots.
    virtual IPot* getNeighbour3(const Direction& direction) = 0;
    virtual void onBoardBuilt(int arg) = 0;
    virtual IPotContents* getContents() = 0;
    virtual void update(float dt) = 0;
    virtual void refreshContentsView() = 0;
    virtual NeighbourIterator neighboursBegin() = 0;
    virtual NeighbourIterator neighboursEnd() = 0;
    // Null for pots that take no cells from outside.
    virtual IHostPot* asHostPot() = 0;
    virtual ILayeredSceneObject* asObject() = 0;
    virtual void setGridPosition(const engine::Vector2<int>& position) = 0;
    virtual const engine::Vector2<int>* getGridPosition() = 0;
    virtual bool isSidePot() = 0;
    virtual bool isBlocked() = 0;
    // The pot's spawn tags.
    virtual const std::set<std::string>* getClassRecordA() = 0;
    virtual IPotContents* spawnInitialCell() = 0;
    virtual void onClick(int button) = 0;
    virtual void onMouseEnter() = 0;
    virtual void onMouseLeave() = 0;
    virtual void onWheel(int steps) = 0;
    virtual void onLevelStart() = 0;
    virtual void crushContents() = 0;
    virtual bool canHost() = 0;
    virtual bool walk(PotWalk& walk) = 0;
    virtual INormalGameLevel* getLevel() = 0;
    virtual void setBoard(Gameboard* board) = 0;
    virtual void onBoardReady() = 0;
    // The pot's tooltip text.
    virtual const std::string* getClassRecordB() = 0;
    virtual ITooltipFocus* getTooltipFocus() = 0;
    virtual void debugDraw(bool on) = 0;
    virtual void debugDraw2(bool on) = 0;
    // For kind 0, 1 or 2 the contents' isQuiet(kind); true otherwise and without contents.
    virtual bool queryContents(int kind) = 0;
    virtual const engine::Vector2<int>* getGridPosition2() = 0;

protected:
    IPot() = default;
    ~IPot() = default;
};

class IHostPot {
public:
    // Does nothing when the old contents refuse the switch.
    virtual void switchContents(IPotContents* incoming, float speed) = 0;
    virtual void switchContentsFade100000(IPotContents* incoming) = 0;
    virtual void setContents(IPotContents* contents) = 0;
    virtual void removeContents() = 0;
    virtual IPot* asPot() = 0;

protected:
    IHostPot() = default;
    IHostPot(const IHostPot&) = default;
    IHostPot& operator=(const IHostPot&) = default;
    ~IHostPot() = default;
};
