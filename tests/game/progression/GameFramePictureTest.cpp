// The pause overlay, the question about a stored game and the chapter's question about spending a continue as the
// running game opens them over a scene: drawn headless at fixed frames of their fade-in and when shown, against
// golden pictures.
#include "data/ClassNameOf.h"
#include "data/DataAccess.h"
#include "data/classes/ProgressionClasses.h"
#include "data/classes/SceneClasses.h"
#include "engine/UpdateContext.h"
#include "game/progression/GameMode.h"
#include "game/progression/VelmarisChapter.h"
#include "game/progression/VelmarisGameMgr.h"
#include "game/progression/VelmarisJournal.h"
#include "game/progression/VelmarisMap.h"
#include "tests/game/progression/GameMgrFixture.h"
#include "tests/game/progression/MapFixture.h"
#include "tests/support/HeadlessRender.h"
#include "tests/tools/PixelFont.h"
#include "tools/GenericScreen.h"
#include "tools/VelmarisScene.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace gametest {
namespace {

using engine::Ref;

// The same path is registered as a file below and set as the game class's in-game menu layout, so
// the pause opens this layout.
constexpr const char* kMenuLayout = "layouts/ingamemenu.xml";

// The scene class gets nine empty layers, and layerOrder follows the listed order. The returned
// object is held by the fixture's m_sceneClass Ref.
VelmarisSceneClass* gameSceneClass() {
    auto* const sceneClass = new VelmarisSceneClass();
    sceneClass->name = "gamescene";
    for (const char* layer : {"skybg", "background", "underfx", "main", "splats", "fx", "hud", "map", "journal"}) {
        sceneClass->layers[layer] = new VelmarisSceneLayerClass();
        sceneClass->layerOrder.push_back(layer);
    }
    return sceneClass;
}

class GameFramePictureTest : public testing::Test {
protected:
    GameFramePictureTest() {
        progressiontest::loadMapWorld(m_engine, *m_theme, *m_world.classes);
        VelmarisMap::registerFactory();
        VelmarisJournal::registerFactory();
        m_engine.fontCache.insert("pixel", m_font.get());
        // Every layout here is 100 by 44, the size expectGolden renders, so each background rect
        // fills the whole picture. The text uses the font registered as "pixel" just above.
        m_engine.addFile(kMenuLayout, R"(<screen cancelaction="escapekey"><rect bounds="0,0,100,44" color="30,60,40"/>)"
                                      R"(<text font="pixel" x="8" y="6" string="PAUSED"/>)"
                                      R"(<rect bounds="8,22,92,36" color="200,170,60"/>)"
                                      R"(<text font="pixel" x="14" y="26" string="RESUME"/></screen>)");
        // The chapter name text starts as "-" inside "chapterprogresstextgroup", so the
        // stored-game picture shows whatever the mode writes there.
        m_engine.addFile(GameMode::kAskNewGameLayout,
                         R"(<screen cancelaction="no"><rect bounds="0,0,100,44" color="60,30,50"/>)"
                         R"(<group name="chapterprogresstextgroup">)"
                         R"(<text name="chapternametext" font="pixel" x="8" y="6" string="-"/></group>)"
                         R"(<rect bounds="8,22,46,36" color="90,160,220"/><rect bounds="54,22,92,36" color="220,90,90"/>)"
                         R"(</screen>)");
        m_engine.addFile(VelmarisChapter::kAskContinueLayout,
                         R"(<screen cancelaction="no"><rect bounds="0,0,100,44" color="40,40,70"/>)"
                         R"(<text font="pixel" x="8" y="6" string="CONTINUE"/>)"
                         R"(<rect bounds="8,22,46,36" color="90,200,120"/><rect bounds="54,22,92,36" color="220,90,90"/>)"
                         R"(</screen>)");
        m_engine.addFile("layouts/journal.xml", R"(<screen><group name="clientarea"/><rect name="scrolltop" bounds="0,0,10,4"/>)"
                                                R"(<rect name="scrollbottom" bounds="0,0,10,4" y="40"/></screen>)");
        const Ref<VelmarisJournalClass> journal(new VelmarisJournalClass());
        journal->name = "std";
        journal->layoutFile = "layouts/journal.xml";
        m_world.classes->addItem(classNameOf<VelmarisJournalClass>() + " / std", journal.get());
        m_world.gameClass->mapClass = "mapclass";
        // There is one keypoint per chapter, indexed by position, so the loop needs
        // m_world.chapters to hold at most three chapters.
        const char* const keypoints[] = {"mill", "tower", "well"};
        for (std::size_t i = 0; i < m_world.chapters.size(); ++i) {
            m_world.chapters[i]->mapKeypoint = keypoints[i];
        }
        m_world.gameClass->inGameMenuLayout = kMenuLayout;
        // The menu stacks' part: a pushed screen shows (and is updated with every frame from then on).
        m_app.onPush = [this](GenericScreen* screen, bool, bool, bool) {
            if (std::find(m_pushed.begin(), m_pushed.end(), screen) == m_pushed.end()) {
                m_pushed.push_back(screen);
            }
            m_host.shownScreens.insert(screen);
            screen->show();
            return true;
        };
        // Both persist roots point at this one key, so the mode's stored state sits under
        // m_userKey. The stored-game test writes its "gamemode:storymode" child here before
        // starting.
        m_userKey = m_engine.openAppPersistKey();
        DataAccess::instance()->setPersistRoot(DataAccess::kUserRoot, m_userKey.get());
        DataAccess::instance()->setPersistRoot(DataAccess::kModeRoot, m_userKey.get());
    }
    // The mode is released first, while the persist roots it was restored under are still set.
    ~GameFramePictureTest() override {
        m_mode = nullptr;
        DataAccess::instance()->setPersistRoot(DataAccess::kModeRoot, nullptr);
        DataAccess::instance()->setPersistRoot(DataAccess::kUserRoot, nullptr);
    }

    void startStory() {
        m_mode = restoreInstance<GameMode, GameModeClass>("storymode", "story", DataAccess::kUserRoot);
        ASSERT_TRUE(m_mode);
        m_mode->start();
    }

    // One frame of 0.1 s: the camera, the mode with its game, then the screens it pushed.
    void frame() {
        m_host.tick();
        m_mode->update(0.1f);
        engine::UpdateContext ctx;
        ctx.dt = 0.1f;
        for (const Ref<GenericScreen>& screen : m_pushed) {
            screen->update(&ctx);
        }
    }

    void expectGolden(GenericScreen& screen, const std::string& name) {
        // The screen's tree is drawn over opaque black, so a screen part way through its fade-in
        // shows darker than when fully shown.
        const auto picture = testsupport::renderTree(&screen, 100, 44, engine::Color(0.0f, 0.0f, 0.0f, 1.0f));
        const testsupport::GoldenResult result =
            testsupport::compareWithGolden(*picture, QUILLAMOOR_FIXTURES "/progression/" + name + ".png", ".", name);
        EXPECT_TRUE(result.same) << result.message;
    }

    // Members initialise in declaration order. The world, font and scene use the engine, scene
    // class and theme declared above them, and the fake app uses the theme and scene, so this
    // order must be kept.
    testsupport::PixelTestEngine m_engine;
    GameWorld m_world{m_engine};
    Ref<Theme> m_theme{new Theme()};
    // The font has glyphs only for A to Z, which is why every layout string is uppercase.
    Ref<engine::Font> m_font{toolstest::pixelFont(m_engine, toolstest::pixelGlyphs("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), 64,
                                                  true)};
    Ref<VelmarisSceneClass> m_sceneClass{gameSceneClass()};
    Ref<VelmarisScene> m_scene{new VelmarisScene(m_sceneClass.get())};
    testsupport::FakeVelmarisApp m_app{m_theme.get(), m_scene.get()};
    testsupport::FakeGameAppServices m_services;
    testsupport::FakeGameFrameHost m_host;
    Ref<engine::PersistKey> m_userKey;
    Ref<GameMode> m_mode;
    // The Refs keep popped screens alive, so the menu can still be rendered and updated after it
    // is popped.
    std::vector<Ref<GenericScreen>> m_pushed;
};

// The first pause shows the menu at once; Escape in the menu resumes the game as its "ok" does, the menu fades out,
// and the next pause fades it in again from nothing.
TEST_F(GameFramePictureTest, ThePauseMenuShowsAndFadesInOnTheNextPause) {
    // Five frames let the started story reach its running game before the pause key is sent.
    startStory();
    for (int i = 0; i < 5; ++i) {
        frame();
    }
    VelmarisGameMgr* const game = m_mode->getGame();
    ASSERT_NE(game, nullptr);
    // 27 is the Escape key code.
    game->handleDebugKey(27);
    frame();
    ASSERT_EQ(std::string(game->getState()->getName()), "Pause");
    ASSERT_FALSE(m_pushed.empty());
    GenericScreen& menu = *m_pushed.back();
    ASSERT_EQ(&menu, game->getInGameMenu());
    // Two more frames bring the first pause's menu to its shown picture.
    frame();
    frame();
    expectGolden(menu, "pause_shown");

    // Escape is the layout's cancel action, and it must ask the app to pop the menu.
    menu.actionSignal.emit("escapekey");
    ASSERT_FALSE(m_app.pops.empty());
    EXPECT_EQ(m_app.pops.back(), &menu);
    // The test does the stack's part of the pop by hand, since onPush only handles pushes: it
    // drops the menu from the shown screens and hides it.
    m_host.shownScreens.erase(&menu);
    menu.hide(false);
    // Fifteen frames, 1.5 s, give the menu time to fade out and the game time to leave the pause.
    for (int i = 0; i < 15; ++i) {
        frame();
    }
    ASSERT_NE(std::string(game->getState()->getName()), "Pause");

    game->handleDebugKey(27);
    frame();
    ASSERT_EQ(std::string(game->getState()->getName()), "Pause");
    // One frame after the second pause, the same menu object is part way through its fade-in from
    // nothing.
    expectGolden(menu, "pause_fading");
    // Three more frames, 0.3 s after the second pause, reach the same picture as the first
    // showing.
    for (int i = 0; i < 3; ++i) {
        frame();
    }
    expectGolden(menu, "pause_shown");
}

TEST_F(GameFramePictureTest, TheQuestionAboutAStoredGameShowsItsChapter) {
    const Ref<engine::PersistKey> modeKey(m_engine.openChildPersistKey(m_userKey.get(), "gamemode:storymode"));
    modeKey->setString("gamemgrpersist", "currentgame");
    modeKey->setString("currchapdesc", "Mill");
    // The digest is refreshed after the writes, so the mode reads the values stored here.
    modeKey->updateVerifyDigest();
    startStory();
    // With a stored game, start() stops at checkNewGameState and has already pushed the question.
    ASSERT_EQ(m_mode->getState(), &m_mode->checkNewGameState);
    ASSERT_FALSE(m_pushed.empty());
    GenericScreen& question = *m_pushed.back();
    frame();
    expectGolden(question, "question_fading");
    for (int i = 0; i < 5; ++i) {
        frame();
    }
    expectGolden(question, "question_shown");
}

// A lost level with a continue to spend and a score for the high-score table: the chapter asks, fading the question in.
TEST_F(GameFramePictureTest, TheChapterAsksWhetherToSpendAContinue) {
    startStory();
    frame();
    VelmarisGameMgr* const game = m_mode->getGame();
    ASSERT_NE(game, nullptr);
    // A score of 500 gives the lost level a score to place in the high-score table.
    game->addScore(500);
    // The factory is registered before create() is called.
    VelmarisChapter::registerFactory();
    const Ref<engine::PersistKey> key(m_engine.openChildPersistKey(m_userKey.get(), "velmarischapter:a"));
    const Ref<VelmarisChapter> chapter(
        dynamic_cast<VelmarisChapter*>(VelmarisChapter::create(*m_world.chapters[0], key.get())));
    ASSERT_TRUE(chapter);
    const size_t pushedBefore = m_pushed.size();
    // Entering the state must push exactly one screen, its question.
    chapter->setState(&chapter->checkContinueState);
    ASSERT_EQ(m_pushed.size(), pushedBefore + 1);
    GenericScreen& question = *m_pushed.back();
    ASSERT_EQ(&question, chapter->checkContinueState.getScreen());
    // This chapter is not driven by frame(), so it is updated by hand before each frame.
    chapter->update(0.1f);
    frame();
    expectGolden(question, "continue_fading");
    for (int i = 0; i < 5; ++i) {
        chapter->update(0.1f);
        frame();
    }
    expectGolden(question, "continue_shown");
    // The chapter leaves its state before the chapter and its key are released.
    chapter->setState(nullptr);
}

} // namespace
} // namespace gametest
