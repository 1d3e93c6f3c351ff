// Tests of the application base and the sound item: the global pointer, starting sound with and without a
// device, the sound and music switches on the fake audio device, and the sound item's instance factory.
#include "tools/GenericApplication.h"

#include "SoundFixture.h"
#include "data/InstanceFactoryRegistry.h"
#include "data/classes/ApplicationClasses.h"
#include "engine/Ref.h"
#include "simplesound/SoundHandlePool.h"
#include "tools/SoundMgr.h"
#include "tools/VelmarisSound.h"

namespace {

// An application whose sounds come from one sound manager, as the game's come from its theme.
class SoundOnlyApp : public GenericApplication {
public:
    // Everything but playSound is left empty; playSound goes straight to the one sound manager.
    void describe(engine::AppDescriptor&) override {}
    void createOptions(engine::AppDescriptor&) override {}
    void registerMigrations(engine::Engine*) override {}
    void init(engine::Engine*) override {}
    void runScreenSaver(engine::Engine*) override {}
    void configure(engine::InstanceHandle, engine::WindowHandle) override {}
    void shutdown() override {}
    bool playSound(const std::string& name, float volume, float pitch) override {
        return sounds->play(name, volume, pitch);
    }

    engine::Ref<SoundMgr> sounds{new SoundMgr()};
};

class GenericApplicationTest : public toolstest::SoundFixture {
protected:
    // The fixture's sound is detached and the SimpleSoundDX singleton is destroyed, so each test
    // starts with sound not yet started and initSound builds the system afresh.
    GenericApplicationTest() {
        m_engine.setSound(nullptr);
        simplesounddx::SimpleSoundDX::destroy();
    }

    void startOnFakeDevice() {
        // The device factory hands back the fixture's fake device, so the voices it makes can be
        // inspected.
        m_app->initSound([this](std::string&) { return std::shared_ptr<plat::AudioDevice>(m_device); });
    }

    engine::Ref<SoundOnlyApp> m_app{new SoundOnlyApp()};
};

TEST_F(GenericApplicationTest, TheGlobalPointerLastsAsLongAsTheApplication) {
    // Making the application sets the global pointer, and dropping the last Ref clears it.
    EXPECT_EQ(gGenericApp, m_app.get());
    m_app = nullptr;
    EXPECT_EQ(gGenericApp, nullptr);
}

TEST_F(GenericApplicationTest, StartingSoundHandsTheSoundSystemToTheEngine) {
    EXPECT_FALSE(m_app->isSoundStarted());
    startOnFakeDevice();
    EXPECT_EQ(m_engine.log, "Sound Engine initialized.\n");
    EXPECT_TRUE(m_app->isSoundStarted());
    EXPECT_TRUE(m_app->isMusicStarted());
    ASSERT_NE(m_engine.getSound(), nullptr);
    EXPECT_EQ(m_engine.getSound(), simplesound::SimpleSound::instance());
}

TEST_F(GenericApplicationTest, WithoutADeviceSoundStaysOffAndTheSwitchesDoNothing) {
    // The factory reports an error and returns an empty device. Sound then stays off, the switches
    // change nothing, and a sound can be neither added nor played.
    m_app->initSound([](std::string& error) {
        error = "no device";
        return std::shared_ptr<plat::AudioDevice>();
    });
    EXPECT_NE(m_engine.log.find("Sound Engine failed to initialize.\n"), std::string::npos);
    EXPECT_FALSE(m_app->isSoundStarted());
    EXPECT_FALSE(m_app->isMusicStarted());
    EXPECT_EQ(m_engine.getSound(), nullptr);
    m_app->setSoundEnabled(false);
    m_app->setMusicEnabled(true);
    EXPECT_FALSE(m_app->sounds->addSound("blip", "sfx/blip.ogg", 2, 1.0f, 1.0f, 0));
    EXPECT_FALSE(m_app->playSound("blip", 1.0f, 1.0f));
}

TEST_F(GenericApplicationTest, EachSwitchMutesItsOwnGroupOnly) {
    startOnFakeDevice();
    simplesound::SimpleSound* sound = m_engine.getSound();
    ASSERT_TRUE(m_app->sounds->addSound("blip", "sfx/blip.ogg", 1, 1.0f, 1.0f, GenericApplication::kSoundGroup));
    // One pool in the sound group and one in the music group, one voice each. The play order makes
    // voices[0] the effect and voices[1] the tune.
    simplesound::SoundHandlePool music(sound, "blip", 1, 1.0f, 1.0f, GenericApplication::kMusicGroup);
    ASSERT_TRUE(m_app->playSound("blip", 1.0f, 1.0f));
    ASSERT_NE(music.play(1.0f, 1.0f), nullptr);
    ASSERT_EQ(m_device->voices.size(), 2u);
    const plat::FakeVoice* effect = m_device->voices[0];
    const plat::FakeVoice* tune = m_device->voices[1];
    constexpr int32_t kSilent = -10000;

    struct Case {
        bool soundOn;
        bool musicOn;
    };
    // The cases check that group 0 follows the sound switch and group 1 the music switch, and that
    // a muted voice sits at the fake device's volume of −10000. The last case turns both back on.
    for (const Case c : {Case{false, true}, Case{true, false}, Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << "sound " << c.soundOn << ", music " << c.musicOn);
        m_app->setSoundEnabled(c.soundOn);
        m_app->setMusicEnabled(c.musicOn);
        EXPECT_EQ(sound->getGroupVolume(0), c.soundOn ? 1.0f : 0.0f);
        EXPECT_EQ(sound->getGroupVolume(1), c.musicOn ? 1.0f : 0.0f);
        EXPECT_EQ(effect->volume == kSilent, !c.soundOn);
        EXPECT_EQ(tune->volume == kSilent, !c.musicOn);
    }
}

TEST_F(GenericApplicationTest, ASoundItemMakesAVelmarisSoundThroughTheRegisteredFactory) {
    engine::Ref<VelmarisSoundClass> record(new VelmarisSoundClass());
    record->name = "click";
    // createInstance goes through the registered factory, and the instance keeps the record as its
    // data class.
    const engine::Ref<AbstractClassInstance> made(record->createInstance(nullptr));
    auto* const sound = dynamic_cast<VelmarisSound*>(made.get());
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->getDataClass(), record.get());

    // Another class handed to the sound factory makes nothing.
    engine::Ref<GameModeClass> other(new GameModeClass());
    EXPECT_EQ(VelmarisSound::create(*other, nullptr), nullptr);
}

} // namespace
