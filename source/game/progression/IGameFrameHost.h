// IGameFrameHost: what the running game asks of the application beyond IVelmarisApp and IGameAppServices: the
// camera's regions, the end of a game (back to the title, the high-score tables), the quit, the current user and
// the options screen.
// Reached through the one global instance that the application (or a test's fake) sets.
#pragma once

#include <string>

class GenericScreen;

class IGameFrameHost {
public:
    // Slides the scene camera to the named region over time seconds.
    virtual void slideToRegion(float time, const std::string& region) = 0;
    // 0 when the camera rests exactly at the region.
    virtual float getRegionDistance(const std::string& region) = 0;
    // The region the camera slides to, or rests at when no slide is pending.
    virtual std::string getTargetRegion() = 0;
    // Ends a pending slide at once.
    virtual void finishRegionSlide() = 0;
    virtual bool isScreenShown(GenericScreen* screen) = 0;
    // Releases the game mode (and with it the game) and shows the title; with the high scores when asked.
    virtual void returnToTitle(bool showHighScores) = 0;
    // The score would enter the timed or the untimed high-score table.
    virtual bool isHighScore(int score, bool timed) = 0;
    virtual void addHighScore(const std::string& userName, int score, bool untimed) = 0;
    virtual std::string getCurrentUserName() = 0;
    // Ends the program with the exit code.
    virtual void quit(int exitCode) = 0;
    // Takes the title's main menu off its stack.
    virtual void removeTitleMenu() = 0;
    // Back on the title when a game was not started after all: clears a quit request, takes the quit question away
    // and shows the main menu again.
    virtual void cancelQuit() = 0;
    // Unlocks hero mode for the current user and stores it; false (and nothing changes) when it was unlocked
    // already or there is no user.
    virtual bool unlockHeroMode() = 0;
    // Brings the options screen up to date and opens it over the in-game menu, on the sky stack with an input layer
    // of its own; its "Done" takes it off again. False (and nothing opens) without a game mode or an options screen.
    virtual bool showOptionsScreen() = 0;
    // "Game Version: " with the game's version and build, as the title shows it.
    virtual std::string getVersionText() const = 0;

    static IGameFrameHost* getInstance();
    static void setInstance(IGameFrameHost* host);

protected:
    IGameFrameHost() = default;
    IGameFrameHost(const IGameFrameHost&) = default;
    IGameFrameHost& operator=(const IGameFrameHost&) = default;
    ~IGameFrameHost() = default;
};
