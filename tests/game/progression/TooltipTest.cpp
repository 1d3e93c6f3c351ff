// Tooltips: the popup's parsers, corners and timing, and the game's tooltip queue on a restored game manager: which
// requests are queued, and which tooltip is shown when, one at a time, with focuses that are or are not ready,
// dismissals, the user's seen set, the camera away, and tooltips whose layouts are missing; and the layer a shown
// tooltip lies in beside the land's menus.
#include "data/ClassNameOf.h"
#include "data/DataAccess.h"
#include "data/classes/SceneClasses.h"
#include "engine/Container.h"
#include "engine/UpdateContext.h"
#include "game/ITooltipFocus.h"
#include "game/shell/VelmarisTooltip.h"
#include "game/shell/VelmarisUserData.h"
#include "tests/game/progression/GameMgrFixture.h"
#include "tests/support/game/LandScene.h"
#include "tools/CheckBox.h"
#include "tools/GenericScreen.h"
#include "tools/MenuStack.h"
#include "tools/VelmarisScene.h"

#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using engine::Ref;

// A target that records what its tooltips tell it.
struct RecordingFocus : ITooltipFocus {
    explicit RecordingFocus(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    void attachTooltip(ITooltip*) override { log.push_back(name + " attached"); }
    void onTooltipShown(ITooltip*) override { log.push_back(name + " shown"); }
    bool onTooltipHidden(ITooltip*) override {
        log.push_back(name + " hidden");
        return true;
    }
    engine::Vector2<float> getTooltipAnchor(ITooltip*) override { return anchor; }
    bool isReadyForTooltip(ITooltip*) override { return ready; }

    std::vector<std::string>& log;
    std::string name;
    bool ready = true;
    engine::Vector2<float> anchor{500.0f, 100.0f};
};

class GameMgrTooltipTest : public gametest::GameMgrFixture {
protected:
    GameMgrTooltipTest() {
        VelmarisTooltip::registerFactory();
        m_engine.addFile("tt/back.xml", "<screen><group name=\"clientareaattach\"/></screen>");
        m_engine.addFile("tt/content.xml", "<screen/>");
        const Ref<VelmarisTooltipBackgroundSetClass> set(new VelmarisTooltipBackgroundSetClass());
        set->upperLeftLayout = set->upperRightLayout = set->lowerLeftLayout = set->lowerRightLayout = "tt/back.xml";
        m_classes->addItem(classNameOf<VelmarisTooltipBackgroundSetClass>() + " / frame", set.get());
        for (const char* name : {"intro", "coins", "frenzy"}) {
            const Ref<VelmarisTooltipClass> tooltip(new VelmarisTooltipClass());
            tooltip->name = name;
            tooltip->backgroundLayoutSet = "frame";
            tooltip->contentLayout = "tt/content.xml";
            tooltip->fadeTime = 0.0f;
            tooltip->lifetime = 1.0f;
            tooltip->seenNames = {name};
            m_classes->addItem(classNameOf<VelmarisTooltipClass>() + " / " + name, tooltip.get());
        }
        m_userFactory = new VelmarisUserDataFactory();
        m_user = new VelmarisUserData(m_userFactory.get(), nullptr);
        m_host.region = "land";
        m_manager = restoreManager();
    }

    // Frames of 0.5 s; the name of the tooltip on screen after each, "-" for none.
    std::vector<std::string> run(int frames, const std::function<void(int)>& beforeFrame = {}) {
        std::vector<std::string> shown;
        for (int i = 0; i < frames; ++i) {
            if (beforeFrame) {
                beforeFrame(i);
            }
            frame(*m_manager, 0.5f);
            VelmarisTooltip* const tooltip = m_manager->getShownTooltip();
            shown.push_back(tooltip ? tooltip->getName() : "-");
        }
        return shown;
    }

    // The focuses outlive the manager, whose queued tooltips still point at them when it goes.
    std::vector<std::string> m_log;
    RecordingFocus m_first{m_log, "first"};
    RecordingFocus m_second{m_log, "second"};
    Ref<VelmarisUserDataFactory> m_userFactory;
    Ref<VelmarisUserData> m_user;
    Ref<VelmarisGameMgr> m_manager;
};

using Shown = std::vector<std::string>;

// A tooltip only explains: one whose content or corner layout does not load is not shown (an empty popup that
// nothing closes would hold the game's pause), the log says why, and the next one in the queue is shown at once.
TEST_F(GameMgrTooltipTest, ATooltipWhoseLayoutIsMissingIsLeftOutForTheNext) {
    getDataClass<VelmarisTooltipClass>("intro")->contentLayout = "tt/gone.xml";
    getTooltipBackgroundSet("frame")->upperRightLayout = "tt/gonecorner.xml";
    m_manager->triggerTooltipsAt("intro,coins/ur,frenzy", {100.0f, 100.0f});
    EXPECT_EQ(run(1), (Shown{"frenzy"}));
    EXPECT_TRUE(m_manager->getTooltipQueue().empty());
    for (const char* line :
         {R"(TOOLTIP "intro", KEY "contentlayout": the layout "tt/gone.xml" could not be loaded)",
          R"(TOOLTIP BACKGROUND SET "frame", KEY "upperrightlayout": the layout "tt/gonecorner.xml" could not be)"}) {
        EXPECT_NE(m_engine.log.find(line), std::string::npos) << line;
    }
}

// Each tooltip lives 1 s: its timer runs out in its third frame of 0.5 s, and in the fourth it is released and the
// next one taken.
TEST_F(GameMgrTooltipTest, TheQueueShowsOneTooltipAtATimeWhenItsFocusIsReadyAndTheCameraIsOnTheLand) {
    struct Case {
        const char* what;
        std::function<void()> setup;
        std::function<void(int)> beforeFrame;
        Shown expected;
    };
    const std::vector<Case> cases = {
        {"two in turn",
         [this]() { m_manager->triggerTooltipsFor("intro,coins", &m_first); },
         nullptr,
         {"intro", "intro", "intro", "coins", "coins", "coins", "-"}},
        {"not ready passed over, shown once ready",
         [this]() {
             m_first.ready = false;
             m_manager->triggerTooltipsFor("intro", &m_first);
             m_manager->triggerTooltipsFor("coins", &m_second);
         },
         [this](int i) { m_first.ready = i >= 1; },
         {"coins", "coins", "coins", "intro", "intro", "intro", "-"}},
        {"dismissed before shown is dropped",
         [this]() {
             m_manager->triggerTooltipsFor("intro", &m_first);
             m_manager->triggerTooltipsAt("coins/UR", {10.0f, 10.0f});
             m_manager->getTooltipQueue().front()->dismiss();
         },
         nullptr,
         {"coins", "coins", "coins", "-"}},
        {"seen after queueing is dropped",
         [this]() {
             m_manager->triggerTooltipsFor("intro,coins", &m_first);
             m_user->seenTooltips.insert("intro");
         },
         nullptr,
         {"coins", "coins", "coins", "-"}},
        {"camera away waits",
         [this]() {
             m_host.region = "sky";
             m_manager->triggerTooltipsFor("intro", &m_first);
         },
         [this](int i) { m_host.region = i >= 2 ? "land" : "sky"; },
         {"-", "-", "intro", "intro"}},
        {"closed by name, corner ignored",
         [this]() { m_manager->triggerTooltipsFor("frenzy/lr,coins", &m_first); },
         [this](int i) {
             if (i == 1) {
                 m_manager->triggerTooltip("frenzy/ul");
             }
         },
         {"frenzy", "coins", "coins", "coins", "-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_manager = nullptr;
        m_user->seenTooltips.clear();
        m_host.region = "land";
        m_first.ready = m_second.ready = true;
        m_manager = restoreManager();
        c.setup();
        const Shown shown = run(static_cast<int>(c.expected.size()), c.beforeFrame);
        EXPECT_EQ(shown, c.expected);
    }
}

// A request is refused outright, and the trigger answers false, when the tooltip may not be shown at all.
TEST_F(GameMgrTooltipTest, RequestsTheUserOrTheGameRulesOutAreNotQueued) {
    EXPECT_TRUE(m_manager->triggerTooltipsFor(",Intro/LR,,coins", &m_first));
    ASSERT_EQ(m_manager->getTooltipQueue().size(), 2u);
    EXPECT_EQ(m_manager->getTooltipQueue().front()->getCorner(), "lr");
    EXPECT_EQ(m_log, (std::vector<std::string>{"first attached", "first attached"}));

    m_user->seenTooltips.insert("frenzy");
    EXPECT_FALSE(m_manager->triggerTooltipsAt("frenzy", {1.0f, 2.0f}));
    m_user->showTooltips = false;
    EXPECT_FALSE(m_manager->triggerTooltipsFor("coins", &m_second));
    m_user->showTooltips = true;
    m_gameClass->tooltipsAllowed = false;
    EXPECT_FALSE(m_manager->triggerTooltipsFor("coins", &m_second));
    EXPECT_EQ(m_manager->getTooltipQueue().size(), 2u);
}

// Shown, a tooltip records its names as seen and tells its focus; once it finishes the focus forgets it.
TEST_F(GameMgrTooltipTest, AShownTooltipIsSeenAndItsFocusHearsShowAndHide) {
    m_manager->triggerTooltipsFor("intro", &m_first);
    run(4);
    EXPECT_EQ(m_user->seenTooltips.count("intro"), 1u);
    EXPECT_EQ(m_log, (std::vector<std::string>{"first attached", "first shown", "first hidden"}));
    EXPECT_EQ(m_manager->getShownTooltip(), nullptr);
}

// The quit question over a tooltip that paused play: the tooltip takes no clicks while the question is open and
// takes them again once it closes. The question is no pause itself, and a tooltip that runs out under it still ends
// the pause it opened, so play goes on once the question is answered.
TEST_F(GameMgrTooltipTest, TheQuitQuestionHoldsTheShownTooltipAndThePauseBelowStillEnds) {
    struct Case {
        const char* what;
        int framesWithQuestion;
        bool tooltipLeft;
    };
    const std::vector<Case> cases = {{"answered at once", 0, true}, {"the tooltip runs out first", 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_manager = nullptr;
        m_user->seenTooltips.clear();
        m_host.slideFrames = 0;
        m_manager = startManager();
        for (int i = 0; i < 3 && m_manager->getState() != &m_manager->playState; ++i) {
            frame(*m_manager, 0.5f);
        }
        ASSERT_EQ(m_manager->getState(), &m_manager->playState);
        m_manager->triggerTooltipsFor("intro", &m_first);
        frame(*m_manager, 0.5f);
        const Ref<VelmarisTooltip> tooltip(m_manager->getShownTooltip());
        ASSERT_NE(tooltip, nullptr);
        ASSERT_EQ(m_manager->getState(), &m_manager->pauseState);

        m_manager->onQuitRequest();
        ASSERT_EQ(m_manager->getState(), &m_manager->quitConfirmState);
        EXPECT_FALSE(m_manager->isPaused());
        EXPECT_NE(tooltip->getComponent()->suppressedFlags & engine::kFlagInteractive, 0u);
        for (int i = 0; i < c.framesWithQuestion; ++i) {
            frame(*m_manager, 0.5f);
        }
        EXPECT_EQ(m_manager->getShownTooltip() != nullptr, c.tooltipLeft);
        m_manager->quitConfirmState.getScreen()->actionSignal.emit("no");
        frame(*m_manager, 0.5f);
        if (c.tooltipLeft) {
            EXPECT_EQ(tooltip->getComponent()->suppressedFlags & engine::kFlagInteractive, 0u);
        }
        for (int i = 0; i < 6; ++i) {
            frame(*m_manager, 0.5f);
        }
        EXPECT_EQ(m_manager->getShownTooltip(), nullptr);
        EXPECT_EQ(m_manager->getState(), &m_manager->playState) << m_manager->getState()->getName();
    }
}

// The land's menus on a real menu stack, in a scene with the tooltip layers, attached once the game has started (a
// scene at the start would have the game build its map, journal and menu).
class TooltipLayerTest : public GameMgrTooltipTest {
protected:
    static constexpr std::array<const char*, 5> kLayers = {"menu_under", "menu", "menupopup", "tooltip",
                                                           "tooltip_over"};

    TooltipLayerTest() {
        m_scene = testsupport::makeLandScene(*m_sceneClass, "tipscene",
                                             {"menu_under", "menu", "menupopup", "tooltip", "tooltip_over"});
        m_engine.addFile("tt/quit.xml", "<screen/>");
        m_gameClass->quitConfirmDialog = "tt/quit.xml";
    }
    ~TooltipLayerTest() override { detachScene(); }

    // The game goes with the scene: its end would clear layers of the game's own that this scene has not.
    void detachScene() {
        m_app.onPush = nullptr;
        m_app.onPop = nullptr;
        m_app.scene = nullptr;
        m_manager = nullptr;
        for (const char* layer : kLayers) {
            m_scene->getLayer(layer)->removeAllChildren();
        }
    }

    void attachScene() {
        m_app.scene = m_scene.get();
        m_app.onPush = [this](GenericScreen* screen, bool, bool popup, bool newInputLayer) {
            return m_stack->push(screen, false, popup, newInputLayer);
        };
        m_app.onPop = [this](GenericScreen* screen) { m_stack->pop(screen); };
    }

    // The name of the scene layer that holds the component, or "-".
    std::string layerOf(engine::Component& component) {
        for (const char* layer : kLayers) {
            if (component.getParent() == m_scene->getLayer(layer)) {
                return layer;
            }
        }
        return "-";
    }

    // One frame of 0.1 s: the manager, then the scene with the screens in its layers.
    void sceneFrame() {
        frame(*m_manager, 0.1f);
        engine::UpdateContext context;
        context.dt = 0.1f;
        m_scene->update(&context);
    }

    engine::Ref<VelmarisSceneClass> m_sceneClass{new VelmarisSceneClass()};
    engine::Ref<VelmarisScene> m_scene;
    engine::Ref<MenuStack> m_stack{new MenuStack("menu", "menu_under", "darken", "menupopup", "darkenpopup")};
};

// A tip that comes while the quit question is open takes the input, so it lies over the question. Once "Stay" has
// closed the question, which fades out in its layer for a while, a tip lies under the land's menus again: a question
// asked later must be drawn over it.
TEST_F(TooltipLayerTest, ATipLiesOverTheQuitQuestionOnlyWhileTheQuestionIsOpen) {
    struct Case {
        const char* what;
        bool stay;
        const char* layer;
    };
    const std::vector<Case> cases = {{"the question open", false, "tooltip_over"},
                                     {"the question fading out after Stay", true, "tooltip"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        detachScene();
        m_stack = new MenuStack("menu", "menu_under", "darken", "menupopup", "darkenpopup");
        m_user->seenTooltips.clear();
        m_host.slideFrames = 0;
        m_manager = startManager();
        attachScene();
        for (int i = 0; i < 3 && m_manager->getState() != &m_manager->playState; ++i) {
            sceneFrame();
        }
        ASSERT_EQ(m_manager->getState(), &m_manager->playState);
        m_manager->onQuitRequest();
        const Ref<GenericScreen> question(m_manager->quitConfirmState.getScreen());
        ASSERT_NE(question, nullptr);
        ASSERT_EQ(layerOf(*question), "menupopup");
        for (int i = 0; i < 6; ++i) {
            sceneFrame();
        }
        if (c.stay) {
            question->actionSignal.emit("quitno");
            sceneFrame();
            ASSERT_EQ(m_manager->getState(), &m_manager->playState) << m_manager->getState()->getName();
            ASSERT_EQ(layerOf(*question), "menupopup") << "the question has faded out already";
        }
        m_manager->triggerTooltipsFor("intro", &m_first);
        sceneFrame();
        const Ref<VelmarisTooltip> tooltip(m_manager->getShownTooltip());
        ASSERT_NE(tooltip, nullptr);
        EXPECT_EQ(layerOf(*tooltip->getComponent()), c.layer);
    }
}

// The popup's box by which the player switches tooltips off: ticked as the popup shows, it is read when the popup
// closes, by the player's "ok" or by a dismissal; left unticked it switches tooltips off for this user.
TEST_F(GameMgrTooltipTest, ClosingWithTheBoxUntickedSwitchesTheUsersTooltipsOff) {
    for (const char* image : {"img/off.png", "img/on.png"}) {
        m_engine.addFile(image, "png");
        m_engine.addImage(image, 16, 16);
    }
    m_engine.addFile("tt/checked.xml", R"(<screen><checkBox name="tooltipCheck" uncheckedImg="img/off.png" )"
                                       R"(checkedImg="img/on.png"/><group name="clientareaattach"/></screen>)");
    const Ref<VelmarisTooltipBackgroundSetClass> set = getTooltipBackgroundSet("frame");
    ASSERT_TRUE(set);
    set->upperLeftLayout = set->upperRightLayout = set->lowerLeftLayout = set->lowerRightLayout = "tt/checked.xml";
    struct Case {
        const char* what;
        bool untick;
        bool dismissed;
        bool tooltipsOn;
    };
    const std::vector<Case> cases = {{"ticked, ok", false, false, true},
                                     {"unticked, ok", true, false, false},
                                     {"unticked, dismissed", true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_user->showTooltips = true;
        m_user->seenTooltips.clear();
        m_manager = nullptr;
        m_manager = restoreManager();
        m_manager->triggerTooltipsFor("intro", &m_first);
        run(1);
        const Ref<VelmarisTooltip> tooltip(m_manager->getShownTooltip());
        ASSERT_NE(tooltip, nullptr);
        auto* const box =
            dynamic_cast<CheckBox*>(tooltip->getBackground()->getComponent(VelmarisTooltip::kCheckBox, true));
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isChecked());
        if (c.untick) {
            box->click();
            ASSERT_FALSE(box->isChecked());
        }
        EXPECT_TRUE(m_user->showTooltips) << "the box alone switches nothing";
        if (c.dismissed) {
            m_manager->triggerTooltip("intro");
        } else {
            tooltip->getBackground()->actionSignal.emit("ok");
        }
        EXPECT_TRUE(tooltip->isClosed());
        EXPECT_EQ(m_user->showTooltips, c.tooltipsOn);
        EXPECT_EQ(m_manager->triggerTooltipsFor("coins", &m_second), c.tooltipsOn);
    }
}

TEST(TooltipNames, ListsSplitAtCommasLowerCasedWithTheCornerAfterTheFirstSlash) {
    struct Case {
        const char* text;
        std::vector<std::pair<std::string, std::string>> pairs;
    };
    const std::vector<Case> cases = {
        {",Intro/LR,,coins", {{"intro", "lr"}, {"coins", ""}}},
        {"a/b/c", {{"a", "b/c"}}},
        {" x ,", {{" x ", ""}}},
        {",,", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::string>> pairs;
        parseTooltipList(c.text, pairs);
        EXPECT_EQ(pairs, c.pairs) << c.text;
    }
}

TEST(TooltipCorners, AGivenCornerWinsElseTheAnchorsQuarterOfTheScreen) {
    struct Case {
        const char* corner;
        engine::Vector2<float> anchor;
        const char* chosen;
    };
    const std::vector<Case> cases = {
        {"", {400.0f, 299.0f}, "ur"}, {"", {399.0f, 300.0f}, "ll"}, {"", {400.0f, 300.0f}, "lr"},
        {"", {0.0f, 0.0f}, "ul"},     {"UR", {0.0f, 0.0f}, "ur"},   {"xy", {700.0f, 500.0f}, "ul"},
        {"Ll", {700.0f, 0.0f}, "ll"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chooseTooltipCorner(c.corner, c.anchor), c.chosen)
            << c.corner << " " << c.anchor.x << "," << c.anchor.y;
    }
}

// The popup on its own: placed with its corner's target point on the focus's anchor, closed by its lifetime after
// lifetime + fade time, or never without a lifetime; a dismissal before showing leaves the user's switch alone.
TEST_F(GameMgrTooltipTest, APopupIsPlacedOnItsAnchorAndLivesItsLifetimePlusItsFade) {
    const Ref<VelmarisTooltipBackgroundSetClass> set = getTooltipBackgroundSet("frame");
    ASSERT_TRUE(set);
    set->upperRightTargetPoint = {30.0f, 10.0f};
    const Ref<VelmarisTooltipClass> timed = getDataClass<VelmarisTooltipClass>("intro");
    timed->lifetime = 3.0f;
    timed->fadeTime = 1.0f;
    const Ref<VelmarisTooltip> tooltip(new VelmarisTooltip(timed.get()));
    tooltip->setFocus(&m_first);
    ASSERT_TRUE(tooltip->show());
    EXPECT_EQ(tooltip->getBackground()->getPosition(), (engine::Vector2<float>{470.0f, 90.0f}));
    EXPECT_FALSE(tooltip->update(3.5f));
    EXPECT_FALSE(tooltip->isClosed());
    EXPECT_FALSE(tooltip->update(0.5f));
    EXPECT_TRUE(tooltip->isClosed());
    EXPECT_TRUE(tooltip->update(0.0f));
    EXPECT_EQ(m_log, (std::vector<std::string>{"first shown", "first hidden"}));

    const Ref<VelmarisTooltipClass> untimed = getDataClass<VelmarisTooltipClass>("coins");
    untimed->lifetime = 0.0f;
    const Ref<VelmarisTooltip> lasting(new VelmarisTooltip(untimed.get()));
    ASSERT_TRUE(lasting->show());
    EXPECT_FALSE(lasting->update(1000.0f));
    lasting->close("cancel");
    EXPECT_FALSE(lasting->update(0.0f));
    lasting->close("ok");
    EXPECT_TRUE(lasting->update(0.0f));

    const Ref<VelmarisTooltip> unshown(new VelmarisTooltip(untimed.get()));
    unshown->dismiss();
    EXPECT_FALSE(unshown->show());
    EXPECT_TRUE(unshown->update(0.0f));
    EXPECT_TRUE(m_user->showTooltips);
}

// The scene's tooltip layer follows the camera: while the camera rests on the land it stands where the land does,
// 600 below the sky. A focus there gives its scene position, and the popup lands on it on the screen, with the
// corner of the screen's quarter it points into.
TEST_F(GameMgrTooltipTest, APopupOnTheLandPointsAtItsFocusOnTheScreen) {
    const Ref<VelmarisTooltipBackgroundSetClass> set = getTooltipBackgroundSet("frame");
    ASSERT_TRUE(set);
    set->upperRightTargetPoint = {30.0f, 10.0f};
    set->lowerRightTargetPoint = {300.0f, 150.0f};
    const Ref<engine::Container> layer(new engine::Container("tooltip layer"));
    layer->setPosition(0.0f, 600.0f);
    m_first.anchor = {500.0f, 700.0f};
    const Ref<VelmarisTooltip> tooltip(new VelmarisTooltip(getDataClass<VelmarisTooltipClass>("intro")));
    tooltip->setFocus(&m_first);
    layer->addChild(tooltip->getComponent());
    ASSERT_TRUE(tooltip->show());
    EXPECT_EQ(tooltip->getBackground()->getPosition(), (engine::Vector2<float>{470.0f, 90.0f}));
    tooltip->dismiss();
    tooltip->update(0.0f);
    layer->removeChild(tooltip->getComponent());
}

} // namespace
