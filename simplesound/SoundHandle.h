// simplesound::SoundHandle: one sound playing through one buffer, with its own volume, pan, pitch,
// looping, fade-in and fade-out. Made by SimpleSound::createHandle, ended by release.
#pragma once

namespace simplesound {

class SoundHandleListener;

class SoundHandle {
public:
    virtual void play() = 0;
    // Keeps the position; with a fade-out time the fade runs first and the handle ends stopped.
    virtual void pause() = 0;
    virtual void resume() = 0;
    // With a fade-out time only starts the fade, which stops the handle when it is done.
    virtual void stop() = 0;
    virtual void rewind() = 0;
    // Stops and destroys the handle; it must not be used afterwards.
    virtual void release() = 0;

    // A factor of the sound's own rate; negative values are ignored.
    virtual void setPitch(float pitch) = 0;
    virtual float getPitch() = 0;
    // -1 .. 1, +1 the left side.
    virtual void setPan(float pan) = 0;
    virtual float getPan() = 0;
    // 0 .. 1; applied by the next update or play.
    virtual void setVolume(float volume) = 0;
    virtual float getVolume() = 0;
    virtual void setLooping(bool looping) = 0;
    virtual bool isLooping() = 0;
    virtual bool isPlaying() = 0;
    // Seconds; 0 for none.
    virtual void setFadeIn(float seconds) = 0;
    virtual void setFadeOut(float seconds) = 0;
    virtual void setListener(SoundHandleListener* listener) = 0;
    virtual void clearListener(SoundHandleListener* listener) = 0;
    virtual void setGroup(int group) = 0;
    virtual int getGroup() = 0;
    // The fade-out time goes back to 0 once the next fade-out has run, or at the next play.
    virtual void fadeOutOnce() = 0;
    virtual const char* getName() = 0;
    virtual bool isStatic() = 0;

    // Opens the named sound once. With flags a streamed sound's pitch can change; a short sound's always can.
    virtual bool open(const char* name, bool flags) = 0;
    // Services the buffer and the fades; the sound system calls it for every handle.
    virtual void update(int milliseconds) = 0;

protected:
    // Handles are destroyed through release.
    virtual ~SoundHandle() = default;
};

} // namespace simplesound
