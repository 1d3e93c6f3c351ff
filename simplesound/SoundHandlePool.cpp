// The handle pool. Handles the sound object cannot make are left out, so the pool never holds null.
#include "simplesound/SoundHandlePool.h"

#include "simplesound/SimpleSound.h"
#include "simplesound/SoundHandle.h"

namespace simplesound {

// Stops at the first handle the sound object cannot make, so the pool may end up with fewer than
// count handles; those made before that stay free. A null name becomes the empty string.
SoundHandlePool::SoundHandlePool(SimpleSound* sound, const char* name, int count, float baseVolume, float basePitch,
                                 int group)
    : m_baseVolume(baseVolume), m_basePitch(basePitch), m_name(name ? name : ""), m_sound(sound) {
    if (!m_sound) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        SoundHandle* handle = m_sound->createHandle(m_name.c_str(), 1, 0);
        if (!handle) {
            return;
        }
        handle->setGroup(group);
        m_free.insert(handle);
    }
}

// Busy handles are released as well, including any still playing.
SoundHandlePool::~SoundHandlePool() {
    for (SoundHandle* handle : m_busy) {
        handle->release();
    }
    for (SoundHandle* handle : m_free) {
        handle->release();
    }
    m_busy.clear();
    m_free.clear();
}

void SoundHandlePool::reclaim() {
    // Swapping into a local copy rebuilds m_busy from the handles still playing, in their old
    // oldest-first order.
    std::deque<SoundHandle*> busy;
    busy.swap(m_busy);
    for (SoundHandle* handle : busy) {
        if (handle->isPlaying()) {
            m_busy.push_back(handle);
        } else {
            m_free.insert(handle);
        }
    }
}

SoundHandle* SoundHandlePool::acquire(bool forceNew) {
    SoundHandle* handle = nullptr;
    if (!m_free.empty()) {
        // The set is ordered by pointer value, so begin() is the free handle at the lowest
        // address.
        handle = *m_free.begin();
        m_free.erase(m_free.begin());
    } else if (forceNew) {
        handle = m_sound ? m_sound->createHandle(m_name.c_str(), 1, 0) : nullptr;
    } else {
        reclaim();
        if (!m_free.empty()) {
            handle = *m_free.begin();
            m_free.erase(m_free.begin());
        } else if (!m_busy.empty()) {
            // This handle may still be playing; play() stops it before restarting it.
            handle = m_busy.front();
            m_busy.pop_front();
        }
    }
    if (handle) {
        // Any handle handed out goes to the back as the newest, so a taken-over handle moves from
        // the front to the back.
        m_busy.push_back(handle);
    }
    return handle;
}

SoundHandle* SoundHandlePool::play(float volumeFactor, float pitchFactor) {
    SoundHandle* handle = acquire(false);
    if (handle) {
        // Stopping first makes a taken-over handle restart from its beginning; the static handle's
        // play does nothing while it is still playing.
        handle->stop();
        // The factor scales the base value: a base of 0.8 and a factor of 0.5 give a volume of
        // 0.4.
        handle->setVolume(m_baseVolume * volumeFactor);
        handle->setPitch(m_basePitch * pitchFactor);
        handle->play();
    }
    return handle;
}

int SoundHandlePool::getBusyCount() {
    // Reclaiming first keeps handles that have finished playing out of the count.
    reclaim();
    return static_cast<int>(m_busy.size());
}

} // namespace simplesound
