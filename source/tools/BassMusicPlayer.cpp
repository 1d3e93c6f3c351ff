// The music player's states. A module's offset is its start order in the low 16 bits; streams ignore it.
// Modules open on the main thread when first played: the theme's loading thread only stores the entries.
#include "tools/BassMusicPlayer.h"

#include "engine/Engine.h"
#include "engine/Text.h"
#include "simplesound/MusicBackend.h"
#include "simplesound/SimpleSoundMusicBackend.h"
#include "tools/IVelmarisApp.h"
#include "tools/Theme.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>

namespace {

engine::Ref<BassMusicPlayer>& processPlayer() {
    static engine::Ref<BassMusicPlayer> player;
    return player;
}

void logLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

void logLine(const char* format, ...) {
    if (engine::gEngine) {
        va_list args;
        va_start(args, format);
        engine::gEngine->vlogPrintf(format, args);
        va_end(args);
    }
}

std::string lowerExtension(const std::string& file) {
    const size_t dot = file.rfind('.');
    return dot == std::string::npos ? std::string() : engine::toLowerCopy(file.substr(dot + 1));
}

} // namespace

void BassMusicPlayer::BassMusicPlayerState::setEnabled(bool enabled) {
    if (!enabled) {
        m_player.changeTo<DisabledState>();
    }
}

class BassMusicPlayer::PauseState final : public BassMusicPlayerState {
public:
    using BassMusicPlayerState::BassMusicPlayerState;
    void enter() override {
        if (m_player.m_clip.handle) {
            m_player.m_backend->pause(m_player.m_clip.handle);
        }
    }
    void play(GameMusicClip* descriptor) override {
        m_player.m_pending = descriptor;
        m_player.changeTo<PlayState>();
    }
    bool isPlaying() override { return false; }
    void unpause() override { m_player.changeTo<PlayState>(); }
    void stop() override {
        if (m_player.m_clip.handle) {
            m_player.m_backend->stop(m_player.m_clip.handle);
        }
    }
    const char* getName() const override { return "Pause"; }
};

class BassMusicPlayer::PlayState final : public BassMusicPlayerState {
public:
    using BassMusicPlayerState::BassMusicPlayerState;
    void enter() override {
        if (m_player.m_clip.handle) {
            m_player.startClip();
        }
    }
    void update(engine::UpdateContext*) override {
        if (m_player.m_pending) {
            m_player.changeTo<StoppingState>();
        } else if (m_player.m_clip.handle && !m_player.m_backend->isActive(m_player.m_clip.handle)) {
            m_player.changeTo<PauseState>();
        }
    }
    void play(GameMusicClip* descriptor) override { m_player.m_pending = descriptor; }
    bool isPlaying() override { return true; }
    void pause() override { m_player.changeTo<PauseState>(); }
    void unpause() override {
        if (m_player.m_clip.handle) {
            m_player.startClip();
        }
    }
    void stop() override {
        m_player.m_pending.reset();
        m_player.changeTo<StoppingState>();
    }
    const char* getName() const override { return "Play"; }
};

class BassMusicPlayer::StoppingState final : public BassMusicPlayerState {
public:
    using BassMusicPlayerState::BassMusicPlayerState;
    void enter() override {
        const int handle = m_player.m_clip.handle;
        if (!handle) {
            return;
        }
        const float fadeOut = m_player.m_current ? m_player.m_current->getFadeOutTime() : 0.0f;
        if (fadeOut > 0.0f) {
            m_player.m_backend->fadeOut(handle, fadeOut);
        } else {
            m_player.m_backend->stop(handle);
        }
        m_player.m_stopIssued = true;
    }
    void update(engine::UpdateContext*) override {
        if (!m_player.m_clip.handle) {
            m_player.startPending();
        } else if (!m_player.m_backend->isActive(m_player.m_clip.handle)) {
            m_player.m_stopIssued = false;
            m_player.dropClip();
        }
    }
    void play(GameMusicClip* descriptor) override { m_player.m_pending = descriptor; }
    bool isPlaying() override { return m_player.m_clip.handle && m_player.m_backend->isActive(m_player.m_clip.handle); }
    void pause() override { m_player.changeTo<StoppingState>(); }
    void stop() override { m_player.m_pending.reset(); }
    const char* getName() const override { return "Stopping"; }
};

class BassMusicPlayer::DisabledState final : public BassMusicPlayerState {
public:
    using BassMusicPlayerState::BassMusicPlayerState;
    void enter() override {
        if (m_player.m_clip.handle) {
            m_player.m_backend->stop(m_player.m_clip.handle);
            m_player.dropClip();
            m_player.m_pending = m_player.m_current;
            m_player.m_current.reset();
        }
        m_player.m_backend->pauseAll();
    }
    void exit() override { m_player.m_backend->resumeAll(); }
    void play(GameMusicClip* descriptor) override { m_player.m_pending = descriptor; }
    bool isPlaying() override { return false; }
    void stop() override { m_player.m_pending.reset(); }
    void setEnabled(bool enabled) override {
        // A backend that never started has nothing to enable.
        if (enabled && m_player.m_backendStarted) {
            m_player.changeTo<StoppingState>();
        }
    }
    const char* getName() const override { return "Disabled"; }
};

BassMusicPlayer::BassMusicPlayer(std::unique_ptr<simplesound::MusicBackend> backend) : m_backend(std::move(backend)) {
    m_backendStarted = m_backend && m_backend->start();
    if (m_backendStarted) {
        changeTo<PauseState>();
        return;
    }
    logLine("%s: no sound system to play on; music stays off\n", "music player");
    if (!m_backend) {
        // A stand-in that answers every call, so that no state needs to test for a backend.
        m_backend = std::make_unique<simplesound::SimpleSoundMusicBackend>();
    }
    changeTo<DisabledState>();
}

BassMusicPlayer::~BassMusicPlayer() {
    if (m_clip.handle) {
        m_backend->stop(m_clip.handle);
    }
    dropClip();
    for (const auto& [name, handle] : m_modules) {
        if (handle) {
            m_backend->closeClip(handle);
        }
    }
    m_modules.clear();
    m_state.reset();
}

BassMusicPlayer* BassMusicPlayer::getInstance() {
    engine::Ref<BassMusicPlayer>& player = processPlayer();
    if (!player) {
        player = new BassMusicPlayer(std::make_unique<simplesound::SimpleSoundMusicBackend>());
    }
    return player.get();
}

void BassMusicPlayer::releaseInstance() {
    processPlayer().reset();
}

void BassMusicPlayer::changeState(BassMusicPlayerState* state) {
    // The leaving state may be what called: it lives until this change is done.
    const engine::Ref<BassMusicPlayerState> keep(state);
    const engine::Ref<BassMusicPlayerState> previous = m_state;
    if (previous) {
        previous->exit();
    }
    m_state = keep;
    keep->enter();
}

void BassMusicPlayer::update(engine::UpdateContext* ctx) {
    const engine::Ref<BassMusicPlayerState> state = m_state;
    state->update(ctx);
}

void BassMusicPlayer::loadMusic(const std::string& name, const std::string& file) {
    if (m_modules.find(name) == m_modules.end()) {
        m_modules[name] = m_backendStarted ? m_backend->openClip(file, true) : 0;
    }
}

void BassMusicPlayer::play(GameMusicClip* descriptor) {
    if (!descriptor) {
        return;
    }
    const engine::Ref<BassMusicPlayerState> state = m_state;
    if (descriptor == m_current.get() && state->isPlaying() && !m_stopIssued) {
        return;
    }
    state->play(descriptor);
}

void BassMusicPlayer::stop() {
    const engine::Ref<BassMusicPlayerState> state = m_state;
    state->stop();
}

void BassMusicPlayer::pause() {
    const engine::Ref<BassMusicPlayerState> state = m_state;
    state->pause();
}

void BassMusicPlayer::unpause() {
    const engine::Ref<BassMusicPlayerState> state = m_state;
    state->unpause();
}

void BassMusicPlayer::setEnabled(bool enabled) {
    const engine::Ref<BassMusicPlayerState> state = m_state;
    state->setEnabled(enabled);
}

void BassMusicPlayer::setVolume(float volume) {
    // Whole hundredths, as the volume has always been given.
    const float clamped = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    m_backend->setGlobalVolume(std::trunc(clamped * 100.0f) / 100.0f);
}

void BassMusicPlayer::startClip() {
    const int handle = m_clip.handle;
    m_backend->stop(handle);
    m_backend->play(handle, m_current->getFadeInTime(), m_current->getVolume(), m_current->getLoop(),
                    m_current->getOffset() & 0xFFFF);
}

void BassMusicPlayer::dropClip() {
    if (m_clip.handle && m_clip.stream) {
        m_backend->closeClip(m_clip.handle);
    }
    m_clip = Clip();
}

BassMusicPlayer::Clip BassMusicPlayer::openClipOf(const std::string& file) {
    const std::string extension = lowerExtension(file);
    if (extension == "wav" || extension == "ogg" || extension == "mp3") {
        return {m_backend->openClip(file, false), true};
    }
    if (m_modules.find(file) == m_modules.end()) {
        Theme* const theme = IVelmarisApp::getInstance() ? IVelmarisApp::getInstance()->getTheme() : nullptr;
        if (GameMusicClip* const entry = theme ? theme->getModule(file) : nullptr) {
            loadMusic(file, entry->getFile());
        }
    }
    const auto found = m_modules.find(file);
    if (found == m_modules.end()) {
        logLine("failed to find a clip for '%s'\n", file.c_str());
        return {};
    }
    return {found->second, false};
}

void BassMusicPlayer::startPending() {
    if (!m_pending) {
        changeTo<PauseState>();
        return;
    }
    m_current = m_pending;
    m_pending.reset();
    m_clip = openClipOf(m_current->getFile());
    if (m_clip.handle) {
        // Play's entry starts the clip: starting it here as well would open a stream twice.
        changeTo<PlayState>();
    } else {
        m_clip = Clip();
        changeTo<PauseState>();
    }
}
