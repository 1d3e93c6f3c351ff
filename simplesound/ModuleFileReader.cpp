// The module reader. libopenmpt repeats nothing here: looping is the stream source's, which rewinds.
#include "simplesound/ModuleFileReader.h"

#include "simplesound/ISoundInputStream.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <libopenmpt/libopenmpt.h>
#include <vector>

namespace simplesounddx {

namespace {

// False when the stream is longer than the limit or fails before its end.
bool readAll(simplesound::ISoundInputStream* stream, std::vector<uint8_t>& bytes) {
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
    openmpt_module_set_repeat_count(m_module, 0);
    if (m_startOrder >= openmpt_module_get_num_orders(m_module)) {
        m_startOrder = 0;
    }
    const double seconds = openmpt_module_get_duration_seconds(m_module);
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
    const size_t frames = static_cast<size_t>(bytes / 4);
    const size_t made =
        openmpt_module_read_interleaved_stereo(m_module, kSampleRate, frames, static_cast<int16_t*>(dest));
    return static_cast<int>(made * 4);
}

void ModuleFileReader::rewind() {
    if (m_module) {
        openmpt_module_set_position_order_row(m_module, m_startOrder, 0);
    }
}

} // namespace simplesounddx
