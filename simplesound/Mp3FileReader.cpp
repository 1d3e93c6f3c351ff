// MPEG audio through libmpg123. The reader callbacks are the border to C: nothing may be thrown through them, so a
// stream's exception becomes a read error there. libmpg123 prints nothing (quiet): what goes wrong is told through
// the reader's error and damage texts, which name no file, and the music backend names it.
#include "simplesound/Mp3FileReader.h"

#include "plat/AudioDevice.h"
#include "plat/Voice.h"
#include "simplesound/ISoundInputStream.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <mpg123.h>
#include <mutex>

namespace simplesounddx {

namespace {

constexpr long kSeekPrimingFrames = 16;

simplesound::ISoundInputStream* mp3StreamOf(void* source) {
    return static_cast<simplesound::ISoundInputStream*>(source);
}

mpg123_ssize_t mp3Read(void* source, void* buffer, size_t count) {
    const int wanted = static_cast<int>(std::min<size_t>(count, INT_MAX));
    try {
        const int got = mp3StreamOf(source)->read(buffer, wanted);
        return got < 0 ? -1 : std::min(got, wanted);
    } catch (...) {
        return -1;
    }
}

// Sound streams have 32-bit positions; an offset beyond them cannot be reached rather than wrapping.
off_t mp3Seek(void* source, off_t offset, int whence) {
    if (offset < INT_MIN || offset > INT_MAX) {
        return -1;
    }
    try {
        simplesound::ISoundInputStream* stream = mp3StreamOf(source);
        return stream->seek(static_cast<int>(offset), whence) == 0 ? stream->tell() : -1;
    } catch (...) {
        return -1;
    }
}

// Older libmpg123 needs its tables built once before the first handle.
bool initialiseMpg123() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = mpg123_init() == MPG123_OK; });
    return ready;
}

} // namespace

Mp3FileReader::Mp3FileReader(int startByte) : m_startByte(std::max(startByte, 0)) {}

Mp3FileReader::~Mp3FileReader() {
    close();
}

bool Mp3FileReader::open(simplesound::ISoundInputStream* stream) {
    close();
    m_error.clear();
    m_damage.clear();
    if (!stream) {
        m_error = "no stream";
        return false;
    }
    int status = MPG123_OK;
    m_handle = initialiseMpg123() ? mpg123_new(nullptr, &status) : nullptr;
    if (!m_handle) {
        stream->close();
        m_error = "libmpg123 cannot start";
        return false;
    }
    mpg123_param(m_handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // A layer III frame may take its data from up to 511 bytes before it: after a seek, frames enough to cover that
    // at the lowest rates are decoded first, so that the start position sounds as it does when played through.
    mpg123_param(m_handle, MPG123_PREFRAMES, kSeekPrimingFrames, 0.0);
    mpg123_format_none(m_handle);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i) {
        mpg123_format(m_handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    if (stream->seek(0, SEEK_SET) != 0) {
        m_error = "the stream cannot seek";
    } else if (mpg123_replace_reader_handle(m_handle, mp3Read, mp3Seek, nullptr) != MPG123_OK ||
               mpg123_open_handle(m_handle, stream) != MPG123_OK) {
        m_error = "libmpg123 cannot open the stream";
    } else {
        m_error = readFormat();
    }
    if (!m_error.empty()) {
        mpg123_delete(m_handle); // closes its side of the stream, never the stream itself
        m_handle = nullptr;
        stream->close();
        m_sampleRate = m_channels = m_pcmBytes = 0;
        return false;
    }
    stream->addRef();
    m_stream = stream;
    rewind();
    return true;
}

std::string Mp3FileReader::readFormat() {
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(m_handle, &rate, &channels, &encoding) != MPG123_OK) {
        return "no MPEG audio found";
    }
    if (channels < 1 || channels > 2 || rate < 1 || rate > static_cast<long>(plat::kFrequencyMax)) {
        return "a format no voice can play (channels " + std::to_string(channels) + ", rate " + std::to_string(rate) +
               " Hz)";
    }
    // A LAME Info frame counts the file's frames; once the scan has counted those that are there, fewer means the
    // file was cut or damaged. Without one, the length before the scan is only a guess from the file's size. The
    // length is the scan's, so decoding never runs short of it: a file that is short must be told here.
    long delay = -1;
    double unused = 0.0;
    const bool infoFrame = mpg123_getstate(m_handle, MPG123_ENC_DELAY, &delay, &unused) == MPG123_OK && delay >= 0;
    const int64_t promised = infoFrame ? mpg123_framelength(m_handle) : -1;
    if (mpg123_scan(m_handle) != MPG123_OK) {
        return "the stream cannot be scanned for its length";
    }
    if (promised > mpg123_framelength(m_handle)) {
        return "the file holds " + std::to_string(mpg123_framelength(m_handle)) + " of the " +
               std::to_string(promised) + " MPEG frames its Info frame gives: it is cut or damaged";
    }
    const int64_t samples = mpg123_length(m_handle);
    const int64_t frameBytes = int64_t{channels} * 2;
    if (samples <= 0 || samples > int64_t{plat::kMaxVoiceBytes} / frameBytes ||
        !plat::isPlayableVoice(plat::VoiceFormat{channels, static_cast<uint32_t>(rate)},
                               static_cast<uint32_t>(samples * frameBytes))) {
        return "a length of " + std::to_string(samples) + " frames, none or more than a voice can hold";
    }
    m_frames = samples;
    m_channels = channels;
    m_sampleRate = static_cast<int>(rate);
    const int64_t startFrame = m_startByte / frameBytes;
    m_startFrame = startFrame < samples ? startFrame : 0;
    m_pcmBytes = static_cast<int>((samples - m_startFrame) * frameBytes);
    return {};
}

bool Mp3FileReader::close() {
    if (!m_handle) {
        return false;
    }
    mpg123_delete(m_handle);
    m_handle = nullptr;
    if (m_stream) {
        m_stream->close();
        m_stream->release();
        m_stream = nullptr;
    }
    m_sampleRate = m_channels = m_pcmBytes = 0;
    m_startFrame = m_frames = 0;
    return true;
}

int Mp3FileReader::read(void* dest, int bytes) {
    if (!m_handle || !dest || bytes <= 0 || !m_damage.empty()) {
        return 0;
    }
    // Whole frames only, so that a read never ends inside one.
    const int wanted = bytes - bytes % (m_channels * 2);
    auto* out = static_cast<unsigned char*>(dest);
    int got = 0;
    while (got < wanted) {
        size_t done = 0;
        const int status = mpg123_read(m_handle, out + got, static_cast<size_t>(wanted - got), &done);
        got += static_cast<int>(std::min<size_t>(done, static_cast<size_t>(wanted - got)));
        if (status == MPG123_OK) {
            continue;
        }
        if (status == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0;
            int encoding = 0;
            mpg123_getformat(m_handle, &rate, &channels, &encoding);
            if (rate == m_sampleRate && channels == m_channels) {
                continue;
            }
            m_damage = "the format changes inside the file: it is damaged";
        } else if (status != MPG123_DONE) {
            m_damage = std::string("the data cannot be decoded: ") + mpg123_plain_strerror(status);
        }
        break;
    }
    return got;
}

void Mp3FileReader::rewind() {
    if (!m_handle) {
        return;
    }
    m_damage.clear();
    if (mpg123_seek(m_handle, static_cast<off_t>(m_startFrame), SEEK_SET) < 0) {
        m_damage = "the stream cannot seek back to its sound";
    }
}

} // namespace simplesounddx
