// The menu stack: which screen takes input as popups, menus and under menus come and go, the
// darkening beneath them, its signals, and its menus losing input while the camera is away.
#include "tools/MenuStack.h"

#include "engine/Scene.h"
#include "tests/tools/SceneFixture.h"
#include "tools/GenericScreen.h"

namespace toolstest {
namespace {

using engine::Ref;

// Fixture that builds a scene with the five layers the stack is given, records the stack's two
// signals, and drives frames so that screens finish showing or hiding.
class MenuStackTest : public SceneFixture {
protected:
    struct Listener : sigslot::HasSlots {
        void onActive(bool active) { actives.push_back(active); }
        void onPopped(GenericScreen* screen) { popped.push_back(screen); }
        std::vector<bool> actives;
        std::vector<GenericScreen*> popped;
    };

    // Adds the five layers in this order before the scene is built; any name that begins with
    // "darken" becomes a darken layer, and the rest become plain layers.
    MenuStackTest() {
        for (const char* name : {"menu_under", "darken", "menu", "darkenpopup", "menupopup"}) {
            // rfind from position 0 can only match at the start, so this is a prefix test:
            // "darken" and "darkenpopup" match it.
            if (std::string(name).rfind("darken", 0) == 0) {
                addDarkenLayer(name);
            } else {
                addLayer(name);
            }
        }
        makeScene();
        m_scene->setRegion("land");
        // From here on, actives and popped hold the full history of the stack's signals, and each
        // test reads them as that.
        m_stack->activeSignal.connect(&m_listener, &Listener::onActive);
        m_stack->poppedSignal.connect(&m_listener, &Listener::onPopped);
    }

    // Each call makes a fresh, unparented screen held by a Ref; the test keeps the Ref for as long
    // as the stack uses the screen.
    Ref<GenericScreen> screen(const std::string& name) {
        Ref<GenericScreen> made(new GenericScreen());
        made->setName(name);
        return made;
    }
    // A screen takes input when kFlagInteractive is not among its suppressed flags; the tests
    // below show screens losing input while they stay shown.
    static bool interactive(GenericScreen& s) { return !(s.suppressedFlags & engine::kFlagInteractive); }
    static bool layerInteractive(engine::Container* layer) {
        return !(layer->suppressedFlags & engine::kFlagInteractive);
    }
    float darkenTarget(const char* name) { return m_scene->findDarkenLayer(name)->target; }
    bool inputAllowed(GenericScreen& s) { return m_scene->isInputAllowed(&s); }
    // One frame is a 0.1 s scene step followed by the stack's own update; in these tests, show and
    // hide transitions are done within two such frames.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            step(0.1f);
            m_stack->update();
        }
    }

    // The layer names are given in the order menu, under menu, darken, popup, popup darken,
    // matching the layers the constructor adds.
    Ref<MenuStack> m_stack{new MenuStack("menu", "menu_under", "darken", "menupopup", "darkenpopup")};
    Listener m_listener;
};

TEST_F(MenuStackTest, PopupOverAMenuTakesInputAndDarkens) {
    const Ref<GenericScreen> menu = screen("menu");
    const Ref<GenericScreen> popup = screen("popup");
    // The first push onto an empty stack raises activeSignal with true; with neither the under nor
    // the popup flag set, the menu goes into the "menu" layer.
    EXPECT_TRUE(m_stack->push(menu.get(), false, false, true));
    EXPECT_EQ(menu->getParent(), m_scene->getLayer("menu"));
    EXPECT_TRUE(interactive(*menu));
    EXPECT_EQ(m_listener.actives, std::vector<bool>{true});
    frames(2);

    // With the third argument true, the popup goes to "menupopup". The menu underneath stays shown
    // but loses input, only the popup darkening rises to 0.6, and isOnlyStack reports true while
    // the popup is up.
    EXPECT_TRUE(m_stack->push(popup.get(), false, true, true));
    frames(2);
    EXPECT_EQ(popup->getParent(), m_scene->getLayer("menupopup"));
    EXPECT_EQ(menu->getState(), GenericScreen::kShown);
    EXPECT_FALSE(interactive(*menu));
    EXPECT_TRUE(interactive(*popup));
    EXPECT_FALSE(inputAllowed(*menu));
    EXPECT_TRUE(inputAllowed(*popup));
    EXPECT_EQ(darkenTarget("darkenpopup"), 0.6f);
    EXPECT_EQ(darkenTarget("darken"), 0.0f);
    EXPECT_TRUE(m_scene->isOnlyStack());

    // Popping the popup gives input back to the menu and drops the popup darkening to 0;
    // poppedSignal carries the popped screen.
    EXPECT_TRUE(m_stack->pop(popup.get()));
    EXPECT_TRUE(interactive(*menu));
    EXPECT_TRUE(inputAllowed(*menu));
    EXPECT_FALSE(inputAllowed(*popup));
    EXPECT_EQ(darkenTarget("darkenpopup"), 0.0f);
    EXPECT_FALSE(m_scene->isOnlyStack());
    EXPECT_EQ(m_listener.popped, std::vector<GenericScreen*>{popup.get()});
    // The popped screen stays in its layer, hiding; the application removes it later.
    EXPECT_EQ(popup->getParent(), m_scene->getLayer("menupopup"));
    frames(2);
    EXPECT_TRUE(popup->isHidden());

    // Popping the last screen raises activeSignal with false, so the list reads true, then false.
    EXPECT_TRUE(m_stack->pop(menu.get()));
    EXPECT_EQ(m_listener.actives, (std::vector<bool>{true, false}));
    EXPECT_TRUE(m_stack->isEmpty());
}

TEST_F(MenuStackTest, SecondMenuHidesTheFirstAndUnderMenusDarken) {
    const Ref<GenericScreen> base = screen("base");
    const Ref<GenericScreen> first = screen("first");
    const Ref<GenericScreen> second = screen("second");
    // With the second argument true, the base goes into "menu_under"; an under menu on its own
    // leaves the darkening at 0.
    m_stack->push(base.get(), true, false, true);
    EXPECT_EQ(base->getParent(), m_scene->getLayer("menu_under"));
    EXPECT_EQ(darkenTarget("darken"), 0.0f);
    // A menu pushed over an under menu raises "darken" to 0.6 and takes input away from the base.
    m_stack->push(first.get(), false, false, true);
    EXPECT_EQ(darkenTarget("darken"), 0.6f);
    EXPECT_FALSE(interactive(*base));
    frames(2);
    m_stack->push(second.get(), false, false, false);
    frames(2);
    EXPECT_TRUE(first->isHidden());
    // Hidden, yet still in its input layer.
    EXPECT_TRUE(inputAllowed(*first));
    EXPECT_TRUE(interactive(*second));

    // Popping the top shows the first menu again; activeSignal still holds a single true, because
    // the stack never emptied.
    EXPECT_TRUE(m_stack->pop(second.get()));
    frames(2);
    EXPECT_EQ(first->getState(), GenericScreen::kShown);
    EXPECT_TRUE(interactive(*first));
    EXPECT_EQ(m_listener.actives, std::vector<bool>{true});
}

TEST_F(MenuStackTest, PoppingBelowTheTopAndPushingTwice) {
    const Ref<GenericScreen> lower = screen("lower");
    const Ref<GenericScreen> upper = screen("upper");
    const Ref<GenericScreen> stranger = screen("stranger");
    m_stack->push(lower.get(), false, false, true);
    m_stack->push(upper.get(), false, false, true);
    frames(2);
    // Popping a screen below the top returns true and leaves the top alone: upper stays shown and
    // interactive while lower hides.
    EXPECT_TRUE(m_stack->pop(lower.get()));
    frames(2);
    EXPECT_EQ(upper->getState(), GenericScreen::kShown);
    EXPECT_TRUE(interactive(*upper));
    EXPECT_TRUE(lower->isHidden());
    // A screen already popped, or one never pushed, makes pop return false and raises no
    // poppedSignal.
    EXPECT_FALSE(m_stack->pop(lower.get()));
    EXPECT_FALSE(m_stack->pop(stranger.get()));
    EXPECT_EQ(m_listener.popped, std::vector<GenericScreen*>{lower.get()});

    // Twice on the stack, popped once: both entries go.
    m_stack->push(upper.get(), false, false, true);
    EXPECT_TRUE(m_stack->pop(upper.get()));
    EXPECT_TRUE(m_stack->isEmpty());
    EXPECT_FALSE(m_stack->pop(upper.get()));
    // The true came from the first push and the false from emptying the stack; pushing upper again
    // onto a non-empty stack raised nothing.
    EXPECT_EQ(m_listener.actives, (std::vector<bool>{true, false}));

    // Under and popup: the under list, the popup layer.
    m_stack->push(stranger.get(), true, true, true);
    // The popup flag decides the layer, so the screen lands in "menupopup", but as an under menu
    // it leaves isOnlyStack false and the popup darkening at 0.
    EXPECT_EQ(stranger->getParent(), m_scene->getLayer("menupopup"));
    EXPECT_FALSE(m_scene->isOnlyStack());
    EXPECT_EQ(darkenTarget("darkenpopup"), 0.0f);
}

// menuRegion ties the stack's menus to "land", the region the fixture sets.
TEST_F(MenuStackTest, MenusLoseInputWhileTheCameraIsAway) {
    m_stack->menuRegion = "land";
    const Ref<GenericScreen> base = screen("base");
    const Ref<GenericScreen> menu = screen("menu");
    m_stack->push(base.get(), true, false, true);
    m_stack->push(menu.get(), false, false, true);
    frames(1);
    EXPECT_TRUE(m_stack->areMenusAllowed());
    // Starting a one-second slide to another region is enough: one frame later menus are
    // disallowed, the screens and all three layers lose input, and yet nothing is hidden.
    m_scene->slideToRegion(1.0f, "sky");
    frames(1);
    EXPECT_FALSE(m_stack->areMenusAllowed());
    for (GenericScreen* s : {base.get(), menu.get()}) {
        EXPECT_FALSE(interactive(*s));
        EXPECT_FALSE(s->isHidden());
    }
    for (const char* layer : {"menu", "menu_under", "menupopup"}) {
        EXPECT_FALSE(layerInteractive(m_scene->getLayer(layer))) << layer;
    }
    m_scene->finishRegionSlide();
    m_scene->slideToRegion(1.0f, "land");
    // The slide back lasts 1.0 s, so nine 0.1 s frames are not enough and the tenth brings menus
    // back. Input returns to the top menu only; the base under it stays suppressed.
    frames(9);
    EXPECT_FALSE(m_stack->areMenusAllowed());
    frames(1);
    EXPECT_TRUE(m_stack->areMenusAllowed());
    EXPECT_TRUE(interactive(*menu));
    EXPECT_FALSE(interactive(*base));
    EXPECT_TRUE(layerInteractive(m_scene->getLayer("menu")));
}

TEST_F(MenuStackTest, LayersThatCannotHoldMenusAreFatal) {
    // A layer added with false cannot hold menus; makeScene runs again so that the new layer joins
    // the scene.
    addLayer("loose", false);
    makeScene();
    const Ref<GenericScreen> s = screen("s");
    for (const char* layer : {"darken", "loose"}) {
        const Ref<MenuStack> bad(new MenuStack(layer, "menu_under", "darken", "menupopup", "darkenpopup"));
        // Both a darken layer and such a layer make the push an error that names "MENU LAYER" and
        // the layer, and the screen is not kept on the stack.
        const std::string error = errorOf([&] { bad->push(s.get(), false, false, true); });
        EXPECT_NE(error.find(std::string("MENU LAYER ") + layer), std::string::npos) << error;
        EXPECT_TRUE(bad->isEmpty());
    }
}

} // namespace
} // namespace toolstest
