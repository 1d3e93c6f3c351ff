// The settings: defaults, the stored values that fall back (wrong type, out of range, unreadable) and the
// store that cannot be opened.
#include "game/shell/VelmarisOptions.h"
#include "tests/game/shell/ShellTestEngine.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using shelltest::MemoryShellEngine;

engine::Ref<engine::PersistKey> appKey(MemoryShellEngine& engine) {
    return engine::Ref<engine::PersistKey>(engine.openAppPersistKey());
}

engine::Ref<VelmarisOptions> loaded() {
    engine::Ref<VelmarisOptions> options(new VelmarisOptions());
    options->load();
    return options;
}

TEST(OptionsTest, FirstStartHasTheDefaultsAndKeepsItsIdFromTheFirstSave) {
    MemoryShellEngine engine;
    const engine::Ref<VelmarisOptions> options = loaded();
    EXPECT_FALSE(options->getFullScreen());
    EXPECT_TRUE(options->getMusicEnabled());
    EXPECT_TRUE(options->getSoundEnabled());
    EXPECT_FALSE(options->getUseCustomCursor());
    EXPECT_FALSE(options->getShowTimerText());
    EXPECT_EQ(options->getMouseSpeed(), 1);
    EXPECT_FLOAT_EQ(options->getMouseSpeedFactor(), 1.0f);
    EXPECT_EQ(options->getGameDetail(), 2);
    EXPECT_FLOAT_EQ(options->getLastVersion(), 0.1f);
    const std::string uid = options->getUid();
    EXPECT_FALSE(uid.empty());
    options->setLastVersion(1.0f);
    options->save();
    EXPECT_EQ(appKey(engine)->getString("lastversion", ""), "1.000000");
    EXPECT_EQ(loaded()->getUid(), uid);
    EXPECT_EQ(loaded()->getUid(), uid);
}

struct LoadCase {
    const char* name;
    std::function<void(engine::PersistKey&)> store;
    std::function<void(VelmarisOptions&)> check;
    bool logged;
};

TEST(OptionsTest, StoredValuesLoadOrFallBackToTheirDefaultsWithALogLine) {
    const LoadCase cases[] = {
        {"MouseSpeed 3 stays", [](auto& k) { k.setInt("MouseSpeed", 3); },
         [](auto& o) { EXPECT_EQ(o.getMouseSpeed(), 3); }, false},
        {"MouseSpeed 7", [](auto& k) { k.setInt("MouseSpeed", 7); }, [](auto& o) { EXPECT_EQ(o.getMouseSpeed(), 1); },
         true},
        {"MouseSpeed -2", [](auto& k) { k.setInt("MouseSpeed", -2); }, [](auto& o) { EXPECT_EQ(o.getMouseSpeed(), 1); },
         true},
        {"GameDetail 5", [](auto& k) { k.setInt("GameDetail", 5); }, [](auto& o) { EXPECT_EQ(o.getGameDetail(), 2); },
         true},
        {"GameDetail -1", [](auto& k) { k.setInt("GameDetail", -1); }, [](auto& o) { EXPECT_EQ(o.getGameDetail(), 2); },
         true},
        {"FullScreen 1", [](auto& k) { k.setInt("FullScreen", 1); }, [](auto& o) { EXPECT_TRUE(o.getFullScreen()); },
         false},
        {"FullScreen 2", [](auto& k) { k.setInt("FullScreen", 2); }, [](auto& o) { EXPECT_FALSE(o.getFullScreen()); },
         true},
        {"MusicEnabled as text", [](auto& k) { k.setString("MusicEnabled", "0"); },
         [](auto& o) { EXPECT_TRUE(o.getMusicEnabled()); }, true},
        {"VisitURL as a number", [](auto& k) { k.setInt("VisitURL", 5); },
         [](auto& o) { EXPECT_EQ(o.getVisitURL(), VelmarisOptions::kDefaultVisitUrl); }, true},
        {"lastversion abc", [](auto& k) { k.setString("lastversion", "abc"); },
         [](auto& o) { EXPECT_FLOAT_EQ(o.getLastVersion(), 0.1f); }, true},
        {"lastversion 1.5", [](auto& k) { k.setString("lastversion", "1.500000"); },
         [](auto& o) { EXPECT_FLOAT_EQ(o.getLastVersion(), 1.5f); }, false},
        {"crash texts", [](auto& k) { k.setString("CrashNoDmpMsg", "oops"); },
         [](auto& o) {
             EXPECT_EQ(o.getCrashNoDmpMsg(), "oops");
             EXPECT_EQ(o.getCrashDmpMsg(), "oops");
         },
         false},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryShellEngine engine;
        c.store(*appKey(engine));
        const engine::Ref<VelmarisOptions> options = loaded();
        c.check(*options);
        EXPECT_EQ(engine.log.find("Setting") != std::string::npos, c.logged) << engine.log;
    }
}

TEST(OptionsTest, SaveWritesCleanValuesInOneSaveAndLeavesTheCrashTextsAlone) {
    MemoryShellEngine engine;
    appKey(engine)->setInt("FullScreen", 2);
    appKey(engine)->setString("CrashNoDmpMsg", "oops");
    const engine::Ref<VelmarisOptions> options = loaded();
    options->setMouseSpeed(9);
    EXPECT_FLOAT_EQ(options->getMouseSpeedFactor(), 1.3f);
    options->setMouseSpeed(-1);
    EXPECT_FLOAT_EQ(options->getMouseSpeedFactor(), 0.8f);
    options->save();
    const engine::Ref<engine::PersistKey> key = appKey(engine);
    EXPECT_EQ(key->getInt("FullScreen", -5), 0);
    EXPECT_EQ(key->getInt("MouseSpeed", -5), -1);
    EXPECT_EQ(key->getString("CrashNoDmpMsg", ""), "oops");
    EXPECT_EQ(key->getString("CrashDmpMsg", "absent"), "absent");
}

TEST(OptionsTest, WithoutAnAppKeyTheSettingsLiveInMemoryAndThePlayerIsToldOnce) {
    testsupport::TempFolder home;
    const testsupport::ScopedEnv dataHome("XDG_DATA_HOME", home.path());
    home.write("quillamoor/registry.sqlite3", "this is no key store");
    VelmarisOptions::resetToldOnce();
    MemoryShellEngine engine;
    engine.appKeyFails = true;
    const engine::Ref<VelmarisOptions> first = loaded();
    EXPECT_FALSE(first->hasKey());
    EXPECT_TRUE(first->getSoundEnabled());
    first->setSoundEnabled(false);
    first->save();
    EXPECT_FALSE(first->getSoundEnabled());
    loaded();
    EXPECT_EQ(engine.boxes.size(), 1u);
    // The store's file is the store's to look after (it moves a damaged one aside as it opens): the options
    // leave it as it is.
    EXPECT_EQ(testsupport::readFile(home / "quillamoor/registry.sqlite3"), "this is no key store");
    VelmarisOptions::resetToldOnce();
}

} // namespace
