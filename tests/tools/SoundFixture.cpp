// The tools sound tests' fixture.
#include "SoundFixture.h"

#include "simplesound/SoundInputStreamAdapter.h"
#include "tests/support/OggWriter.h"

namespace toolstest {

// Counts every attempt, including those that fail, before handing the load to the adapter that the
// real engine uses.
bool SoundEngine::loadSound(const std::string& soundName, const std::string& resourceName) {
    ++loadCalls;
    return simplesound::SoundInputStreamAdapter::loadResource(*this, soundName, resourceName, false);
}

SoundFixture::SoundFixture() {
    // Loose files are switched on so that the in-memory files added below can be found by name.
    m_engine.setLooseFiles(true);
    // A tenth of a second at 8 kHz: short enough to load as one buffer.
    m_engine.addFile("sfx/blip.ogg",
                     testsupport::writeOggVorbis(testsupport::makeTone(800, 8000, 1, 440.0, 8000.0), 1, 8000));
    m_engine.addFile("sfx/pop.ogg",
                     testsupport::writeOggVorbis(testsupport::makeTone(400, 8000, 1, 660.0, 8000.0), 1, 8000));
    startSound();
}

// Detaches the engine from the sound system before destroying it, so the engine is not left
// holding a destroyed system.
SoundFixture::~SoundFixture() {
    m_engine.setSound(nullptr);
    simplesounddx::SimpleSoundDX::destroy();
}

void SoundFixture::startSound(bool noDevice) {
    // The device factory either fails with an error text and an empty pointer, or shares the
    // fixture's fake device so that tests can inspect its voices.
    m_sound = simplesounddx::SimpleSoundDX::create(nullptr, [this, noDevice](std::string& error) {
        if (noDevice) {
            error = "no audio device in this test";
            return std::shared_ptr<plat::AudioDevice>();
        }
        return std::shared_ptr<plat::AudioDevice>(m_device);
    });
    m_engine.setSound(m_sound);
}

} // namespace toolstest
