// The stream source. A looping read that finds nothing right after rewinding gives up with silence, since
// rewinding again would find nothing either.
#include "simplesound/FileStreamSource.h"

#include "simplesound/ModuleFileReader.h"
#include "simplesound/Mp3FileReader.h"
#include "simplesound/OggFileReader.h"
#include "simplesound/WaveFileReader.h"

#include <algorithm>
#include <cstring>

namespace simplesounddx {

namespace {

// Every format not matched above, OggVorbis included, gets the Ogg reader; each reader is handed
// the same start.
std::unique_ptr<FileReaderInt> makeReader(simplesound::StreamFormat format, int start) {
    switch (format) {
    case simplesound::StreamFormat::Wave:
        return std::make_unique<WaveFileReader>(start);
    case simplesound::StreamFormat::Mp3:
        return std::make_unique<Mp3FileReader>(start);
    case simplesound::StreamFormat::Module:
        return std::make_unique<ModuleFileReader>(start);
    case simplesound::StreamFormat::OggVorbis:
        break;
    }
    return std::make_unique<OggFileReader>(start);
}

} // namespace

// A negative start is taken as 0.
FileStreamSource::FileStreamSource(simplesound::StreamFormat format, int start)
    : m_streamFormat(format), m_start(std::max(start, 0)) {}

FileStreamSource::~FileStreamSource() {
    unload();
}

// Unloading first means a failed load leaves no reader at all, so a later read gives silence. The
// new reader is kept only once open succeeds, and its refusal reason is copied into m_loadError.
bool FileStreamSource::load(simplesound::ISoundInputStream* stream) {
    unload();
    std::unique_ptr<FileReaderInt> reader = makeReader(m_streamFormat, m_start);
    if (!reader->open(stream)) {
        m_loadError = reader->getError();
        return false;
    }
    m_format = WaveFormat::pcm16(reader->getChannels(), reader->getSampleRate());
    m_reader = std::move(reader);
    m_loadError.clear();
    return true;
}

// Returns false when the reader filled the whole request straight away, and true when the stream's
// end was met during the call or there is no reader. For example, a 1000-byte looping read that
// gets 600 bytes then the end rewinds, gets the other 400 and returns true.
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
    // This guards the loop: a read that finds nothing right after a rewind stops here instead of
    // rewinding forever.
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
        if (!m_reader->getDamage().empty()) {
            m_damage = m_reader->getDamage();
            m_exhausted = true;
            std::memset(out + done, 0, static_cast<size_t>(bytes - done));
            return true;
        }
        // Only a looping read that gives up is marked exhausted; a plain read that reaches the end
        // can be rewound and played again.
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

// Clears exhaustion so a stream that gave up can play again from its start.
void FileStreamSource::rewind() {
    m_exhausted = false;
    if (m_reader) {
        m_reader->rewind();
    }
}

// The load error is left as it was, so it still explains the last failed load.
void FileStreamSource::unload() {
    if (m_reader) {
        m_reader->close();
        m_reader.reset();
    }
    m_format = WaveFormat();
    m_exhausted = false;
    m_damage.clear();
}

int FileStreamSource::getByteLength() {
    return m_reader ? m_reader->getPcmBytes() : 0;
}

// Returns -1 while any handle is attached, because the single reader's position cannot serve two
// players.
int FileStreamSource::attach(simplesound::SoundHandle* handle) {
    if (!m_users.empty()) {
        return -1;
    }
    return SoundDataSource::attach(handle);
}

} // namespace simplesounddx
