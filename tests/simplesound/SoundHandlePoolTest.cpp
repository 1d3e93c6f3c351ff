// Tests of the handle pool: which handle it hands out, taking over the oldest, forced new handles, and a
// pool whose sound is missing.
#include "simplesound/SoundHandlePool.h"

#include "SoundTest.h"

#include <algorithm>

namespace {

using simplesound::SoundHandle;
using simplesound::SoundHandlePool;

class SoundHandlePoolTest : public soundtest::SoundTest {
protected:
    SoundHandlePoolTest() { EXPECT_TRUE(soundtest::loadBytes(*m_sound, "blip", soundtest::oggTone(4000), false)); }

    // The fake voice that plays handle's sound, found by the pan the handle gives it for a moment.
    plat::FakeVoice* voiceOf(SoundHandle* handle) {
        const float pan = handle->getPan();
        handle->setPan(0.5f);
        const auto found = std::find_if(m_device->voices.begin(), m_device->voices.end(),
                                        [](const plat::FakeVoice* voice) { return voice->pan == -5000; });
        handle->setPan(pan);
        return found == m_device->voices.end() ? nullptr : *found;
    }
};

TEST_F(SoundHandlePoolTest, HandsOutFreeHandlesByAddressThenRestartsTheOldestBusyOne) {
    SoundHandlePool pool(m_sound, "blip", 2, 0.5f, 1.0f, 4);
    ASSERT_EQ(m_device->voices.size(), 2u);
    SoundHandle* first = pool.play(1.0f, 1.0f);
    SoundHandle* second = pool.play(1.0f, 1.0f);
    ASSERT_TRUE(first && second);
    EXPECT_LT(first, second); // the free set gives the lowest address first
    EXPECT_EQ(first->getGroup(), 4);
    EXPECT_EQ(first->getVolume(), 0.5f);
    EXPECT_EQ(pool.getBusyCount(), 2);

    // Both still sound: the older is taken over and restarted from its start.
    plat::FakeVoice* voice = voiceOf(first);
    ASSERT_TRUE(voice);
    voice->cursor = 2000;
    EXPECT_EQ(pool.play(0.5f, 2.0f), first);
    EXPECT_EQ(voice->cursor, 0u);
    EXPECT_TRUE(voice->playing);
    EXPECT_EQ(first->getVolume(), 0.25f);
    EXPECT_EQ(first->getPitch(), 2.0f);

    // When the second ends, it is the one handed out next.
    voiceOf(second)->advance(8000);
    m_sound->update(0);
    EXPECT_EQ(pool.getBusyCount(), 1);
    EXPECT_EQ(pool.play(1.0f, 1.0f), second);
}

TEST_F(SoundHandlePoolTest, AcquireWithForceNewMakesAnotherHandleRatherThanTakingABusyOne) {
    SoundHandlePool pool(m_sound, "blip", 1, 1.0f, 1.0f, 2);
    SoundHandle* only = pool.play(1.0f, 1.0f);
    SoundHandle* extra = pool.acquire(true);
    ASSERT_TRUE(extra);
    EXPECT_NE(extra, only);
    EXPECT_EQ(extra->getGroup(), 0); // a forced handle keeps group 0
    EXPECT_EQ(m_device->voices.size(), 2u);
    EXPECT_EQ(pool.getBusyCount(), 1); // the new one has not been played
}

TEST_F(SoundHandlePoolTest, ReleasesEveryHandleWhenDestroyed) {
    {
        SoundHandlePool pool(m_sound, "blip", 3, 1.0f, 1.0f, 0);
        pool.play(1.0f, 1.0f);
        EXPECT_EQ(m_device->voices.size(), 3u);
    }
    EXPECT_TRUE(m_device->voices.empty());
}

TEST_F(SoundHandlePoolTest, APoolWithoutItsSoundOrWithoutASoundObjectPlaysNothing) {
    SoundHandlePool missing(m_sound, "never loaded", 2, 1.0f, 1.0f, 0);
    EXPECT_EQ(missing.play(1.0f, 1.0f), nullptr);
    EXPECT_EQ(missing.acquire(true), nullptr);
    EXPECT_EQ(missing.getBusyCount(), 0);
    SoundHandlePool silent(nullptr, "blip", 2, 1.0f, 1.0f, 0);
    EXPECT_EQ(silent.play(1.0f, 1.0f), nullptr);
}

} // namespace
