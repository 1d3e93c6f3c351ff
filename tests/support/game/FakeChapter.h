// A chapter whose levels are won or lost on command: it loads at once (or when told), has the journal pages a test
// gives it, and writes its class and level into its own persisted key so that a restart finds it where it was.
#pragma once

#include "data/AbstractClassInstance.h"
#include "data/ClassNameOf.h"
#include "data/InstanceFactoryRegistry.h"
#include "data/classes/ProgressionClasses.h"
#include "engine/Object.h"
#include "engine/PersistKey.h"
#include "engine/PersistSave.h"
#include "game/progression/IVelmarisChapter.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// A chapter driven by its public fields: each override either returns a field or a value of its
// data class, or counts or records the call, so a test sets the answers and reads back what the
// game asked. The fields from bonusIndex down are those settings and records.
class FakeChapter : public engine::Object,
                    public VelmarisPersistedClassInstance<VelmarisChapterClass>,
                    public IVelmarisChapter {
public:
    // With a key, the level stored under "level" is read first (0 when absent) and then written
    // back with the chapter's class name. The digest is updated before the commit so that the
    // saved entry verifies on the next load. For example, a key holding level 2 gives level 2 and
    // stores the class name next to it. Without a key nothing is persisted and level stays 0.
    FakeChapter(VelmarisChapterClass* chapterClass, engine::PersistKey* key)
        : VelmarisPersistedClassInstance<VelmarisChapterClass>(chapterClass, key) {
        if (key) {
            level = key->getInt("level", 0);
            engine::PersistSave save(key);
            key->setString("chapter", chapterClass->name);
            key->setInt("level", level);
            key->updateVerifyDigest();
            save.commit();
        }
        // Counted with or without a key, so the count includes chapters made outside the data
        // system.
        ++s_made;
    }

    // Matches the registry's factory signature; a data class that is not a chapter class gives
    // null and so no instance.
    static AbstractClassInstance* create(IBaseDataClass& dataClass, engine::PersistKey* key) {
        auto* const chapterClass = dynamic_cast<VelmarisChapterClass*>(&dataClass);
        return chapterClass ? new FakeChapter(chapterClass, key) : nullptr;
    }
    // Registered under the chapter class's name, so chapter items made through the data system
    // become FakeChapters; it must run before those items are made.
    static void registerFactory() {
        InstanceFactoryRegistry::instance().registerFactory(classNameOf<VelmarisChapterClass>(), &FakeChapter::create);
    }

    // A level is finished: its place is stored (as the chapter does after each level).
    void finishLevel() {
        // The count is raised first and then stored, so the key always holds the level that comes
        // next; without a key the change stays in memory.
        ++level;
        if (engine::PersistKey* key = getPersistKey()) {
            engine::PersistSave save(key);
            key->setInt("level", level);
            key->updateVerifyDigest();
            save.commit();
        }
    }

    std::string getName() override { return getDataClass()->name; }
    std::string getDescription() override { return getDataClass()->description; }
    std::string getPersistName() override { return getPersistKey() ? getPersistKey()->getName() : std::string(); }
    std::string getMapKeypoint() override { return getDataClass()->mapKeypoint; }
    std::string getExplicitSelectBonusLevel() override { return getDataClass()->explicitBonusLevel; }
    // Only counted: level and the flags keep their values.
    void resetProgress() override { ++resets; }
    GameStats* getStats() override { return nullptr; }
    void startLoading() override { loadingStarted = true; }
    bool isPreDataLoaded() override { return preDataLoaded; }
    void loadData() override {}
    bool isDataLoaded() override { return dataLoaded; }
    void showLoadingScreen() override {}
    engine::Component* getSceneObject() override { return nullptr; }
    int getIntroJournalPageCount() override { return static_cast<int>(getDataClass()->introJournalPages.size()); }
    // The index goes straight into the page list, so it must lie in 0 to
    // getIntroJournalPageCount() minus one.
    std::string getIntroJournalPage(int index) override {
        return getDataClass()->introJournalPages[static_cast<size_t>(index)];
    }
    int getOutroJournalPageCount() override { return static_cast<int>(getDataClass()->outroJournalPages.size()); }
    std::string getOutroJournalPage(int index) override {
        return getDataClass()->outroJournalPages[static_cast<size_t>(index)];
    }
    // True only while level is 0: before any finishLevel and with no stored level above 0.
    bool isFirstLevel() override { return level == 0; }
    void setupBuilding() override {}
    void beginChapter() override { ++begun; }
    void update(float) override { ++updates; }
    IGameLevel* getLevel() override { return levelInPlay; }
    bool isFinished() override { return finished; }
    bool isDone() override { return done; }
    bool isSuccess() override { return success; }
    // Each press is kept in order with its point and button.
    void onMouseDown(const engine::Vector2<float>& point, int button) override { clicks.push_back({point, button}); }
    void onMouseWheel(const engine::Vector2<float>&, int) override {}
    void updateBackgroundTint() override {}
    void skip() override { ++skips; }
    // Only the part before the first '/' is looked up: "intro/2" matches "intro" in
    // suppressedTooltips. A name without '/' is compared whole, since find gives npos and substr
    // then keeps everything.
    bool wasTooltipShown(const std::string& tooltip) override {
        return suppressedTooltips.count(tooltip.substr(0, tooltip.find('/'))) > 0;
    }
    bool canShowTooltips() override { return tooltipsAllowed; }
    void setWorldPoints(const std::string& name, int value) override { worldPoints.push_back({name, value}); }
    std::string getBuildingLayout() override { return getDataClass()->buildingLayout; }
    // Answers bonusIndex (-1 unless a test sets it), not level.
    int getCurrentLevelIndex() override { return bonusIndex; }
    VelmarisBuilding* getBuilding() override { return nullptr; }
    float getBuildingDarkness() override { return 0.0f; }
    void refreshBuildingVisibility() override { ++visibilityToggles; }
    void requestChapterEnd() override { ++endRequests; }
    int bonusIndex = -1;
    IGameLevel* levelInPlay = nullptr;
    int visibilityToggles = 0;
    int endRequests = 0;
    int skips = 0;
    std::set<std::string> suppressedTooltips;
    bool tooltipsAllowed = true;
    std::vector<std::pair<std::string, int>> worldPoints;

    struct Click {
        engine::Vector2<float> point;
        int button;
    };
    // Shared by every FakeChapter and never reset here, so a test reads it as a difference.
    static inline int s_made = 0;
    int level = 0;
    bool loadingStarted = false;
    // Both load flags start true, so loading finishes at once; a test sets them false to hold the
    // chapter in loading.
    bool preDataLoaded = true;
    bool dataLoaded = true;
    bool finished = false;
    bool done = false;
    bool success = false;
    int resets = 0;
    int begun = 0;
    int updates = 0;
    std::vector<Click> clicks;
};

} // namespace testsupport
