// The streaming handle: the ring, the fades and the volume. A listener may release the handle from its
// callbacks, so after every notification the buffer is checked again before it is used.
#include "simplesound/SoundHandleDX.h"

#include "plat/Voice.h"
#include "simplesound/SimpleSoundDX.h"
#include "simplesound/SoundDataSource.h"
#include "simplesound/SoundHandleListener.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace simplesounddx {

namespace {

// A number of seconds that a fade can run for: anything else, NaN and infinity included, means no fade.
float fadeSeconds(float seconds) {
    return std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
}

// The attenuation for a gain in hundredths of a decibel: 2000 x ln(gain), at least -10000. The natural
// logarithm, not the decimal one of the decibel, is the game's volume curve: a gain of 0.5 is about -14 dB.
int attenuationForGain(float gain) {
    if (!(gain > 0.0f)) {
        return plat::kVolumeMin;
    }
    const float attenuation = 2000.0f * std::log(gain);
    return static_cast<int>(std::max(attenuation, static_cast<float>(plat::kVolumeMin)));
}

} // namespace

SoundHandleDX::SoundHandleDX(SimpleSoundDX& system) : m_system(system) {}

SoundHandleDX::~SoundHandleDX() {
    if (m_buffer) {
        m_buffer->stop();
    }
    if (m_source) {
        m_source->detach(this);
    }
}

void SoundHandleDX::applyFadeOutOnce() {
    if (m_fadeOutOnce) {
        m_fadeOut = 0.0f;
        m_fadeOutOnce = false;
    }
}

void SoundHandleDX::notifyStopped() {
    if (m_listener) {
        m_listener->onStopped(this);
    }
}

void SoundHandleDX::notifyLooped() {
    if (m_listener) {
        m_listener->onLooped(this);
    }
}

void SoundHandleDX::startFade() {
    if (m_fadeIn > 0.0f) {
        m_fadeState = kFadingIn;
        m_fadeTimer = m_fadeIn;
        applyVolume(0.0f);
    } else {
        applyVolume(m_volume);
        m_fadeState = kSteady;
    }
}

void SoundHandleDX::play() {
    applyFadeOutOnce();
    if (m_ended) {
        stop();
    }
    if (m_playing || !m_buffer) {
        return;
    }
    startFade();
    m_buffer->play(true); // the ring always loops
    m_playing = true;
    m_paused = false;
}

void SoundHandleDX::pause() {
    if (!m_playing || !m_buffer) {
        return;
    }
    if (m_fadeOut > 0.0f) {
        // The fade ends as a stop (finishFadeOut), which also settles a fade-out-once request.
        m_fadeState = kFadingOut;
        m_fadeTimer = m_fadeOut;
        return;
    }
    m_buffer->stop();
    m_playing = false;
    m_paused = true;
    applyFadeOutOnce();
}

void SoundHandleDX::resume() {
    if (m_paused) {
        play();
    }
}

void SoundHandleDX::stop() {
    if (m_fadeOut > 0.0f) {
        m_fadeState = kFadingOut;
        m_fadeTimer = m_fadeOut;
        return;
    }
    stopNow();
}

void SoundHandleDX::stopNow() {
    if (!m_buffer) {
        return;
    }
    applyFadeOutOnce();
    m_buffer->stop();
    m_playing = false;
    m_paused = false;
    rewind();
    notifyStopped();
}

void SoundHandleDX::rewind() {
    if (m_playing && m_buffer) {
        applyFadeOutOnce();
        m_buffer->stop();
        m_playing = false;
        m_paused = false;
        notifyStopped();
    }
    if (!m_buffer) {
        return;
    }
    m_buffer->setCurrentPosition(0);
    if (m_source) {
        m_source->rewind();
    }
    m_sourcePosition = 0;
    m_nextHalf = 0;
    m_ended = false;
    m_playedBytes = 0;
    m_lastCursor = 0;
    fillBuffer(0, m_halfSize);
}

void SoundHandleDX::release() {
    if (m_buffer) {
        m_buffer->stop();
        m_buffer.reset();
    }
    if (m_source) {
        m_source->detach(this);
        m_source = nullptr;
    }
    m_playing = false;
    m_paused = false;
    m_listener = nullptr;
    m_name.clear();
    m_system.destroyHandle(this);
}

void SoundHandleDX::setPitch(float pitch) {
    if (!(pitch >= 0.0f)) {
        return; // negative, or not a number
    }
    m_pitch = pitch;
    if (m_buffer) {
        const double frequency =
            std::clamp(static_cast<double>(pitch) * m_sampleRate, static_cast<double>(plat::kFrequencyMin),
                       static_cast<double>(plat::kFrequencyMax));
        m_buffer->setFrequency(static_cast<uint32_t>(frequency));
    }
}

void SoundHandleDX::setPan(float pan) {
    m_pan = std::isnan(pan) ? 0.0f : std::clamp(pan, -1.0f, 1.0f);
    if (m_buffer) {
        m_buffer->setPan(static_cast<int32_t>(m_pan * -10000.0f));
    }
}

void SoundHandleDX::setVolume(float volume) {
    m_volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    m_appliedGain = -1.0f;
}

void SoundHandleDX::setFadeIn(float seconds) {
    m_fadeIn = fadeSeconds(seconds);
}

void SoundHandleDX::setFadeOut(float seconds) {
    m_fadeOut = fadeSeconds(seconds);
}

bool SoundHandleDX::attachAndCreateBuffer(SoundDataSource* source, const char* name, int bytes, bool frequencyControl) {
    // Attached first: a stream that another handle plays must not be rewound under it.
    if (source->attach(this) < 0) {
        return false;
    }
    source->rewind();
    const WaveFormat& format = *source->getFormat();
    const plat::VoiceFormat voiceFormat{format.channels, format.samplesPerSec};
    m_buffer = bytes > 0 ? m_system.createBuffer(voiceFormat, static_cast<uint32_t>(bytes), frequencyControl) : nullptr;
    if (!m_buffer) {
        source->detach(this);
        return false;
    }
    m_source = source;
    m_name = name;
    m_bufferSize = bytes;
    m_halfSize = bytes / 2;
    m_sampleRate = static_cast<int>(format.samplesPerSec);
    return true;
}

bool SoundHandleDX::open(const char* name, bool flags) {
    if (m_source || !name) {
        return false;
    }
    SoundDataSource* source = m_system.findSound(name);
    if (!source) {
        return false;
    }
    // Two seconds of sound, refilled a second at a time.
    const int bytes = static_cast<int>(source->getFormat()->avgBytesPerSec * 2.0);
    if (!attachAndCreateBuffer(source, name, bytes, flags)) {
        return false;
    }
    m_sourcePosition = 0;
    fillBuffer(0, m_bufferSize);
    m_nextHalf = m_halfSize;
    return true;
}

void SoundHandleDX::update(int milliseconds) {
    // A step may stop the handle, or a listener release it; later steps then have nothing to do.
    if (!isActive()) {
        return;
    }
    service();
    if (!isActive()) {
        return;
    }
    updateFade(milliseconds);
    if (!isActive()) {
        return;
    }
    refreshStatus();
}

void SoundHandleDX::fillBuffer(int offset, int bytes) {
    if (m_ended || !m_source) {
        fillSilence(offset, bytes);
        return;
    }
    plat::VoiceLock locked;
    if (!m_buffer || bytes <= 0 ||
        !m_buffer->lock(static_cast<uint32_t>(offset), static_cast<uint32_t>(bytes), locked)) {
        return;
    }
    // A source that cannot go on from its start ends like one that does not loop.
    const auto looping = [this] { return m_looping && !m_source->isExhausted(); };
    bool end = false;
    if (locked.bytes1 > 0) {
        end = m_source->read(static_cast<int>(locked.bytes1), locked.part1, m_looping, &m_sourcePosition);
    }
    if (looping() || !end) {
        if (locked.bytes2 > 0) {
            end = m_source->read(static_cast<int>(locked.bytes2), locked.part2, m_looping, &m_sourcePosition);
            if (!looping() && end) {
                m_ended = true;
                m_endOffset = offset;
            }
        }
    } else {
        m_ended = true;
        m_endOffset = offset;
        if (locked.bytes2 > 0) {
            std::memset(locked.part2, 0, locked.bytes2);
        }
    }
    const bool looped = end && looping();
    m_buffer->unlock(locked);
    if (looped) {
        notifyLooped();
    }
}

void SoundHandleDX::fillSilence(int offset, int bytes) {
    plat::VoiceLock locked;
    if (!m_buffer || bytes <= 0 ||
        !m_buffer->lock(static_cast<uint32_t>(offset), static_cast<uint32_t>(bytes), locked)) {
        return;
    }
    std::memset(locked.part1, 0, locked.bytes1);
    if (locked.bytes2 > 0) {
        std::memset(locked.part2, 0, locked.bytes2);
    }
    m_buffer->unlock(locked);
}

void SoundHandleDX::service() {
    const unsigned cursor = m_buffer->getCurrentPosition();
    if (cursor < m_lastCursor) {
        m_playedBytes += cursor + static_cast<unsigned>(m_bufferSize) - m_lastCursor;
    } else {
        m_playedBytes += cursor - m_lastCursor;
    }
    const unsigned length = m_source ? static_cast<unsigned>(m_source->getByteLength()) : 0;
    if (m_playedBytes > length) {
        m_playedBytes -= length;
    }
    m_lastCursor = cursor;

    const int position = static_cast<int>(cursor);
    const int half = m_halfSize;
    if (m_nextHalf == 0 && position < half) {
        // The second half has been played: refill it, or end once the sound ran out in it.
        const bool lastHalf = m_ended && m_endOffset == half;
        fillBuffer(half, half);
        if (lastHalf) {
            // Only silence is left in the ring, so the stop does not wait for a fade-out: a fade restarted on
            // every call here would never end.
            stopNow();
        } else {
            m_nextHalf = half;
        }
    } else if (m_nextHalf == half && position > half) {
        const bool lastHalf = m_ended && m_endOffset == 0;
        fillBuffer(0, half);
        if (lastHalf) {
            stopNow();
        } else {
            m_nextHalf = 0;
        }
    }
}

void SoundHandleDX::updateFade(int milliseconds) {
    const float seconds = static_cast<float>(milliseconds) * 0.001f;
    float level = m_volume;
    switch (m_fadeState) {
    case kFadingIn:
        m_fadeTimer -= seconds;
        // A fade-in time set to 0 while the fade runs completes it.
        if (m_fadeIn <= 0.0f || m_fadeTimer < 0.0f) {
            m_fadeTimer = 0.0f;
            m_fadeState = kSteady;
        } else {
            level = m_volume * (m_fadeIn - m_fadeTimer) / m_fadeIn;
        }
        break;
    case kSteady:
        if (m_fadeOut > 0.0f && !m_looping && m_playedBytes >= getFadeOutStart()) {
            m_fadeState = kFadingOut;
            m_fadeTimer = m_fadeOut;
        }
        break;
    case kFadingOut:
        m_fadeTimer = std::max(m_fadeTimer - seconds, 0.0f);
        // Likewise a fade-out time set to 0 ends the fade at once.
        level = m_fadeOut > 0.0f ? m_volume * (1.0f - (m_fadeOut - m_fadeTimer) / m_fadeOut) : 0.0f;
        break;
    default:
        break;
    }
    applyVolume(level);
    if (m_fadeState == kFadingOut && level <= 0.0f && m_buffer) {
        finishFadeOut();
    }
}

void SoundHandleDX::finishFadeOut() {
    m_buffer->stop();
    m_playing = false;
    if (!m_paused) {
        notifyStopped();
        rewind();
    }
    applyFadeOutOnce();
}

unsigned SoundHandleDX::getFadeOutStart() {
    if (!m_source) {
        return 0;
    }
    return fadeOutStartFor(m_source->getByteLength(), m_source->getFormat()->avgBytesPerSec);
}

unsigned SoundHandleDX::fadeOutStartFor(int length, double bytesPerSecond) const {
    // Computed as a signed 32-bit count: a fade longer than the sound wraps to a count that is never reached.
    const double start = static_cast<double>(length) - static_cast<double>(m_fadeOut) * bytesPerSecond;
    return static_cast<unsigned>(static_cast<int32_t>(std::clamp(start, double{INT32_MIN}, double{INT32_MAX})));
}

void SoundHandleDX::applyVolume(float level) {
    const float groupVolume = m_system.getGroupVolume(static_cast<unsigned>(m_group));
    const float gain = groupVolume * m_system.getMasterVolume() * level;
    if (groupVolume != 0.0f && gain == m_appliedGain) {
        return;
    }
    m_appliedGain = gain;
    if (m_buffer) {
        const int attenuation = attenuationForGain(gain);
        // Sent twice with a step between, so that the buffer always sees a change.
        m_buffer->setVolume(attenuation + 100);
        m_buffer->setVolume(attenuation);
    }
}

} // namespace simplesounddx
