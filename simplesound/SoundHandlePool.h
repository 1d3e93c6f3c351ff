// simplesound::SoundHandlePool: the handles of one sound, so that an effect can overlap itself; when all
// are busy the oldest is taken over.
#pragma once

#include <deque>
#include <set>
#include <string>

namespace simplesound {

class SimpleSound;
class SoundHandle;

class SoundHandlePool {
public:
    // Makes count handles of the named sound in group. Without a sound object, or when the sound is not
    // loaded, the pool has no handles and play does nothing.
    SoundHandlePool(SimpleSound* sound, const char* name, int count, float baseVolume, float basePitch, int group);
    // Releases every handle of the pool, busy or free.
    ~SoundHandlePool();
    SoundHandlePool(const SoundHandlePool&) = delete;
    SoundHandlePool& operator=(const SoundHandlePool&) = delete;

    // A free handle (the one at the lowest address); else with forceNew a new one in group 0; else the
    // first handle to have become free, or the oldest busy one. Null when there is none.
    SoundHandle* acquire(bool forceNew);
    // Restarts an acquired handle at the base volume and pitch times the factors.
    SoundHandle* play(float volumeFactor, float pitchFactor);
    int getBusyCount();
    void setBaseVolume(float volume) { m_baseVolume = volume; }
    void setBasePitch(float pitch) { m_basePitch = pitch; }

private:
    // Moves the busy handles that have finished playing to the free set.
    void reclaim();

    float m_baseVolume;
    float m_basePitch;
    std::string m_name;
    std::set<SoundHandle*> m_free;
    std::deque<SoundHandle*> m_busy; // oldest first
    SimpleSound* m_sound;
};

} // namespace simplesound
