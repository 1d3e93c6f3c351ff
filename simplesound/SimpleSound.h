// simplesound::SimpleSound: the sound object: named sounds, the handles that play them, 64 volume groups
// and a master volume.
#pragma once

#include "simplesound/StreamFormat.h"

#include <string>

namespace simplesound {

class ISoundInputStream;
class SoundHandle;

class SimpleSound {
public:
    virtual ~SimpleSound() = default;

    // The current sound object of the process, or null when sound could not be started.
    static SimpleSound* instance();

    virtual bool hasSound(const char* name) = 0;
    // Decodes the whole stream and keeps it under name; true at once when name is held already.
    virtual bool loadSound(const char* name, ISoundInputStream* stream) = 0;
    // Keeps the stream and decodes it while the sound plays.
    virtual bool loadStreamingSound(const char* name, ISoundInputStream* stream) = 0;
    // The same for a stream of the given format (Ogg Vorbis, WAVE or MPEG audio), played (and looped) from
    // startByte of its decoded 16-bit PCM, rounded down to a whole frame; a start at or past the end plays from
    // the beginning.
    virtual bool loadStreamingSoundAt(const char* /*name*/, ISoundInputStream* /*stream*/, int /*startByte*/,
                                      StreamFormat /*format*/) {
        return false;
    }
    // The same for a tracker module, played from its order startOrder (0 or more).
    virtual bool loadStreamingModule(const char* /*name*/, ISoundInputStream* /*stream*/, int /*startOrder*/) {
        return false;
    }
    // Why the calling thread's last load refused its stream; empty when it did not.
    virtual std::string getLoadError() { return {}; }
    // Why the named streamed sound stopped short (its data is damaged or its file cut); empty while it plays
    // whole, and for a sound not held.
    virtual std::string getSoundDamage(const char* /*name*/) { return {}; }
    virtual int getSoundCount() = 0;
    // Drops every sound that no handle uses.
    virtual void purgeIdleSounds() = 0;
    // Drops the sound unless a handle uses it.
    virtual void unloadSound(const char* name) = 0;
    // A handle on the named sound, or null.
    virtual SoundHandle* createHandle(const char* name, int flags, int group) = 0;
    virtual void setMasterVolume(float volume) = 0;
    virtual float getMasterVolume() = 0;
    // Groups 0 to 63; group 0 holds the sound effects, group 1 the music.
    virtual void setGroupVolume(unsigned group, float volume) = 0;
    virtual float getGroupVolume(unsigned group) = 0;
    virtual void stopAll() = 0;
    // Called once per frame, and by the window's timer while frames do not run.
    virtual void update(int milliseconds) = 0;
    virtual void applyVolumes() = 0;
    virtual void dumpSounds() = 0;
    virtual void dumpHandles() = 0;

protected:
    static void setInstance(SimpleSound* sound);
};

} // namespace simplesound
