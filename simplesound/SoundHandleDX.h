// simplesounddx::SoundHandleDX: a handle that streams its sound through a two-second ring, refilling one
// half while the play cursor is in the other; also the base of the static handle.
#pragma once

#include "simplesound/SoundHandle.h"

#include <memory>
#include <string>

namespace plat {
class Voice;
}

namespace simplesounddx {

class SimpleSoundDX;
class SoundDataSource;

class SoundHandleDX : public simplesound::SoundHandle {
public:
    // Fade states.
    static constexpr int kFadingIn = 0;
    static constexpr int kSteady = 1;
    static constexpr int kFadingOut = 2;

    explicit SoundHandleDX(SimpleSoundDX& system);
    // The sound system destroys its handles; everyone else calls release.
    ~SoundHandleDX() override;
    SoundHandleDX(const SoundHandleDX&) = delete;
    SoundHandleDX& operator=(const SoundHandleDX&) = delete;

    void play() override;
    void pause() override;
    void resume() override;
    void stop() override;
    void rewind() override;
    void release() override;
    void setPitch(float pitch) override;
    float getPitch() override { return m_pitch; }
    void setPan(float pan) override;
    float getPan() override { return m_pan; }
    void setVolume(float volume) override;
    float getVolume() override { return m_volume; }
    void setLooping(bool looping) override { m_looping = looping; }
    bool isLooping() override { return m_looping; }
    bool isPlaying() override { return m_playing; }
    void setFadeIn(float seconds) override;
    void setFadeOut(float seconds) override;
    void setListener(simplesound::SoundHandleListener* listener) override { m_listener = listener; }
    void clearListener(simplesound::SoundHandleListener*) override { m_listener = nullptr; }
    void setGroup(int group) override { m_group = group; }
    int getGroup() override { return m_group; }
    void fadeOutOnce() override { m_fadeOutOnce = true; }
    const char* getName() override { return m_name.c_str(); }
    bool isStatic() override { return false; }
    bool open(const char* name, bool flags) override;
    void update(int milliseconds) override;

    virtual void refreshStatus() {}
    virtual void updateFade(int milliseconds);
    virtual void service();
    virtual void fillBuffer(int offset, int bytes);
    virtual void fillSilence(int offset, int bytes);
    // The played-byte count at which an automatic fade-out must start to end with the sound; a fade longer
    // than the sound gives a count that is never reached.
    virtual unsigned getFadeOutStart();
    virtual void applyVolume(float level);

protected:
    // Attaches to the source, rewinds it and makes a buffer of bytes bytes in its format; false, attached
    // to nothing, when either step fails.
    bool attachAndCreateBuffer(SoundDataSource* source, const char* name, int bytes, bool frequencyControl);
    // getFadeOutStart for a sound of length bytes played at bytesPerSecond.
    unsigned fadeOutStartFor(int length, double bytesPerSecond) const;
    // Resets the fade-out time once a fade-out-once request is due.
    void applyFadeOutOnce();
    // Starts the fade-in, or applies the volume at once.
    void startFade();
    // Ends the fade-out: stopped, and unless paused rewound with the listener told.
    void finishFadeOut();
    // The stop without a fade: the buffer halts, rewinds and the listener hears of it.
    void stopNow();
    void notifyStopped();
    void notifyLooped();
    // True while update has something to do: a buffer that plays or is paused.
    bool isActive() const { return m_buffer && (m_playing || m_paused); }

    SimpleSoundDX& m_system;
    bool m_fadeOutOnce = false;
    simplesound::SoundHandleListener* m_listener = nullptr;
    int m_group = 0;
    SoundDataSource* m_source = nullptr;
    std::unique_ptr<plat::Voice> m_buffer;
    int m_bufferSize = 0;
    int m_halfSize = 0;
    int m_nextHalf = 0;
    int m_sourcePosition = 0;
    std::string m_name;
    float m_pitch = 1.0f;
    float m_volume = 1.0f;
    float m_pan = 0.0f;
    bool m_looping = false;
    bool m_playing = false;
    bool m_paused = false;
    bool m_ended = false;
    int m_endOffset = 0;
    int m_sampleRate = 0;
    // Streaming: bytes played since the start, wrapping at the sound's length. Static: the last play position.
    unsigned m_playedBytes = 0;
    unsigned m_lastCursor = 0;
    // -1 is stale: the first play always sends its volume (a new buffer starts at full volume).
    float m_appliedGain = -1.0f;
    float m_fadeIn = 0.0f;
    float m_fadeOut = 0.0f;
    float m_fadeTimer = -1.0f;
    int m_fadeState = kSteady;
};

} // namespace simplesounddx
