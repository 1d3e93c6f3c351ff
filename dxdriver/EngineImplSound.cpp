// The sound operations, over the sound system the application hands to the engine.
#include "dxdriver/EngineImpl.h"

#include "simplesound/SimpleSound.h"
#include "simplesound/SoundInputStreamAdapter.h"

namespace dxdriver {

// Both loaders pass this engine to the adapter, which reads the named resource through it. The
// final argument is the only difference between them: false here and true for the streaming load
// below.
bool EngineImpl::loadSound(const std::string& soundName, const std::string& resourceName) {
    return simplesound::SoundInputStreamAdapter::loadResource(*this, soundName, resourceName, false);
}

bool EngineImpl::loadStreamingSound(const std::string& soundName, const std::string& resourceName) {
    return simplesound::SoundInputStreamAdapter::loadResource(*this, soundName, resourceName, true);
}

// With no sound system a null handle is returned, not an error; a and b go through unchanged.
simplesound::SoundHandle* EngineImpl::createSoundHandle(const std::string& soundName, int a, int b) {
    simplesound::SimpleSound* sound = getSound();
    return sound ? sound->createHandle(soundName.c_str(), a, b) : nullptr;
}

} // namespace dxdriver
