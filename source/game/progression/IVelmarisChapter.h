// IVelmarisChapter: a chapter as the running game's manager and its states see it: its loading, its journal
// pages, its levels and their end, its building and its persisted place in the running game.
#pragma once

#include "engine/Interface.h"
#include "engine/Vector2.h"

#include <string>

namespace engine {
class Component;
}

class GameStats;
class IGameLevel;
class VelmarisBuilding;

class IVelmarisChapter : public virtual engine::Interface {
public:
    // Identity and persistence.
    virtual std::string getName() = 0;
    virtual std::string getDescription() = 0;
    // The name of the chapter's persisted key under the running game's root.
    virtual std::string getPersistName() = 0;
    virtual std::string getMapKeypoint() = 0;
    // The bonus level the chapter names itself, or empty.
    virtual std::string getExplicitSelectBonusLevel() = 0;
    // Starts the chapter's level progression over (the chapter's stored place is forgotten).
    virtual void resetProgress() = 0;
    // The chapter's statistics set, or null.
    virtual GameStats* getStats() = 0;

    // Loading: the first data set, then the rest.
    virtual void startLoading() = 0;
    virtual bool isPreDataLoaded() = 0;
    virtual void loadData() = 0;
    virtual bool isDataLoaded() = 0;
    virtual void showLoadingScreen() = 0;
    virtual engine::Component* getSceneObject() = 0;

    // Journal pages, by layout name; an outro page "__statscreen/NAME" is a statistics screen.
    virtual int getIntroJournalPageCount() = 0;
    virtual std::string getIntroJournalPage(int index) = 0;
    virtual int getOutroJournalPageCount() = 0;
    virtual std::string getOutroJournalPage(int index) = 0;

    // Play.
    virtual bool isFirstLevel() = 0;
    virtual void setupBuilding() = 0;
    virtual void beginChapter() = 0;
    virtual void update(float dt) = 0;
    // The current level, or null between levels.
    virtual IGameLevel* getLevel() = 0;
    // Past the last level (a chapter restored at its end).
    virtual bool isFinished() = 0;
    // The chapter has ended, and whether it was won.
    virtual bool isDone() = 0;
    virtual bool isSuccess() = 0;
    virtual void onMouseDown(const engine::Vector2<float>& point, int button) = 0;
    virtual void onMouseWheel(const engine::Vector2<float>& point, int delta) = 0;
    // Keeps the backdrop's tint up to date while the game is paused.
    virtual void updateBackgroundTint() = 0;
    // Cuts the running level or the building animation short (the HUD's "skiplevel").
    virtual void skip() = 0;
    // The game's tooltip queue: whether the current level suppresses a tooltip (only the part of its name before
    // the first "/" counts), and whether the chapter's state lets a tooltip appear now.
    virtual bool wasTooltipShown(const std::string& tooltip) = 0;
    virtual bool canShowTooltips() = 0;
    // Buffers the points of a world-point award for the level being played; a later award of the same name replaces
    // it. The chapter stores them when the level ends.
    virtual void setWorldPoints(const std::string& name, int value) = 0;
    // The building's layout when its class names "__chapter".
    virtual std::string getBuildingLayout() = 0;
    // The number of the current (or last passed) "__bonus" entry from 0; -1 before the first.
    virtual int getCurrentLevelIndex() = 0;
    // The chapter's building; null before setupBuilding.
    virtual VelmarisBuilding* getBuilding() = 0;
    // The building's darkness; 0 before setupBuilding.
    virtual float getBuildingDarkness() = 0;
    // Toggles the building between hidden and shown, in whichever form it shows (a developer key).
    virtual void refreshBuildingVisibility() = 0;
    // The chapter ends after the running level, as if it were the last.
    virtual void requestChapterEnd() = 0;

protected:
    IVelmarisChapter() = default;
    IVelmarisChapter(const IVelmarisChapter&) = default;
    IVelmarisChapter& operator=(const IVelmarisChapter&) = default;
    ~IVelmarisChapter() = default;
};
