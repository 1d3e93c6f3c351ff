// Gameboard: the emptied-pot set.
#include "game/Gameboard.h"

void Gameboard::markPotEmpty(IPot* pot, bool empty) {
    if (empty) {
        m_emptiedPots.insert(pot);
    } else {
        m_emptiedPots.erase(pot);
    }
}
