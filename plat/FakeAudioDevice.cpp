// The fake audio device: voices are byte vectors with a cursor the test moves.
#include "plat/FakeAudioDevice.h"

#include <algorithm>

namespace plat {

FakeVoice::FakeVoice(FakeAudioDevice& device, const VoiceFormat& format, uint32_t size, bool frequencyControl)
    : bytes(size, 0), frequency(format.sampleRate), m_device(&device), m_format(format),
      m_frequencyControl(frequencyControl) {
    m_device->voices.push_back(this);
}

FakeVoice::~FakeVoice() {
    if (m_device) {
        std::erase(m_device->voices, this);
    }
}

FakeAudioDevice::~FakeAudioDevice() {
    // Clears each voice's link back to the device, so a voice that outlives the device leaves the
    // destroyed device's voices list alone in its own destructor.
    for (FakeVoice* voice : voices) {
        voice->m_device = nullptr;
    }
}

bool FakeVoice::lock(uint32_t offset, uint32_t count, VoiceLock& result) {
    const uint32_t size = getSize();
    // A second lock before unlock fails. count may not exceed the whole buffer, but it may run
    // past the end from offset.
    if (locked || offset >= size || count == 0 || count > size) {
        return false;
    }
    // A span past the end wraps to the start: with size 100, offset 80 and count 30, the first
    // part is 20 bytes at 80 and the second is 10 bytes at 0.
    const uint32_t first = std::min(count, size - offset);
    result = {bytes.data() + offset, first, count > first ? bytes.data() : nullptr, count - first};
    locked = true;
    return true;
}

void FakeVoice::unlock(const VoiceLock&) {
    locked = false;
}

void FakeVoice::play(bool loop) {
    playing = true;
    looping = loop;
}

bool FakeVoice::setCurrentPosition(uint32_t offset) {
    if (offset >= getSize()) {
        return false;
    }
    // Rounds down to a whole block: with a block of 4 bytes, offset 10 puts the cursor at 8.
    cursor = offset - offset % m_format.blockAlign();
    return true;
}

bool FakeVoice::setVolume(int32_t hundredthsOfDb) {
    // Recorded before the range check, so rejected values show up too.
    volumeCalls.push_back(hundredthsOfDb);
    if (hundredthsOfDb < kVolumeMin || hundredthsOfDb > kVolumeMax) {
        return false;
    }
    volume = hundredthsOfDb;
    return true;
}

bool FakeVoice::setPan(int32_t value) {
    if (value < kPanLeft || value > kPanRight) {
        return false;
    }
    pan = value;
    return true;
}

bool FakeVoice::setFrequency(uint32_t samplesPerSecond) {
    if (!m_frequencyControl || samplesPerSecond < kFrequencyMin || samplesPerSecond > kFrequencyMax) {
        return false;
    }
    frequency = samplesPerSecond;
    return true;
}

void FakeVoice::advance(uint32_t count) {
    if (!playing) {
        return;
    }
    // Summed in 64 bits so that cursor plus count cannot wrap round.
    const uint64_t target = static_cast<uint64_t>(cursor) + count;
    // Reaching the size exactly counts as the end. With size 100, cursor 90 and count 30, a
    // looping voice lands on 20.
    if (target < getSize()) {
        cursor = static_cast<uint32_t>(target);
    } else if (looping) {
        cursor = static_cast<uint32_t>(target % getSize());
    } else {
        cursor = 0;
        playing = false;
    }
}

std::unique_ptr<Voice> FakeAudioDevice::createVoice(const VoiceFormat& format, uint32_t bytes, bool frequencyControl) {
    // A refused voice is never built, so it never joins the voices list.
    if (refuseVoices || !isPlayableVoice(format, bytes)) {
        return nullptr;
    }
    return std::make_unique<FakeVoice>(*this, format, bytes, frequencyControl);
}

} // namespace plat
