// IGameMode: what the maps and the stores of a game mode ask of the current game mode (story or hero): its class
// record, its world points, and the chapter it last played. There is at most one game mode; it (or a test's fake)
// is the global instance while it lives.
#pragma once

#include <string>

class GameModeClass;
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

protected:
    IGameMode() = default;
    IGameMode(const IGameMode&) = default;
    IGameMode& operator=(const IGameMode&) = default;
    ~IGameMode() = default;
};
