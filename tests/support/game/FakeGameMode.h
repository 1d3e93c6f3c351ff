// A recording stand-in for the current game mode: a class record a test can make timed, the world points it is
// given, and the chapters reported as last played. It is the global instance for its lifetime.
#pragma once

#include "data/classes/ApplicationClasses.h"
#include "game/progression/IGameMode.h"

#include <string>
#include <vector>

namespace testsupport {

class FakeGameMode : public IGameMode {
public:
    FakeGameMode() : m_previous(IGameMode::getInstance()) { IGameMode::setInstance(this); }
    ~FakeGameMode() { IGameMode::setInstance(m_previous); }
    FakeGameMode(const FakeGameMode&) = delete;
    FakeGameMode& operator=(const FakeGameMode&) = delete;

    GameModeClass* getGameModeClass() override { return &modeClass; }
    WorldPointRegistry* getWorldPoints() override { return worldPoints; }
    void setLastChapterPlayed(const std::string& chapter) override { lastChaptersPlayed.push_back(chapter); }
    void newGame() override { ++newGames; }
    void setAlwaysChapterSelect(bool on) override { alwaysChapterSelect = on; }
    void setChapterDescription(const std::string& text) override { chapterDescription = text; }
    VelmarisMap* getChapterSelectMap() override { return chapterSelectMap; }
    BuildingCompRegistry* getBestBuildings() override { return bestBuildings; }
    std::string getSelectedChapter() override { return selectedChapter; }
    void setContinuing(const std::string& chapter) override { continuing.push_back(chapter); }
    bool isContinuing() const override { return !continuing.empty(); }

    GameModeClass modeClass;
    WorldPointRegistry* worldPoints = nullptr;
    std::vector<std::string> lastChaptersPlayed;
    int newGames = 0;
    bool alwaysChapterSelect = false;
    std::string chapterDescription;
    VelmarisMap* chapterSelectMap = nullptr;
    BuildingCompRegistry* bestBuildings = nullptr;
    std::string selectedChapter;
    std::vector<std::string> continuing;

private:
    IGameMode* m_previous;
};

} // namespace testsupport
