// The settings: defaults, the stored values that are clamped, widened or read as the C library reads them, those
// that fall back (wrong type), and the store that cannot be opened.
#include "game/shell/VelmarisOptions.h"
#include "tests/game/shell/ShellTestEngine.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using shelltest::MemoryShellEngine;

// The Ref takes ownership of the raw key that the engine opened.
engine::Ref<engine::PersistKey> appKey(MemoryShellEngine& engine) {
    return engine::Ref<engine::PersistKey>(engine.openAppPersistKey());
}

// Each call builds and loads a new options object from whatever the store holds now.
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
    // The defaults are used because nothing has been stored yet.
    EXPECT_FLOAT_EQ(options->getLastVersion(), 0.1f);
    const std::string uid = options->getUid();
    EXPECT_FALSE(uid.empty());
    options->setLastVersion(1.0f);
    options->save();
    // The version is saved as text with six decimals: 1.0f becomes "1.000000".
    EXPECT_EQ(appKey(engine)->getString("lastversion", ""), "1.000000");
    // Two separate loads both return the uid from the first save. Loading reads it back and does
    // not make a new one.
    EXPECT_EQ(loaded()->getUid(), uid);
    EXPECT_EQ(loaded()->getUid(), uid);
}

// One load scenario. name labels the trace, store writes to the app key before the load, check
// inspects the loaded options, and logged says whether a "Setting" log line must appear.
struct LoadCase {
    const char* name;
    std::function<void(engine::PersistKey&)> store;
    std::function<void(VelmarisOptions&)> check;
    bool logged;
};

TEST(OptionsTest, StoredValuesLoadByTheirRulesAndOnlyAWrongTypeFallsBackWithALogLine) {
    const auto mouseSpeed = [](int expected) {
        return [expected](VelmarisOptions& o) { EXPECT_EQ(o.getMouseSpeed(), expected); };
    };
    const auto gameDetail = [](int expected) {
        return [expected](VelmarisOptions& o) { EXPECT_EQ(o.getGameDetail(), expected); };
    };
    const auto lastVersion = [](float expected) {
        return [expected](VelmarisOptions& o) { EXPECT_EQ(o.getLastVersion(), expected); };
    };
    const auto version = [](const char* text) { return [text](engine::PersistKey& k) { k.setString("lastversion", text); }; };
    // The rules these cases pin down: MouseSpeed is clamped to 0..3 and GameDetail to 0..2. Any
    // nonzero int reads as true. lastversion is parsed from the leading number of its text, so
    // "2.25beta" gives 2.25. Text with no number, NaN, and 1e99 (beyond float range) give 0. A
    // value of the wrong type keeps the default and logs.
    const LoadCase cases[] = {
        {"MouseSpeed 3 stays", [](auto& k) { k.setInt("MouseSpeed", 3); }, mouseSpeed(3), false},
        {"MouseSpeed 7 is clamped", [](auto& k) { k.setInt("MouseSpeed", 7); }, mouseSpeed(3), false},
        {"MouseSpeed -2 is clamped", [](auto& k) { k.setInt("MouseSpeed", -2); }, mouseSpeed(0), false},
        {"GameDetail 5 is clamped", [](auto& k) { k.setInt("GameDetail", 5); }, gameDetail(2), false},
        {"GameDetail -1 is clamped", [](auto& k) { k.setInt("GameDetail", -1); }, gameDetail(0), false},
        {"FullScreen 1", [](auto& k) { k.setInt("FullScreen", 1); }, [](auto& o) { EXPECT_TRUE(o.getFullScreen()); },
         false},
        {"FullScreen 2 is on", [](auto& k) { k.setInt("FullScreen", 2); },
         [](auto& o) { EXPECT_TRUE(o.getFullScreen()); }, false},
        {"SoundEnabled -1 is on", [](auto& k) { k.setInt("SoundEnabled", -1); },
         [](auto& o) { EXPECT_TRUE(o.getSoundEnabled()); }, false},
        {"MusicEnabled as text", [](auto& k) { k.setString("MusicEnabled", "0"); },
         [](auto& o) { EXPECT_TRUE(o.getMusicEnabled()); }, true},
        {"MouseSpeed as text", [](auto& k) { k.setString("MouseSpeed", "2"); }, mouseSpeed(1), true},
        {"VisitURL as a number", [](auto& k) { k.setInt("VisitURL", 5); },
         [](auto& o) { EXPECT_EQ(o.getVisitURL(), VelmarisOptions::kDefaultVisitUrl); }, true},
        {"lastversion abc is 0", version("abc"), lastVersion(0.0f), false},
        {"lastversion empty is 0", version(""), lastVersion(0.0f), false},
        {"lastversion 1.5", version("1.500000"), lastVersion(1.5f), false},
        {"lastversion 2.25 and more", version("2.25beta"), lastVersion(2.25f), false},
        {"lastversion nan is 0", version("nan"), lastVersion(0.0f), false},
        {"lastversion 1e99 is 0", version("1e99"), lastVersion(0.0f), false},
        {"lastversion as a number", [](auto& k) { k.setInt("lastversion", 3); }, lastVersion(0.1f), true},
        {"crash texts", [](auto& k) { k.setString("CrashNoDmpMsg", "oops"); },
         [](auto& o) {
             // With only CrashNoDmpMsg stored, both getters return that text.
             EXPECT_EQ(o.getCrashNoDmpMsg(), "oops");
             EXPECT_EQ(o.getCrashDmpMsg(), "oops");
         },
         false},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh engine, so no stored value carries into the next case.
        MemoryShellEngine engine;
        c.store(*appKey(engine));
        const engine::Ref<VelmarisOptions> options = loaded();
        c.check(*options);
        // Only the wrong-type cases are expected to write a line containing "Setting".
        EXPECT_EQ(engine.log.find("Setting") != std::string::npos, c.logged) << engine.log;
    }
}

TEST(OptionsTest, SaveWritesCleanValuesInOneSaveAndLeavesTheCrashTextsAlone) {
    MemoryShellEngine engine;
    // Each appKey call opens and releases a separate key. The values land in the engine's shared
    // store.
    appKey(engine)->setInt("FullScreen", 2);
    appKey(engine)->setString("lastversion", "abc");
    appKey(engine)->setString("CrashNoDmpMsg", "oops");
    const engine::Ref<VelmarisOptions> options = loaded();
    options->setMouseSpeed(9);
    // The factor reads the speed within 0..3: 9 gives 1.3 and -1 gives 0.8, while speed 1 gave 1.0
    // in the first test.
    EXPECT_FLOAT_EQ(options->getMouseSpeedFactor(), 1.3f);
    options->setMouseSpeed(-1);
    EXPECT_FLOAT_EQ(options->getMouseSpeedFactor(), 0.8f);
    options->save();
    const engine::Ref<engine::PersistKey> key = appKey(engine);
    // FullScreen 2 was loaded as true and is saved as 1. The "abc" version was loaded as 0 and is
    // saved as "0.000000".
    EXPECT_EQ(key->getInt("FullScreen", -5), 1);
    EXPECT_EQ(key->getString("lastversion", ""), "0.000000");
    // The key keeps the speed exactly as it was last set.
    EXPECT_EQ(key->getInt("MouseSpeed", -5), -1);
    EXPECT_EQ(key->getString("CrashNoDmpMsg", ""), "oops");
    // Save writes neither crash text, so CrashDmpMsg stays absent.
    EXPECT_EQ(key->getString("CrashDmpMsg", "absent"), "absent");
}

TEST(OptionsTest, WithoutAnAppKeyTheSettingsLiveInMemoryAndThePlayerIsToldOnce) {
    testsupport::TempFolder home;
    // Points the data home at a scratch folder that holds an unreadable store file.
    const testsupport::ScopedEnv dataHome("XDG_DATA_HOME", home.path());
    home.write("quillamoor/registry.sqlite3", "this is no key store");
    // The told-once flag is static, so it is cleared both before and after the test.
    VelmarisOptions::resetToldOnce();
    MemoryShellEngine engine;
    engine.appKeyFails = true;
    const engine::Ref<VelmarisOptions> first = loaded();
    EXPECT_FALSE(first->hasKey());
    EXPECT_TRUE(first->getSoundEnabled());
    first->setSoundEnabled(false);
    // Without a key the save has nowhere to write, but the value stays in memory on this object.
    first->save();
    EXPECT_FALSE(first->getSoundEnabled());
    loaded();
    // The second load also finds no key, yet only one message box appears in total.
    EXPECT_EQ(engine.boxes.size(), 1u);
    // The store's file is the store's to look after (it moves a damaged one aside as it opens): the options
    // leave it as it is.
    EXPECT_EQ(testsupport::readFile(home / "quillamoor/registry.sqlite3"), "this is no key store");
    VelmarisOptions::resetToldOnce();
}

} // namespace
