// createPot: the kind follows the description's side-pot and stay-empty flags, its overlay and its pool.
#include "game/PotFactory.h"

#include "data/classes/BoardClasses.h"
#include "game/CDeadPot.h"
#include "game/CNormalPot.h"
#include "game/CSidePot.h"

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
