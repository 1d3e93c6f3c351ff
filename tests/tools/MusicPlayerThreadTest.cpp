// The music player of the process across threads: a level's themes are read on the loading thread, and their "mod"
// entries open modules in the player while the main thread plays and stops the music of the screen in front.
// Built into the ThreadSanitizer program too, where a module opened without the player's lock is reported.
#include "engine/Ref.h"
#include "tests/support/FakeProcessMusicPlayer.h"
#include "tests/support/TestEngine.h"
#include "tools/GameMusicClip.h"
#include "tools/Theme.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace toolstest {
namespace {

using engine::Ref;

constexpr int kThemes = 30;
constexpr int kModulesPerTheme = 4;

std::string moduleName(int theme, int module) {
    return "tune" + std::to_string(theme) + "_" + std::to_string(module);
}

// The backend lines of one kind ("openModule ", "play ").
std::vector<std::string> callsStartingWith(const std::vector<std::string>& calls, const std::string& start) {
    std::vector<std::string> found;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(found),
                 [&](const std::string& call) { return call.rfind(start, 0) == 0; });
    return found;
}

TEST(MusicPlayerThreadTest, ModulesOpenOnTheLoadingThreadWhileTheMainThreadPlaysAndStops) {
    testsupport::TestEngine engine;
    engine.setLooseFiles(true);
    testsupport::FakeProcessMusicPlayer music;
    music.record.openable.insert("map.ogg");
    for (int theme = 0; theme < kThemes; ++theme) {
        std::string text = "<theme>";
        for (int module = 0; module < kModulesPerTheme; ++module) {
            const std::string name = moduleName(theme, module);
            text += "<mod name=\"" + name + "\" fullPath=\"" + name + "\"/>";
            music.record.openable.insert(name);
        }
        engine.addFile("themes/level" + std::to_string(theme) + ".xml", text + "</theme>");
    }
    // No fade-out: a stop ends the clip at once on the recording backend, so each round goes through every state.
    const Ref<GameMusicClip> stream(new GameMusicClip("map.ogg", 0.0f, 0.0f, 1.0f, true, 0));
    const Ref<GameMusicClip> firstModule(new GameMusicClip(moduleName(0, 0), 0.0f, 0.0f, 1.0f, true, 0));
    const Ref<GameMusicClip> lastModule(
        new GameMusicClip(moduleName(kThemes - 1, kModulesPerTheme - 1), 0.0f, 0.0f, 1.0f, true, 0));

    std::atomic<bool> loaded{false};
    std::thread loader([&] {
        for (int theme = 0; theme < kThemes; ++theme) {
            const Ref<Theme> read(new Theme());
            read->loadFile("themes/level" + std::to_string(theme) + ".xml");
        }
        loaded = true;
    });
    // The main thread's music, for as long as the themes are read: a module that may not be open yet, then a stream.
    for (int round = 0; !loaded || round < 2; ++round) {
        music.player->play(round % 2 == 0 ? firstModule.get() : stream.get());
        music.player->update(nullptr);
        music.player->update(nullptr);
        music.player->stop();
        music.player->update(nullptr);
        music.player->update(nullptr);
    }
    loader.join();

    // Every module opened once, each with a clip of its own.
    const std::vector<std::string> opened = callsStartingWith(music.record.calls, "openModule ");
    ASSERT_EQ(opened.size(), static_cast<size_t>(kThemes * kModulesPerTheme));
    std::set<std::string> clips;
    for (const std::string& call : opened) {
        clips.insert(call.substr(call.rfind(' ') + 1));
    }
    EXPECT_EQ(clips.size(), opened.size()) << "two modules got the same clip";
    EXPECT_EQ(clips.count("0"), 0u);

    // The last module read plays on the main thread.
    const std::string lastOpened = opened.back();
    ASSERT_EQ(lastOpened.rfind("openModule " + lastModule->getFile() + " -> ", 0), 0u) << lastOpened;
    const std::string lastClip = lastOpened.substr(lastOpened.rfind(' ') + 1);
    music.record.calls.clear();
    music.player->play(lastModule.get());
    music.player->update(nullptr);
    music.player->update(nullptr);
    EXPECT_EQ(callsStartingWith(music.record.calls, "play "),
              std::vector<std::string>{"play " + lastClip + " fadeIn=0 volume=1 loop=1 offset=0"});
    EXPECT_STREQ(music.player->getCurrentState()->getName(), "Play");
}

} // namespace
} // namespace toolstest
