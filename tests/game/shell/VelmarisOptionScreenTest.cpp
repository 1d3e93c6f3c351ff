// The options dialog on the started application with its screens built as after loading, on small layouts: each box
// a click flips reports its action, which takes the box's new state into the options (saved at once), the sound
// system, the display or the user's data; the credits open once; and without a sound device the sound boxes are
// dimmed. With the same screens built, the application's two high-score tables take the scores it enters.
#include "game/shell/VelmarisOptionScreen.h"

#include "data/ClassNameOf.h"
#include "data/DataAccess.h"
#include "data/DataSet.h"
#include "data/DataSetLoaderClass.h"
#include "data/ILoadingThread.h"
#include "data/classes/HighScoreClasses.h"
#include "data/classes/ProgressionClasses.h"
#include "data/classes/SceneClasses.h"
#include "engine/AppDescriptor.h"
#include "engine/Exception.h"
#include "engine/PersistKey.h"
#include "game/progression/VelmarisJournal.h"
#include "game/shell/VelmarisApp.h"
#include "game/shell/VelmarisDebugManager.h"
#include "game/shell/VelmarisOptions.h"
#include "game/shell/VelmarisUserData.h"
#include "plat/FakeAudioDevice.h"
#include "simplesound/SimpleSound.h"
#include "simplesound/SimpleSoundDX.h"
#include "tests/game/shell/ShellTestEngine.h"
#include "tests/support/ErrorCapture.h"
#include "tools/CheckBox.h"
#include "tools/HighScoreScreen.h"
#include "tools/MouseCursorMgr.h"
#include "tools/TextItem.h"
#include "tools/VelmarisScene.h"
#include "tools/VelmarisTheme.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A file the fixture registers as an empty screen; every shell screen the tests do not look into,
// and both high-score tables, load it.
const char* const kEmptyLayout = "layouts/empty.xml";

// The options dialog's layout: each box's action attribute is the action its click fires, and its
// name is what box() looks up; tipsResetText starts hidden and VersionText starts empty.
const char* const kOptionsLayout = R"(<screen>
    <checkBox name="soundOptionCheck" action="toggleSound" uncheckedImg="img/off.png" checkedImg="img/on.png"/>
    <checkBox name="musicOptionCheck" action="toggleMusic" uncheckedImg="img/off.png" checkedImg="img/on.png"/>
    <group name="fullscreenOptionGrp">
        <checkBox name="fullScreenOptionCheck" action="toggleFullScreen" uncheckedImg="img/off.png"
                  checkedImg="img/on.png"/>
    </group>
    <checkBox name="customCursorOptionCheck" action="togglecustomCursor" uncheckedImg="img/off.png"
              checkedImg="img/on.png"/>
    <checkBox name="timerTextOptionCheck" action="toggleTimerText" uncheckedImg="img/off.png" checkedImg="img/on.png"/>
    <checkBox name="showTooltipCheckBox" action="toggleTooltips" uncheckedImg="img/off.png" checkedImg="img/on.png"/>
    <text name="VersionText" font="none" string=""/>
    <text name="tipsResetText" font="none" string="" visible="false"/>
</screen>)";

// A display whose mode the test may hold (a switch the desktop refuses) and whose windowed mode may be out of reach.
class DisplayEngine : public shelltest::MemoryShellEngine {
public:
    // While modeHeld is set the request is dropped and fullScreen keeps its old value, which is
    // how the "display refuses the window" step makes a switch fail.
    void setFullScreen(bool on) override {
        if (!modeHeld) {
            fullScreen = on;
        }
    }
    bool isFullScreen() override { return fullScreen; }
    bool isWindowedModeUnavailable() override { return windowedUnavailable; }

    // Public so the tests set and read them directly; fullScreen starts false, so the full-screen
    // box starts unticked.
    bool fullScreen = false;
    bool modeHeld = false;
    bool windowedUnavailable = false;
};

// The initial data set's loader: the test builds the screens itself, so it never finishes.
class IdleLoader : public engine::Object, public ILoadingThread, public AbstractClassInstance {
public:
    bool allowsUpdate() override { return true; }
    void start(int) override {}
    void resume() override {}
    bool isFinished() override { return false; }
    bool waitUntilFinished(int) override { return false; }
    bool isWaiting() override { return false; }
    float getProgress() override { return 0.0f; }
    std::string getError() override { return std::string(); }
    std::string getCurrentJobName() override { return std::string(); }
    IVelmarisDataSet* takeDataSet() override { return nullptr; }
    void requestStop() override {}
    bool stopAndWait() override { return true; }
};
// Registered below under "base", the name appClass->initialDataSet gives, so the application's
// initial loader is a fresh IdleLoader each time one is created.
struct IdleLoaderClass : DataSetLoaderClass {
    AbstractClassInstance* createInstance(engine::PersistKey*) override { return new IdleLoader(); }
};

class OptionScreenTest : public testing::Test {
protected:
    OptionScreenTest() {
        engine.setLooseFiles(true);
        engine.addFile("config/datasets.xml", "<velmarisdata/>");
        // Each box in kOptionsLayout names both images, so each one is added as a file and as a 16
        // by 16 image.
        for (const char* image : {"img/off.png", "img/on.png"}) {
            engine.addFile(image, "png");
            engine.addImage(image, 16, 16);
        }
        // The credits layout is keyed by VelmarisApp::kCreditsLayout, so it is the same path the
        // application itself names.
        for (const char* layout : {kEmptyLayout, VelmarisApp::kCreditsLayout, "layouts/loading.xml"}) {
            engine.addFile(layout, "<screen/>");
        }
        // The journal class registered below reads this layout, which has the scroll rectangles
        // and the client area group.
        engine.addFile("layouts/journal.xml", R"(<screen><rect name="scrolltop" bounds="-10,-2,10,2" y="10"/>)"
                                              R"(<rect name="scrollbottom" bounds="-10,-2,10,2" y="200"/>)"
                                              R"(<group name="clientarea"/></screen>)");
        engine.addFile("layouts/options.xml", kOptionsLayout);
        // The factories are registered before any class is pushed or the application is built.
        VelmarisTheme::registerThemeFactory();
        VelmarisScene::registerFactory();
        VelmarisDebugManager::registerFactory();
        MouseCursorMgr::registerFactory();
        VelmarisJournal::registerFactory();
        HighScoreScreen::registerFactory();
        // Creates the DataAccess instance before the data set is pushed; the destructor resets it
        // so each test starts with a new one.
        DataAccess::instance();
        // One region, "sky", and eight layers, which go into layerOrder in the order listed.
        const engine::Ref<VelmarisSceneClass> scene(new VelmarisSceneClass());
        scene->regions["sky"] = new VelmarisSceneRegionClass();
        for (const char* layer :
             {"skymenu_under", "skymenu", "skymenupopup", "menu_under", "menu", "menupopup", "fx", "windowoverlay"}) {
            scene->layers[layer] = new VelmarisSceneLayerClass();
            scene->layerOrder.push_back(layer);
        }
        // Keys have the form "<class name> / <name>", and the application's fields use the part
        // after the slash: "scene" for sceneClass and "base" for initialDataSet.
        classes->addItem(classNameOf<VelmarisSceneClass>() + " / scene", scene.get());
        classes->addItem(classNameOf<VelmarisDebugManagerClass>() + " / std", new VelmarisDebugManagerClass());
        classes->addItem(classNameOf<MouseCursorMgrClass>() + " / std", new MouseCursorMgrClass());
        classes->addItem(classNameOf<DataSetLoaderClass>() + " / base", new IdleLoaderClass());
        const engine::Ref<VelmarisJournalClass> journal(new VelmarisJournalClass());
        journal->layoutFile = "layouts/journal.xml";
        classes->addItem(classNameOf<VelmarisJournalClass>() + " / naked", journal.get());
        // Two high-score classes named "timed" and "untimed", both on the empty layout; the last
        // test checks that a score goes only to the table of its kind.
        for (const char* table : {"timed", "untimed"}) {
            const engine::Ref<HighScoreScreenClass> scores(new HighScoreScreenClass());
            scores->layout = kEmptyLayout;
            classes->addItem(classNameOf<HighScoreScreenClass>() + " / " + table, scores.get());
        }
        // The classes and the application's persist root are in place before the VelmarisApp is
        // constructed.
        DataAccess::instance()->pushDataSet(classes.get(), "");
        appKey = engine.openAppPersistKey();
        DataAccess::instance()->setPersistRoot(DataAccess::kApplicationRoot, appKey.get());
        appClass->name = "std";
        appClass->sceneClass = "scene";
        appClass->initialDataSet = "base";
        appClass->loadingScreenLayout = "layouts/loading.xml";
        // MissingShellLayoutTest points one of these fields at an absent file after this
        // constructor has run and before start().
        appClass->windowOverlayLayout = appClass->mainMenuLayout = kEmptyLayout;
        appClass->userSelectLayout = appClass->userDeleteLayout = appClass->userEntryLayout = kEmptyLayout;
        appClass->quitConfirmDialog = kEmptyLayout;
        appClass->optionsMenuLayout = "layouts/options.xml";
        // Built here but not started: start() runs init, so a test can still change appClass
        // between the two.
        app = new VelmarisApp(appClass.get(), nullptr);
    }
    // Undoes the constructor and start() in reverse order: the application is shut down and
    // released before the persist root is cleared, the sound system is dropped and the DataAccess
    // instance is reset.
    ~OptionScreenTest() override {
        app->shutdown();
        VelmarisDebugManager::releaseInstance();
        app = nullptr;
        DataAccess::instance()->setPersistRoot(DataAccess::kApplicationRoot, nullptr);
        engine.setSound(nullptr);
        simplesounddx::SimpleSoundDX::destroy();
        DataAccess::resetInstance();
    }

    // The application started on a sound device or none, its screens built, a user current and the options open.
    void start(bool soundDevice) {
        // createOptions runs before init, and init before initSound.
        engine::AppDescriptor descriptor;
        app->createOptions(descriptor);
        app->init(&engine);
        // Without a device the callback fills in the error and returns an empty pointer; otherwise
        // it hands over the fixture's FakeAudioDevice, which stays shared with the test.
        app->initSound([this, soundDevice](std::string& error) {
            if (!soundDevice) {
                error = "no audio device in this test";
                return std::shared_ptr<plat::AudioDevice>();
            }
            return std::shared_ptr<plat::AudioDevice>(device);
        });
        // Built directly, because the IdleLoader never reports that loading has finished.
        app->createScreens();
        app->setUser("Heather");
        // The title's "optionsmenu" button opens the dialog, and the test requires it to be shown.
        app->onTitleButton("optionsmenu");
        screen = app->getOptionScreen();
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(app->isScreenShown(screen));
    }
    // Null when no component has that name or when the component is not a CheckBox.
    CheckBox* box(const std::string& name) { return dynamic_cast<CheckBox*>(screen->getComponent(name, false)); }
    // The options as the next start reads them.
    engine::Ref<VelmarisOptions> saved() {
        // A new object is loaded on each call, so it shows only what was stored and never the
        // application's in-memory options.
        const engine::Ref<VelmarisOptions> options(new VelmarisOptions());
        options->load();
        return options;
    }
    // A group's volume on the engine's sound system; the steps below expect 0 for a muted group
    // and 1 for one left on.
    float groupVolume(unsigned group) { return engine.getSound()->getGroupVolume(group); }

    DisplayEngine engine;
    std::shared_ptr<plat::FakeAudioDevice> device = std::make_shared<plat::FakeAudioDevice>();
    engine::Ref<DataSet> classes{new DataSet("classes", 0)};
    engine::Ref<engine::PersistKey> appKey;
    engine::Ref<VelmarisAppClass> appClass{new VelmarisAppClass()};
    engine::Ref<VelmarisApp> app;
    VelmarisOptionScreen* screen = nullptr;
};

TEST_F(OptionScreenTest, EachActionTakesItsBoxIntoTheSettingsAndSavesThem) {
    start(true);
    VelmarisOptions* const options = app->getOptions();
    VelmarisUserData* const user = app->getUserData();
    ASSERT_NE(user, nullptr);
    // The steps run in order, and state carries over from one to the next; for example, the
    // refused-window step needs the full screen that the step before it turned on.
    struct Step {
        const char* what;
        std::function<void()> act;
        std::function<void()> check;
    };
    // Returns a closure so that the box is looked up only when its step runs; the ASSERT inside
    // returns only from that closure.
    const auto click = [this](const char* name) {
        return [this, name] {
            CheckBox* const clicked = box(name);
            ASSERT_NE(clicked, nullptr) << name;
            clicked->click();
        };
    };
    const std::vector<Step> steps = {
        {"the boxes show the settings", [] {},
         [&] {
             EXPECT_TRUE(box("soundOptionCheck")->isChecked());
             EXPECT_TRUE(box("musicOptionCheck")->isChecked());
             EXPECT_FALSE(box("fullScreenOptionCheck")->isChecked());
             EXPECT_TRUE(box("showTooltipCheckBox")->isChecked());
             EXPECT_EQ(screen->getTextItem("VersionText", false)->getString(), "Version 1.0 ");
         }},
        {"sound off", click("soundOptionCheck"),
         [&] {
             // Turning sound off mutes only the sound group; the music group stays at 1 until its
             // own box is clicked.
             EXPECT_FALSE(options->getSoundEnabled());
             EXPECT_FALSE(saved()->getSoundEnabled());
             EXPECT_EQ(groupVolume(VelmarisApp::kSoundGroup), 0.0f);
             EXPECT_EQ(groupVolume(VelmarisApp::kMusicGroup), 1.0f);
         }},
        {"music off", click("musicOptionCheck"),
         [&] {
             EXPECT_FALSE(saved()->getMusicEnabled());
             EXPECT_EQ(groupVolume(VelmarisApp::kMusicGroup), 0.0f);
         }},
        {"full screen", click("fullScreenOptionCheck"),
         [&] {
             // The click reaches both the display and the stored options.
             EXPECT_TRUE(engine.fullScreen);
             EXPECT_TRUE(saved()->getFullScreen());
         }},
        {"the display refuses the window",
         [&] {
             // With the mode held, setFullScreen does nothing, so the display stays full screen;
             // the box must show that again and the stored value stays true.
             engine.modeHeld = true;
             click("fullScreenOptionCheck")();
         },
         [&] {
             EXPECT_TRUE(engine.fullScreen);
             EXPECT_TRUE(box("fullScreenOptionCheck")->isChecked());
             EXPECT_TRUE(saved()->getFullScreen());
         }},
        {"custom cursor", click("customCursorOptionCheck"), [&] { EXPECT_TRUE(saved()->getUseCustomCursor()); }},
        {"timer text", click("timerTextOptionCheck"), [&] { EXPECT_TRUE(saved()->getShowTimerText()); }},
        {"tooltips off", click("showTooltipCheckBox"), [&] { EXPECT_FALSE(user->showTooltips); }},
        {"tooltips again from the start",
         [&] {
             // Two seen tips, with tooltips turned off by the step before; the reset must clear
             // the list and turn tooltips back on.
             user->seenTooltips = {"intro", "coins"};
             screen->fireAction("resettooltips");
         },
         [&] {
             EXPECT_TRUE(user->seenTooltips.empty());
             EXPECT_TRUE(user->showTooltips);
             EXPECT_TRUE(box("showTooltipCheckBox")->isChecked());
             EXPECT_TRUE(user->shouldShowTooltip("intro"));
         }},
        {"credits twice, closed once",
         [&] {
             // Fired twice; a single "ok" followed by one update must still leave the credits
             // hidden.
             screen->fireAction("credits");
             screen->fireAction("credits");
         },
         [&] {
             VelmarisJournal* const credits = app->getCreditsJournal();
             ASSERT_NE(credits, nullptr);
             EXPECT_TRUE(app->isScreenShown(credits));
             credits->fireAction("ok");
             // The update is what lets the close take effect; the check comes after it.
             app->update(nullptr);
             EXPECT_FALSE(app->isScreenShown(credits));
         }},
    };
    // SCOPED_TRACE adds the step's name to every failure inside it.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        step.check();
    }
    // A user change shows the new user's switch.
    user->showTooltips = false;
    user->persist();
    app->setUser("Moss");
    EXPECT_TRUE(box("showTooltipCheckBox")->isChecked());
}

// "Reset tips" answers in words, also when the tips were on already and no box changes; the words stay until the
// dialog is opened again, and switching the tips off takes them back.
TEST_F(OptionScreenTest, ResettingTheTipsSaysSoUntilTheDialogOpensAgain) {
    start(true);
    const auto said = [this] {
        const engine::Component* const words = screen->getComponent("tipsResetText", false);
        // True when the text exists and its visible flag is not suppressed.
        return words && (words->suppressedFlags & engine::kFlagVisible) == 0;
    };
    EXPECT_FALSE(said());
    // Tips are already on here, so no box changes, yet the words must appear.
    screen->fireAction("resettooltips");
    EXPECT_TRUE(said());
    // Opened again, as the title's and the game's menus do: refreshed before it is pushed.
    screen->refresh();
    EXPECT_FALSE(said());
    // The words are shown again, then unticking the tips box must hide them.
    screen->fireAction("resettooltips");
    box("showTooltipCheckBox")->click();
    EXPECT_FALSE(app->getUserData()->showTooltips);
    EXPECT_FALSE(said());
}

// The full-screen group is offered only where the window can be had; without a sound device both sound boxes are
// dimmed, unticked and out of reach, and the stored settings stay as they were.
TEST_F(OptionScreenTest, TheFullScreenGroupAndTheSoundBoxesShowWhatCanBeHad) {
    // Set before start so that the dialog's first opening already hides the group.
    engine.windowedUnavailable = true;
    start(false);
    engine::Component* const group = screen->getComponent("fullscreenOptionGrp", false);
    ASSERT_NE(group, nullptr);
    // A suppressed visible flag means the group is hidden.
    EXPECT_NE(group->suppressedFlags & engine::kFlagVisible, 0u);
    for (const char* name : {"soundOptionCheck", "musicOptionCheck"}) {
        SCOPED_TRACE(name);
        CheckBox* const dimmed = box(name);
        ASSERT_NE(dimmed, nullptr);
        EXPECT_FALSE(dimmed->isChecked());
        // Dimmed to 0.8 opacity, with the interactive flag suppressed so that clicks do not reach
        // the box.
        EXPECT_FLOAT_EQ(dimmed->getOpacity(), 0.8f);
        EXPECT_NE(dimmed->suppressedFlags & engine::kFlagInteractive, 0u);
    }
    // Only the boxes change; the stored options still have sound and music enabled.
    EXPECT_TRUE(app->getOptions()->getSoundEnabled());
    EXPECT_TRUE(app->getOptions()->getMusicEnabled());

    // Opening the dialog again checks again: the same group object is shown once the window can be
    // had.
    engine.windowedUnavailable = false;
    app->onTitleButton("optionsmenu");
    EXPECT_EQ(group->suppressedFlags & engine::kFlagVisible, 0u);
}

// A shell screen whose layout is not there stops the start with the screen's key and the file, rather than let the
// title open an empty screen that nothing closes.
struct MissingLayoutCase {
    const char* key;
    // A pointer to the VelmarisAppClass field that the case points at the absent file.
    std::string VelmarisAppClass::*layout;
};

// Makes gtest print a case by its key.
void PrintTo(const MissingLayoutCase& c, std::ostream* os) {
    *os << c.key;
}

class MissingShellLayoutTest : public OptionScreenTest, public testing::WithParamInterface<MissingLayoutCase> {};

TEST_P(MissingShellLayoutTest, StopsTheStartNamingTheScreenAndTheFile) {
    const testsupport::ErrorCapture capture;
    (*appClass).*(GetParam().layout) = "layouts/absent.xml";
    std::string error;
    // If nothing is thrown, error stays empty and the find below fails, printing the empty
    // message.
    try {
        start(false);
    } catch (const engine::Exception& e) {
        error = e.what();
    }
    // For optionsmenulayout the message must contain: APPLICATION "std", KEY "optionsmenulayout":
    // COULD NOT LOAD THE LAYOUT "layouts/absent.xml". The "std" comes from appClass->name.
    EXPECT_NE(error.find(std::string("APPLICATION \"std\", KEY \"") + GetParam().key +
                         "\": COULD NOT LOAD THE LAYOUT \"layouts/absent.xml\""),
              std::string::npos)
        << error;
}

// One case for each of the seven shell layouts the fixture sets.
const MissingLayoutCase kMissingLayouts[] = {
    {"windowoverlayout", &VelmarisAppClass::windowOverlayLayout},
    {"mainmenulayout", &VelmarisAppClass::mainMenuLayout},
    {"userselectlayout", &VelmarisAppClass::userSelectLayout},
    {"userdeletelayout", &VelmarisAppClass::userDeleteLayout},
    {"userentrylayout", &VelmarisAppClass::userEntryLayout},
    {"optionsmenulayout", &VelmarisAppClass::optionsMenuLayout},
    {"quitconfirmdialog", &VelmarisAppClass::quitConfirmDialog},
};

// Each instance is named by its key, so a failure shows which screen it was.
INSTANTIATE_TEST_SUITE_P(Keys, MissingShellLayoutTest, testing::ValuesIn(kMissingLayouts),
                         [](const testing::TestParamInfo<MissingLayoutCase>& info) {
                             return std::string(info.param.key);
                         });

// A score enters the table of its kind rounded up to tens; one with no multiple of ten above it that an int holds
// (the game caps its score at the largest int) enters as it is.
TEST_F(OptionScreenTest, AnEnteredScoreGoesToTheTableOfItsKindRoundedUpToTens) {
    start(true);
    struct Case {
        int score;
        bool untimed;
        int entered;
    };
    // 1231 enters as 1240 and 1230 stays 1230; -7 enters as -7; 2147483639 enters as 2147483640,
    // the largest multiple of ten an int holds.
    for (const Case& c :
         {Case{1231, true, 1240}, Case{1230, false, 1230}, Case{-7, true, -7}, Case{2147483639, false, 2147483640},
          Case{2147483641, true, INT_MAX}, Case{INT_MAX, false, INT_MAX}}) {
        SCOPED_TRACE(c.score);
        // The user name is built from the score, so each case's entry can be told apart from the
        // others.
        const std::string user = "player" + std::to_string(c.score);
        app->addHighScore(user, c.score, c.untimed);
        const HighScoreScreen::Table& table =
            (c.untimed ? app->getUntimedHighScores() : app->getTimedHighScores())->getTable();
        // Each table maps a score to its list of users, and the case's user must be at the front
        // of the list for the rounded score.
        const auto entry = table.find(c.entered);
        ASSERT_NE(entry, table.end());
        EXPECT_EQ(entry->second.front(), user);
        // The user must be missing from every score list in the table of the other kind.
        for (const auto& [score, users] :
             (c.untimed ? app->getTimedHighScores() : app->getUntimedHighScores())->getTable()) {
            EXPECT_EQ(std::find(users.begin(), users.end(), user), users.end()) << "also in the other table";
        }
    }
}

} // namespace
