// The music player's states. A clip's offset is its start position in the low 16 bits: a module's order, a
// stream's byte of decoded sound.
// Modules open when the theme that names them is read, mostly on the loading thread.
#include "tools/BassMusicPlayer.h"

#include "data/PrintLog.h"
#include "engine/Text.h"
#include "simplesound/MusicBackend.h"
#include "simplesound/SimpleSoundMusicBackend.h"

#include <algorithm>
#include <cmath>

namespace {

// Not destroyed with the program's statics: the application releases the player at shutdown, and a program that ends
// without one (a fatal error) must not have the player stop its sound after the sound system has gone, which the
// first theme, read before the sound system starts, would otherwise bring about.
engine::Ref<BassMusicPlayer>& processPlayer() {
    static engine::Ref<BassMusicPlayer>* const player = new engine::Ref<BassMusicPlayer>();
    return *player;
}

// The first theme may be read on the loading thread while the main thread makes the application's screens.
std::mutex& processPlayerLock() {
    static std::mutex lock;
    return lock;
}

std::string lowerExtension(const std::string& file) {
    const size_t dot = file.rfind('.');
    // Returns the text after the last dot in lower case: "Theme.OGG" gives "ogg", and a name with
    // no dot gives the empty text.
    return dot == std::string::npos ? std::string() : engine::toLowerCopy(file.substr(dot + 1));
}

} // namespace

void BassMusicPlayer::BassMusicPlayerState::setEnabled(bool enabled) {
    if (!enabled) {
        // In the base state only disabling changes anything; Disabled overrides this to handle
        // enabling.
        owner->changeTo<DisabledState>();
    }
}

class BassMusicPlayer::PauseState final : public BassMusicPlayerState {
public:
    using BassMusicPlayerState::BassMusicPlayerState;
    void enter() override {
        // Pausing keeps the clip and its handle, where 0 means no clip.
        if (owner->m_clip.handle) {
            owner->m_backend->pause(owner->m_clip.handle);
        }
    }
    void play(GameMusicClip* descriptor) override {
        // From Pause the descriptor becomes pending and Play is entered. Play's next update sees
        // it pending and moves to Stopping, which ends the current clip and starts the pending
        // one.
        owner->m_pending = descriptor;
        owner->changeTo<PlayState>();
    }
    bool isPlaying() override { return false; }
    // Entering Play calls startClip, which stops the clip and plays it again from the descriptor's
    // offset.
    void unpause() override { owner->changeTo<PlayState>(); }
    void stop() override {
        if (owner->m_clip.handle) {
            // Stopping from Pause halts the clip but stays in Pause and keeps the handle.
            owner->m_backend->stop(owner->m_clip.handle);
        }
    }
    const char* getName() const override { return "Pause"; }
};

class BassMusicPlayer::PlayState final : public BassMusicPlayerState {
public:
    using BassMusicPlayerState::BassMusicPlayerState;
    void enter() override {
        if (owner->m_clip.handle) {
            owner->startClip();
        }
    }
    void update(engine::UpdateContext*) override {
        // A pending request takes precedence and goes through Stopping, even when the current clip
        // has already ended.
        if (owner->m_pending) {
            owner->changeTo<StoppingState>();
        } else if (owner->m_clip.handle && !owner->m_backend->isActive(owner->m_clip.handle)) {
            // A clip the backend no longer reports as active sends the player to Pause, keeping
            // the handle.
            owner->changeTo<PauseState>();
        }
    }
    void play(GameMusicClip* descriptor) override { owner->m_pending = descriptor; }
    bool isPlaying() override { return true; }
    void pause() override { owner->changeTo<PauseState>(); }
    void unpause() override {
        if (owner->m_clip.handle) {
            // Unpausing while playing restarts the clip from its offset through startClip.
            owner->startClip();
        }
    }
    void stop() override {
        // Clearing pending first makes Stopping end in Pause instead of starting another clip.
        owner->m_pending.reset();
        owner->changeTo<StoppingState>();
    }
    const char* getName() const override { return "Play"; }
};

class BassMusicPlayer::StoppingState final : public BassMusicPlayerState {
public:
    using BassMusicPlayerState::BassMusicPlayerState;
    void enter() override {
        const int handle = owner->m_clip.handle;
        if (!handle) {
            return;
        }
        // The current descriptor's fade-out time chooses between a fade and an immediate stop.
        // m_stopIssued then lets play() pass through for the same descriptor while it fades.
        const float fadeOut = owner->m_current ? owner->m_current->getFadeOutTime() : 0.0f;
        if (fadeOut > 0.0f) {
            owner->m_backend->fadeOut(handle, fadeOut);
        } else {
            owner->m_backend->stop(handle);
        }
        owner->m_stopIssued = true;
    }
    void update(engine::UpdateContext*) override {
        // The clip is dropped in one update, which zeroes its handle, and the pending descriptor
        // starts in a later update.
        if (!owner->m_clip.handle) {
            startPending();
        } else if (!owner->m_backend->isActive(owner->m_clip.handle)) {
            owner->m_stopIssued = false;
            owner->dropClip();
        }
    }
    void play(GameMusicClip* descriptor) override { owner->m_pending = descriptor; }
    bool isPlaying() override { return owner->m_clip.handle && owner->m_backend->isActive(owner->m_clip.handle); }
    void pause() override { owner->changeTo<StoppingState>(); }
    // Stopping during Stopping only drops the pending descriptor, so the player ends in Pause.
    void stop() override { owner->m_pending.reset(); }
    const char* getName() const override { return "Stopping"; }

    // The pending descriptor becomes current and its clip starts (Play), or nothing can play (Pause).
    void startPending() {
        BassMusicPlayer& player = *owner;
        if (!player.m_pending) {
            player.changeTo<PauseState>();
            return;
        }
        player.m_current = player.m_pending;
        player.m_pending.reset();
        player.m_clip = player.openClipOf(player.m_current->getFile());
        if (player.m_clip.handle) {
            // Play's entry starts the clip: starting it here as well would open a stream twice.
            player.changeTo<PlayState>();
        } else {
            // A failed open may still carry the stream flag, so the clip is reset to empty.
            player.m_clip = Clip();
            player.changeTo<PauseState>();
        }
    }
};

class BassMusicPlayer::DisabledState final : public BassMusicPlayerState {
public:
    using BassMusicPlayerState::BassMusicPlayerState;
    void enter() override {
        // Disabling stops and closes the current clip and keeps its descriptor as pending, so it
        // starts again once the player is enabled.
        if (owner->m_clip.handle) {
            owner->m_backend->stop(owner->m_clip.handle);
            owner->dropClip();
            owner->m_pending = owner->m_current;
            owner->m_current.reset();
        }
        // pauseAll on entering is matched by resumeAll on leaving this state.
        owner->m_backend->pauseAll();
    }
    void exit() override { owner->m_backend->resumeAll(); }
    void play(GameMusicClip* descriptor) override { owner->m_pending = descriptor; }
    bool isPlaying() override { return false; }
    void stop() override { owner->m_pending.reset(); }
    void setEnabled(bool enabled) override {
        // A backend that never started has nothing to enable.
        if (enabled && owner->m_backendStarted) {
            // Enabling goes through Stopping: with no handle, its update starts the pending
            // descriptor or moves to Pause.
            owner->changeTo<StoppingState>();
        }
    }
    const char* getName() const override { return "Disabled"; }
};

BassMusicPlayer::BassMusicPlayer(std::unique_ptr<simplesound::MusicBackend> backend) : m_backend(std::move(backend)) {
    // start is attempted only when a backend was given.
    m_backendStarted = m_backend && m_backend->start();
    if (m_backendStarted) {
        changeTo<PauseState>();
        return;
    }
    printLog("%s: no sound system to play on; music stays off\n", "music player");
    if (!m_backend) {
        // A stand-in that answers every call, so that no state needs to test for a backend.
        m_backend = std::make_unique<simplesound::SimpleSoundMusicBackend>();
    }
    changeTo<DisabledState>();
}

BassMusicPlayer::~BassMusicPlayer() {
    if (m_clip.handle) {
        // stop and dropClip close a streamed clip only. Module handles are closed here from
        // m_modules.
        m_backend->stop(m_clip.handle);
    }
    dropClip();
    for (const auto& [name, handle] : m_modules) {
        if (handle) {
            m_backend->closeClip(handle);
        }
    }
    m_modules.clear();
}

BassMusicPlayer* BassMusicPlayer::getInstance() {
    const std::lock_guard guard(processPlayerLock());
    engine::Ref<BassMusicPlayer>& player = processPlayer();
    // The first call builds a player on the default backend. The lock makes the loading and main
    // threads agree on a single player.
    if (!player) {
        player = new BassMusicPlayer(std::make_unique<simplesound::SimpleSoundMusicBackend>());
    }
    return player.get();
}

void BassMusicPlayer::setInstance(BassMusicPlayer* player) {
    const std::lock_guard guard(processPlayerLock());
    // Assigning replaces the held player. releaseInstance passes null, so the next getInstance
    // builds a new player.
    processPlayer() = player;
}

void BassMusicPlayer::releaseInstance() {
    setInstance(nullptr);
}

void BassMusicPlayer::changeState(BassMusicPlayerState* state) {
    const std::lock_guard guard(m_lock);
    m_states.changeState(state);
}

void BassMusicPlayer::update(engine::UpdateContext* ctx) {
    const std::lock_guard guard(m_lock);
    // The running state stays referenced while its update may change to another state.
    const engine::Ref<BassMusicPlayerState> running(m_states.getCurrentState());
    m_states.update(ctx);
}

void BassMusicPlayer::loadMusic(const std::string& name, const std::string& file) {
    const std::lock_guard guard(m_lock);
    // The first load of a name wins, and later loads of that name keep the first handle. Without a
    // started backend the name maps to 0, and opening it gives no clip.
    if (m_modules.find(name) == m_modules.end()) {
        m_modules[name] = m_backendStarted ? m_backend->openClip(file, true) : 0;
    }
}

void BassMusicPlayer::play(GameMusicClip* descriptor) {
    if (!descriptor) {
        return;
    }
    const std::lock_guard guard(m_lock);
    const engine::Ref<BassMusicPlayerState> state(m_states.getCurrentState());
    // Asking again for the clip already playing is ignored. During a fade-out (m_stopIssued) the
    // same descriptor becomes pending again.
    if (descriptor == m_current.get() && state->isPlaying() && !m_stopIssued) {
        return;
    }
    state->play(descriptor);
}

void BassMusicPlayer::stop() {
    const std::lock_guard guard(m_lock);
    const engine::Ref<BassMusicPlayerState> state(m_states.getCurrentState());
    state->stop();
}

void BassMusicPlayer::pause() {
    const std::lock_guard guard(m_lock);
    const engine::Ref<BassMusicPlayerState> state(m_states.getCurrentState());
    state->pause();
}

void BassMusicPlayer::unpause() {
    const std::lock_guard guard(m_lock);
    const engine::Ref<BassMusicPlayerState> state(m_states.getCurrentState());
    state->unpause();
}

void BassMusicPlayer::setEnabled(bool enabled) {
    const std::lock_guard guard(m_lock);
    const engine::Ref<BassMusicPlayerState> state(m_states.getCurrentState());
    state->setEnabled(enabled);
}

void BassMusicPlayer::setVolume(float volume) {
    // Whole hundredths, as the volume has always been given.
    const float clamped = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    const std::lock_guard guard(m_lock);
    m_backend->setGlobalVolume(std::trunc(clamped * 100.0f) / 100.0f);
}

void BassMusicPlayer::startClip() {
    const int handle = m_clip.handle;
    // Stopping before playing makes every start begin from the offset.
    m_backend->stop(handle);
    m_backend->play(handle, m_current->getFadeInTime(), m_current->getVolume(), m_current->getLoop(),
                    m_current->getOffset() & 0xFFFF);
}

void BassMusicPlayer::dropClip() {
    // Only streams are closed; module handles stay open in m_modules for reuse.
    if (m_clip.handle && m_clip.stream) {
        m_backend->closeClip(m_clip.handle);
    }
    m_clip = Clip();
}

BassMusicPlayer::Clip BassMusicPlayer::openClipOf(const std::string& file) {
    const std::string extension = lowerExtension(file);
    // wav, ogg and mp3 files open a new stream each time. Any other file is looked up in m_modules
    // under the file string itself.
    if (extension == "wav" || extension == "ogg" || extension == "mp3") {
        return {m_backend->openClip(file, false), true};
    }
    const auto found = m_modules.find(file);
    if (found == m_modules.end()) {
        printLog("failed to find a clip for '%s'\n", file.c_str());
        return {};
    }
    return {found->second, false};
}
