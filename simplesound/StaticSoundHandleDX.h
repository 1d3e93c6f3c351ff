// simplesounddx::StaticSoundHandleDX: a handle for a short sound, whose buffer holds the whole sound and
// plays it once or looping with nothing to refill.
#pragma once

#include "simplesound/SoundHandleDX.h"

namespace simplesounddx {

class StaticSoundHandleDX final : public SoundHandleDX {
public:
    using SoundHandleDX::SoundHandleDX;

    // Copies the whole sound into the buffer and lets go of the source.
    bool open(const char* name, bool flags) override;
    void play() override;
    void rewind() override;
    bool isStatic() override { return true; }
    void refreshStatus() override;
    // Tells a listener when a looping sound wrapped around.
    void service() override;
    unsigned getFadeOutStart() override;

private:
    unsigned m_bytesPerSecond = 0;
};

} // namespace simplesounddx
