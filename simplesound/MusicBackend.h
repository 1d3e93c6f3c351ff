// simplesound::MusicBackend: what the music player needs of an audio library: clips opened by name,
// started with a fade-in, volume, loop flag and start position, faded out, stopped and polled, and one
// switch and volume for all music.
#pragma once

#include <string>

namespace simplesound {

class MusicBackend {
public:
    virtual ~MusicBackend() = default;

    // False when no music can play at all; the caller reports it once.
    virtual bool start() = 0;
    // A resource opened as a streamed file, or as a tracker module when module is true. 0 when it cannot
    // be opened; any other number names the clip until closeClip. A module may be opened on the loading thread,
    // never at the same time as another call (the music player holds its lock).
    virtual int openClip(const std::string& name, bool module) = 0;
    virtual void closeClip(int clip) = 0;
    // Starts the clip at the start position offset gives: a module's order, or a stream's byte of decoded 16-bit
    // PCM (as the music library counted a stream's position); a start past the end starts at the beginning. A
    // fade-in above 0 rises from silence to volume (0 to 1) over that many seconds.
    virtual void play(int clip, float fadeIn, float volume, bool loop, int offset) = 0;
    virtual void pause(int clip) = 0;
    // Slides the clip to silence over seconds, after which it is no longer active.
    virtual void fadeOut(int clip, float seconds) = 0;
    virtual void stop(int clip) = 0;
    // True while the clip plays (a fade-out included); false once stopped, paused or at its end.
    virtual bool isActive(int clip) = 0;
    // Holds and releases every clip at once, keeping their positions.
    virtual void pauseAll() = 0;
    virtual void resumeAll() = 0;
    // 0 to 1 over every clip's own volume.
    virtual void setGlobalVolume(float volume) = 0;
};

} // namespace simplesound
