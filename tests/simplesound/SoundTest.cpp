// The sound tests' fixture.
#include "SoundTest.h"

#include "simplesound/OggFileReader.h"
#include "simplesound/SoundInputStreamAdapter.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/OggWriter.h"

namespace soundtest {

// The tone's samples are made with the given rate, channels and frequency, then encoded as Ogg
// Vorbis with the same channels and rate.
std::string oggTone(int frames, int rate, int channels, double frequency) {
    return testsupport::writeOggVorbis(testsupport::makeTone(frames, rate, channels, frequency, 8000.0), channels,
                                       rate);
}

// The vector is first sized to the length the reader announces, then shrunk to what read returned.
// A failed open gives an empty vector.
std::vector<uint8_t> decodePcm(const std::string& ogg) {
    auto* adapter = new simplesound::SoundInputStreamAdapter(new testsupport::MemoryStream(ogg));
    adapter->addRef();
    simplesounddx::OggFileReader reader;
    std::vector<uint8_t> pcm;
    if (reader.open(adapter)) {
        pcm.resize(static_cast<size_t>(reader.getPcmBytes()));
        pcm.resize(static_cast<size_t>(reader.read(pcm.data(), static_cast<int>(pcm.size()))));
        reader.close();
    }
    adapter->release();
    return pcm;
}

bool loadBytes(simplesound::SimpleSound& sound, const char* name, const std::string& bytes, bool streaming) {
    auto* adapter = new simplesound::SoundInputStreamAdapter(new testsupport::MemoryStream(bytes));
    adapter->addRef();
    const bool loaded = streaming ? sound.loadStreamingSound(name, adapter) : sound.loadSound(name, adapter);
    adapter->release();
    return loaded;
}

SoundTest::SoundTest() {
    // The device factory hands out the fixture's fake device, so every voice the sound system
    // makes appears in m_device->voices for open to find.
    m_sound = simplesounddx::SimpleSoundDX::create(nullptr, [this](std::string&) { return m_device; });
}

SoundTest::~SoundTest() {
    simplesounddx::SimpleSoundDX::destroy();
}

SoundTest::Opened SoundTest::open(const char* name, int flags, int group) {
    const size_t before = m_device->voices.size();
    Opened opened;
    opened.handle = m_sound->createHandle(name, flags, group);
    // The voice is taken only when the count grew, so a refused handle leaves voice null. Taking
    // the last voice relies on new voices being appended.
    if (m_device->voices.size() > before) {
        opened.voice = m_device->voices.back();
    }
    return opened;
}

void SoundTest::playTo(plat::FakeVoice* voice, uint32_t offset, int ms) {
    // The cursor is set before the update, so the update sees the new position.
    voice->cursor = offset;
    m_sound->update(ms);
}

} // namespace soundtest
