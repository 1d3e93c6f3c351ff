// The WAVE reader. Chunks other than the format and the data are skipped; 8-bit sound is unsigned and becomes
// signed 16-bit, as the mixer plays it.
#include "simplesound/WaveFileReader.h"

#include "plat/AudioDevice.h"
#include "plat/Voice.h"
#include "simplesound/ISoundInputStream.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

namespace simplesounddx {

namespace {

constexpr uint16_t kFormatPcm = 1;
// Frames converted per step of a read: small enough for the stack.
constexpr int64_t kFramesPerStep = 1024;

// readFrames copies 16-bit samples straight into int16_t, which needs a little-endian host.
static_assert(std::endian::native == std::endian::little, "WAVE data is little-endian, as this host is");

uint16_t word16(const uint8_t* bytes) {
    // Assembles the bytes in little-endian order, so the result does not depend on alignment.
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

uint32_t word32(const uint8_t* bytes) {
    // For example, the bytes 44 AC 00 00 (hex) give 0xAC44, which is 44100.
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

} // namespace

// A negative startByte is clamped to 0.
WaveFileReader::WaveFileReader(int startByte) : m_startByte(std::max(startByte, 0)) {}

WaveFileReader::~WaveFileReader() {
    close();
}

bool WaveFileReader::open(simplesound::ISoundInputStream* stream) {
    close();
    m_error.clear();
    m_damage.clear();
    if (!stream) {
        m_error = "no stream";
        return false;
    }
    m_stream = stream;
    m_error = readHeader();
    // m_stream is set only while the header is read. Clearing it keeps close() from closing or
    // releasing a stream on which no reference has been taken yet.
    m_stream = nullptr;
    if (!m_error.empty()) {
        stream->close();
        m_sampleRate = m_channels = m_pcmBytes = 0;
        return false;
    }
    stream->addRef();
    m_stream = stream;
    // On success, rewind seeks to the start frame, leaving the stream ready for read.
    rewind();
    return true;
}

bool WaveFileReader::readExactly(void* dest, int bytes) {
    int done = 0;
    while (done < bytes) {
        const int got = m_stream->read(static_cast<char*>(dest) + done, bytes - done);
        if (got <= 0) {
            return false;
        }
        done += got;
    }
    // The position advances only on a full read; on failure, the bytes already read are consumed
    // and not counted.
    m_position += bytes;
    return true;
}

std::string WaveFileReader::readHeader() {
    if (m_stream->seek(0, SEEK_SET) != 0) {
        return "the stream cannot seek";
    }
    m_position = 0;
    uint8_t riff[12];
    if (!readExactly(riff, 12) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) {
        return "not a RIFF WAVE file";
    }
    bool haveFormat = false;
    for (;;) {
        uint8_t chunk[8];
        if (!readExactly(chunk, 8)) {
            return haveFormat ? "no \"data\" chunk" : "no \"fmt \" chunk";
        }
        // The unsigned 32-bit size is held in int64_t, so adding the pad byte cannot overflow.
        const int64_t size = word32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            uint8_t format[16];
            if (size < 16 || !readExactly(format, 16)) {
                return "a \"fmt \" chunk shorter than 16 bytes";
            }
            const uint16_t tag = word16(format);
            m_channels = word16(format + 2);
            m_sampleRate = static_cast<int>(std::min<uint32_t>(word32(format + 4), INT_MAX));
            const uint16_t blockAlign = word16(format + 12);
            const uint16_t bits = word16(format + 14);
            if (tag != kFormatPcm) {
                return "format tag " + std::to_string(tag) + ", not PCM";
            }
            // blockAlign must equal the frame size, for example 2 channels × 16 bits / 8 = 4.
            if ((bits != 8 && bits != 16) || m_channels < 1 || m_channels > 2 || blockAlign != m_channels * bits / 8 ||
                m_sampleRate < 1 || m_sampleRate > static_cast<int>(plat::kFrequencyMax)) {
                return "a format no voice can play (" + std::to_string(bits) + " bits, channels " +
                       std::to_string(m_channels) + ", rate " + std::to_string(m_sampleRate) + " Hz, block " +
                       std::to_string(blockAlign) + ")";
            }
            m_bytesPerSample = bits / 8;
            haveFormat = true;
            // Skips the rest of the chunk and its pad byte: a size of 18 skips 2 bytes, and a size
            // of 17 skips 1 byte plus 1 pad byte.
            m_position += size - 16 + (size & 1);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                return "the \"data\" chunk comes before the \"fmt \" chunk";
            }
            m_dataStart = m_position;
            // A trailing partial frame is dropped: a 16-bit stereo size of 1000003 gives 250000
            // frames.
            m_frames = size / (m_channels * m_bytesPerSample);
            // The size after conversion to 16 bits, so 8-bit data counts double.
            const int64_t bytes = m_frames * m_channels * 2;
            if (m_frames == 0 || bytes > plat::kMaxVoiceBytes ||
                !plat::isPlayableVoice(plat::VoiceFormat{m_channels, static_cast<uint32_t>(m_sampleRate)},
                                       static_cast<uint32_t>(bytes))) {
                return "a length of " + std::to_string(m_frames) + " frames, none or more than a voice can hold";
            }
            // startByte counts 16-bit PCM bytes and is rounded down to a frame: a startByte of 10
            // in stereo gives frame 2.
            const int64_t startFrame = m_startByte / (m_channels * 2);
            m_startFrame = startFrame < m_frames ? startFrame : 0;
            m_pcmBytes = static_cast<int>((m_frames - m_startFrame) * m_channels * 2);
            return {};
        } else {
            // Unknown chunks are skipped along with their pad byte.
            m_position += size + (size & 1);
        }
        // Sound streams have 32-bit positions.
        if (m_position > INT_MAX || m_stream->seek(static_cast<int>(m_position), SEEK_SET) != 0) {
            return "a chunk runs past what the stream can reach";
        }
    }
}

// Returns false when nothing is open. The reset fields make a later read return 0.
bool WaveFileReader::close() {
    if (!m_stream) {
        return false;
    }
    m_stream->close();
    m_stream->release();
    m_stream = nullptr;
    m_sampleRate = m_channels = m_pcmBytes = 0;
    m_frames = m_frame = m_startFrame = 0;
    return true;
}

int64_t WaveFileReader::readFrames(int16_t* dest, int64_t frames) {
    const int frameBytes = m_channels * m_bytesPerSample;
    // Holds kFramesPerStep frames of at most 4 bytes each, the size of a 16-bit stereo frame.
    uint8_t raw[kFramesPerStep * 4];
    int64_t done = 0;
    while (done < frames) {
        const int wanted = static_cast<int>(std::min(frames - done, kFramesPerStep)) * frameBytes;
        int got = 0;
        while (got < wanted) {
            const int n = m_stream->read(raw + got, wanted - got);
            if (n <= 0) {
                break;
            }
            // The min caps the count in case the stream reports more bytes than were asked for.
            got += std::min(n, wanted - got);
        }
        // Only whole frames are delivered; the bytes of a trailing partial frame are dropped.
        const int64_t whole = got / frameBytes;
        int16_t* out = dest + done * m_channels;
        if (m_bytesPerSample == 2) {
            std::memcpy(out, raw, static_cast<size_t>(whole * frameBytes));
        } else {
            for (int64_t i = 0; i < whole * m_channels; ++i) {
                // Unsigned 8-bit samples are centred and scaled: 0 becomes -32768, 128 becomes 0,
                // and 255 becomes 32512.
                out[i] = static_cast<int16_t>((raw[i] - 128) * 256);
            }
        }
        done += whole;
        if (got < wanted) {
            break;
        }
    }
    return done;
}

int WaveFileReader::read(void* dest, int bytes) {
    // Once damage is recorded, read returns 0 until rewind clears it.
    if (!m_stream || !dest || bytes <= 0 || !m_damage.empty()) {
        return 0;
    }
    // bytes is rounded down to whole 16-bit frames and capped at the frames left: 4099 bytes in
    // stereo give 1024 frames.
    const int64_t wanted = std::min<int64_t>(bytes / (m_channels * 2), m_frames - m_frame);
    const int64_t got = readFrames(static_cast<int16_t*>(dest), wanted);
    m_frame += got;
    if (got < wanted) {
        m_damage = "the file ends " + std::to_string(m_frames - m_frame) + " frames before the sound its header gives";
    }
    return static_cast<int>(got * m_channels * 2);
}

void WaveFileReader::rewind() {
    if (!m_stream) {
        return;
    }
    m_damage.clear();
    m_frame = m_startFrame;
    // The offset uses the file's own sample size, so in 8-bit stereo a start frame of 2 lies 4
    // bytes past m_dataStart.
    const int64_t at = m_dataStart + m_startFrame * m_channels * m_bytesPerSample;
    if (at > INT_MAX || m_stream->seek(static_cast<int>(at), SEEK_SET) != 0) {
        // After a failed seek, read returns 0 until a later rewind succeeds.
        m_damage = "the stream cannot seek back to its sound";
    }
}

} // namespace simplesounddx
