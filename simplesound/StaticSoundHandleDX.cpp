// The static handle: one fill at open, then only the buffer's own playing.
#include "simplesound/StaticSoundHandleDX.h"

#include "plat/Voice.h"
#include "simplesound/SimpleSoundDX.h"
#include "simplesound/SoundDataSource.h"

#include <algorithm>

namespace simplesounddx {

bool StaticSoundHandleDX::open(const char* name, bool /*flags*/) {
    if (m_source || !name) {
        return false;
    }
    SoundDataSource* source = m_system.findSound(name);
    if (!source) {
        return false;
    }
    const int blockAlign = std::max<int>(source->getFormat()->blockAlign, 1);
    const int bytes = source->getByteLength() - source->getByteLength() % blockAlign;
    if (!attachAndCreateBuffer(source, name, bytes, true)) {
        return false;
    }
    m_bytesPerSecond = source->getFormat()->avgBytesPerSec;
    m_sourcePosition = 0;
    fillBuffer(0, m_bufferSize);
    m_nextHalf = 0;
    m_source->detach(this);
    m_source = nullptr;
    return true;
}

void StaticSoundHandleDX::play() {
    applyFadeOutOnce();
    if (m_playing || !m_buffer) {
        return;
    }
    startFade();
    m_buffer->play(m_looping);
    m_playing = true;
    m_paused = false;
}

void StaticSoundHandleDX::rewind() {
    if (m_playing && m_buffer) {
        m_buffer->stop();
        m_playing = false;
        notifyStopped();
    }
    m_playedBytes = 0;
    m_sourcePosition = 0;
    if (m_buffer) {
        m_buffer->setCurrentPosition(0);
    }
}

void StaticSoundHandleDX::refreshStatus() {
    // A one-shot buffer stops by itself at its end (a paused handle is not playing): the listener hears of
    // it as of any other stop, and may release the handle there, so nothing is touched afterwards.
    if (m_playing && !m_buffer->isPlaying()) {
        m_playing = false;
        notifyStopped();
    }
}

void StaticSoundHandleDX::service() {
    const unsigned position = m_buffer->getCurrentPosition();
    // A one-shot sound also returns to 0 when it ends; only a looping one has wrapped around.
    const bool wrapped = m_looping && position < m_playedBytes;
    m_playedBytes = position;
    if (wrapped) {
        notifyLooped();
    }
}

unsigned StaticSoundHandleDX::getFadeOutStart() {
    return fadeOutStartFor(m_bufferSize, m_bytesPerSecond);
}

} // namespace simplesounddx
