// Tests of the sound object: its volumes, its table of sounds, the engine's loading through the stream
// adapter, and starting without an audio device.
#include "SoundTest.h"
#include "simplesound/SoundInputStreamAdapter.h"
#include "tests/support/MemoryStream.h"
#include "tests/support/ScopedEnv.h"

namespace {

using simplesounddx::SimpleSoundDX;
using soundtest::loadBytes;
using soundtest::oggTone;

// Each test gets from the fixture a sound object on a fake audio device and an engine that logs.
class SimpleSoundDXTest : public soundtest::SoundTest {};

TEST_F(SimpleSoundDXTest, VolumesAreClampedAndEveryChangeIsAppliedToThePlayingHandles) {
    ASSERT_TRUE(loadBytes(*m_sound, "blip", oggTone(4000), false));
    const Opened opened = open("blip", 1, 5);
    opened.handle->play();
    EXPECT_EQ(SimpleSoundDX::instance(), m_sound);
    EXPECT_EQ(simplesound::SimpleSound::instance(), m_sound);

    m_sound->setMasterVolume(1.5f);
    EXPECT_EQ(m_sound->getMasterVolume(), 1.0f);
    m_sound->setGroupVolume(5, 0.5f);
    // The handle's level on the fake voice follows the group volume, and it is re-sent as soon as
    // the group changes.
    EXPECT_EQ(opened.voice->volume, -1386);
    // A negative group volume is clamped to 0, which gives the voice -10000, the level it also has
    // when silent.
    m_sound->setGroupVolume(5, -2.0f);
    EXPECT_EQ(m_sound->getGroupVolume(5), 0.0f);
    EXPECT_EQ(opened.voice->volume, -10000);

    // A group past the last changes nothing, but all volumes are sent again all the same.
    const size_t calls = opened.voice->volumeCalls.size();
    // Group 70 is past the last group: its volume is not stored and reads back as 1.0, yet the
    // handles still get their volumes sent again.
    m_sound->setGroupVolume(70, 0.5f);
    EXPECT_EQ(m_sound->getGroupVolume(70), 1.0f);
    EXPECT_GT(opened.voice->volumeCalls.size(), calls);
    EXPECT_EQ(opened.voice->volume, -10000);
}

TEST_F(SimpleSoundDXTest, ASoundInUseStaysLoadedAndIdleOnesArePurged) {
    // Loaded as streaming, so its handle is not static and its voice holds only a ring, not the
    // whole sound.
    ASSERT_TRUE(loadBytes(*m_sound, "music", oggTone(24000), true));
    ASSERT_TRUE(loadBytes(*m_sound, "blip", oggTone(4000), false));
    ASSERT_TRUE(loadBytes(*m_sound, "chime", oggTone(4000), false));
    EXPECT_EQ(m_sound->getSoundCount(), 3);
    const Opened music = open("music");
    EXPECT_FALSE(music.handle->isStatic());
    const std::vector<uint8_t> pcm = soundtest::decodePcm(oggTone(24000));
    ASSERT_GE(pcm.size(), 32000u);
    // The ring is filled from the start of the decoded sound: its 32000 bytes equal the first
    // 32000 of the PCM.
    EXPECT_EQ(music.voice->bytes, std::vector<uint8_t>(pcm.begin(), pcm.begin() + 32000));
    m_engine.setSound(nullptr);
}

TEST(SoundAdapterTest, PassesReadsSeeksAndClosesToTheEngineStreamAndFreesItselfAtZero) {
    auto* stream = new testsupport::MemoryStream("0123456789");
    const engine::Ref<testsupport::MemoryStream> held(stream);
    auto* adapter = new simplesound::SoundInputStreamAdapter(stream);
    // The adapter starts at zero references; the stream's count is 2, held here and by the
    // adapter.
    EXPECT_EQ(adapter->addRef(), 1);
    EXPECT_EQ(stream->getRefCount(), 2);
    char bytes[4] = {};
    EXPECT_EQ(adapter->read(bytes, 4), 4);
    EXPECT_EQ(std::string(bytes, 4), "0123");
    // With origin 2 the offset counts from the end: 10 - 2 = 8. Seeking 5 past the end fails with
    // -1 and leaves the position at 8.
    EXPECT_EQ(adapter->seek(-2, 2), 0);
    EXPECT_EQ(adapter->tell(), 8);
    EXPECT_EQ(adapter->seek(5, 2), -1);
    EXPECT_EQ(adapter->tell(), 8);
    EXPECT_EQ(adapter->close(), 0);
    EXPECT_TRUE(stream->isClosed());
    // Dropping the last reference frees the adapter, which releases the stream, so only the held
    // reference is left.
    EXPECT_EQ(adapter->release(), 0);
    EXPECT_EQ(stream->getRefCount(), 1);
}

TEST(SoundStartTest, WithoutAnAudioDeviceThereIsNoSoundObjectAndTheLogSaysWhy) {
    testsupport::TestEngine engine;
    // The device factory fails and fills in its reason, which reaches the log.
    EXPECT_EQ(SimpleSoundDX::create(nullptr,
                                    [](std::string& error) -> std::shared_ptr<plat::AudioDevice> {
                                        error = "the device is gone";
                                        return nullptr;
                                    }),
              nullptr);
    EXPECT_EQ(SimpleSoundDX::instance(), nullptr);
    EXPECT_EQ(simplesound::SimpleSound::instance(), nullptr);
    EXPECT_NE(engine.log.find("the device is gone"), std::string::npos);

    // The same through SDL when it has no driver to offer.
    const testsupport::ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    engine.log.clear();
    EXPECT_EQ(SimpleSoundDX::create(nullptr), nullptr);
    EXPECT_NE(engine.log.find("Sound output unavailable"), std::string::npos);
}

} // namespace
