// What the game objects ask of the application and the game manager beyond IVelmarisApp: effect screens, the
// mouse-cursor manager, tooltips, the pause, the developer's debug mode and debug clicks, game statistics, the
// current chapter's level, the cell-reward look-up, the message map, music (the stack and plain), held sounds, the
// timer-text option, the bonus thingies' lifetime and named events. Reached through the one global instance that the
// application (or a test's fake) sets.
#pragma once

#include "engine/Ref.h"
#include "engine/Vector2.h"
#include "game/shell/ShellFunctions.h"

#include <string>

class ITooltipFocus;
class MessageMap;
class Theme;

namespace simplesound {
class SoundHandle;
}

namespace engine {
class Component;
class Container;
} // namespace engine

class ICellReward;
class INormalGameLevel;
class MessageMap;

namespace simplesound {
class SoundHandle;
}

// Effect screens and named events are IShellEvents', so the shell's functions that fire or show them at a place
// take these services as they are.
class IGameAppServices : public IShellEvents {
public:
    // Switches a cursor view mode for user; nothing without a mouse-cursor manager.
    virtual void setCursorViewMode(const std::string& name, const void* user, bool on) = 0;
    // When tooltips are allowed, queues the listed tooltips for the focus, attaching each at once; true when
    // at least one was queued.
    virtual bool triggerTooltipsFor(const std::string& tooltips, ITooltipFocus* focus) = 0;
    // The game manager's current game state is paused.
    virtual bool isGamePaused() = 0;
    // The debug manager: the developer debug mode, and the keys that pick its clicks.
    virtual bool isDebugMode() = 0;
    virtual bool isCtrlHeld() = 0;
    virtual bool isShiftHeld() = 0;
    // The key went down as the next letter of the debug manager's switch word: no debug key then.
    virtual bool isSwitchWordKey(int keyCode) = 0;
    // The game's debug cell class at index; the index advances and wraps. Empty when the list is.
    virtual std::string getNextDebugCellClass(int& index) = 0;
    virtual void addStats(const std::string& stat, float value) = 0;
    // The level of the game manager's current chapter, or null.
    virtual INormalGameLevel* getCurrentLevel() = 0;
    // The cell reward, reward sequence or random reward of that name (the look-up raises its own fatal errors);
    // null when none is made.
    virtual engine::Ref<ICellReward> createCellReward(const std::string& name) = 0;
    // The application's named messages ("levelcoolingdown", "show2xcrown", ...), to dispatch and to listen to.
    virtual MessageMap& getMessageMap() = 0;
    // Pushes a name onto the application's music stack and plays the top; popMusic pops it and plays the new top.
    virtual void pushMusic(const std::string& name) = 0;
    virtual void popMusic() = 0;
    // Plays a named theme sound when the sound option is on and gives its handle, which stays the theme's (the
    // caller may loop, fade and stop it, never release it); null when nothing plays.
    virtual simplesound::SoundHandle* playSoundHandle(const std::string& name, float volume, float pitch) = 0;
    // The user's option "showtimertext": the game timer may show its time as a number.
    virtual bool getShowTimerText() = 0;
    // The theme of the application's own data set "__custom", where pictures made at run time are named; null
    // before there is one.
    virtual Theme* getCustomTheme() = 0;
    // Plays the named music alone (an empty name stops the music), and stops whatever music plays.
    virtual void setMusic(const std::string& name) = 0;
    virtual void stopMusic() = 0;
    // The record of the last finished level entry, which the chapter sets and a level's play empties.
    virtual void setLastLevelEntry(const std::string& entry) = 0;
    // The current user's "bonusthingybonuslifetime", added to every bonus thingy's lifetime; 0 without a user.
    virtual float getBonusThingyBonusLifetime() = 0;

    static IGameAppServices* getInstance();
    static void setInstance(IGameAppServices* services);

protected:
    IGameAppServices() = default;
    IGameAppServices(const IGameAppServices&) = default;
    IGameAppServices& operator=(const IGameAppServices&) = default;
    ~IGameAppServices() = default;
};
