// The journal's scroll bound and the field listing of the progression records.
#include "data/classes/ProgressionClasses.h"

#include <cmath>

float VelmarisJournalClass::getScrollMinSpeed() const {
    return std::fabs(scrollMinSpeed);
}

void VelmarisJournalClass::writeFields(FieldWriter& out) const {
    out.field("layoutFile", layoutFile);
    out.field("scrollSpeedMult", scrollSpeedMult);
    out.field("fadeTime", fadeTime);
    out.field("openCloseTime", openCloseTime);
    out.field("backingImage", backingImage);
    out.field("margin", margin);
    out.field("scrollMinSpeed", scrollMinSpeed);
    out.field("minOpenDistance", minOpenDistance);
    out.field("autoPageUp", autoPageUp);
    out.field("autoClose", autoClose);
    out.field("autoPageDown", autoPageDown);
}
