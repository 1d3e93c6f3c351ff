// createPot: the kind follows the description's side-pot and stay-empty flags, its overlay and its pool.
#include "game/board/PotFactory.h"

#include "data/classes/BoardClasses.h"
#include "game/board/CDeadPot.h"
#include "game/board/CNormalPot.h"
#include "game/board/CSidePot.h"

IPot* createPot(const PotClass& potClass) {
    switch (potClass.getKind()) {
    case PotClass::Kind::Side:
        return new CSidePot(potClass);
    case PotClass::Kind::Normal:
        return new CNormalPot(potClass);
    case PotClass::Kind::Dead:
        return new CDeadPot(potClass);
    case PotClass::Kind::Hole:
        break;
    }
    return nullptr;
}
