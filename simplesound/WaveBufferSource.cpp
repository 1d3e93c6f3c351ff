// The memory source. The block grows with what the decoder delivers, up to the length the header
// promises, so a header that overstates its length costs no memory.
#include "simplesound/WaveBufferSource.h"

#include "simplesound/OggFileReader.h"

#include <algorithm>
#include <cstring>

namespace simplesounddx {

namespace {

constexpr size_t kDecodeStep = 64 * 1024;

} // namespace

WaveBufferSource::~WaveBufferSource() {
    unload();
}

bool WaveBufferSource::load(simplesound::ISoundInputStream* stream) {
    unload();
    OggFileReader reader;
    if (!reader.open(stream)) {
        m_loadError = reader.getError();
        return false;
    }
    const WaveFormat format = WaveFormat::pcm16(reader.getChannels(), reader.getSampleRate());
    const size_t promised = static_cast<size_t>(reader.getPcmBytes());
    std::vector<uint8_t> data;
    while (data.size() < promised) {
        const size_t start = data.size();
        const size_t wanted = std::min(kDecodeStep, promised - start);
        data.resize(start + wanted);
        const int got = reader.read(data.data() + start, static_cast<int>(wanted));
        data.resize(start + static_cast<size_t>(std::max(got, 0)));
        if (static_cast<size_t>(std::max(got, 0)) < wanted) {
            break;
        }
    }
    reader.close();
    // Whole frames only: the buffer plays frames.
    data.resize(data.size() - data.size() % format.blockAlign);
    if (data.empty()) {
        m_loadError = "not one whole frame of sound could be decoded";
        return false;
    }
    data.shrink_to_fit();
    m_data = std::move(data);
    m_format = format;
    m_loadError.clear();
    return true;
}

bool WaveBufferSource::read(int bytes, void* dest, bool loop, int* position) {
    if (bytes <= 0) {
        return false;
    }
    auto* out = static_cast<uint8_t*>(dest);
    const size_t wanted = static_cast<size_t>(bytes);
    const size_t size = m_data.size();
    const size_t from = std::min(static_cast<size_t>(std::max(*position, 0)), size);
    const size_t copied = std::min(wanted, size - from);
    std::memcpy(out, m_data.data() + from, copied);
    if (copied == wanted) {
        *position = static_cast<int>(from + copied);
        return false;
    }
    if (!loop || size == 0) {
        std::memset(out + copied, 0, wanted - copied);
        *position = 0;
        return true;
    }
    // A rest longer than the block repeats it, rather than reading past its end.
    size_t done = copied;
    while (done < wanted) {
        const size_t chunk = std::min(size, wanted - done);
        std::memcpy(out + done, m_data.data(), chunk);
        done += chunk;
    }
    *position = static_cast<int>((wanted - copied) % size);
    return true;
}

void WaveBufferSource::unload() {
    m_data.clear();
    m_data.shrink_to_fit();
}

} // namespace simplesounddx
