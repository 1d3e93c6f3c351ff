// The stream source. A looping read that finds nothing right after rewinding gives up with silence, since
// rewinding again would find nothing either.
#include "simplesound/FileStreamSource.h"

#include "simplesound/ModuleFileReader.h"
#include "simplesound/OggFileReader.h"

#include <cstring>

namespace simplesounddx {

FileStreamSource::FileStreamSource(int moduleStartOrder, int streamStartByte)
    : m_moduleStartOrder(moduleStartOrder), m_streamStartByte(streamStartByte) {}

FileStreamSource::~FileStreamSource() {
    unload();
}

bool FileStreamSource::load(simplesound::ISoundInputStream* stream) {
    unload();
    std::unique_ptr<FileReaderInt> reader;
    if (m_moduleStartOrder >= 0) {
        reader = std::make_unique<ModuleFileReader>(m_moduleStartOrder);
    } else {
        reader = std::make_unique<OggFileReader>(m_streamStartByte);
    }
    if (!reader->open(stream)) {
        m_loadError = reader->getError();
        return false;
    }
    m_format = WaveFormat::pcm16(reader->getChannels(), reader->getSampleRate());
    m_reader = std::move(reader);
    m_loadError.clear();
    return true;
}

bool FileStreamSource::read(int bytes, void* dest, bool loop, int* /*position*/) {
    if (bytes <= 0) {
        return false;
    }
    auto* out = static_cast<uint8_t*>(dest);
    if (!m_reader) {
        std::memset(out, 0, static_cast<size_t>(bytes));
        return true;
    }
    bool end = false;
    bool justRewound = false;
    int done = 0;
    while (done < bytes) {
        const int wanted = bytes - done;
        const int got = m_reader->read(out + done, wanted);
        done += got > 0 ? got : 0;
        if (got >= wanted) {
            break;
        }
        end = true;
        if (!loop || (justRewound && got <= 0)) {
            m_exhausted = loop;
            std::memset(out + done, 0, static_cast<size_t>(bytes - done));
            return true;
        }
        m_reader->rewind();
        justRewound = true;
    }
    return end;
}

void FileStreamSource::rewind() {
    m_exhausted = false;
    if (m_reader) {
        m_reader->rewind();
    }
}

void FileStreamSource::unload() {
    if (m_reader) {
        m_reader->close();
        m_reader.reset();
    }
    m_format = WaveFormat();
    m_exhausted = false;
}

int FileStreamSource::getByteLength() {
    return m_reader ? m_reader->getPcmBytes() : 0;
}

int FileStreamSource::attach(simplesound::SoundHandle* handle) {
    if (!m_users.empty()) {
        return -1;
    }
    return SoundDataSource::attach(handle);
}

} // namespace simplesounddx
