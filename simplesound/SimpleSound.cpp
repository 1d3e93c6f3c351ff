// The process-wide sound object.
#include "simplesound/SimpleSound.h"

namespace simplesound {

namespace {

SimpleSound* gCurrent = nullptr;

} // namespace

SimpleSound* SimpleSound::instance() {
    return gCurrent;
}

void SimpleSound::setInstance(SimpleSound* sound) {
    gCurrent = sound;
}

} // namespace simplesound
