// VelmarisOptions: the player's machine-wide settings, kept as values of the application key.
#pragma once

#include "engine/Object.h"
#include "engine/PersistKey.h"
#include "engine/Ref.h"

#include <string>

class VelmarisOptions : public engine::Object {
public:
    static constexpr const char* kDefaultVisitUrl = "https://www.quillamoor.example/moregames";
    // Told to the player once per run when the settings cannot be read or kept.
    static constexpr const char* kStoreUnavailableCaption = "Settings";
    static constexpr const char* kStoreUnavailableText =
        "Your settings could not be read, so the default settings are used and changes will not be kept "
        "until the game is started again.";

    // Opens the application key; without one the settings live in memory only. (A damaged or unwritable store
    // is looked after where the store is opened: the key then lives in a store in memory.)
    VelmarisOptions();
    ~VelmarisOptions() override;

    virtual void load();
    // One save: the settings reach the store together or not at all.
    virtual void save();
    virtual void setMouseSpeed(int speed) { m_mouseSpeed = speed; }
    virtual int getMouseSpeed() { return m_mouseSpeed; }
    virtual float getMouseSpeedFactor();
    virtual void setGameDetail(int detail) { m_gameDetail = detail; }
    virtual int getGameDetail() { return m_gameDetail; }
    virtual std::string getILink() { return m_iLink; }
    virtual std::string getVisitURL() { return m_visitUrl; }
    virtual std::string getCrashNoDmpMsg() { return m_crashNoDmpMsg; }
    virtual std::string getCrashDmpMsg() { return m_crashDmpMsg; }
    virtual void setFullScreen(bool on) { m_fullScreen = on; }
    virtual bool getFullScreen() { return m_fullScreen; }
    virtual void setMusicEnabled(bool on) { m_musicEnabled = on; }
    virtual bool getMusicEnabled() { return m_musicEnabled; }
    virtual void setSoundEnabled(bool on) { m_soundEnabled = on; }
    virtual bool getSoundEnabled() { return m_soundEnabled; }
    virtual void setVisitURL(const std::string& url) { m_visitUrl = url; }
    virtual void setILink(const std::string& link) { m_iLink = link; }
    virtual void setElapsedTime(int seconds) { m_elapsedTime = seconds; }
    virtual int getElapsedTime() { return m_elapsedTime; }
    virtual float getLastVersion() { return m_lastVersion; }
    virtual void setLastVersion(float version) { m_lastVersion = version; }
    virtual bool getUseCustomCursor() { return m_useCustomCursor; }
    virtual void setUseCustomCursor(bool on) { m_useCustomCursor = on; }
    virtual bool getShowTimerText() { return m_showTimerText; }
    virtual void setShowTimerText(bool on) { m_showTimerText = on; }
    virtual std::string getUid() { return m_uid; }

    // False when the settings have no key and so live in memory only.
    bool hasKey() const { return m_key.get() != nullptr; }
    // Lets the next store failure tell the player again (a new run).
    static void resetToldOnce();

private:
    int readInt(const std::string& name, int defaultValue);
    int readClamped(const std::string& name, int defaultValue, int low, int high);
    bool readBool(const std::string& name, bool defaultValue);
    std::string readString(const std::string& name, const std::string& defaultValue);
    void loadDefaults();
    void reportUnavailableStore();

    engine::Ref<engine::PersistKey> m_key;
    bool m_fullScreen = false;
    bool m_musicEnabled = true;
    bool m_soundEnabled = true;
    bool m_useCustomCursor = false;
    bool m_showTimerText = false;
    int m_mouseSpeed = 1;
    int m_gameDetail = 2;
    std::string m_iLink;
    std::string m_visitUrl = kDefaultVisitUrl;
    std::string m_crashNoDmpMsg;
    std::string m_crashDmpMsg;
    int m_elapsedTime = 0;
    float m_lastVersion = 0.1f;
    std::string m_uid;
};
