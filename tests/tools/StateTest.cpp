// The state-machine templates: static states switched, suspended and resumed; layout states with
// and without a screen; delay and region-change states; and the counted-state managers.
#include "tools/State.h"

#include "tests/tools/SceneFixture.h"
#include "tools/DelayState.h"
#include "tools/GenericScreen.h"
#include "tools/LayoutState.h"
#include "tools/MenuStack.h"
#include "tools/RegionChangeState.h"
#include "tools/StaticState.h"

#include <string>
#include <vector>

namespace toolstest {
namespace {

using engine::Ref;

struct Owner {
    std::vector<std::string> log;
};

// The owner's state base: every call is written to the owner's log (or to the state's own log
// before the state has an owner).
class OwnerState : public StaticState<Owner> {
public:
    explicit OwnerState(std::string stateName = "s") : name(std::move(stateName)) {}
    void enter() override { note("+"); }
    void exit() override { note("-"); }
    void suspend() override { note("s"); }
    void resume() override { note("r"); }
    // Writes the state's name followed by the call's mark, so the owner's log shows the order of
    // calls across all states.
    void note(const std::string& what) { owner->log.push_back(name + what); }
    std::string name;
};

using Machine = StaticStateMachine<OwnerState>;

TEST(StaticStateTest, SwitchesSubStatesAndReturns) {
    Owner owner;
    Machine machine(&owner);
    OwnerState a("a");
    OwnerState b("b");
    StaticSubState<OwnerState> sub("u");
    StaticSubState<OwnerState> inner("i");
    // A state has no owner until a machine sets it.
    EXPECT_EQ(a.owner, nullptr);
    machine.setState(&a);
    EXPECT_EQ(a.owner, &owner);
    machine.setState(&b);
    // Setting the current state again exits and re-enters it, as the "b-", "b+" pair in the log
    // shows.
    machine.setState(&b);
    machine.pushSubState(&sub);
    // A pushed sub-state takes the current state as its parent, which is suspended while it runs.
    EXPECT_EQ(sub.parent, &b);
    machine.pushSubState(&inner);
    inner.returnToParent();
    EXPECT_EQ(machine.getState(), &sub);
    sub.returnToParent();
    EXPECT_EQ(machine.getState(), &b);
    // Returning twice does nothing the second time.
    sub.returnToParent();
    // Clearing the state exits b; the log then holds each enter, exit, suspend and resume in the
    // order the calls above made them.
    machine.setState(nullptr);
    EXPECT_EQ(machine.getState(), nullptr);
    EXPECT_EQ(owner.log, (std::vector<std::string>{"a+", "a-", "b+", "b-", "b+", "bs", "u+", "us", "i+", "i-", "ur",
                                                   "u-", "br", "b-"}));
}

// The layout key shared by the tests that show the state's file.
const LayoutSource kSource = LayoutSource::key("GAME", "std", "layout");

class LayoutStateTest : public SceneFixture {
protected:
    // Counts the two layout callbacks so the tests can check that each fires once and when.
    class Shown : public LayoutState<OwnerState> {
    public:
        Shown() : LayoutState<OwnerState>("layout") {}
        void onLayoutDone() override { ++done; }
        void onLayoutShown() override { ++shown; }
        int done = 0;
        int shown = 0;
    };

    LayoutStateTest() {
        for (const char* name : {"menu_under", "menu", "menupopup"}) {
            addLayer(name);
        }
        addDarkenLayer("darken");
        addDarkenLayer("darkenpopup");
        makeScene();
        m_engine.setLooseFiles(true);
        m_engine.addFile("layouts/state.xml", "<screen></screen>");
        // Pushes from the application go straight to the menu stack, so the shown screen joins a
        // real layer.
        m_app.onPush = [this](GenericScreen* screen, bool, bool popup, bool newInputLayer) {
            return m_stack->push(screen, false, popup, newInputLayer);
        };
        m_machine.setState(&m_state);
    }

    // A frame: the scene (with the screen's transitions), the application's queued pops, the state.
    void frame(float dt) {
        step(dt);
        // Pops the application queued during the scene step are applied to the stack before the
        // state updates.
        for (GenericScreen* popped : m_app.pops) {
            m_stack->pop(popped);
        }
        m_app.pops.clear();
        m_state.update(dt);
    }

    Owner m_owner;
    Machine m_machine{&m_owner};
    Shown m_state;
    Ref<MenuStack> m_stack{new MenuStack("menu", "menu_under", "darken", "menupopup", "darkenpopup")};
};

// No file, and a file the data may leave out that is not there, show nothing: the state closes once after the delay.
TEST_F(LayoutStateTest, EmptyOrLeftOutFileClosesOnceAfterTheDelay) {
    const struct {
        const char* file;
        LayoutSource source;
    } cases[] = {{"", LayoutSource()}, {"layouts/gone.xml", LayoutSource::key("GAME", "std", "layout").optional()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Shown state;
        m_machine.setState(&state);
        EXPECT_FALSE(state.showLayout(c.file, c.source, 0.5f, 0.5f, false, false, true));
        EXPECT_TRUE(m_app.pushes.empty());
        const int doneAfter[] = {0, 0, 1, 1, 1};
        for (int expected : doneAfter) {
            step(0.2f);
            state.update(0.2f);
            EXPECT_EQ(state.done, expected);
        }
        EXPECT_EQ(state.shown, 0);
        m_machine.setState(nullptr);
    }
}

TEST_F(LayoutStateTest, ShownAboveFullOpacityThenOkClosesAfterTheDelay) {
    ASSERT_TRUE(m_state.showLayout("layouts/state.xml", kSource, 0.3f, 0.5f, false, true, true));
    GenericScreen* screen = m_state.getScreen();
    ASSERT_NE(screen, nullptr);
    // These arguments place the screen on the popup layer.
    EXPECT_EQ(screen->getParent(), m_scene->getLayer("menupopup"));
    float elapsed = 0.0f;
    while (m_state.shown == 0 && elapsed < 2.0f) {
        const float before = screen->getOpacity();
        frame(0.1f);
        elapsed += 0.1f;
        // Fired on the first update that finds the screen fully shown.
        EXPECT_EQ(m_state.shown == 1, before > 0.99f || screen->getOpacity() > 0.99f);
    }
    EXPECT_EQ(m_state.shown, 1);
    // The shown callback fires once, about 0.6 s in.
    EXPECT_NEAR(elapsed, 0.6f, 0.15f);

    // An action other than "ok" does not start the close countdown.
    screen->actionSignal.emit("other");
    frame(0.1f);
    EXPECT_EQ(m_state.countdown, LayoutState<OwnerState>::kIdle);
    screen->actionSignal.emit("ok");
    // "ok" marks the screen for removal when it finishes and queues its pop with the application.
    EXPECT_TRUE(screen->getOwnFlags() & engine::kFlagRemoveWhenFinished);
    EXPECT_EQ(m_app.pops, std::vector<GenericScreen*>{screen});
    // The done callback comes on the fourth 0.1 s frame after "ok", once, and the stack is empty
    // by then.
    const int doneAfter[] = {0, 0, 0, 1, 1};
    for (int expected : doneAfter) {
        frame(0.1f);
        EXPECT_EQ(m_state.done, expected);
    }
    EXPECT_EQ(m_state.shown, 1);
    EXPECT_TRUE(m_stack->isEmpty());

    // Exit after the close: the screen is left to finish its fade-out.
    const Ref<GenericScreen> kept = screen;
    m_machine.setState(nullptr);
    EXPECT_EQ(m_state.getScreen(), nullptr);
    EXPECT_FALSE(kept->getOwnFlags() & engine::kFlagRemovePending);
}

// A state that exits once its screen has closed (the next state opening its own panel) leaves the screen to finish
// its fade-out: it fades on after the exit, then leaves its layer.
TEST_F(LayoutStateTest, AClosedScreenFadesOutAfterItsStatesExit) {
    // A very short fade-in, so eight frames leave the screen fully shown before "ok".
    m_state.showLayout("layouts/state.xml", kSource, 0.01f, 0.5f, false, false, true);
    const Ref<GenericScreen> screen = m_state.getScreen();
    for (int i = 0; i < 8; ++i) {
        frame(0.1f);
    }
    m_state.onAction("ok");
    frame(0.1f);
    ASSERT_EQ(m_state.done, 1);
    m_machine.setState(nullptr);
    float opacity = screen->getOpacity();
    ASSERT_GT(opacity, 0.0f);
    ASSERT_NE(screen->getParent(), nullptr);
    int frames = 0;
    // Each frame after the exit must lower the opacity, and the fade takes five 0.1 s frames.
    while (screen->getOpacity() > 0.01f && frames < 10) {
        frame(0.1f);
        ++frames;
        EXPECT_LT(screen->getOpacity(), opacity);
        opacity = screen->getOpacity();
    }
    EXPECT_EQ(frames, 5) << "the fade-out takes 0.5 s";
    for (int i = 0; i < 3 && screen->getParent(); ++i) {
        frame(0.1f);
    }
    EXPECT_EQ(screen->getParent(), nullptr) << "a faded-out screen leaves its layer";
}

// In both cases the exit comes before the close has finished, so the screen is marked for removal
// at once and done never fires.
TEST_F(LayoutStateTest, ExitBeforeTheCloseRemovesTheScreenAtOnce) {
    struct Case {
        const char* name;
        bool ok; // "ok" before the exit, exit within the close delay
    } const cases[] = {{"never closed", false}, {"closing", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_machine.setState(&m_state);
        m_state.showLayout("layouts/state.xml", kSource, 0.5f, 0.5f, false, false, true);
        const Ref<GenericScreen> screen = m_state.getScreen();
        frame(0.1f);
        if (c.ok) {
            m_state.onAction("ok");
            frame(0.1f);
        }
        m_machine.setState(nullptr);
        EXPECT_TRUE(screen->getOwnFlags() & engine::kFlagRemovePending);
        EXPECT_EQ(m_state.done, 0);
        // Pops the screen so that the next case starts with an empty stack.
        m_stack->pop(screen.get());
    }
}

// With no push handler and a refused push, showLayout reports failure yet records the request, and
// the state still closes by itself: done fires once after 0.25 s in two frames.
TEST_F(LayoutStateTest, RefusedPushClosesByItself) {
    m_app.onPush = nullptr;
    m_app.pushResult = false;
    EXPECT_FALSE(m_state.showLayout("layouts/state.xml", kSource, 0.2f, 0.5f, true, false, false));
    ASSERT_EQ(m_app.pushes.size(), 1u);
    EXPECT_TRUE(m_app.pushes[0].sky);
    frame(0.1f);
    frame(0.15f);
    EXPECT_EQ(m_state.done, 1);
}

// Resets the elapsed time on entry, so each use of the state starts its delay afresh.
class Waiting : public DelayState<OwnerState> {
public:
    void enter() override { elapsed = 0.0f; }
    void onDelayDone() override { ++calls; }
    int calls = 0;
};

// The three cases fit a delay longer than 0.08 s and no longer than 0.1 s: 0.04 s steps first call
// on the third update, while 0.1 s and 1 s steps call on the first; after that every update calls
// again.
TEST(DelayStateTest, CallsOnEveryUpdateFromTheDelayOn) {
    struct Case {
        float dt;
        std::vector<int> calls; // after each update
    } const cases[] = {{0.04f, {0, 0, 1, 2, 3}}, {1.0f, {1, 2}}, {0.1f, {1, 2, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dt);
        Owner owner;
        Machine machine(&owner);
        Waiting state;
        machine.setState(&state);
        std::vector<int> calls;
        for (size_t i = 0; i < c.calls.size(); ++i) {
            state.update(c.dt);
            calls.push_back(state.calls);
        }
        EXPECT_EQ(calls, c.calls);
    }
}

class RegionChangeTest : public SceneFixture {
protected:
    class Travelling : public RegionChangeState<OwnerState> {
    public:
        void onRegionChanged() override { ++changes; }
        int changes = 0;
    };
};

// Asking for the same region twice gives one change, reported once the slide has ended, somewhere
// between 0.5 and 1.1 s.
TEST_F(RegionChangeTest, ReportsOnceForEachChange) {
    makeScene();
    m_scene->setRegion("sky");
    Travelling state;
    state.changeRegion("land");
    state.changeRegion("land");
    step(0.5f);
    EXPECT_EQ(state.changes, 0);
    step(0.6f);
    EXPECT_EQ(state.changes, 1);
    EXPECT_EQ(m_scene->getCurrentRegion(), "land");
    // A slide nobody asked this state for is not reported.
    m_scene->slideToRegion(1.0f, "sky");
    m_scene->finishRegionSlide();
    EXPECT_EQ(state.changes, 1);
    // A change the state asks for again is reported when that slide is finished.
    state.changeRegion("land");
    m_scene->finishRegionSlide();
    EXPECT_EQ(state.changes, 2);
}

// Writes each call, with its name, into a shared list; step writes its value cut to an integer.
class Counted : public State {
public:
    Counted(std::vector<std::string>& calls, std::string name) : m_calls(calls), m_name(std::move(name)) {}
    void enter() override { m_calls.push_back(m_name + "+"); }
    void exit() override { m_calls.push_back(m_name + "-"); }
    void suspend() override { m_calls.push_back(m_name + "s"); }
    void resume() override { m_calls.push_back(m_name + "r"); }
    void step(float value) override { m_calls.push_back(m_name + std::to_string(static_cast<int>(value))); }

private:
    std::vector<std::string>& m_calls;
    std::string m_name;
};

// requestState enters a at once; suspending for b keeps a to be resumed later, resuming a exits b,
// and clearing the state exits a, after which step(4) reaches no state.
TEST(StateMgrTest, ChangesSuspendsResumesAndTheTypedManagerRefusesUntyped) {
    std::vector<std::string> calls;
    const Ref<StateMgr> mgr(new StateMgr());
    const Ref<Counted> a(new Counted(calls, "a"));
    const Ref<Counted> b(new Counted(calls, "b"));
    EXPECT_TRUE(mgr->requestState(a.get()));
    mgr->step(3.0f);
    mgr->changeStateSuspending(b.get());
    mgr->changeStateResuming(a.get());
    EXPECT_TRUE(mgr->changeState(nullptr));
    mgr->step(4.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a+", "a3", "as", "b+", "b-", "ar", "a-"}));
    // Only the test's own reference is left, so the manager no longer holds a.
    EXPECT_EQ(a->getRefCount(), 1);

    calls.clear();
    const Ref<AbstractStateMgr<Counted>> typed(new AbstractStateMgr<Counted>());
    StateMgr& untyped = *typed;
    // Through the untyped base, the typed manager refuses both calls and stays without a state.
    EXPECT_FALSE(untyped.changeState(static_cast<State*>(a.get())));
    EXPECT_FALSE(untyped.requestState(a.get()));
    EXPECT_EQ(typed->getCurrentState(), nullptr);
    // The typed call with a state of its type is accepted and enters it, and that enter is the
    // only call logged.
    EXPECT_TRUE(typed->changeState(b.get()));
    EXPECT_EQ(typed->getCurrentState(), b.get());
    EXPECT_EQ(calls, std::vector<std::string>{"b+"});
}

} // namespace
} // namespace toolstest
