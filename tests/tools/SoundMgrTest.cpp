// Tests of the sound manager on the fake audio device: loading into pools (twice, missing, bad counts,
// no device), playing by name, weighted random sounds and the report of unused entries.
#include "tools/SoundMgr.h"

#include "SoundFixture.h"
#include "engine/Exception.h"
#include "engine/Ref.h"
#include "simplesound/SoundHandle.h"
#include "tools/Theme.h"

#include <algorithm>

namespace {

// Restarts each search one character past the last match, so overlapping matches count: "aa" is
// found three times in "aaaa".
int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

class SoundMgrTest : public toolstest::SoundFixture {
protected:
    // Counts only the fake device's voices whose playing flag is set, whatever sounds they belong
    // to.
    int playingVoices() const {
        return static_cast<int>(std::count_if(m_device->voices.begin(), m_device->voices.end(),
                                              [](const plat::FakeVoice* voice) { return voice->playing; }));
    }

    engine::Ref<SoundMgr> m_mgr{new SoundMgr()};
};

// A count of 2 makes two voices; the second add under the same name must not call the loader, must
// not create voices and must not warn, even though its file does not exist.
TEST_F(SoundMgrTest, AddingANameTwiceKeepsTheFirstPoolWithoutReadingTheFile) {
    EXPECT_TRUE(m_mgr->addSound("blip", "sfx/blip.ogg", 2, 0.5f, 1.0f, 0));
    EXPECT_EQ(m_device->voices.size(), 2u);
    EXPECT_TRUE(m_mgr->addSound("blip", "sfx/missing.ogg", 5, 1.0f, 1.0f, 3));
    EXPECT_EQ(m_engine.loadCalls, 1);
    EXPECT_EQ(m_device->voices.size(), 2u);
    EXPECT_EQ(m_engine.log.find("Warning"), std::string::npos);

    // Two plays of a two-handle sound leave both voices playing at once.
    EXPECT_TRUE(m_mgr->play("blip"));
    EXPECT_TRUE(m_mgr->play("blip", 0.5f, 2.0f));
    EXPECT_EQ(playingVoices(), 2);
}

// A text file that is not an Ogg stream is treated like a missing file: each of the two attempts
// logs its own warning and no voice is ever created.
TEST_F(SoundMgrTest, AFileThatIsMissingOrNotASoundWarnsOnEveryAttemptAndDoesNotPlay) {
    m_engine.addFile("sfx/text.ogg", "this is not an Ogg stream");
    for (const char* file : {"sfx/nothere.ogg", "sfx/text.ogg"}) {
        SCOPED_TRACE(file);
        m_engine.log.clear();
        EXPECT_FALSE(m_mgr->addSound("bad", file, 1, 1.0f, 1.0f, 0));
        EXPECT_FALSE(m_mgr->addSound("bad", file, 1, 1.0f, 1.0f, 0));
        EXPECT_EQ(count(m_engine.log, std::string("Warning: sound file bad=") + file + " missing or invalid\n"), 2);
        EXPECT_FALSE(m_mgr->hasSound("bad"));
        EXPECT_FALSE(m_mgr->play("bad"));
    }
    EXPECT_TRUE(m_device->voices.empty());
}

TEST_F(SoundMgrTest, ABatchEndsAsTheSameSoundsAddedInTurn) {
    m_engine.addFile("sfx/text.ogg", "this is not an Ogg stream");
    ASSERT_TRUE(m_mgr->addSound("held", "sfx/blip.ogg", 1, 1.0f, 1.0f, 0));
    m_engine.loadCalls = 0;
    m_engine.log.clear();
    // Only the first entry of each name that is not yet held is loaded, and a name whose load
    // failed may be tried again by a later entry.
    m_mgr->addSounds({
        {"blip", "sfx/blip.ogg", 2, 0.5f, 1.0f, 0},
        {"pop", "sfx/pop.ogg", 40, 1.0f, 1.0f, 1},
        {"blip", "sfx/missing.ogg", 5, 1.0f, 1.0f, 3}, // the first of a name wins
        {"held", "sfx/missing.ogg", 5, 1.0f, 1.0f, 3}, // held already
        {"bad", "sfx/text.ogg", 1, 1.0f, 1.0f, 0},
        {"gone", "sfx/nothere.ogg", 1, 1.0f, 1.0f, 0},
        {"blip2", "sfx/blip.ogg", 1, 1.0f, 1.0f, 0},
        {"gone", "sfx/pop.ogg", 3, 1.0f, 1.0f, 0}, // tried after the first of the name failed
        {"gone", "sfx/blip.ogg", 9, 1.0f, 1.0f, 0}, // the name is held by then
    });
    // Six loads happen: blip, pop, bad, gone from nothere.ogg, blip2 and gone from pop.ogg; the
    // duplicate blip, the held entry and the last gone are skipped without reading a file.
    EXPECT_EQ(m_engine.loadCalls, 6);
    // held 1, blip 2, pop clamped to 32, blip2 1, gone 3.
    EXPECT_EQ(m_device->voices.size(), 39u);
    EXPECT_EQ(count(m_engine.log, "SOUND \"pop\" (sfx/pop.ogg): count 40 is outside 1..32, using 32\n"), 1);
    EXPECT_EQ(count(m_engine.log, "Warning: sound file bad=sfx/text.ogg missing or invalid\n"), 1);
    EXPECT_EQ(count(m_engine.log, "Warning: sound file gone=sfx/nothere.ogg missing or invalid\n"), 1);
    // The count line for pop is not a warning, so only the two failed files produce warnings.
    EXPECT_EQ(count(m_engine.log, "Warning"), 2);
    for (const char* name : {"held", "blip", "pop", "blip2"}) {
        EXPECT_TRUE(m_mgr->play(name)) << name;
    }
    EXPECT_FALSE(m_mgr->hasSound("bad"));
    // The name gone is held by its second entry, pop.ogg, so it plays even though its first file
    // was missing.
    EXPECT_TRUE(m_mgr->play("gone"));
}

// Both files declare the same two sounds; the broken one throws while loading, yet its sounds must
// still be added when the reading ends.
TEST_F(SoundMgrTest, AThemesSoundsAreAddedWhenItsFileEndsAlsoWhenReadingItFails) {
    m_engine.addFile("good.xml", R"(<theme><sound name="Blip" file="sfx/blip.ogg"/>
        <sound name="pop" file="sfx/pop.ogg" count="2"/></theme>)");
    m_engine.addFile("broken.xml", R"(<theme><sound name="Blip" file="sfx/blip.ogg"/>
        <sound name="pop" file="sfx/pop.ogg" count="2"/><unclosed>)");
    for (const char* file : {"good.xml", "broken.xml"}) {
        SCOPED_TRACE(file);
        engine::Ref<Theme> theme(new Theme());
        try {
            theme->loadFile(file);
        } catch (const engine::Exception&) {
            // Only the broken file may throw; an exception from the good file fails this check.
            EXPECT_STREQ(file, "broken.xml");
        }
        // The theme's name "Blip" is found as "blip", so sound names are looked up without regard
        // to case.
        EXPECT_TRUE(theme->getSoundMgr()->hasSound("blip"));
        EXPECT_TRUE(theme->getSoundMgr()->hasSound("pop"));
        // Outside a load, a sound is added at once.
        EXPECT_TRUE(theme->addSound("Later", "sfx/pop.ogg", 1, 1.0f, 1.0f, 0));
        EXPECT_TRUE(theme->getSoundMgr()->hasSound("later"));
    }
}

TEST_F(SoundMgrTest, WithoutASoundDeviceNothingLoadsOrPlaysAndNothingCrashes) {
    // With the device factory failing, the sound system is not created and the fixture's pointer
    // stays null.
    startSound(true);
    ASSERT_EQ(m_sound, nullptr);
    EXPECT_FALSE(m_mgr->addSound("blip", "sfx/blip.ogg", 4, 1.0f, 1.0f, 0));
    // The file is not at fault: a line for the log, no warning.
    EXPECT_NE(m_engine.log.find("Sound blip=sfx/blip.ogg not loaded: no sound system"), std::string::npos);
    EXPECT_EQ(m_engine.log.find("Warning"), std::string::npos);
    EXPECT_FALSE(m_mgr->play("blip"));
}

TEST_F(SoundMgrTest, HandleCountsAreClampedToOneToThirtyTwoWithALogLine) {
    struct Case {
        int requested;
        size_t handles;
        bool logged;
    };
    // Counts below 1, including 0 and negatives, become 1, and counts above 32, up to a billion,
    // become 32; only a count that was changed writes a log line.
    const Case cases[] = {{0, 1, true},    {-7, 1, true},  {1, 1, false},
                          {32, 32, false}, {33, 32, true}, {1000000000, 32, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        // A new manager for each case, so the voice count shows only this case's handles.
        engine::Ref<SoundMgr> mgr(new SoundMgr());
        m_engine.log.clear();
        ASSERT_TRUE(mgr->addSound("blip", "sfx/blip.ogg", c.requested, 1.0f, 1.0f, 0));
        EXPECT_EQ(m_device->voices.size(), c.handles);
        EXPECT_EQ(m_engine.log.find("SOUND \"blip\" (sfx/blip.ogg): count ") != std::string::npos, c.logged);
    }
}

TEST_F(SoundMgrTest, PlayStartsAHandleInTheSoundsGroup) {
    ASSERT_TRUE(m_mgr->addSound("blip", "sfx/blip.ogg", 1, 0.5f, 1.0f, 5));
    // Muting group 5 must affect a handle of the sound added in that group.
    m_sound->setGroupVolume(5, 0.0f);
    ASSERT_TRUE(m_mgr->play("blip", 0.5f, 1.0f));
    ASSERT_EQ(m_device->voices.size(), 1u);
    EXPECT_TRUE(m_device->voices[0]->playing);
    // Group 5 is muted: the voice plays at the quietest level the device knows.
    EXPECT_EQ(m_device->voices[0]->volume, -10000);
    m_sound->setGroupVolume(5, 1.0f);
    // Raising the group's volume changes the already playing voice, so group volume applies to
    // voices that are playing.
    EXPECT_GT(m_device->voices[0]->volume, -10000);
    EXPECT_FALSE(m_mgr->play("unknown"));
}

// Both a direct sound and a random sound must give back the handle that started playing.
TEST_F(SoundMgrTest, PlayAnswersTheHandleThatPlaysWhenAsked) {
    ASSERT_TRUE(m_mgr->addSound("blip", "sfx/blip.ogg", 1, 1.0f, 1.0f, 0));
    m_mgr->addRandomSound("click", {"blip", 1.0f, 1.0f}, 1.0f);
    for (const char* name : {"blip", "click"}) {
        SCOPED_TRACE(name);
        simplesound::SoundHandle* handle = nullptr;
        ASSERT_TRUE(m_mgr->play(name, 1.0f, 1.0f, &handle));
        ASSERT_NE(handle, nullptr);
        EXPECT_TRUE(handle->isPlaying());
        handle->stop();
        EXPECT_FALSE(handle->isPlaying());
    }
    // The out pointer is preset to a non-null value so the check shows that a failed play writes
    // null into it.
    simplesound::SoundHandle* none = reinterpret_cast<simplesound::SoundHandle*>(1);
    EXPECT_FALSE(m_mgr->play("unknown", 1.0f, 1.0f, &none));
    EXPECT_EQ(none, nullptr);
}

// An empty list finds nothing and picks nothing, and a single variant is picked without needing a
// draw.
TEST_F(SoundMgrTest, VariantListsFindTheFirstCumulativeWeightNotBelowTheDraw) {
    SoundMgr::VariantList list;
    EXPECT_EQ(list.find(0.0f), nullptr);
    EXPECT_EQ(list.pick(), nullptr);
    list.add({"a", 1.0f, 1.0f}, 2.0f);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(list.pick()->soundName, "a"); // one variant: always it, without a draw
    }
    list.add({"b", 1.0f, 1.0f}, 3.0f);
    list.add({"c", 1.0f, 1.0f}, 5.0f);
    list.add({"never", 1.0f, 1.0f}, -4.0f); // a negative weight counts as 0
    // The running totals are 2 for a, 5 for b and 10 for c; the negative weight adds nothing, so
    // never also ends at 10.
    EXPECT_EQ(list.getTotal(), 10.0f);
    // Each draw maps to the first variant whose running total is not below it: 2.0 is still a,
    // 2.01 is b, 9.9 is c, and 10.5, past every total, falls to the last variant.
    const std::pair<float, const char*> draws[] = {{0.0f, "a"}, {2.0f, "a"}, {2.01f, "b"},
                                                   {5.0f, "b"}, {9.9f, "c"}, {10.5f, "never"}};
    for (const auto& [r, name] : draws) {
        EXPECT_EQ(list.find(r)->soundName, name) << r;
    }
}

TEST_F(SoundMgrTest, RandomSoundsPlayAVariantWithItsOwnFactorsAndAreRecordedAsUsed) {
    ASSERT_TRUE(m_mgr->addSound("blip", "sfx/blip.ogg", 1, 1.0f, 1.0f, 0));
    ASSERT_TRUE(m_mgr->addSound("pop", "sfx/pop.ogg", 1, 1.0f, 1.0f, 0));
    // Each sound has one handle, so the click plays pop's only voice, the second one created.
    m_mgr->addRandomSound("click", {"pop", 2.0f, 0.5f}, 1.0f);
    m_mgr->addRandomSound("loop", {"loop", 1.0f, 1.0f}, 1.0f);
    m_mgr->addRandomSound("ghost", {"not loaded", 1.0f, 1.0f}, 1.0f);

    EXPECT_TRUE(m_mgr->play("click", 0.1f, 0.1f));
    EXPECT_EQ(playingVoices(), 1);
    // The variant's factors, not the caller's: playing pop directly with them changes nothing.
    ASSERT_EQ(m_device->voices.size(), 2u);
    const plat::FakeVoice* pop = m_device->voices[1];
    ASSERT_TRUE(pop->playing);
    const int32_t volume = pop->volume;
    const uint32_t frequency = pop->frequency;
    // Playing pop directly with 0.5 and 2.0 leaves the voice's volume and frequency as the click
    // set them, while 0.1 and 0.1 gives another volume.
    EXPECT_TRUE(m_mgr->play("pop", 0.5f, 2.0f));
    EXPECT_EQ(pop->volume, volume);
    EXPECT_EQ(pop->frequency, frequency);
    EXPECT_TRUE(m_mgr->play("pop", 0.1f, 0.1f));
    EXPECT_NE(pop->volume, volume);
    // A random sound that names itself ends instead of recursing.
    EXPECT_FALSE(m_mgr->play("loop"));
    EXPECT_FALSE(m_mgr->play("ghost"));
    // Direct sounds are recorded by the theme, not here.
    EXPECT_TRUE(m_mgr->play("blip"));
    // Every random sound that was asked for is recorded, including the two that failed; the
    // directly played blip is not.
    EXPECT_EQ(m_mgr->getUsedNames(), (std::set<std::string>{"click", "ghost", "loop"}));

    m_mgr->addRandomSound("unplayed", {"blip", 1.0f, 1.0f}, 1.0f);
    m_engine.log.clear();
    m_mgr->dump();
    // The dump lists each entry not recorded as used: both direct sounds, even though they were
    // played, and the random sound never played.
    EXPECT_EQ(m_engine.log, "Sound: blip\nSound: pop\nRandomSound: unplayed\n");
}

// Releasing the only reference to the manager must free all three voices, including the one that
// is playing.
TEST_F(SoundMgrTest, DestroyingTheManagerReleasesEveryHandle) {
    ASSERT_TRUE(m_mgr->addSound("blip", "sfx/blip.ogg", 3, 1.0f, 1.0f, 0));
    m_mgr->play("blip");
    m_mgr = nullptr;
    EXPECT_TRUE(m_device->voices.empty());
}

} // namespace
