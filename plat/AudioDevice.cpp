// The limits every audio device applies to the voices it makes.
#include "plat/AudioDevice.h"

namespace plat {

bool isPlayableVoice(const VoiceFormat& format, uint32_t bytes) {
    if (format.channels < 1 || format.channels > 2) {
        return false;
    }
    if (format.sampleRate < kFrequencyMin || format.sampleRate > kFrequencyMax) {
        return false;
    }
    return bytes > 0 && bytes <= kMaxVoiceBytes && bytes % format.blockAlign() == 0;
}

} // namespace plat
