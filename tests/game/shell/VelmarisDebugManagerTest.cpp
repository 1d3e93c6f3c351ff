// The debug manager: the switch word typed with Ctrl and Shift held, Ctrl+F1 stepping the HUD, F1 and F2
// alone, Ctrl+I's info text, hold and toggle flags, and logging that follows debug mode.
#include "game/shell/VelmarisDebugManager.h"

#include "data/InstanceFactoryRegistry.h"
#include "engine/Scene.h"
#include "engine/UpdateContext.h"
#include "game/shell/DebugHud.h"
#include "game/shell/TimingGraph.h"
#include "tests/game/shell/DebugTestEngine.h"
#include "tests/support/FakeVelmarisApp.h"
#include "tests/support/game/FakeShellApp.h"
#include "tools/GenericScreen.h"
#include "tools/TextItem.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace gametest {
namespace {

using engine::Ref;
using Manager = VelmarisDebugManager;

// A component counts as shown when kFlagVisible is not among its suppressed flags. Hiding is done
// by suppression, not by removal.
bool debugShown(engine::Component* component) {
    return (component->suppressedFlags & engine::kFlagVisible) == 0;
}

class DebugManagerTest : public testing::Test {
protected:
    // The HUD's recent frame rates are kept statically, so they are cleared before each test.
    // Building the manager also publishes it as the instance.
    DebugManagerTest() {
        DebugHud::clearRecentFrameRates();
        m_manager = Ref<Manager>(new Manager(&m_class));
    }
    // The fixture's reference is dropped first, then the published instance is released, so the
    // next test's getInstance() never sees this manager.
    ~DebugManagerTest() override {
        m_manager = nullptr;
        Manager::releaseInstance();
    }

    // The manager is driven only through the engine's key and update signals, as a running game
    // would drive it.
    void down(int key) { m_engine.keyDownSignal.emit(key); }
    void up(int key) { m_engine.keyUpSignal.emit(key); }
    void frame() {
        engine::UpdateContext ctx;
        ctx.dt = 0.02f;
        m_engine.updateSignal.emit(&ctx);
    }
    // Each character's key pressed and released while Ctrl and Shift are held.
    void typeWithChord(const std::string& keys) {
        down(Manager::kKeyControl);
        down(Manager::kKeyShift);
        for (const char c : keys) {
            // Converting through unsigned char keeps a character above 127 from becoming a
            // negative key code.
            down(static_cast<unsigned char>(c));
            up(static_cast<unsigned char>(c));
        }
        up(Manager::kKeyShift);
        up(Manager::kKeyControl);
    }
    void ctrlF1() {
        down(Manager::kKeyControl);
        down(Manager::kKeyF1);
        up(Manager::kKeyF1);
        up(Manager::kKeyControl);
    }

    // These members are declared before m_manager. They are built before it and destroyed after
    // it, so the manager made in the constructor body finds them, and they outlive it.
    DebugTestEngine m_engine;
    engine::Ref<engine::Scene> m_scene{new engine::Scene()};
    testsupport::FakeVelmarisApp m_app;
    testsupport::FakeShellApp m_shell;
    VelmarisDebugManagerClass m_class;
    Ref<Manager> m_manager;
};

TEST_F(DebugManagerTest, BuiltHiddenWithItsHudTreeStatsAndTimingGraphAndPublished) {
    EXPECT_EQ(Manager::getInstance(), m_manager.get());
    engine::Container* const container = m_manager->getComponent();
    EXPECT_FALSE(debugShown(container));
    EXPECT_EQ(m_manager->getHud()->getParent(), container);
    EXPECT_EQ(m_manager->getTreeStatsScreen()->getParent(), container);
    EXPECT_FALSE(debugShown(m_manager->getTreeStatsScreen()));
    EXPECT_EQ(m_manager->getTimingGraph()->getParent(), container);
    EXPECT_FALSE(debugShown(m_manager->getTimingGraph()));
    EXPECT_EQ(m_manager->getTimingGraph()->getPosition(), (engine::Vector2<float>(0.0f, 200.0f)));
    EXPECT_EQ(m_manager->getInfoText(), nullptr);
    EXPECT_FALSE(m_manager->isDebugMode() || m_manager->isLogging() || m_manager->isDebugDraw());

    // A second manager takes the place of the first.
    const Ref<Manager> second(new Manager(&m_class));
    // The second manager replaces the published instance even while the first one is still alive.
    EXPECT_EQ(Manager::getInstance(), second.get());
}

TEST_F(DebugManagerTest, TheSwitchWordTypedWithCtrlAndShiftSwitchesDebugModeAndLogging) {
    struct Case {
        const char* name;
        std::vector<std::string> typed;
        bool debugMode;
        std::vector<std::string> sounds;
        size_t events;
    };
    // Traces: typing the word twice toggles on with "levelcomplete", then off with "acideat", and
    // only the switch on sends "bonusFx". In "TORTORNQUIL" the second T breaks the match and is
    // not taken as a fresh start, so "ORNQUIL" goes nowhere. In "TORTTORNQUIL" the T after the
    // breaking one starts anew and the word completes.
    const Case cases[] = {
        {"the word", {"TORNQUIL"}, true, {"levelcomplete"}, 1},
        {"the word twice", {"TORNQUIL", "TORNQUIL"}, false, {"levelcomplete", "acideat"}, 1},
        {"in two goes with the chord held again", {"TORN", "QUIL"}, true, {"levelcomplete"}, 1},
        {"a wrong letter in the middle", {"TORXNQUIL"}, false, {}, 0},
        // The wrong letter is the word's first: it does not start a new match.
        {"the first letter as the wrong one", {"TORTORNQUIL"}, false, {}, 0},
        {"a new start after the wrong letter", {"TORTTORNQUIL"}, true, {"levelcomplete"}, 1},
        {"a wrong start then the word", {"XTORNQUIL"}, true, {"levelcomplete"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case rebuilds the manager so that switch progress and debug mode start from zero.
        // The sounds, events and engine logging are cleared as well.
        m_manager = nullptr;
        Manager::releaseInstance();
        m_app.sounds.clear();
        m_shell.events.clear();
        m_engine.logging = false;
        m_manager = Ref<Manager>(new Manager(&m_class));
        for (const std::string& keys : c.typed) {
            typeWithChord(keys);
        }
        EXPECT_EQ(m_manager->isDebugMode(), c.debugMode);
        // Logging is tied to debug mode, both in the manager and in the engine.
        EXPECT_EQ(m_manager->isLogging(), c.debugMode);
        EXPECT_EQ(m_engine.logging, c.debugMode);
        std::vector<std::string> sounds;
        for (const auto& sound : m_app.sounds) {
            EXPECT_EQ(sound.volume, 1.0f);
            EXPECT_EQ(sound.pitch, 1.0f);
            sounds.push_back(sound.name);
        }
        EXPECT_EQ(sounds, c.sounds);
        ASSERT_EQ(m_shell.events.size(), c.events);
        if (c.events) {
            EXPECT_EQ(m_shell.events[0].name, "bonusFx");
            // The bonus effect is sent at (400, 300).
            EXPECT_EQ(m_shell.events[0].position, (engine::Vector2<float>(400.0f, 300.0f)));
        }
    }
}

TEST_F(DebugManagerTest, TheWordNeedsBothCtrlAndShiftAndIgnoresCase) {
    // Ctrl alone.
    down(Manager::kKeyControl);
    for (const char c : std::string("TORNQUIL")) {
        down(c);
        up(c);
    }
    up(Manager::kKeyControl);
    EXPECT_FALSE(m_manager->isDebugMode());
    // Letters typed with Ctrl but without Shift never advance the match, so progress stays at 0.
    EXPECT_EQ(m_manager->getSwitchProgress(), 0u);

    // Key codes in lower case match as well as the letters' own codes.
    typeWithChord("tOrNqUiL");
    EXPECT_TRUE(m_manager->isDebugMode());
}

// The keys the word takes are no debug keys: each letter that moves the match on, the last one too, is marked as
// the word's while it is down, and its hold and toggle flags stay as they were. A key that breaks the match, or
// one typed without the chord, is a key like any other.
TEST_F(DebugManagerTest, TheLettersTheWordTakesAreMarkedAndFireNoFlags) {
    // Debug mode is turned on so that the hold and toggle actions are live. Each letter of the
    // word gets a hold flag and a toggle flag named after itself.
    m_manager->setDebugMode(true);
    for (const char c : std::string("TORNQUIL")) {
        m_manager->addHoldAction(c, std::string(1, c));
        m_manager->addToggleAction(c, std::string(1, c));
    }
    std::string flagged;
    struct Listener : sigslot::HasSlots {
        std::string* flagged = nullptr;
        void onFlag(const std::string& name, bool) { *flagged += name; }
    } listener;
    listener.flagged = &flagged;
    for (const char c : std::string("TORNQUIL")) {
        m_manager->flagSignal(std::string(1, c)).connect(&listener, &Listener::onFlag);
    }
    std::string taken;
    std::string untaken;
    down(Manager::kKeyControl);
    down(Manager::kKeyShift);
    // The leading N cannot start the word, so it acts as an ordinary key. Each letter of
    // "TORNQUIL" after it advances the match and is reported as taken while it is down.
    for (const char c : std::string("NTORNQUIL")) {
        down(c);
        (m_manager->isSwitchWordKey(c) ? taken : untaken) += c;
        up(c);
    }
    EXPECT_EQ(taken, "TORNQUIL");
    EXPECT_EQ(untaken, "N");
    // Debug mode was on, so completing the word toggled it off.
    EXPECT_FALSE(m_manager->isDebugMode());
    // Only the N, which started no match, acted as a key: held down, released, toggled.
    EXPECT_EQ(flagged, "NNN");

    // Shift is released while Ctrl is still held, so the next T lacks the full chord.
    up(Manager::kKeyShift);
    down('T');
    EXPECT_FALSE(m_manager->isSwitchWordKey('T')) << "without Shift a T is no letter of the word";
    up('T');
    up(Manager::kKeyControl);
}

TEST_F(DebugManagerTest, WithoutAnApplicationTheWordStillSwitchesButPlaysAndSendsNothing) {
    {
        m_manager = nullptr;
        Manager::releaseInstance();
    }
    // With no application instance, the switch still works but has nothing to play a sound or send
    // an event through. The instance is restored at the end of the test.
    IVelmarisApp::setInstance(nullptr);
    m_manager = Ref<Manager>(new Manager(&m_class));
    typeWithChord("TORNQUIL");
    EXPECT_TRUE(m_manager->isDebugMode());
    EXPECT_TRUE(m_app.sounds.empty());
    EXPECT_TRUE(m_shell.events.empty());
    IVelmarisApp::setInstance(&m_app);
}

TEST_F(DebugManagerTest, CtrlF1StepsTheHudOnlyInDebugModeAndDebugDrawFollowsTheTexts) {
    // Outside debug mode, Ctrl+F1 leaves the HUD at mode 0 and debug draw off.
    ctrlF1();
    EXPECT_EQ(m_manager->getHud()->getDisplayMode(), 0);
    EXPECT_FALSE(m_manager->isDebugDraw());

    m_manager->setDebugMode(true);
    const struct {
        int mode;
        bool debugDraw;
    } steps[] = {{1, true}, {3, true}, {0, false}, {1, true}};
    for (const auto& step : steps) {
        ctrlF1();
        EXPECT_EQ(m_manager->getHud()->getDisplayMode(), step.mode);
        EXPECT_EQ(m_manager->isDebugDraw(), step.debugDraw);
        EXPECT_EQ(m_engine.isDebugDraw(), step.debugDraw);
        // The container's visibility is applied during a frame, so a frame runs before it is
        // checked.
        frame();
        EXPECT_EQ(debugShown(m_manager->getComponent()), step.debugDraw);
    }
}

TEST_F(DebugManagerTest, F1AndF2WithoutCtrlDoNothingButReapplyTheEnginesDebugDraw) {
    m_manager->setDebugMode(true);
    for (const int key : {Manager::kKeyF1, Manager::kKeyF2}) {
        // The engine's debug draw is forced on before each key. After the key it is off again,
        // because the manager applies its own state.
        m_engine.setDebugDraw(true);
        down(key);
        up(key);
        EXPECT_EQ(m_manager->getHud()->getDisplayMode(), 0);
        EXPECT_FALSE(m_engine.isDebugDraw());
    }
}

TEST_F(DebugManagerTest, CtrlIMakesOneInfoTextThatFollowsTheScenesInput) {
    for (int i = 0; i < 2; ++i) {
        down(Manager::kKeyControl);
        down(Manager::kKeyI);
        up(Manager::kKeyI);
        up(Manager::kKeyControl);
    }
    TextItem* const info = m_manager->getInfoText();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getParent(), m_manager->getComponent());
    int texts = 0;
    for (int i = 0; i < m_manager->getComponent()->getChildCount(); ++i) {
        texts += dynamic_cast<TextItem*>(m_manager->getComponent()->getChild(i)) != nullptr;
    }
    EXPECT_EQ(texts, 1);
    // Alignment 2 with x at 798 places the text against the right edge, 20 pixels from the top.
    EXPECT_EQ(info->getXAlign(), 2);
    EXPECT_EQ(info->getPosition(), (engine::Vector2<float>(798.0f, 20.0f)));

    frame();
    EXPECT_FALSE(info->getString().empty());
    EXPECT_EQ(info->getString(), m_scene->getInputDescription());
    // The text is filled on each frame, but the container stays hidden because debug draw is off.
    EXPECT_FALSE(debugShown(m_manager->getComponent()));
}

// Trace: K without Ctrl sets nothing. With Ctrl, the press sets "slow" and the release clears it
// and flips "grid" on. A second press sets "slow" again. Releasing Ctrl before K leaves "slow" set
// and "grid" unflipped, so four notices are heard.
TEST_F(DebugManagerTest, HoldFlagsFollowTheKeyWhileCtrlIsHeldAndToggleFlagsFlipOnRelease) {
    const int key = 'K';
    m_manager->addHoldAction(key, "slow");
    m_manager->addToggleAction(key, "grid");
    std::vector<std::pair<std::string, bool>> heard;
    struct Listener : sigslot::HasSlots {
        std::vector<std::pair<std::string, bool>>* heard = nullptr;
        void onFlag(const std::string& name, bool value) { heard->emplace_back(name, value); }
    } listener;
    listener.heard = &heard;
    m_manager->flagSignal("slow").connect(&listener, &Listener::onFlag);
    m_manager->flagSignal("grid").connect(&listener, &Listener::onFlag);

    down(key);
    EXPECT_FALSE(m_manager->getFlag("slow"));
    down(Manager::kKeyControl);
    down(key);
    EXPECT_TRUE(m_manager->getFlag("slow"));
    up(key);
    EXPECT_FALSE(m_manager->getFlag("slow"));
    EXPECT_TRUE(m_manager->getFlag("grid"));
    down(key);
    up(Manager::kKeyControl);
    // Released without Ctrl: the hold flag stays and the toggle does not flip.
    up(key);
    EXPECT_TRUE(m_manager->getFlag("slow"));
    EXPECT_TRUE(m_manager->getFlag("grid"));
    const std::vector<std::pair<std::string, bool>> expected = {
        {"slow", true}, {"slow", false}, {"grid", true}, {"slow", true}};
    EXPECT_EQ(heard, expected);
}

// logf writes only while logging is on, and logging follows debug mode, so only the middle call
// reaches the engine's log.
TEST_F(DebugManagerTest, LogfWritesOnlyWhileLoggingIsOn) {
    m_manager->logf("hidden %d\n", 1);
    m_manager->setDebugMode(true);
    m_manager->logf("shown %d\n", 2);
    m_manager->setDebugMode(false);
    m_manager->logf("hidden %d\n", 3);
    EXPECT_EQ(m_engine.log.find("hidden"), std::string::npos);
    EXPECT_NE(m_engine.log.find("shown 2\n"), std::string::npos);
}

TEST_F(DebugManagerTest, TheFactoryMakesAManagerOfItsClass) {
    Manager::registerFactory();
    // The factory's product is also published as the instance, just as a directly built manager
    // is.
    const Ref<AbstractClassInstance> made(Manager::create(m_class, nullptr));
    EXPECT_NE(dynamic_cast<Manager*>(made.get()), nullptr);
    EXPECT_EQ(Manager::getInstance(), dynamic_cast<Manager*>(made.get()));
}

} // namespace
} // namespace gametest
