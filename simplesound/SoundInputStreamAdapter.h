// simplesound::SoundInputStreamAdapter: an engine input stream seen as a sound stream, and the engine's
// loading of a sound from a resource through it.
#pragma once

#include "engine/Ref.h"
#include "simplesound/ISoundInputStream.h"

#include <atomic>
#include <string>

namespace engine {
class Engine;
class InputStream;
class RandomAccessInputStream;
} // namespace engine

namespace simplesound {

class SoundInputStreamAdapter final : public ISoundInputStream {
public:
    // Holds a counted reference to stream. A new adapter has the count 0.
    explicit SoundInputStreamAdapter(engine::InputStream* stream);
    SoundInputStreamAdapter(const SoundInputStreamAdapter&) = delete;
    SoundInputStreamAdapter& operator=(const SoundInputStreamAdapter&) = delete;

    int read(void* buffer, int count) override;
    // Seeking and telling need a random-access stream; on any other both give -1.
    int seek(int offset, int whence) override;
    int tell() override;
    int close() override;
    int addRef() override;
    // Destroys the adapter, releasing its engine stream, when the count reaches 0.
    int release() override;

    // The engine's loadSound and loadStreamingSound: false without a sound object; true at once when it
    // holds soundName; otherwise opens the resource and has the sound object decode it whole, or keep it
    // for streaming. Ends with the adapter freed when the sound object did not keep it.
    static bool loadResource(engine::Engine& engine, const std::string& soundName, const std::string& resourceName,
                             bool streaming);

private:
    ~SoundInputStreamAdapter() override;

    engine::Ref<engine::InputStream> m_stream;
    engine::RandomAccessInputStream* m_randomAccess;
    std::atomic<int> m_count{0};
};

} // namespace simplesound
