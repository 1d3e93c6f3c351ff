// IGameMode: what the maps and the stores of a game mode ask of the current game mode (story or hero): its class
// record, its world points, and the chapter it last played. There is at most one game mode; it (or a test's fake)
// is the global instance while it lives.
#pragma once

#include <string>

class BuildingCompRegistry;
class GameModeClass;
class VelmarisMap;
class WorldPointRegistry;

class IGameMode {
public:
    // The current game mode, or null outside a game mode's life.
    static IGameMode* getInstance();
    static void setInstance(IGameMode* mode);
    // The current mode's "timedmode", false without a mode: hero games are timed, story games are not.
    static bool isTimedMode();

    // The mode's class record ("timedmode" and the rest).
    virtual GameModeClass* getGameModeClass() = 0;
    // The mode's world points "wps", or null before the mode has restored them.
    virtual WorldPointRegistry* getWorldPoints() = 0;
    // Stores the chapter as the one last played and renews the mode key's digest.
    virtual void setLastChapterPlayed(const std::string& chapter) = 0;
    // Game modes: forgets the stored game (its key goes with everything below it) as one save.
    virtual void newGame() = 0;
    // Game modes: offer the chapter select even with fewer than two chapters reached.
    virtual void setAlwaysChapterSelect(bool on) = 0;
    // Game modes: the running chapter's description, shown by the continue question.
    virtual void setChapterDescription(const std::string& text) = 0;
    // Game modes: the chapter-select map "global", or null before the mode has restored it.
    virtual VelmarisMap* getChapterSelectMap() = 0;
    // Game modes: the mode's best composite building pictures, or null.
    virtual BuildingCompRegistry* getBestBuildings() = 0;
    // Game modes: the chapter the next game starts at, empty for none.
    virtual std::string getSelectedChapter() = 0;
    // Game modes: a level of the running game was finished in that chapter, so the game can be continued.
    virtual void setContinuing(const std::string& chapter) = 0;
    // Game modes: a level of the running game has been finished, so the game is kept for next time.
    virtual bool isContinuing() const = 0;

protected:
    IGameMode() = default;
    IGameMode(const IGameMode&) = default;
    IGameMode& operator=(const IGameMode&) = default;
    ~IGameMode() = default;
};
