// The music player's state machine against a recording backend: each script of requests and frame
// updates gives exactly the backend calls listed after each step.
#include "engine/Ref.h"
#include "tests/support/FakeMusicBackend.h"
#include "tests/support/FakeVelmarisApp.h"
#include "tests/support/TestEngine.h"
#include "tools/BassMusicPlayer.h"
#include "tools/GameMusicClip.h"
#include "tools/Theme.h"

#include <gmock/gmock.h>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace toolstest {
namespace {

using engine::Ref;
using testsupport::FakeMusicBackend;

// One request and the backend calls it must produce, each call written as the fake backend records
// it.
struct Step {
    // "load NAME FILE" (a theme's "mod" entry), "play NAME", "update", "end CLIP", "stop", "pause", "unpause",
    // "enable", "disable", "volume V".
    std::string request;
    std::vector<std::string> calls;
};

struct Script {
    const char* name;
    std::vector<Step> steps;
    const char* finalState;
};

// a: a looping stream with a fade-in and a fade-out; b: a stream in capitals with no fade-out, no loop and
// an offset past 16 bits; tune: a module, once loaded; missing: no module; c.wav: a format that cannot play.
const std::vector<Step> kPlayA = {
    {"play a", {}},
    {"update", {}},
    {"update", {"openStream a.ogg -> 1", "stop 1", "play 1 fadeIn=0.5 volume=0.8 loop=1 offset=0"}},
};
// Both opening scripts show that a play request reaches the backend only on the second update: the
// clip opens as clip 1, is stopped, then played. b's offset of 65536 + 5 reaches the backend as 5,
// and its zero fade-in and lack of looping show as fadeIn=0 loop=0.
const std::vector<Step> kPlayB = {
    {"play b", {}},
    {"update", {}},
    {"update", {"openStream music/B.OGG -> 1", "stop 1", "play 1 fadeIn=0 volume=1 loop=0 offset=5"}},
};

// Takes first by value and appends rest to it, so the shared openings kPlayA and kPlayB are never
// changed.
std::vector<Step> then(std::vector<Step> first, const std::vector<Step>& rest) {
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

// Traced: a's 2-second fade-out shows as fadeOut 1 2, and the next clip waits until clip 1 ends,
// is closed, then opens as clip 2; b has no fade-out, so changing away from it stops clip 1 at
// once. A loaded module opens right away, a second load of the same name is ignored, and switching
// away only stops it, so it plays again on clip 1 without reopening. Disabling stops, closes and
// pauses everything; after enabling, the pending clip opens on the first update. Volume 0.567 is
// cut to 0.56 and 7 is held to 1.
const Script kScripts[] = {
    {"TheSameClipAgainDoesNothing", then(kPlayA, {{"play a", {}}, {"update", {}}, {"update", {}}}), "Play"},
    {"ANewClipFadesTheOldOneOutFirst",
     then(kPlayA, {{"play b", {}},
                   {"update", {"fadeOut 1 2"}},
                   {"update", {}},
                   {"end 1", {}},
                   {"update", {"close 1"}},
                   {"update", {"openStream music/B.OGG -> 2", "stop 2", "play 2 fadeIn=0 volume=1 loop=0 offset=5"}}}),
     "Play"},
    {"FadeOutZeroStopsAtOnce",
     then(kPlayB, {{"play a", {}},
                   {"update", {"stop 1"}},
                   {"update", {"close 1"}},
                   {"update", {"openStream a.ogg -> 2", "stop 2", "play 2 fadeIn=0.5 volume=0.8 loop=1 offset=0"}}}),
     "Play"},
    {"ANonLoopingEndPausesAndUnpauseRestartsFromTheOffset",
     then(kPlayB, {{"end 1", {}},
                   {"update", {"pause 1"}},
                   {"update", {}},
                   {"unpause", {"stop 1", "play 1 fadeIn=0 volume=1 loop=0 offset=5"}}}),
     "Play"},
    {"TheClipAskedForWhileItFadesOutRestartsAfterTheFade",
     then(kPlayA, {{"stop", {"fadeOut 1 2"}},
                   {"play a", {}},
                   {"update", {}},
                   {"end 1", {}},
                   {"update", {"close 1"}},
                   {"update", {"openStream a.ogg -> 2", "stop 2", "play 2 fadeIn=0.5 volume=0.8 loop=1 offset=0"}}}),
     "Play"},
    {"StopWithNothingPendingEndsInPause", then(kPlayB, {{"stop", {"stop 1"}}, {"update", {"close 1"}}, {"update", {}}}),
     "Pause"},
    {"PauseWhileStoppingIssuesTheStopAgain", then(kPlayA, {{"stop", {"fadeOut 1 2"}}, {"pause", {"fadeOut 1 2"}}}),
     "Stopping"},
    {"ModulesOpenWhenLoadedOnceAndStayOpen",
     {{"load tune music/tune.it", {"openModule music/tune.it -> 1"}},
      {"load tune music/other.it", {}},
      {"play tune", {}},
      {"update", {}},
      {"update", {"stop 1", "play 1 fadeIn=0 volume=1 loop=1 offset=3"}},
      {"play a", {}},
      {"update", {"stop 1"}},
      {"update", {}},
      {"update", {"openStream a.ogg -> 2", "stop 2", "play 2 fadeIn=0.5 volume=0.8 loop=1 offset=0"}},
      {"play tune", {}},
      {"update", {"fadeOut 2 2"}},
      {"end 2", {}},
      {"update", {"close 2"}},
      {"update", {"stop 1", "play 1 fadeIn=0 volume=1 loop=1 offset=3"}}},
     "Play"},
    {"AMissingModuleLeavesThePlayerPaused",
     {{"play missing", {}}, {"update", {}}, {"update", {}}, {"update", {}}},
     "Pause"},
    {"AModuleThatCannotOpenNeverPlays",
     {{"load missing music/gone.it", {"openModule music/gone.it -> 0"}},
      {"play missing", {}},
      {"update", {}},
      {"update", {}},
      {"update", {}}},
     "Pause"},
    {"WaveMusicLeavesThePlayerPaused",
     {{"play wave", {}}, {"update", {}}, {"update", {"openStream c.wav -> 0"}}, {"update", {}}},
     "Pause"},
    {"DisablingStopsAndEnablingStartsTheTrackAgain",
     then(kPlayA, {{"disable", {"stop 1", "close 1", "pauseAll"}},
                   {"play b", {}},
                   {"update", {}},
                   {"enable", {"resumeAll"}},
                   {"update", {"openStream music/B.OGG -> 2", "stop 2", "play 2 fadeIn=0 volume=1 loop=0 offset=5"}}}),
     "Play"},
    {"TheVolumeIsKeptInWholeHundredths", {{"volume 0.567", {"volume 0.56"}}, {"volume 7", {"volume 1"}}}, "Pause"},
};

class MusicPlayerTest : public testing::TestWithParam<Script> {
protected:
    // Only these three files can be opened; c.wav is not among them, so opening it gives 0 in the
    // scripts. The clip arguments read file, fade-in, fade-out, volume, loop, offset, as the
    // expected play lines show.
    MusicPlayerTest() {
        m_backend.openable = {"a.ogg", "music/B.OGG", "music/tune.it"};
        m_clips["a"] = new GameMusicClip("a.ogg", 0.5f, 2.0f, 0.8f, true, 0);
        m_clips["b"] = new GameMusicClip("music/B.OGG", 0.0f, 0.0f, 1.0f, false, 65536 + 5);
        // tune and missing are found by the name a load request registers; tune's file can be
        // opened, and the gone.it file that one script loads for missing cannot.
        m_clips["tune"] = new GameMusicClip("tune", 0.0f, 0.0f, 1.0f, true, 3);
        m_clips["missing"] = new GameMusicClip("missing", 0.0f, 0.0f, 1.0f, true, 0);
        m_clips["wave"] = new GameMusicClip("c.wav", 0.0f, 0.0f, 1.0f, true, 0);
    }

    // Splits a request into verb, argument and file; words that are not given stay empty, and an
    // unknown verb fails the test.
    void run(const std::string& request) {
        std::istringstream words(request);
        std::string verb, argument, file;
        words >> verb >> argument >> file;
        if (verb == "load") {
            m_player->loadMusic(argument, file);
        } else if (verb == "play") {
            m_player->play(m_clips.at(argument).get());
        } else if (verb == "update") {
            m_player->update(nullptr);
        } else if (verb == "end") {
            // end marks backend clip N as no longer active, standing in for the clip reaching its
            // end or finishing its fade.
            m_backend.active[std::stoi(argument)] = false;
        } else if (verb == "stop") {
            m_player->stop();
        } else if (verb == "pause") {
            m_player->pause();
        } else if (verb == "unpause") {
            m_player->unpause();
        } else if (verb == "enable" || verb == "disable") {
            m_player->setEnabled(verb == "enable");
        } else if (verb == "volume") {
            m_player->setVolume(std::stof(argument));
        } else {
            FAIL() << "unknown request " << request;
        }
    }

    testsupport::TestEngine m_engine;
    Ref<Theme> m_theme{new Theme()};
    testsupport::FakeVelmarisApp m_app{m_theme.get()};
    FakeMusicBackend::Record m_backend;
    std::map<std::string, Ref<GameMusicClip>> m_clips;
    // Declared last, so it is built after the engine, theme and app; the tests read its backend's
    // calls from m_backend.
    Ref<BassMusicPlayer> m_player{new BassMusicPlayer(std::make_unique<FakeMusicBackend>(m_backend))};
};

TEST_P(MusicPlayerTest, RequestsGiveExactlyTheseBackendCalls) {
    const Script& script = GetParam();
    // Building the player starts the backend once, and a new player begins in the Pause state.
    ASSERT_THAT(m_backend.calls, testing::ElementsAre("start"));
    ASSERT_STREQ(m_player->getCurrentState()->getName(), "Pause");
    for (size_t i = 0; i < script.steps.size(); ++i) {
        // Calls are cleared before each step, so each expectation holds only that step's calls;
        // the failure message names the step's index and its request.
        m_backend.calls.clear();
        run(script.steps[i].request);
        EXPECT_EQ(m_backend.calls, script.steps[i].calls) << "step " << i << ": " << script.steps[i].request;
    }
    EXPECT_STREQ(m_player->getCurrentState()->getName(), script.finalState);
}

// Each script becomes its own test, named by its name field.
INSTANTIATE_TEST_SUITE_P(Scripts, MusicPlayerTest, testing::ValuesIn(kScripts),
                         [](const testing::TestParamInfo<Script>& info) { return std::string(info.param.name); });

// Playing a clip that was never loaded as a module and whose file cannot be opened logs this line
// within two updates.
TEST_F(MusicPlayerTest, OnlyAMissingModuleIsLogged) {
    run("play missing");
    run("update");
    run("update");
    EXPECT_THAT(m_engine.log, testing::HasSubstr("failed to find a clip for 'missing'\n"));
}

// The player's states are counted states of the player, switched by its typed manager: a change exits the old state
// before the new one enters, and a state that changes the state from its own update lives until it has returned.
TEST(MusicPlayerStateTest, AStateThatChangesTheStateInItsUpdateFinishesFirst) {
    // A state that logs its enter and exit and, in update, switches to a new state named "next"
    // before logging that it has returned.
    class Recording : public BassMusicPlayer::BassMusicPlayerState {
    public:
        Recording(BassMusicPlayer* player, std::vector<std::string>& log, std::string name)
            : BassMusicPlayerState(player), m_log(log), m_name(std::move(name)) {}
        void enter() override { m_log.push_back(m_name + " enters"); }
        void exit() override { m_log.push_back(m_name + " exits"); }
        void update(engine::UpdateContext*) override {
            owner->changeState(new Recording(owner, m_log, "next"));
            m_log.push_back(m_name + " returns");
        }
        void play(GameMusicClip*) override {}
        bool isPlaying() override { return false; }
        void stop() override {}
        const char* getName() const override { return m_name.c_str(); }

    private:
        std::vector<std::string>& m_log;
        std::string m_name;
    };
    testsupport::TestEngine engine;
    FakeMusicBackend::Record backend;
    const Ref<BassMusicPlayer> player(new BassMusicPlayer(std::make_unique<FakeMusicBackend>(backend)));
    std::vector<std::string> log;
    player->changeState(new Recording(player.get(), log, "first"));
    EXPECT_EQ(player->getCurrentState()->owner, player.get());
    player->update(nullptr);
    // The starting state is not a Recording, so changeState logs only "first enters"; the update
    // then logs exit, enter and return in that order.
    EXPECT_EQ(log, (std::vector<std::string>{"first enters", "first exits", "next enters", "first returns"}));
    EXPECT_STREQ(player->getCurrentState()->getName(), "next");
}

TEST(MusicPlayerStartTest, ABackendThatCannotStartLeavesThePlayerDisabledForGood) {
    testsupport::TestEngine engine;
    FakeMusicBackend::Record backend;
    backend.startable = false;
    backend.openable = {"a.ogg"};
    const Ref<BassMusicPlayer> player(new BassMusicPlayer(std::make_unique<FakeMusicBackend>(backend)));
    const Ref<GameMusicClip> clip(new GameMusicClip("a.ogg", 0.0f, 0.0f, 1.0f, true, 0));
    // With a backend that cannot start, play, enable and two updates still leave the player
    // Disabled; the backend sees only start and pauseAll, and the log says the music stays off.
    player->play(clip.get());
    player->setEnabled(true);
    player->update(nullptr);
    player->update(nullptr);
    EXPECT_STREQ(player->getCurrentState()->getName(), "Disabled");
    EXPECT_THAT(backend.calls, testing::ElementsAre("start", "pauseAll"));
    EXPECT_THAT(engine.log, testing::HasSubstr("music player: no sound system to play on; music stays off\n"));
}

} // namespace
} // namespace toolstest
