// BassMusicPlayer: the one music player. It plays one track at a time on a music backend and runs a
// small state machine (Pause, Play, Stopping, Disabled), so that a new request first fades the running
// track out and then starts the next one with its fade-in, start position and loop flag.
#pragma once

#include "engine/Object.h"
#include "engine/Ref.h"
#include "tools/GameMusicClip.h"
#include "tools/State.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace engine {
struct UpdateContext;
}

namespace simplesound {
class MusicBackend;
}

class BassMusicPlayer : public engine::Object {
public:
    // The player's counted states; only its own typed manager switches them.
    class BassMusicPlayerState : public AbstractState<BassMusicPlayer> {
    public:
        using AbstractState<BassMusicPlayer>::AbstractState;
        virtual void play(GameMusicClip* descriptor) = 0;
        virtual bool isPlaying() = 0;
        virtual void pause() {}
        virtual void unpause() {}
        virtual void stop() = 0;
        // false moves to Disabled; true does nothing.
        virtual void setEnabled(bool enabled);
        virtual const char* getName() const = 0;
    };
    class PauseState;
    class PlayState;
    class StoppingState;
    class DisabledState;

    // Starts the backend; one that cannot start is logged once and leaves the player Disabled for good.
    explicit BassMusicPlayer(std::unique_ptr<simplesound::MusicBackend> backend);
    ~BassMusicPlayer() override;
    BassMusicPlayer(const BassMusicPlayer&) = delete;
    BassMusicPlayer& operator=(const BassMusicPlayer&) = delete;

    // The player of the process on the sound system's backend, made on the first call: from the loading thread when
    // a theme's "mod" entry is read first.
    static BassMusicPlayer* getInstance();
    // Makes player the player of the process (a tool's own, a test's); null drops it.
    static void setInstance(BassMusicPlayer* player);
    // Drops the player of the process (at shutdown, and between tests).
    static void releaseInstance();

    // Through the state manager: the current state exits, then the new one enters.
    virtual void changeState(BassMusicPlayerState* state);
    // The current state's update; a state that changes the state meanwhile lives until it returns.
    virtual void update(engine::UpdateContext* ctx);

    // Opens the module resource file under name, for a theme's "mod" entry as the theme is read; a name already
    // present keeps its first clip, and a module that cannot be opened is kept as a clip that never plays. Safe on
    // the loading thread while the main thread plays.
    void loadMusic(const std::string& name, const std::string& file);
    // Nothing for null, or for the track already playing with no stop issued.
    void play(GameMusicClip* descriptor);
    void stop();
    void pause();
    void unpause();
    void setEnabled(bool enabled);
    // The volume of all music, 0 to 1.
    void setVolume(float volume);

    BassMusicPlayerState* getCurrentState() { return m_states.getCurrentState(); }
    GameMusicClip* getCurrentDescriptor() const { return m_current.get(); }
    GameMusicClip* getPendingDescriptor() const { return m_pending.get(); }
    bool isStopIssued() const { return m_stopIssued; }

private:
    // The current clip: a backend clip number (0 = none), and whether it is a stream that is closed
    // when dropped rather than a module kept for later.
    struct Clip {
        int handle = 0;
        bool stream = false;
    };

    // Defined here so that a state may name a state defined after it.
    template <typename S>
    void changeTo() {
        changeState(new S(this));
    }
    void startClip();
    void dropClip();
    Clip openClipOf(const std::string& file);

    // Themes are read on the loading thread: every operation that reaches the module map or the backend holds this,
    // so that a module opened there never meets the main thread's music. Recursive, as states call back into the
    // player.
    mutable std::recursive_mutex m_lock;
    std::unique_ptr<simplesound::MusicBackend> m_backend;
    std::map<std::string, int> m_modules;
    engine::Ref<GameMusicClip> m_current;
    engine::Ref<GameMusicClip> m_pending;
    Clip m_clip;
    bool m_stopIssued = false;
    bool m_backendStarted = false;
    AbstractStateMgr<BassMusicPlayerState> m_states;
};
