// Gameboard: the emptied-pot set.
#include "game/board/Gameboard.h"

void Gameboard::markPotEmpty(IPot* pot, bool empty) {
    if (empty) {
        m_emptiedPots.insert(pot);
    } else {
        m_emptiedPots.erase(pot);
    }
}
