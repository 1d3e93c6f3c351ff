// GenericApplication: the game-independent base of the application: it starts the sound system and
// offers the sound and music switches and the one sound player that any part of the user interface
// reaches through the global application pointer.
#pragma once

#include "engine/Application.h"
#include "simplesound/SimpleSoundDX.h"

#include <string>

class GenericApplication : public engine::Application {
public:
    // Sound group of the sound effects and of the music.
    static constexpr unsigned kSoundGroup = 0;
    static constexpr unsigned kMusicGroup = 1;

    // Becomes the global application.
    GenericApplication();
    ~GenericApplication() override;
    GenericApplication(const GenericApplication&) = delete;
    GenericApplication& operator=(const GenericApplication&) = delete;

    // Volume 1 or 0 for the sound effects' group; nothing without a sound system.
    virtual void setSoundEnabled(bool enabled);
    // The same for the music's group.
    virtual void setMusicEnabled(bool enabled);
    // Plays a named sound with factors on its volume and pitch; true when one started.
    virtual bool playSound(const std::string& name, float volume, float pitch) = 0;

    // Creates the sound system for the engine's window and hands it to the engine (also when there is
    // none), logging whether it started. Called once by the application's init, after the display exists.
    void initSound();
    // The same on the device openDevice gives, for a start without the default output.
    void initSound(const simplesounddx::SimpleSoundDX::DeviceFactory& openDevice);

    bool isSoundStarted() const { return m_soundStarted; }
    bool isMusicStarted() const { return m_musicStarted; }

private:
    // Gives the engine the new sound system (or none) and sets the flags.
    void handOver(simplesound::SimpleSound* sound);

    bool m_soundStarted = false;
    bool m_musicStarted = false;
};

// The one application, from its construction to its destruction; null outside that time.
extern GenericApplication* gGenericApp;
