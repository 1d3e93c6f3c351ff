// The adapter between engine streams and sound streams.
#include "simplesound/SoundInputStreamAdapter.h"

#include "engine/Engine.h"
#include "engine/InputStream.h"
#include "simplesound/SimpleSound.h"

namespace simplesound {

namespace {

// Holds one count of an adapter for a scope, so that an adapter nobody else kept is freed on every way out.
class AdapterHold {
public:
    // A new adapter's count is 0, so the hold raises it to 1. If the sound object took its own
    // reference, the release in the destructor leaves the adapter alive; otherwise it deletes the
    // adapter.
    explicit AdapterHold(ISoundInputStream* stream) : m_stream(stream) { m_stream->addRef(); }
    ~AdapterHold() { m_stream->release(); }
    AdapterHold(const AdapterHold&) = delete;
    AdapterHold& operator=(const AdapterHold&) = delete;

private:
    ISoundInputStream* m_stream;
};

} // namespace

SoundInputStreamAdapter::SoundInputStreamAdapter(engine::InputStream* stream)
    : m_stream(stream), m_randomAccess(dynamic_cast<engine::RandomAccessInputStream*>(stream)) {}

SoundInputStreamAdapter::~SoundInputStreamAdapter() = default;

int SoundInputStreamAdapter::read(void* buffer, int count) {
    // Only positive counts reach the unsigned cast below.
    if (!m_stream || count <= 0) {
        return 0;
    }
    return m_stream->read(buffer, static_cast<unsigned>(count));
}

int SoundInputStreamAdapter::seek(int offset, int whence) {
    // Turns the engine's bool result into the stream convention of 0 for success and -1 for
    // failure.
    return m_randomAccess && m_randomAccess->seek(offset, whence) ? 0 : -1;
}

int SoundInputStreamAdapter::tell() {
    return m_randomAccess ? m_randomAccess->tell() : -1;
}

int SoundInputStreamAdapter::close() {
    if (!m_stream) {
        return -1;
    }
    // The engine stream stays referenced after closing; it is let go only when the adapter is
    // destroyed.
    m_stream->close();
    return 0;
}

int SoundInputStreamAdapter::addRef() {
    return ++m_count;
}

int SoundInputStreamAdapter::release() {
    // The decremented value is kept in a local, because the members are gone after delete this.
    const int count = --m_count;
    if (count <= 0) {
        delete this;
    }
    return count;
}

bool SoundInputStreamAdapter::loadResource(engine::Engine& engine, const std::string& soundName,
                                           const std::string& resourceName, bool streaming) {
    SimpleSound* sound = engine.getSound();
    if (!sound) {
        return false;
    }
    // Returns true at once for a sound that is already loaded, without opening the resource.
    if (sound->hasSound(soundName.c_str())) {
        return true;
    }
    engine::InputStream* stream = engine.openResource(resourceName);
    if (!stream) {
        engine.logPrintf("COULD NOT LOAD SOUND \"%s\": the resource cannot be opened\n", resourceName.c_str());
        return false;
    }
    auto* adapter = new SoundInputStreamAdapter(stream);
    // Declared before the load so the adapter is released on every path out of this function.
    const AdapterHold hold(adapter);
    const bool loaded = streaming ? sound->loadStreamingSound(soundName.c_str(), adapter)
                                  : sound->loadSound(soundName.c_str(), adapter);
    if (!loaded) {
        engine.logPrintf("COULD NOT LOAD SOUND \"%s\": %s\n", resourceName.c_str(), sound->getLoadError().c_str());
    }
    return loaded;
}

} // namespace simplesound
