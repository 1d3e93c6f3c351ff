// simplesounddx::WaveBufferSource: a sound decoded whole into memory when it is loaded.
#pragma once

#include "simplesound/SoundDataSource.h"

#include <cstdint>
#include <vector>

namespace simplesounddx {

class WaveBufferSource final : public SoundDataSource {
public:
    ~WaveBufferSource() override;

    // Decodes the whole stream; fails when it cannot be opened or gives no sound at all. The stream is
    // closed either way.
    bool load(simplesound::ISoundInputStream* stream) override;
    // Copies from the position. A looping source wraps, reporting the end it passed; otherwise the rest is
    // silent and the position returns to 0.
    bool read(int bytes, void* dest, bool loop, int* position) override;
    // The handle keeps the position, so there is nothing to rewind here.
    void rewind() override {}
    void unload() override;
    int getByteLength() override { return static_cast<int>(m_data.size()); }

private:
    std::vector<uint8_t> m_data;
};

} // namespace simplesounddx
