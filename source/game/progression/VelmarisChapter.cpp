// VelmarisChapter: construction from its key, the level progression and its resume, the persisted progress, the
// buffered world points, the level it creates and hosts, and what the running game asks of it.
#include "game/progression/VelmarisChapter.h"

#include "data/ClassNameOf.h"
#include "data/DataAccess.h"
#include "data/DataSet.h"
#include "data/ErrorSuppressionStack.h"
#include "data/InstanceFactoryRegistry.h"
#include "data/classes/BonusLevelClasses.h"
#include "data/classes/LevelClasses.h"
#include "engine/Container.h"
#include "engine/DrawContext.h"
#include "engine/Engine.h"
#include "engine/ErrorReport.h"
#include "engine/Image.h"
#include "engine/PersistKey.h"
#include "engine/PersistSave.h"
#include "engine/Surface.h"
#include "game/IGameAppServices.h"
#include "game/bonus/IBonusGameLevel.h"
#include "game/level/IGameLevel.h"
#include "game/progression/BuildingCompRegistry.h"
#include "game/progression/GameStats.h"
#include "game/progression/IGameMode.h"
#include "game/progression/VelmarisBuilding.h"
#include "game/progression/VelmarisGameMgr.h"
#include "game/progression/VelmarisMap.h"
#include "game/progression/WorldPointRegistry.h"
#include "tools/GenericScreen.h"
#include "tools/IVelmarisApp.h"
#include "tools/LayoutSource.h"
#include "tools/RequiredLayouts.h"
#include "tools/ScenePlaces.h"
#include "tools/VelmarisScene.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The key path below the running game's root: name itself when it already starts with the type's name.
std::string keyPathOf(const std::string& typeName, const std::string& name) {
    // Only a prefix match is tested: with type name GameStats, the name Ch2 becomes GameStats:Ch2,
    // while GameStatsCh2 stays as it is.
    return name.compare(0, typeName.size(), typeName) == 0 ? name : typeName + ":" + name;
}

// Lowers only the ASCII letters A to Z; other bytes pass through unchanged.
std::string lowerCase(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

} // namespace

// Order matters. Progress and statistics are read from the key, the resume entry is found from the
// stored level name, and everything is written back. Only then does the machine enter its first
// state.
VelmarisChapter::VelmarisChapter(VelmarisChapterClass* chapterClass, engine::PersistKey* key)
    : VelmarisPersistedClassInstance<VelmarisChapterClass>(chapterClass, key), m_node(new engine::Container()) {
    m_node->setName("Chapter " + chapterClass->name);
    restore();
    restoreStats();
    // Sets m_currentEntry and m_bonusCounter only; m_progress.currentLevel keeps the stored name.
    findResumeLevel(m_progress.currentLevel);
    persistAll();
    // The freshly written values are read back.
    restoreStats();
    setState(&initialChapterState);
}

// Teardown order: stop the loading threads; drop the current state, the level and the building;
// detach the chapter's node; then remove the chapter's data sets by name.
VelmarisChapter::~VelmarisChapter() {
    // A data set still loading when the chapter goes (the window closed during the intro) leaves no thread behind.
    for (LoadingState* loading : {static_cast<LoadingState*>(&loadingChapterPreDataState),
                                  static_cast<LoadingState*>(&loadingChapterDataState)}) {
        if (loading->loader) {
            loading->loader->stopAndWait();
            loading->loader = nullptr;
        }
    }
    m_machine.current = nullptr;
    m_level = nullptr;
    if (m_building) {
        m_building->removeFromScene();
        m_building = nullptr;
    }
    if (m_node) {
        if (engine::Container* parent = m_node->getParent()) {
            parent->removeChild(m_node.get());
        }
    }
    // peekInstance may answer null, in which case the data sets are left as they are; empty set
    // names are skipped.
    if (DataAccess* access = DataAccess::peekInstance()) {
        for (const std::string* name : {&getDataClass()->chapterDataSet, &getDataClass()->chapterPreDataSet}) {
            if (!name->empty()) {
                access->removeDataSetByName(*name);
            }
        }
    }
}

// Answers null for a data class that is not a chapter class, so no instance is made for it.
AbstractClassInstance* VelmarisChapter::create(IBaseDataClass& dataClass, engine::PersistKey* key) {
    auto* const chapterClass = dynamic_cast<VelmarisChapterClass*>(&dataClass);
    return chapterClass ? new VelmarisChapter(chapterClass, key) : nullptr;
}

void VelmarisChapter::registerFactory() {
    InstanceFactoryRegistry::instance().registerFactory(classNameOf<VelmarisChapterClass>(), &VelmarisChapter::create);
    // The chapter is the one maker of buildings.
    VelmarisBuilding::registerFactory();
}

// A null state is not logged but is still handed to the machine.
void VelmarisChapter::setState(ChapterState* state) {
    if (state) {
        logEvent(std::string("chapter ") + state->getName());
    }
    m_machine.setState(state);
}

// ---- Progress --------------------------------------------------------------------------------------------------

void VelmarisChapter::restore() {
    // Defaults come from the data: the first progression entry as current level (empty for an
    // empty list) and an empty building key name. The buffered points are cleared first, so a key
    // without the map leaves none.
    const std::vector<std::string>& entries = getDataClass()->levelProgression;
    const std::string first = entries.empty() ? std::string() : entries.front();
    engine::PersistKey* const key = getPersistKey();
    m_progress.currentLevel = key ? key->getString("currentlevel", first) : first;
    m_progress.buildingKeyName = key ? key->getString("buildingpersist", "") : std::string();
    m_progress.bufferedWorldPoints.clear();
    if (key) {
        key->readIntMap("bufferedwps", m_progress.bufferedWorldPoints);
    }
}

// Writes nothing without a key. The verify digest is updated after the three values and before the
// commit.
void VelmarisChapter::persist() {
    engine::PersistKey* const key = getPersistKey();
    if (!key) {
        return;
    }
    engine::PersistSave save(key);
    key->setString("buildingpersist", m_progress.buildingKeyName);
    key->setString("currentlevel", m_progress.currentLevel);
    key->writeIntMap("bufferedwps", m_progress.bufferedWorldPoints);
    key->updateVerifyDigest();
    save.commit();
}

// The chapter's save wraps the game's saveAll, the chapter's own values, its statistics and the
// game's statistics, and commits after all of them are written.
void VelmarisChapter::persistAll() {
    VelmarisGameMgr* const game = VelmarisGameMgr::get();
    engine::PersistSave save(getPersistKey());
    if (game) {
        game->saveAll();
    }
    persist();
    if (m_stats) {
        m_stats->persist();
    }
    if (game && game->getGameStats()) {
        game->getGameStats()->persist();
    }
    save.commit();
}

// Replaces m_stats with an instance read from the game root under the chapter's name.
void VelmarisChapter::restoreStats() {
    m_stats = restoreInstance<GameStats, GameStatsClass>(getName(), "std", DataAccess::kGameRoot);
}

// The stored name is lowered, and a bonus name carries how many earlier bonus entries to pass.
// Take entries a, B, b, B, c, where B is kBonusEntry: the name B/1 passes the first B (counter 1,
// bonusLeft 0) and stops on the second (counter 2, bonusLeft -1), at index 3.
void VelmarisChapter::findResumeLevel(const std::string& storedName) {
    const std::vector<std::string>& entries = getDataClass()->levelProgression;
    std::string wanted = lowerCase(storedName);
    int bonusLeft = 0;
    if (wanted.rfind(kBonusEntry, 0) == 0) {
        const std::size_t slash = wanted.find('/');
        // No slash, or text atoi cannot read, gives 0, which selects the first bonus entry.
        bonusLeft = slash == std::string::npos ? 0 : std::atoi(wanted.c_str() + slash + 1);
        wanted = kBonusEntry;
    }
    m_bonusCounter = 0;
    m_currentEntry = 0;
    for (; m_currentEntry < entries.size(); ++m_currentEntry) {
        const std::string& entry = entries[m_currentEntry];
        if (entry == kBonusEntry) {
            ++m_bonusCounter;
        }
        if (entry == wanted && (entry != kBonusEntry || --bonusLeft < 0)) {
            break;
        }
    }
    // An unknown name starts the chapter over; a stored end stays past the last entry.
    if (m_currentEntry == entries.size() && storedName != kEnd) {
        m_currentEntry = 0;
        m_bonusCounter = 0;
    }
}

// Also true for an empty progression, which therefore reads as finished.
bool VelmarisChapter::isPastLastEntry() const {
    return m_currentEntry >= getDataClass()->levelProgression.size();
}

// Records the entry being left, moves on and names the new one. A bonus entry is named
// kBonusEntry/n, where n is the bonus counter, which then increases. From entries a, B, b, B at a,
// the new name is B/0 and the counter becomes 1; findResumeLevel on B/0 lands on the same entry
// with the same counter.
void VelmarisChapter::advanceLevel() {
    const std::vector<std::string>& entries = getDataClass()->levelProgression;
    // Already past the end: only the name is set to kEnd, and no entry is recorded.
    if (isPastLastEntry()) {
        m_progress.currentLevel = kEnd;
        return;
    }
    if (IGameAppServices* services = IGameAppServices::getInstance()) {
        services->setLastLevelEntry(entries[m_currentEntry]);
    }
    ++m_currentEntry;
    if (isPastLastEntry()) {
        m_progress.currentLevel = kEnd;
    } else if (entries[m_currentEntry] != kBonusEntry) {
        m_progress.currentLevel = entries[m_currentEntry];
    } else {
        m_progress.currentLevel = std::string(kBonusEntry) + "/" + std::to_string(m_bonusCounter);
        ++m_bonusCounter;
    }
}

std::string VelmarisChapter::getCurrentLevelName() {
    if (isPastLastEntry()) {
        return std::string();
    }
    const std::string& entry = getDataClass()->levelProgression[m_currentEntry];
    // A bonus entry answers the game's current bonus level, or an empty name when there is no game
    // manager.
    if (entry == kBonusEntry) {
        VelmarisGameMgr* const game = VelmarisGameMgr::get();
        return game ? game->getCurrentBonusLevel() : std::string();
    }
    return entry;
}

// The data access would name only the missing item; the chapter's list and its file are where it is written.
void VelmarisChapter::requireLevel(const std::string& classPath, const std::string& entry) {
    // The lookup runs with errors suppressed, so the data access reports nothing itself. The
    // chapter's own error, with its source line, is raised only when no outer suppression is
    // active.
    const VelmarisChapterClass& chapter = *getDataClass();
    bool found = false;
    {
        const ErrorSuppressionScope quiet;
        found = DataAccess::instance()->getItem(chapter.privateDataSet.get(), classPath) != nullptr;
    }
    if (!found && !ErrorSuppressionStack::isSuppressing()) {
        raiseDataError("CHAPTER \"%s\": LEVEL \"%s\" OF ITS levelprogression DOES NOT EXIST%s", chapter.name.c_str(),
                       entry.c_str(), chapter.sourceFileLine().c_str());
    }
}

// Past the end, or at a bonus entry with no current bonus level, the answer is an empty reference.
// A plain entry is made from the chapter's private data set under GameLevelClass's name and the
// entry.
engine::Ref<IGameLevel> VelmarisChapter::createCurrentLevel() {
    if (isPastLastEntry()) {
        return engine::Ref<IGameLevel>();
    }
    const std::string& entry = getDataClass()->levelProgression[m_currentEntry];
    DataAccess* const access = DataAccess::instance();
    if (entry != kBonusEntry) {
        const std::string classPath = classNameOf<GameLevelClass>() + " / " + entry;
        requireLevel(classPath, entry);
        return engine::Ref<IGameLevel>(checkInstanceType<IGameLevel>(
            access->createInstance(getDataClass()->privateDataSet.get(), classPath, nullptr), classPath));
    }
    VelmarisGameMgr* const game = VelmarisGameMgr::get();
    const std::string bonusLevel = game ? game->getCurrentBonusLevel() : std::string();
    if (bonusLevel.empty()) {
        return engine::Ref<IGameLevel>();
    }
    // A chapter may declare its bonus levels among its levels: they are looked up through its set, as its levels are.
    const std::string classPath = classNameOf<BonusLevelClass>() + " / " + bonusLevel;
    AbstractClassInstance* const made =
        access->createInstance(getDataClass()->privateDataSet.get(), classPath, nullptr);
    // A bonus level must offer a game level; anything else is released below and an empty
    // reference is returned.
    auto* const bonus = dynamic_cast<IBonusGameLevel*>(made);
    IGameLevel* const level = bonus ? bonus->asGameLevel() : nullptr;
    if (!level) {
        // The made object goes with this reference.
        const engine::Ref<AbstractClassInstance> discarded(made);
        return engine::Ref<IGameLevel>();
    }
    return engine::Ref<IGameLevel>(level);
}

// One save of the key store: the building's pieces, the chapter, the statistics, the world points and the game mode's
// record of the chapter played; after a bonus level also its coin statue and the game's next bonus level (apart, a
// kill would replay the chapter's bonus entry as the next bonus level, without the statue); at a chapter's end also
// the committed world points and the pictures, whose files are put in place only once that save has committed.
void VelmarisChapter::finishLevel() {
    engine::PersistSave save(getPersistKey());
    // The picture installer waits for the save's outcome, which is passed to finish at the end.
    BuildingCompRegistry::InstallAfterCommit pictures;
    // The statue and the map entry come before advanceLevel, because getCurrentLevelName still
    // reads the bonus entry just played.
    if (m_level && m_level->asBonusLevel()) {
        if (m_building) {
            m_building->addBonusStatue(std::string());
        }
        if (VelmarisGameMgr* const game = VelmarisGameMgr::get()) {
            game->addBonusLevelToMaps(getCurrentLevelName());
        }
    }
    // advanceLevel sets the next current level name, which persistAll below stores.
    advanceLevel();
    std::string tier;
    std::string rank;
    std::string worldPointName;
    int worldPoints = 0;
    if (m_level) {
        // The level fills in tier, rank and world points; without a level they stay empty and 0.
        m_level->copyBuildingTierName(tier, rank, worldPointName, worldPoints);
    }
    // Points are buffered only with a name and a non-zero value; setWorldPoints replaces any
    // earlier value under that name.
    if (!worldPointName.empty() && worldPoints != 0) {
        setWorldPoints(worldPointName, worldPoints);
    }
    if (m_building) {
        m_building->persist(tier, rank);
    }
    // At the chapter's end, or when an end was requested, the buffered sum is committed only if it
    // is not below the group's stored points. For example, buffers of 40 and 25 make 65, which
    // stays buffered against 70 stored. The picture is recorded with the sum either way.
    if (isPastLastEntry() || m_endRequested) {
        const int sum = getBufferedWorldPoints();
        IGameMode* const mode = IGameMode::getInstance();
        WorldPointRegistry* const registry = mode ? mode->getWorldPoints() : nullptr;
        const int stored = registry ? registry->getGroupPoints(getName()) : 0;
        if (sum >= stored) {
            commitWorldPoints();
        }
        recordBuildingComposite(tier, rank, sum);
    }
    // Runs after the building and the world points are written, so they go into this save.
    persistAll();
    if (IGameMode* mode = IGameMode::getInstance()) {
        mode->setContinuing(getName());
    }
    // Without a key of its own the chapter has no save to join; each store then saved on its own.
    pictures.finish(getPersistKey() ? save.commit() : true);
}

// A repeat under the same name replaces rather than adds: setting 30 and then 20 leaves 20.
void VelmarisChapter::setWorldPoints(const std::string& name, int value) {
    m_progress.bufferedWorldPoints[name] = value;
}

int VelmarisChapter::getBufferedWorldPoints() const {
    int sum = 0;
    for (const auto& [name, value] : m_progress.bufferedWorldPoints) {
        sum += value;
    }
    return sum;
}

// Each buffered value goes to the game manager when there is one. The buffer is cleared either
// way, and the registry is saved when the game mode has one.
void VelmarisChapter::commitWorldPoints() {
    if (VelmarisGameMgr* game = VelmarisGameMgr::get()) {
        for (const auto& [name, value] : m_progress.bufferedWorldPoints) {
            game->setWorldPoints(name, value);
        }
    }
    m_progress.bufferedWorldPoints.clear();
    IGameMode* const mode = IGameMode::getInstance();
    if (WorldPointRegistry* registry = mode ? mode->getWorldPoints() : nullptr) {
        registry->save();
    }
}

std::string VelmarisChapter::getWorldPointsImage(int value) const {
    return getDataClass()->wreathImageFor(value);
}

// Compares the group, which is the text before the first '/', or the whole text when there is
// none: intro/click and intro both look up intro.
bool VelmarisChapter::wasTooltipShown(const std::string& tooltip) {
    return m_prohibitedTooltipGroups.count(tooltip.substr(0, tooltip.find('/'))) > 0;
}

// Deletes the chapter's statistics key and the building's key under the game root. The paths are
// built by keyPathOf and lowered, so the building's path becomes velmarisbuilding:building.
void VelmarisChapter::resetProgress() {
    DataAccess* const access = DataAccess::peekInstance();
    engine::PersistKey* const root = access ? access->getPersistRootSlot(DataAccess::kGameRoot).get() : nullptr;
    if (!root) {
        return;
    }
    root->deleteSubKey(lowerCase(keyPathOf(classNameOf<GameStats>(), getName())), true);
    root->deleteSubKey(lowerCase(keyPathOf("VelmarisBuilding", "building")), true);
}

// Empty when the chapter has no key.
std::string VelmarisChapter::getPersistName() {
    engine::PersistKey* const key = getPersistKey();
    return key ? key->getName() : std::string();
}

// ---- What the running game asks --------------------------------------------------------------------------------

void VelmarisChapter::startLoading() {
    // Each of these calls is forwarded to the current state. With none, the loaded and done
    // queries answer true and canShowTooltips answers false.
    if (m_machine.current) {
        m_machine.current->startLoading();
    }
}

bool VelmarisChapter::isPreDataLoaded() {
    return !m_machine.current || m_machine.current->isPreDataLoaded();
}

void VelmarisChapter::loadData() {
    if (m_machine.current) {
        m_machine.current->loadData();
    }
}

bool VelmarisChapter::isDataLoaded() {
    return !m_machine.current || m_machine.current->isDataLoaded();
}

void VelmarisChapter::beginChapter() {
    if (m_machine.current) {
        m_machine.current->beginChapter();
    }
}

bool VelmarisChapter::isDone() {
    return !m_machine.current || m_machine.current->isDone();
}

bool VelmarisChapter::canShowTooltips() {
    return m_machine.current && m_machine.current->canShowTooltips();
}

void VelmarisChapter::skip() {
    if (m_machine.current) {
        m_machine.current->skip();
    }
}

// The loading screen is kept only if its optional layout checks out, and is then added to the
// skybg layer. The intro music is set whether or not there is a screen.
void VelmarisChapter::showLoadingScreen() {
    IVelmarisApp* const app = IVelmarisApp::getInstance();
    const VelmarisChapterClass& chapter = *getDataClass();
    if (!chapter.introBackgroundLayout.empty()) {
        const engine::Ref<GenericScreen> screen(
            new GenericScreen(chapter.introBackgroundLayout, app ? app->getTheme() : nullptr));
        if (checkLayout(*screen, LayoutSource::key("CHAPTER", chapter.name, "introbackgroundlayout").optional(),
                        chapter.introBackgroundLayout)) {
            m_loadingScreen = screen;
            m_loadingImage = m_loadingScreen->getComponent("loadingimg", true);
            if (engine::Container* layer = sceneLayer("skybg")) {
                layer->addChild(m_loadingScreen.get());
            }
        }
    }
    if (IGameAppServices* services = IGameAppServices::getInstance()) {
        services->setMusic(getDataClass()->introMusic);
    }
}

engine::Component* VelmarisChapter::getSceneObject() {
    return m_node.get();
}

int VelmarisChapter::getIntroJournalPageCount() {
    return static_cast<int>(getDataClass()->introJournalPages.size());
}

// An index past the pages answers an empty name.
std::string VelmarisChapter::getIntroJournalPage(int index) {
    // Negative indexes also answer an empty name.
    const std::vector<std::string>& pages = getDataClass()->introJournalPages;
    return index >= 0 && static_cast<std::size_t>(index) < pages.size() ? pages[static_cast<std::size_t>(index)]
                                                                        : std::string();
}

int VelmarisChapter::getOutroJournalPageCount() {
    return static_cast<int>(getDataClass()->outroJournalPages.size());
}

std::string VelmarisChapter::getOutroJournalPage(int index) {
    const std::vector<std::string>& pages = getDataClass()->outroJournalPages;
    return index >= 0 && static_cast<std::size_t>(index) < pages.size() ? pages[static_cast<std::size_t>(index)]
                                                                        : std::string();
}

bool VelmarisChapter::isFirstLevel() {
    // False for an empty progression even though the index is 0.
    return m_currentEntry == 0 && !getDataClass()->levelProgression.empty();
}

// The backdrop, the building's still picture and the building itself, restored from its key.
void VelmarisChapter::setupBuilding() {
    // Clears both backdrop layers, then builds a transparent 800 by 600 surface shown through a
    // hidden image, the sky layout, and the building restored from its key. The building's key
    // name is stored and persisted before the building joins the scene.
    for (const char* name : {"background", "skybg"}) {
        if (engine::Container* layer = sceneLayer(name)) {
            layer->removeAllChildren();
        }
    }
    m_loadingScreen = nullptr;
    m_loadingImage = nullptr;
    // Without an engine there is no surface or image, and updateBuildingView never swaps the
    // building for a picture.
    m_buildingSurface = engine::gEngine ? engine::gEngine->createSurface(800, 600) : nullptr;
    if (m_buildingSurface) {
        m_buildingSurface->fill(engine::Color(0.0f, 0.0f, 0.0f, 0.0f));
        m_buildingSurface->setPixelKind(0, 0);
        m_buildingImage = new engine::Image(m_buildingSurface.get());
        // The image starts hidden; updateBuildingView shows it once the picture is drawn.
        m_buildingImage->suppressedFlags |= engine::kFlagVisible;
    }
    m_buildingAsImage = false;
    if (engine::Container* layer = sceneLayer("skybg")) {
        IVelmarisApp* const app = IVelmarisApp::getInstance();
        const engine::Ref<GenericScreen> sky(new GenericScreen(kSkyLayout, app->getTheme()));
        checkLayout(*sky, layouts::kSky.source(getDataClass()->name), kSkyLayout);
        layer->addChild(sky.get());
    }
    engine::Container* const background = sceneLayer("background");
    if (background && m_buildingImage) {
        background->addChild(m_buildingImage.get());
    }
    if (m_building) {
        m_building->removeFromScene();
    }
    m_building = nullptr;
    if (!getDataClass()->buildingScript.empty()) {
        m_building = restoreInstance<VelmarisBuilding, VelmarisBuildingClass>(
            "building", getDataClass()->buildingScript, DataAccess::kGameRoot);
    }
    engine::PersistKey* const buildingKey = m_building ? m_building->getPersistKey() : nullptr;
    m_progress.buildingKeyName = buildingKey ? buildingKey->getName() : std::string();
    persistAll();
    if (m_building) {
        if (background) {
            background->addChild(m_building->getComponent());
        }
        m_building->update(0.03f);
    }
}

// The building updates before the state does; the view swap and the tint come last, from the
// updated values.
void VelmarisChapter::update(float dt) {
    m_elapsed += dt;
    if (m_building) {
        m_building->update(dt);
    }
    if (m_machine.current) {
        m_machine.current->update(dt);
    }
    updateBuildingView();
    updateBackgroundTint();
}

void VelmarisChapter::updateBuildingView() {
    if (!m_building) {
        return;
    }
    // Still means the building is idle and the current state says the level has faded in.
    const bool still = m_building->isIdle() && m_machine.current && m_machine.current->isLevelFadedIn();
    engine::Container* const live = m_building->getComponent();
    // On becoming still, the live building is drawn once into the surface, the image is shown and
    // the live building is hidden. On leaving, the surface is cleared, the image is hidden and the
    // building is shown again. Between these changes nothing is redrawn.
    if (still && !m_buildingAsImage && m_buildingSurface && m_buildingImage) {
        const engine::Ref<engine::DrawContext> ctx(engine::gEngine->createDrawContext(m_buildingSurface.get()));
        if (ctx) {
            ctx->pushState();
            live->prepareDraw(ctx.get());
            live->draw(ctx.get());
            ctx->popState();
        }
        m_buildingImage->suppressedFlags &= ~engine::kFlagVisible;
        m_building->setVisible(false);
        m_buildingAsImage = true;
    } else if (!still && m_buildingAsImage) {
        m_buildingSurface->fill(engine::Color(0.0f, 0.0f, 0.0f, 0.0f));
        m_buildingImage->suppressedFlags |= engine::kFlagVisible;
        m_building->setVisible(true);
        m_buildingAsImage = false;
    }
}

void VelmarisChapter::refreshBuildingVisibility() {
    if (!m_building) {
        return;
    }
    // Flips whichever stands for the building. As a picture, a visible image gets hidden and a
    // hidden one shown; live, the building is set to the opposite of its current visibility and
    // the image stays hidden.
    bool visible = false;
    if (m_buildingAsImage && m_buildingImage) {
        // The image counts as visible when its own visible flag is set and not suppressed.
        visible = (m_buildingImage->getOwnFlags() & ~m_buildingImage->suppressedFlags & engine::kFlagVisible) != 0;
    } else {
        visible = m_building->isVisible();
    }
    if (m_buildingImage) {
        if (m_buildingAsImage && !visible) {
            m_buildingImage->suppressedFlags &= ~engine::kFlagVisible;
        } else {
            m_buildingImage->suppressedFlags |= engine::kFlagVisible;
        }
    }
    m_building->setVisible(!m_buildingAsImage && !visible);
}

// Coordinates are floored, not truncated, so -0.5 becomes -1.
void VelmarisChapter::onMouseDown(const engine::Vector2<float>& point, int button) {
    if (m_machine.current) {
        m_machine.current->onMouseDown(static_cast<int>(std::floor(point.x)), static_cast<int>(std::floor(point.y)),
                                       button);
    }
}

void VelmarisChapter::onMouseWheel(const engine::Vector2<float>& point, int delta) {
    if (m_machine.current) {
        m_machine.current->onMouseWheel(static_cast<int>(std::floor(point.x)), static_cast<int>(std::floor(point.y)),
                                        delta);
    }
}

// The backgrounds darken with the building, towards blue, as the camera reaches the land.
void VelmarisChapter::updateBackgroundTint() {
    if (!m_building) {
        return;
    }
    IVelmarisApp* const app = IVelmarisApp::getInstance();
    VelmarisScene* const scene = app ? app->getScene() : nullptr;
    const float d = m_building->getDarkness();
    const float t = scene ? scene->getRegionDistance("land") : 1.0f;
    const float b = 1.0f - d * (1.0f - t) * (1.0f - t);
    for (const char* name : {"background", "skybg"}) {
        engine::Container* const layer = sceneLayer(name);
        if (!layer) {
            continue;
        }
        if (b == 1.0f) {
            layer->setColorMode(0);
        } else {
            layer->setColorMode(3);
            // Blue is 1.5 times the brightness, capped at 1, so b 0.5 gives blue 0.75 and blue
            // dims last.
            layer->setColor(engine::Color(b, b, std::min(1.0f, 1.5f * b), 1.0f));
        }
    }
}

// ---- The level's host ------------------------------------------------------------------------------------------

// The tier's ranks come from the building; a chapter without one has none.
void VelmarisChapter::getTierRanks(std::set<BuildingTierRank>& ranks) {
    // Cleared first, so a chapter without a building answers no ranks.
    ranks.clear();
    if (m_building) {
        m_building->loadTierRanks(ranks, m_buildingTier);
    }
}

void VelmarisChapter::setBuildingRank(const std::string& rank) {
    // The rank is stored before the tier is checked; with a tier set, the building starts that
    // tier with this rank.
    m_buildingRank = rank;
    if (m_buildingTier.empty()) {
        fatalErrorf("NOBODY SET THE BUILDING TIER!");
    }
    if (m_building) {
        m_building->startTier(m_buildingTier, m_buildingRank);
    }
}

bool VelmarisChapter::findObject(const std::string& name, engine::Interface*& object) {
    const auto found = m_namedObjects.find(name);
    if (found == m_namedObjects.end()) {
        return false;
    }
    // object is written only when the name is found.
    object = found->second;
    return true;
}

float VelmarisChapter::getBuildingDarkness() {
    return m_building ? m_building->getDarkness() : 0.0f;
}

void VelmarisChapter::setBuildingDarkness(float darkness, bool keepFloor, bool keepCeiling) {
    if (m_building) {
        m_building->setDarkness(darkness, keepFloor, keepCeiling);
    }
}

void VelmarisChapter::setBuildProgress(float fraction) {
    if (m_building) {
        m_building->setProgress(fraction);
    }
}

void VelmarisChapter::completeBuild(float seconds) {
    if (m_building) {
        m_building->revealAll(seconds);
    }
}

// Puts the building into idle, whose enter rearms the piece reset.
void VelmarisChapter::startBuildingSequence() {
    if (m_building) {
        m_building->setState(&m_building->idleState);
    }
}

// The picture goes to the game mode's best buildings and to the game's own; each keeps a higher value it holds.
void VelmarisChapter::recordBuildingComposite(const std::string& tier, const std::string& rank, int value) {
    // A picture of at most 175 by 175: the rank's picture when both names are given, otherwise the
    // current composite. It may be null and is still handed to both registries.
    engine::Ref<engine::Surface> picture;
    if (m_building) {
        picture = !tier.empty() && !rank.empty() ? m_building->makeRankComposite(tier, rank, 175, 175)
                                                 : m_building->makeComposite(175, 175);
    }
    const std::string wreath = getWorldPointsImage(value);
    IGameMode* const mode = IGameMode::getInstance();
    if (BuildingCompRegistry* best = mode ? mode->getBestBuildings() : nullptr) {
        best->setComposite(getName(), picture.get(), wreath, value);
    }
    if (BuildingCompRegistry* local = localBuildings()) {
        local->setComposite(getName(), picture.get(), wreath, value);
    }
}

// The game's own pictures, which the in-game map holds (the game manager makes them with the map).
BuildingCompRegistry* VelmarisChapter::localBuildings() {
    // Null when there is no game manager or no in-game map.
    VelmarisGameMgr* const game = VelmarisGameMgr::get();
    VelmarisMap* const map = game ? game->getInGameMap() : nullptr;
    return map ? map->getBuildingRegistry() : nullptr;
}
