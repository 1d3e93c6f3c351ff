// The story game's run: the fixture story read into an engine on a real key store, and the stand-in levels.
#include "tests/game/progression/StoryGameFixture.h"

#include "data/ClassNameOf.h"
#include "data/DataAccess.h"
#include "data/InstanceFactoryRegistry.h"
#include "data/classes/BonusLevelClasses.h"
#include "data/classes/LevelClasses.h"
#include "engine/UpdateContext.h"
#include "game/bonus/IBonusGameLevel.h"
#include "game/level/VelmarisScoringEvent.h"
#include "game/progression/BuildingCompRegistry.h"
#include "game/progression/GameStats.h"
#include "game/progression/GameStatsScreen.h"
#include "game/progression/VelmarisBuilding.h"
#include "game/progression/VelmarisChapter.h"
#include "game/progression/VelmarisGameMgr.h"
#include "game/progression/VelmarisJournal.h"
#include "game/progression/VelmarisMap.h"
#include "tests/data/DataTestSupport.h"
#include "tests/game/progression/MapFixture.h"
#include "tests/support/HeadlessRender.h"
#include "tests/support/game/FakeGameLevel.h"
#include "tests/tools/PixelFont.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <tuple>

namespace storytest {

namespace {

const std::string kRoot = QUILLAMOOR_FIXTURES "/progression/storygame";

// Opens the key store at the path; a failed open records a non-fatal test failure with the store's
// error text and still returns the result's store pointer, so construction carries on and later
// checks report what went wrong.
std::shared_ptr<plat::KeyStore> openStoryStore(const std::string& path) {
    plat::KeyStore::OpenResult opened = plat::KeyStore::open(path);
    if (!opened.store) {
        ADD_FAILURE() << opened.error;
    }
    return opened.store;
}

// A level as the chapter runs it, without a board: each click earns kCoinsPerClick coins into the game's score and
// the "coins" statistics, throws one coin onto the HUD's scale (when the game has a HUD) and moves the building's
// progress; once the coins reach the level's "coinstocomplete" it is won at the highest rank of its tier whose cost
// they reached, and reports that rank's world points. A right click loses it, offering a continue.
class ClickLevel : public testsupport::FakeGameLevel, public VelmarisClassInstance<GameLevelClass> {
public:
    explicit ClickLevel(GameLevelClass* levelClass) : VelmarisClassInstance<GameLevelClass>(levelClass) {
        fadeLevel = 1.0f;
    }
    // Factory registered under the level class's name: an instance is made only when the data
    // class really is a GameLevelClass, and any other class yields null.
    static AbstractClassInstance* create(IBaseDataClass& dataClass, engine::PersistKey*) {
        auto* const levelClass = dynamic_cast<GameLevelClass*>(&dataClass);
        return levelClass ? new ClickLevel(levelClass) : nullptr;
    }

    // The tier is set on the host before its ranks are read into m_ranks, and the building
    // sequence starts only after both.
    void start(ILevelHost* levelHost) override {
        host = levelHost;
        host->setBuildingTier(getDataClass()->buildingTierName);
        host->getTierRanks(m_ranks);
        host->startBuildingSequence();
    }
    // Once the level is decided, further clicks change nothing; button 1 ends it as a loss without
    // touching the coins or the score.
    void onMouseDown(const engine::Vector2<int>&, int button) override {
        if (done) {
            return;
        }
        if (button == 1) {
            done = true;
            won = false;
            return;
        }
        m_coins += StoryRun::kCoinsPerClick;
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        game->addScore(StoryRun::kCoinsPerClick);
        game->throwCoin("coin", 1, engine::Vector2<float>(400.0f, 300.0f), 1.0f, std::string());
        game->addStat("coins", static_cast<float>(StoryRun::kCoinsPerClick));
        // The goal is at least 1, so the progress division never divides by zero; with a goal of
        // 30 the clicks give progress 1/3, 2/3 and then 1, and only the third click goes on to
        // choose a rank.
        const int goal = std::max(1, getDataClass()->coinsToComplete);
        host->setBuildProgress(std::min(1.0f, static_cast<float>(m_coins) / static_cast<float>(goal)));
        if (m_coins < goal) {
            return;
        }
        // A rank's cost is its own value unless the buildingCosts entry for true names that rank,
        // in which case that cost wins; the chosen rank is the dearest one the coins cover, and a
        // later rank in set order wins a tie, e.g. costs 20 and 40 with 30 coins pick the 20.
        const auto costs = getDataClass()->buildingCosts.find(true);
        for (const BuildingTierRank& rank : m_ranks) {
            int cost = rank.value;
            if (costs != getDataClass()->buildingCosts.end() && costs->second.count(rank.rankName)) {
                cost = costs->second.at(rank.rankName);
            }
            if (cost <= m_coins && cost >= m_reachedCost) {
                m_reached = rank;
                m_reachedCost = cost;
            }
        }
        host->setBuildingRank(m_reached.rankName);
        done = true;
        won = true;
    }
    // pointsName is the tier only when a rank was reached; with no rank name both it and rank come
    // back empty.
    void copyBuildingTierName(std::string& tier, std::string& rank, std::string& pointsName, int& points) override {
        tier = getDataClass()->buildingTierName;
        rank = m_reached.rankName;
        pointsName = m_reached.rankName.empty() ? std::string() : tier;
        points = m_reached.worldPoints;
    }

private:
    // The current tier's ranks, filled by the host in start.
    std::set<BuildingTierRank> m_ranks;
    // The best rank reached so far and its cost, which the next comparison has to beat or match.
    BuildingTierRank m_reached;
    int m_reachedCost = 0;
    // Coins earned by this level's clicks; the game's score and the coins statistic get the same
    // amounts.
    int m_coins = 0;
};

// A bonus level won by its first click; it names the building's statue tier.
class ClickBonusLevel : public testsupport::FakeGameLevel,
                        public IBonusGameLevel,
                        public VelmarisClassInstance<BonusLevelClass> {
public:
    explicit ClickBonusLevel(BonusLevelClass* levelClass) : VelmarisClassInstance<BonusLevelClass>(levelClass) {
        normal = false;
        fadeLevel = 1.0f;
    }
    static AbstractClassInstance* create(IBaseDataClass& dataClass, engine::PersistKey*) {
        auto* const levelClass = dynamic_cast<BonusLevelClass*>(&dataClass);
        return levelClass ? new ClickBonusLevel(levelClass) : nullptr;
    }
    void start(ILevelHost* levelHost) override {
        host = levelHost;
        host->setBuildingTier(getDataClass()->buildingTier);
        host->setBuildingRank(std::string());
    }
    void onMouseDown(const engine::Vector2<int>&, int) override {
        done = true;
        won = true;
    }
    IBonusGameLevel* asBonusLevel() override { return this; }
    IGameLevel* asGameLevel() override { return this; }
    std::string getPotAttach() override { return std::string(); }
    std::string getClickedTextAttach() override { return std::string(); }
    std::string getPotFx() override { return std::string(); }
    std::string getNastyPotFx() override { return std::string(); }
    void fireClickScoreEvent(const engine::Vector2<float>&) override {}
    bool isInClickBounds(const engine::Vector2<float>&) override { return true; }
    bool countsMoney() override { return false; }
};

// Builds the story scene class with ten empty layers, registering each layer in the map and in
// layerOrder in the listed order; the caller holds the returned class in a Ref.
VelmarisSceneClass* storySceneClass() {
    auto* const sceneClass = new VelmarisSceneClass();
    sceneClass->name = "storyscene";
    for (const char* layer :
         {"skybg", "background", "map", "underfx", "main", "splats", "fx", "underhud", "hud", "journal"}) {
        sceneClass->layers[layer] = new VelmarisSceneLayerClass();
        sceneClass->layerOrder.push_back(layer);
    }
    return sceneClass;
}

// Each picture needs both a file entry and a pixel image under the same name: a blank surface of
// the given size filled with the colour.
void addPicture(testsupport::PixelTestEngine& engine, const std::string& name, int width, int height,
                const engine::Color& colour) {
    engine.addFile(name, "png");
    engine.addPixelImage(name, testsupport::blankSurface(width, height, colour).get());
}

} // namespace

// The store is opened while the base engine is built, and the data folder is kept for
// getDataFolder so that every run given the same folder uses it.
StoryEngine::StoryEngine(const std::string& storePath, std::string dataFolder)
    : StoreShellEngine(openStoryStore(storePath)), m_folder(std::move(dataFolder)) {}

// The scene is built from sceneClass, which the header declares first, so the class exists before
// the scene is made.
StoryRun::StoryRun(const std::string& storePath, const std::string& dataFolder, const char* storyChanges)
    : engine(storePath, dataFolder), sceneClass(storySceneClass()), scene(new VelmarisScene(sceneClass.get())) {
    engine.setLooseFiles(true);
    progressiontest::loadMapWorld(engine, *theme, *classes);
    datatest::addFolder(engine, kRoot);
    for (const auto& [name, width, height, colour] :
         {std::tuple<const char*, int, int, engine::Color>{"art/sky.png", 800, 600,
                                                           engine::Color(0.5f, 0.7f, 0.9f, 1.0f)},
          {"art/stones.png", 160, 80, engine::Color(0.6f, 0.6f, 0.65f, 1.0f)},
          {"art/flag.png", 20, 40, engine::Color(0.9f, 0.8f, 0.1f, 1.0f)},
          {"art/spire.png", 100, 200, engine::Color(0.7f, 0.25f, 0.2f, 1.0f)},
          {"art/plinth.png", 40, 40, engine::Color(0.45f, 0.45f, 0.5f, 1.0f)}}) {
        addPicture(engine, name, width, height, colour);
    }
    // The journal's paper: a page is as high as it.
    theme->addSurface("page", testsupport::blankSurface(200, 120, engine::Color(0.9f, 0.85f, 0.7f, 1.0f)).get());
    // Each layout the mode, game and chapter may push exists as an empty screen, so pushing one
    // finds a file.
    for (const char* layout :
         {VelmarisGameMgr::kGameOverLayout, VelmarisGameMgr::kGameOverNoHighScoreLayout, GameMode::kAskNewGameLayout,
          VelmarisChapter::kAskContinueLayout, VelmarisChapter::kAskContinueNoHighScoreLayout,
          VelmarisChapter::kHeroModeUnlockedLayout, VelmarisChapter::kSkyLayout}) {
        engine.addFile(layout, "<screen/>");
    }
    font = toolstest::pixelFont(engine, toolstest::pixelGlyphs("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"), 64, true);
    engine.fontCache.insert("pixel", font.get());
    // Factories are registered before the story is read and the data set is pushed, and the two
    // level classes get this file's click levels in place of boards.
    VelmarisGameMgr::registerFactory();
    GameMode::registerFactory();
    VelmarisChapter::registerFactory();
    VelmarisBuilding::registerFactory();
    VelmarisMap::registerFactory();
    VelmarisJournal::registerFactory();
    GameStats::registerFactory();
    GameStatsScreen::registerFactory();
    VelmarisScoringEvent::registerFactory();
    InstanceFactoryRegistry::instance().registerFactory(classNameOf<GameLevelClass>(), &ClickLevel::create);
    InstanceFactoryRegistry::instance().registerFactory(classNameOf<BonusLevelClass>(), &ClickBonusLevel::create);
    // readDataFile returns error text, empty on success; the optional changes file is read second,
    // so its items replace those of the same names.
    EXPECT_EQ(datatest::readDataFile("config/story.xml", classes.get()), "");
    if (storyChanges != nullptr) {
        EXPECT_EQ(datatest::readDataFile(storyChanges, classes.get()), "");
    }
    // Pushing the data set makes the story's classes reachable through getDataClass, which tests
    // use right after construction.
    DataAccess::instance()->pushDataSet(classes.get(), "");
    app = std::make_unique<testsupport::FakeVelmarisApp>(theme.get(), scene.get());
    // The menu stacks' part: a pushed screen shows and is updated with every frame from then on.
    app->onPush = [this](GenericScreen* screen, bool, bool, bool) {
        if (std::find(pushed.begin(), pushed.end(), screen) == pushed.end()) {
            pushed.emplace_back(screen);
        }
        host.shownScreens.insert(screen);
        screen->show();
        return true;
    };
    host.slideFrames = 0;
    host.onTitle = [this](bool) { events.push_back("title"); };
    // The user's persist key becomes the user root, so restoreInstance in startMode and the saves
    // of the game read and write under it.
    userKey = engine.openAppPersistKey();
    DataAccess::instance()->setPersistRoot(DataAccess::kUserRoot, userKey.get());
}

// The run's references to the mode and the pushed screens are dropped first, then the scene's
// children; the user root is detached before the DataAccess singleton is reset, so the next run in
// the process gets a fresh one.
StoryRun::~StoryRun() {
    mode = nullptr;
    pushed.clear();
    scene->removeAllChildren();
    DataAccess::instance()->setPersistRoot(DataAccess::kUserRoot, nullptr);
    DataAccess::resetInstance();
}

void StoryRun::startStory() {
    startMode("storymode", "story");
}

void StoryRun::startHero() {
    startMode("heromode", "hero");
}

void StoryRun::startMode(const char* instance, const char* modeClass) {
    // ASSERT_TRUE returns from this function when restoring fails, so no event connection is made
    // and the mode never starts.
    mode = restoreInstance<GameMode, GameModeClass>(instance, modeClass, DataAccess::kUserRoot);
    ASSERT_TRUE(mode);
    mode->eventSignal.connect(this, &StoryRun::record);
    mode->start();
}

// The table keeps three entries under the user key's child "highscorescreen:untimed"; each score
// the host reports is added with the host's user name.
void StoryRun::keepHighScores() {
    engine.addFile("layouts/scores.xml", "<screen/>");
    highScoreClass.layout = "layouts/scores.xml";
    highScoreClass.maxEntries = 3;
    const engine::Ref<engine::PersistKey> key(engine.openChildPersistKey(userKey.get(), "highscorescreen:untimed"));
    highScores = new HighScoreScreen(&highScoreClass, key.get());
    host.onHighScore = [this](int score) { highScores->addScore(score, host.userName); };
}

// When play is set it runs in place of the mode's update; pushed is copied before the loop so a
// screen pushed during an update does not disturb the iteration and is first updated on the next
// frame.
void StoryRun::frame() {
    host.tick();
    if (play) {
        play(0.1f);
    } else if (mode) {
        mode->update(0.1f);
    }
    engine::UpdateContext ctx;
    ctx.dt = 0.1f;
    for (const engine::Ref<GenericScreen>& screen : std::vector<engine::Ref<GenericScreen>>(pushed)) {
        screen->update(&ctx);
    }
    scene->update(&ctx);
}

// done is checked before each frame and once more after the last, so with the default limit of 600
// at most 600 frames run, 60 s of game time.
bool StoryRun::runUntil(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit; ++i) {
        if (done()) {
            return true;
        }
        frame();
    }
    return done();
}

VelmarisGameMgr* StoryRun::game() {
    return mode ? mode->getGame() : nullptr;
}

// Null when there is no game or its chapter is not a VelmarisChapter.
VelmarisChapter* StoryRun::chapter() {
    VelmarisGameMgr* const running = game();
    return running ? dynamic_cast<VelmarisChapter*>(running->getChapter()) : nullptr;
}

std::string StoryRun::chapterState() {
    VelmarisChapter* const current = chapter();
    // Empty when there is no chapter or it has no state.
    return current && current->getState() ? current->getState()->getName() : std::string();
}

std::string StoryRun::gameState() {
    VelmarisGameMgr* const running = game();
    return running && running->getState() ? running->getState()->getName() : std::string();
}

// A click at the centre of the 800 by 600 scene; the game must exist.
void StoryRun::click() {
    game()->onMouseDown(engine::Vector2<int>(400, 300));
}

// Waits for level play, then clicks with a frame after each, at most 50 times; a 30-coin level
// needs three clicks. True once the chapter has left LevelPlay, false if it never reached it or
// stayed in it.
bool StoryRun::winLevel() {
    if (!runUntil([this] { return chapterState() == "LevelPlay"; })) {
        return false;
    }
    for (int i = 0; i < 50 && chapterState() == "LevelPlay"; ++i) {
        click();
        frame();
    }
    return chapterState() != "LevelPlay";
}

std::string StoryRun::bestPictureFolder() {
    // Empty when there is no mode or the mode has no best buildings registry.
    BuildingCompRegistry* const best = mode ? mode->getBestBuildings() : nullptr;
    return best ? best->getFolder() : std::string();
}

} // namespace storytest
