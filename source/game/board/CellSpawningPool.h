// CellSpawningPool: a named, stateful source of cells: it walks the entries of its pool class in turn, each giving
// a cell class, a path class, a path id and spawn tags, and has its level make the cell.
#pragma once

#include "data/ParamSequenceClass.h"

#include <set>
#include <string>

class IGameCell;
class INormalGameLevel;

class CellSpawningPool : public ParamSequenceInstance<CellSpawningPoolClass> {
public:
    explicit CellSpawningPool(CellSpawningPoolClass* poolClass);
    ~CellSpawningPool() override;

    // Set by the board whenever the level finds or creates the pool.
    void setLevel(INormalGameLevel* level) { m_level = level; }
    INormalGameLevel* getLevel() const { return m_level; }

    // The next entry's cell class without moving on (a random entry still makes its choice and a selector still
    // steps); empty when there is none. The entry's spawn tags go to tags.
    std::string chooseEntry(std::set<std::string>& tags);
    // Draws until the level would make the drawn class as it is (with levelCheck), at most "maxadvance" + 1
    // times when "autoadvanceonlimited" is set. False when nothing was drawn; otherwise the last drawn entry,
    // with the tags of the accepted draw (none when every draw was refused).
    bool drawEntry(std::string& cellClass, std::string& pathClass, std::string& pathId, std::set<std::string>& tags,
                   bool levelCheck);
    // A new cell of the next entry, made by the level; null when there is none. The entry's tags go to tags.
    virtual IGameCell* spawnCell(std::set<std::string>& tags);

private:
    INormalGameLevel* m_level = nullptr;
};
