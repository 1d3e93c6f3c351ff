// Music clips and random music: picks that never repeat the last clip, weighted lists that may
// name other lists, circular lists, and the bound on redraws.
#include "engine/Random.h"
#include "tests/tools/ThemeFixture.h"
#include "tools/GameMusicClip.h"

#include <gmock/gmock.h>
#include <map>

namespace toolstest {
namespace {

using testing::HasSubstr;

class RandomMusicTest : public ThemeFixture {
protected:
    RandomMusicTest() { engine::srand(12345); }
};

TEST_F(RandomMusicTest, RandomMusicNeverRepeatsTheLastClip) {
    loadTheme(*m_theme, "themes/t.xml", R"(<theme>
      <music name="a" fullPath="a.ogg" vol="0.5" fadeInTime="2" loop="false" offset="7"/>
      <music name="b" fullPath="b.ogg" volume="0.25" vol="0.5"/><music name="c" fullPath="c.ogg"/></theme>)");
    std::map<GameMusicClip*, int> seen;
    GameMusicClip* previous = nullptr;
    for (int i = 0; i < 100; ++i) {
        GameMusicClip* const clip = m_theme->getRandomMusic();
        ASSERT_NE(clip, nullptr);
        EXPECT_NE(clip, previous) << "call " << i;
        ++seen[clip];
        previous = clip;
    }
    EXPECT_EQ(seen.size(), 3u);
    std::string resolved;
    GameMusicClip* const a = m_theme->getMusic("A", resolved);
    EXPECT_EQ(resolved, "a");
    EXPECT_EQ(a->getVolume(), 0.5f);
    EXPECT_EQ(a->getFadeInTime(), 2.0f);
    EXPECT_EQ(a->getFadeOutTime(), 0.1f);
    EXPECT_FALSE(a->getLoop());
    EXPECT_EQ(a->getOffset(), 7);
    EXPECT_EQ(m_theme->getMusic("b", resolved)->getVolume(), 0.25f);
}

TEST_F(RandomMusicTest, OneClipComesEveryTimeAndAnEmptyThemeAsksItsParent) {
    const engine::Ref<Theme> parent(new Theme());
    loadTheme(*parent, "themes/p.xml", R"(<theme><music name="only" fullPath="o.ogg"/></theme>)");
    m_theme->setParent(parent.get());
    GameMusicClip* const only = m_theme->getRandomMusic();
    ASSERT_NE(only, nullptr);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(m_theme->getRandomMusic(), only);
    }
    EXPECT_EQ(Theme().getRandomMusic(), nullptr);
}

TEST_F(RandomMusicTest, ListsResolveThroughListsAndTheParent) {
    const engine::Ref<Theme> parent(new Theme());
    loadTheme(*parent, "themes/p.xml", R"(<theme><music name="deep" fullPath="d.ogg"/></theme>)");
    loadTheme(*m_theme, "themes/t.xml", R"(<theme>
      <music name="x" fullPath="x.ogg"/><music name="y" fullPath="y.ogg"/>
      <randmusic name="Pair"><track name="X"/><track name="Y" weight="3"/></randmusic>
      <randmusic name="outer"><track name="pair"/></randmusic>
      <randmusic name="down"><track name="Deep"/></randmusic></theme>)");
    m_theme->setParent(parent.get());
    // With weights 1 : 3 a plain draw would repeat "y" three times in four; redrawing the
    // previous pick makes a repeat need 11 draws in a row on it.
    std::map<std::string, int> counts;
    std::string previous;
    int repeats = 0;
    for (int i = 0; i < 100; ++i) {
        std::string resolved;
        ASSERT_NE(m_theme->getMusic("outer", resolved), nullptr);
        ++counts[resolved];
        repeats += resolved == previous;
        previous = resolved;
    }
    EXPECT_EQ(counts.size(), 2u);
    EXPECT_LT(repeats, 12);
    std::string resolved;
    EXPECT_EQ(m_theme->getMusic("down", resolved), parent->getMusic("deep", resolved));
    EXPECT_EQ(resolved, "deep");
}

TEST_F(RandomMusicTest, CircularListsAreNamedErrors) {
    loadTheme(*m_theme, "themes/t.xml", R"(<theme>
      <randmusic name="self"><track name="self"/></randmusic>
      <randmusic name="ping"><track name="pong"/></randmusic>
      <randmusic name="pong"><track name="ping"/></randmusic></theme>)");
    std::string resolved;
    EXPECT_THAT(errorOf([&] { m_theme->getMusic("self", resolved); }),
                HasSubstr("CIRCULAR REFERENCE IN RAND MUSIC CLIPS \"self\""));
    EXPECT_THAT(errorOf([&] { m_theme->getMusic("ping", resolved); }),
                HasSubstr("CIRCULAR REFERENCE IN RAND MUSIC CLIPS \"pong\""));
    // The guard is empty again after the error: the same error, not a different one.
    EXPECT_THAT(errorOf([&] { m_theme->getMusic("pong", resolved); }),
                HasSubstr("CIRCULAR REFERENCE IN RAND MUSIC CLIPS \"ping\""));
}

TEST_F(RandomMusicTest, RedrawsOfTheLastPickAreBounded) {
    // Almost all the weight on "heavy": after it was picked, every redraw hits it again and the
    // pick gives up after a bounded number of draws instead of spinning.
    Theme::RandomMusicEntry entry;
    entry.tracks.add("heavy", kThemeMaxTrackWeight);
    entry.tracks.add("light", 1.0e-6f);
    EXPECT_EQ(Theme::pickRandomTrack(entry), "heavy");
    EXPECT_EQ(Theme::pickRandomTrack(entry), "heavy");
    EXPECT_EQ(entry.previousPick, "heavy");
    Theme::RandomMusicEntry single;
    single.tracks.add("Only", 1.0f);
    EXPECT_EQ(Theme::pickRandomTrack(single), "Only");
    EXPECT_EQ(Theme::pickRandomTrack(single), "Only");
    Theme::RandomMusicEntry none;
    EXPECT_EQ(Theme::pickRandomTrack(none), "");
}

} // namespace
} // namespace toolstest
