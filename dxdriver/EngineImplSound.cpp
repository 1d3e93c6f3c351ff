// Stand-ins for the sound operations, which the sound work replaces: no sound is ever loaded.
#include "dxdriver/EngineImpl.h"

namespace dxdriver {

// Stand-in until the sound system.
bool EngineImpl::loadSound(const std::string& /*soundName*/, const std::string& /*resourceName*/) {
    return false;
}

// Stand-in until the sound system.
bool EngineImpl::loadStreamingSound(const std::string& /*soundName*/, const std::string& /*resourceName*/) {
    return false;
}

// Stand-in until the sound system.
simplesound::SoundHandle* EngineImpl::createSoundHandle(const std::string& /*soundName*/, int /*a*/, int /*b*/) {
    return nullptr;
}

} // namespace dxdriver
