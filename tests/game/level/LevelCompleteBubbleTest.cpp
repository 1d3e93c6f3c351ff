// The "Level complete!" bubble of a won level's cool-down on a real land menu stack: while it shows, a button of the
// HUD under it takes no hover and no click; once the bubble is off the stack the button answers again. The HUD
// stands in as a screen with one button that takes its input as the HUD does, in the current input layer.
#include "data/classes/SceneClasses.h"
#include "tests/game/level/GameLevelFixture.h"
#include "tests/support/game/LandScene.h"
#include "tools/ButtonBase.h"
#include "tools/GenericScreen.h"
#include "tools/ImageButton.h"
#include "tools/MenuStack.h"
#include "tools/VelmarisScene.h"

#include <gtest/gtest.h>
#include <vector>

namespace gametest {
namespace {

class LevelCompleteBubbleTest : public GameLevelFixture {
protected:
    struct ClickCount : sigslot::HasSlots {
        void onClick(ButtonBase*) { ++clicks; }
        int clicks = 0;
    };

    LevelCompleteBubbleTest() {
        m_scene = testsupport::makeLandScene(*m_sceneClass, "bubblescene",
                                             {"background", "hud", "menu_under", "menu", "menupopup"});
        m_app.scene = m_scene.get();
        m_app.onPush = [this](GenericScreen* screen, bool, bool popup, bool newInputLayer) {
            return m_stack->push(screen, false, popup, newInputLayer);
        };

        addPicture("hudbutton.png", 40, 20, 0xff3080c0u);
        m_button->setImages(m_engine.getImage("hudbutton.png").get(), nullptr, nullptr);
        m_button->setPosition(20.0f, 500.0f);
        m_button->clickedSignal.connect(&m_count, &ClickCount::onClick);
        m_hudScreen->addChild(m_button.get());
        m_scene->getLayer("hud")->addChild(m_hudScreen.get());
        m_hudScreen->setInputFocus(true, false, false, false);
    }
    ~LevelCompleteBubbleTest() override {
        m_app.onPush = nullptr;
        m_app.scene = nullptr;
    }

    // The pointer moves onto the button, clicks it and moves off.
    void expectButtonAnswers(bool answers, const char* when) {
        SCOPED_TRACE(when);
        const engine::Vector2<int> on(30, 510);
        const int clicks = m_count.clicks;
        m_scene->updateBounds();
        m_scene->onMouseMove(on);
        EXPECT_EQ(m_button->getState() == ButtonBase::kStateOver, answers) << "hover";
        m_scene->onMouseDown(on);
        m_scene->onMouseUp(on);
        EXPECT_EQ(m_count.clicks, clicks + (answers ? 1 : 0)) << "click";
        m_scene->onMouseMove(engine::Vector2<int>(600, 100));
    }

    engine::Ref<VelmarisSceneClass> m_sceneClass{new VelmarisSceneClass()};
    engine::Ref<VelmarisScene> m_scene;
    engine::Ref<MenuStack> m_stack{new MenuStack("menu", "menu_under", "darken", "menupopup", "darkenpopup")};
    engine::Ref<GenericScreen> m_hudScreen{new GenericScreen()};
    engine::Ref<ImageButton> m_button{new ImageButton()};
    ClickCount m_count;
};

TEST_F(LevelCompleteBubbleTest, TheHudUnderTheBubbleTakesNoHoverOrClickUntilTheBubbleIsGone) {
    const engine::Ref<GameLevel> level = make("runlevel");
    ASSERT_TRUE(level && toPlay(*level));
    expectButtonAnswers(true, "in play");

    m_hud.landed = m_hud.goal;
    level->update(kLevelFrame);
    ASSERT_EQ(level->getCurrentState(), &level->coolDownState);
    GenericScreen* const bubble = level->coolDownState.getScreen();
    ASSERT_TRUE(bubble && m_stack->holds(bubble));
    expectButtonAnswers(false, "under the bubble");

    // The cool-down closes the bubble; the application takes it off its stack in its next frame.
    for (int i = 0; i < 64 * 10 && m_app.pops.empty(); ++i) {
        level->update(kLevelFrame);
    }
    ASSERT_EQ(m_app.pops, std::vector<GenericScreen*>{bubble});
    expectButtonAnswers(false, "the bubble closing");
    m_stack->pop(bubble);
    expectButtonAnswers(true, "the bubble gone");
}

} // namespace
} // namespace gametest
