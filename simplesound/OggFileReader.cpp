// Ogg Vorbis through vorbisfile. The callbacks are the border to C: nothing may be thrown through them, so
// a stream's exception becomes a read error there.
#include "simplesound/OggFileReader.h"

#include "plat/AudioDevice.h"
#include "plat/Voice.h"
#include "simplesound/ISoundInputStream.h"
#include "simplesound/OggLinkCheck.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

namespace simplesounddx {

namespace {

simplesound::ISoundInputStream* streamOf(void* source) {
    return static_cast<simplesound::ISoundInputStream*>(source);
}

// vorbisfile asks for bytes (size 1); count bytes are read whatever size says.
size_t readCallback(void* buffer, size_t /*size*/, size_t count, void* source) {
    const int wanted = static_cast<int>(std::min<size_t>(count, INT_MAX));
    int got = -1;
    try {
        got = streamOf(source)->read(buffer, wanted);
    } catch (...) {
    }
    if (got < 0) {
        errno = EIO;
        return 0;
    }
    return static_cast<size_t>(std::min(got, wanted));
}

// Sound streams have 32-bit positions; an offset beyond them cannot be reached rather than wrapping.
int seekCallback(void* source, ogg_int64_t offset, int whence) {
    if (offset < INT_MIN || offset > INT_MAX) {
        return -1;
    }
    try {
        return streamOf(source)->seek(static_cast<int>(offset), whence) == 0 ? 0 : -1;
    } catch (...) {
        return -1;
    }
}

int closeCallback(void* source) {
    try {
        return streamOf(source)->close();
    } catch (...) {
        return -1;
    }
}

long tellCallback(void* source) {
    try {
        return streamOf(source)->tell();
    } catch (...) {
        return -1;
    }
}

} // namespace

OggFileReader::OggFileReader(int startByte) : m_startByte(std::max(startByte, 0)) {}

OggFileReader::~OggFileReader() {
    close();
}

bool OggFileReader::open(simplesound::ISoundInputStream* stream) {
    close();
    m_error.clear();
    m_damage.clear();
    if (!stream) {
        m_error = "no stream";
        return false;
    }
    if (!checkOggLinks(stream, m_error)) {
        stream->close();
        return false;
    }
    const ov_callbacks callbacks{readCallback, seekCallback, closeCallback, tellCallback};
    m_file = std::make_unique<OggVorbis_File>();
    if (ov_test_callbacks(stream, m_file.get(), nullptr, 0, callbacks) != 0 || ov_test_open(m_file.get()) != 0) {
        // vorbisfile has cleared itself without closing the stream.
        m_file.reset();
        stream->close();
        m_error = "not Ogg Vorbis data, or its headers are damaged";
        return false;
    }
    m_error = readHeaderSizes();
    if (!m_error.empty()) {
        ov_clear(m_file.get()); // closes the stream
        m_file.reset();
        m_sampleRate = m_channels = m_pcmBytes = 0;
        return false;
    }
    stream->addRef();
    m_stream = stream;
    if (m_startFrame > 0) {
        rewind();
    }
    return true;
}

std::string OggFileReader::readHeaderSizes() {
    const vorbis_info* info = ov_info(m_file.get(), -1);
    if (!info) {
        return "no stream information";
    }
    const auto unplayable = [info] {
        return "a format no voice can play (channels " + std::to_string(info->channels) + ", rate " +
               std::to_string(info->rate) + " Hz)";
    };
    // Checked before the sizes are computed: a larger rate would wrap in the voice format.
    if (info->channels < 1 || info->rate < 1 || info->rate > static_cast<long>(plat::kFrequencyMax)) {
        return unplayable();
    }
    // Every link must decode to the same format, or the byte count and the buffer format would be wrong.
    for (long link = 0; link < ov_streams(m_file.get()); ++link) {
        const vorbis_info* linkInfo = ov_info(m_file.get(), static_cast<int>(link));
        if (!linkInfo || linkInfo->channels != info->channels || linkInfo->rate != info->rate) {
            return "links of different channels or rates";
        }
    }
    const int64_t frameBytes = int64_t{info->channels} * 2;
    const int64_t samples = ov_pcm_total(m_file.get(), -1);
    // vorbisfile reports no length at all (a stream it cannot seek) as a negative error code, and a
    // damaged negative length as 0.
    if (samples < 0) {
        return "the stream cannot seek, so its length is unknown";
    }
    if (samples == 0 || samples > int64_t{plat::kMaxVoiceBytes} / frameBytes) {
        return "a length of " + std::to_string(samples) + " frames, none or more than a voice can hold";
    }
    const plat::VoiceFormat format{info->channels, static_cast<uint32_t>(info->rate)};
    const int64_t bytes = samples * frameBytes;
    // Refused here rather than by every handle made later.
    if (!plat::isPlayableVoice(format, static_cast<uint32_t>(bytes))) {
        return unplayable();
    }
    m_channels = info->channels;
    m_sampleRate = static_cast<int>(info->rate);
    const int64_t startFrame = m_startByte / frameBytes;
    m_startFrame = startFrame < samples ? startFrame : 0;
    m_pcmBytes = static_cast<int>(bytes - m_startFrame * frameBytes);
    return {};
}

bool OggFileReader::close() {
    if (!m_file) {
        return false;
    }
    ov_clear(m_file.get());
    m_file.reset();
    if (m_stream) {
        m_stream->release();
        m_stream = nullptr;
    }
    m_sampleRate = m_channels = m_pcmBytes = 0;
    m_startFrame = 0;
    return true;
}

int OggFileReader::read(void* dest, int bytes) {
    if (!m_file || !dest || bytes <= 0 || !m_damage.empty()) {
        return 0;
    }
    char* out = static_cast<char*>(dest);
    int got = 0;
    int section = 0;
    while (got < bytes) {
        const long n = ov_read(m_file.get(), out + got, bytes - got, 0, 2, 1, &section);
        if (n < 0) {
            m_damage = "the Ogg data is damaged (vorbisfile error " + std::to_string(n) + ")";
            break;
        }
        if (n == 0) {
            // The length comes from the last page's count, so a stream ending before it has lost pages.
            if (ov_pcm_tell(m_file.get()) < ov_pcm_total(m_file.get(), -1)) {
                m_damage = "the stream ends before the sound its pages count";
            }
            break;
        }
        got += static_cast<int>(n);
    }
    return got;
}

void OggFileReader::rewind() {
    if (!m_file) {
        return;
    }
    m_damage.clear();
    // A stream that cannot reach its start frame plays from its beginning rather than from where it stood.
    if (m_startFrame == 0 || ov_pcm_seek(m_file.get(), m_startFrame) != 0) {
        ov_raw_seek(m_file.get(), 0);
    }
}

} // namespace simplesounddx
