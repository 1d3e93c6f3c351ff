// Gameboard: the board as its pots see it: the level it belongs to and the set of pots that were
// emptied and not filled again, which tells the level that the board has not settled.
#pragma once

#include "engine/Object.h"

#include <set>

class INormalGameLevel;
class IPot;

class Gameboard : public engine::Object {
public:
    INormalGameLevel* getLevel() const { return m_level; }
    void setLevel(INormalGameLevel* level) { m_level = level; }

    // True adds the pot to the emptied set, false takes it out.
    void markPotEmpty(IPot* pot, bool empty);
    bool isPotEmpty(IPot* pot) const { return m_emptiedPots.count(pot) != 0; }
    bool hasEmptiedPots() const { return !m_emptiedPots.empty(); }

private:
    INormalGameLevel* m_level = nullptr;
    std::set<IPot*> m_emptiedPots;
};
