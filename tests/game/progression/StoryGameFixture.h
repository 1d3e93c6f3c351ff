// One run of the story game on the fixture story of tests/fixtures/progression/storygame: a real key store and data
// folder of the test's choosing, the game mode, the running game, its chapters, the building, the map and the journal
// made through the data system, the application as recording fakes with a scene, and levels that stand in for boards
// and are won by clicks.
#pragma once

#include "data/DataSet.h"
#include "engine/Font.h"
#include "engine/PersistKey.h"
#include "engine/Ref.h"
#include "game/progression/GameMode.h"
#include "tests/game/progression/ProgressionTestSupport.h"
#include "tests/game/shell/ShellTestEngine.h"
#include "tests/support/FakeVelmarisApp.h"
#include "tests/support/game/FakeGameAppServices.h"
#include "tests/support/game/FakeGameFrameHost.h"
#include "tools/GenericScreen.h"
#include "tools/HighScoreScreen.h"
#include "tools/Theme.h"
#include "tools/VelmarisScene.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class VelmarisChapter;
class VelmarisGameMgr;

namespace storytest {

// The store's keys, with the user's data folder fixed, so that runs of the program share it.
class StoryEngine : public shelltest::StoreShellEngine {
public:
    StoryEngine(const std::string& storePath, std::string dataFolder);
    std::string getDataFolder() override { return m_folder; }

private:
    std::string m_folder;
};

class StoryRun : public sigslot::HasSlots {
public:
    // Coins a click on a level earns.
    static constexpr int kCoinsPerClick = 10;

    // A story file given is read after the fixture story, its items taking the place of those of the same names.
    StoryRun(const std::string& storePath, const std::string& dataFolder, const char* storyChanges = nullptr);
    ~StoryRun() override;
    StoryRun(const StoryRun&) = delete;
    StoryRun& operator=(const StoryRun&) = delete;

    // The title's story button: the mode is restored and started.
    void startStory();
    // The title's hero button.
    void startHero();
    // Scores the game enters go into a real untimed table kept in the store, as the application keeps them.
    void keepHighScores();
    // One frame of 0.1 s: the camera, the mode with its game (or whatever play runs instead), then the screens it
    // pushed and the scene's.
    void frame();
    // Frames until done answers true, at most limit; false when it never does.
    bool runUntil(const std::function<bool()>& done, int limit = 600);
    // The chapter's state by name, or empty.
    std::string chapterState();
    std::string gameState();
    // A click on the board while a level plays.
    void click();
    // Clicks, a frame apart, until the level in play is won.
    bool winLevel();

    VelmarisGameMgr* game();
    VelmarisChapter* chapter();
    // The picture folder of the mode's best buildings.
    std::string bestPictureFolder();

    StoryEngine engine;
    progressiontest::CurrentUser user{"Alice"};
    engine::Ref<DataSet> classes{new DataSet("story", 0)};
    engine::Ref<Theme> theme{new Theme()};
    engine::Ref<engine::Font> font;
    engine::Ref<VelmarisSceneClass> sceneClass;
    engine::Ref<VelmarisScene> scene;
    std::unique_ptr<testsupport::FakeVelmarisApp> app;
    testsupport::FakeGameAppServices services;
    testsupport::FakeGameFrameHost host;
    engine::Ref<engine::PersistKey> userKey;
    engine::Ref<GameMode> mode;
    HighScoreScreenClass highScoreClass;
    engine::Ref<HighScoreScreen> highScores;
    std::vector<engine::Ref<GenericScreen>> pushed;
    // What a frame runs of the game in place of the mode's own update: the application's play state, say.
    std::function<void(float)> play;
    // The mode's, the game's and the chapters' events in order.
    std::vector<std::string> events;
    bool sawEvent(const std::string& event) const {
        return std::find(events.begin(), events.end(), event) != events.end();
    }

private:
    void record(const std::string& event) { events.push_back(event); }
    void startMode(const char* instance, const char* modeClass);
};

} // namespace storytest
