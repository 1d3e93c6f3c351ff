// The module reader. libopenmpt repeats nothing here: looping is the stream source's, which rewinds.
#include "simplesound/ModuleFileReader.h"

#include "simplesound/ISoundInputStream.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <libopenmpt/libopenmpt.h>
#include <vector>

namespace simplesounddx {

namespace {

// False when the stream is longer than the limit or fails before its end.
bool readAll(simplesound::ISoundInputStream* stream, std::vector<uint8_t>& bytes) {
    // The limit is checked before each append, so the buffer never grows past kMaxModuleBytes; a
    // stream of exactly that size is still accepted.
    uint8_t chunk[16384];
    for (;;) {
        const int got = stream->read(chunk, static_cast<int>(sizeof chunk));
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        if (bytes.size() + static_cast<size_t>(got) > static_cast<size_t>(ModuleFileReader::kMaxModuleBytes)) {
            return false;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
}

// The channels a 31-sample ProTracker module's signature gives, or 0 for a signature this check does not know.
int protrackerChannels(const uint8_t* tag) {
    const auto is = [tag](const char* text) { return std::memcmp(tag, text, 4) == 0; };
    const auto digit = [](uint8_t c) { return c >= '0' && c <= '9' ? c - '0' : -1; };
    if (is("M.K.") || is("M!K!") || is("M&K!") || is("N.T.") || is("FLT4")) {
        return 4;
    }
    if (is("FLT8") || is("CD81") || is("OKTA") || is("OCTA")) {
        return 8;
    }
    // A single digit from 1 to 9 before "CHN" gives that many channels; "0CHN" matches neither
    // this test nor the next one.
    if (digit(tag[0]) > 0 && std::memcmp(tag + 1, "CHN", 3) == 0) {
        return digit(tag[0]);
    }
    // Two digits before "CH" give a two-digit count, so "12CH" gives 12.
    if (digit(tag[0]) >= 0 && digit(tag[1]) >= 0 && tag[2] == 'C' && tag[3] == 'H') {
        return digit(tag[0]) * 10 + digit(tag[1]);
    }
    return 0;
}

// Empty, or why a 31-sample ProTracker module is shorter than its header gives: the header, the patterns that its
// song plays and every sample's data. Patterns listed only past the song's length are not counted, since some
// trackers leave stray numbers there.
std::string protrackerShortfall(const std::vector<uint8_t>& bytes) {
    // The header is a 20-byte title, 31 sample headers of 30 bytes (ending at 950), the song
    // length and one more byte (952), a 128-entry order table (1080) and the 4-byte signature,
    // 1084 bytes in all.
    constexpr size_t kHeader = 1084;
    if (bytes.size() < kHeader) {
        return {};
    }
    const int channels = protrackerChannels(bytes.data() + 1080);
    if (channels == 0) {
        return {};
    }
    // The song length is capped at 128, the size of the order table.
    const size_t songLength = std::min<size_t>(bytes[950], 128);
    size_t patterns = 0;
    for (size_t i = 0; i < songLength; ++i) {
        // The pattern count is the highest pattern number the song plays plus one, so orders 0, 3,
        // 1 need 4 patterns.
        patterns = std::max<size_t>(patterns, bytes[952 + i] + size_t{1});
    }
    // Each pattern is 64 rows of 4 bytes per channel. Four patterns on 4 channels take 4096 bytes,
    // so 5180 bytes are expected before any sample data.
    uint64_t expected = kHeader + uint64_t{patterns} * 64 * static_cast<uint64_t>(channels) * 4;
    for (size_t sample = 0; sample < 31; ++sample) {
        // Each sample's length is a big-endian count of 16-bit words at byte 22 of its 30-byte
        // header, so it is doubled to give bytes.
        const uint8_t* length = bytes.data() + 20 + sample * 30 + 22;
        expected += (uint64_t{length[0]} << 8 | length[1]) * 2;
    }
    // A file longer than expected is accepted; only one that falls short is refused.
    if (bytes.size() >= expected) {
        return {};
    }
    return "the module is cut: the file has " + std::to_string(bytes.size()) + " of the " + std::to_string(expected) +
           " bytes its header gives";
}

} // namespace

ModuleFileReader::ModuleFileReader(int startOrder) : m_startOrder(std::max(startOrder, 0)) {}

ModuleFileReader::~ModuleFileReader() {
    close();
}

bool ModuleFileReader::open(simplesound::ISoundInputStream* stream) {
    close();
    if (!stream) {
        m_error = "no stream";
        return false;
    }
    std::vector<uint8_t> bytes;
    const bool whole = readAll(stream, bytes);
    // The stream is closed whether or not the whole of it was read, since libopenmpt keeps its own
    // copy.
    stream->close();
    if (!whole) {
        m_error = "the module could not be read, or is larger than 32 MB";
        return false;
    }
    int error = 0;
    const char* message = nullptr;
    m_module = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent, nullptr,
                                                  openmpt_error_func_ignore, nullptr, &error, &message, nullptr);
    if (!m_module) {
        m_error = std::string("not a module libopenmpt can play: ") + (message ? message : "unknown error");
        openmpt_free_string(message);
        return false;
    }
    openmpt_free_string(message);
    const char* type = openmpt_module_get_metadata(m_module, "type");
    // Only modules that libopenmpt reports as type "mod" get the length check; every other format
    // is accepted as libopenmpt loaded it.
    const bool protracker = type && std::strcmp(type, "mod") == 0;
    openmpt_free_string(type);
    m_error = protracker ? protrackerShortfall(bytes) : std::string();
    if (!m_error.empty()) {
        close();
        return false;
    }
    // A repeat count of 0 plays the song once, so read returns 0 at the song's end and looping is
    // left to rewind.
    openmpt_module_set_repeat_count(m_module, 0);
    if (m_startOrder >= openmpt_module_get_num_orders(m_module)) {
        // The start order is reset for good, so every later rewind also starts at order 0.
        m_startOrder = 0;
    }
    const double seconds = openmpt_module_get_duration_seconds(m_module);
    // Stereo 16-bit output takes 4 bytes per frame, so 10 seconds give 1,764,000 bytes. A duration
    // that is not finite gives 0, the clamp keeps the value within an int, and & ~3 rounds it down
    // to whole frames.
    const double pcm = std::isfinite(seconds) ? seconds * kSampleRate * 4.0 : 0.0;
    m_pcmBytes = static_cast<int>(std::clamp(pcm, 0.0, 2.0e9)) & ~3;
    rewind();
    m_error.clear();
    return true;
}

bool ModuleFileReader::close() {
    if (m_module) {
        openmpt_module_destroy(m_module);
        m_module = nullptr;
    }
    m_pcmBytes = 0;
    return true;
}

int ModuleFileReader::read(void* dest, int bytes) {
    if (!m_module || bytes < 4) {
        return 0;
    }
    // Only whole 4-byte frames are rendered; bytes left over past the last frame are not written.
    const size_t frames = static_cast<size_t>(bytes / 4);
    const size_t made =
        openmpt_module_read_interleaved_stereo(m_module, kSampleRate, frames, static_cast<int16_t*>(dest));
    return static_cast<int>(made * 4);
}

// Playing always restarts at row 0 of m_startOrder.
void ModuleFileReader::rewind() {
    if (m_module) {
        openmpt_module_set_position_order_row(m_module, m_startOrder, 0);
    }
}

} // namespace simplesounddx
