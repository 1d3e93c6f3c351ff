// simplesounddx::ModuleFileReader: tracker modules rendered to 44.1 kHz stereo PCM through libopenmpt. The
// module's bytes are read whole from the sound stream, bounded, since libopenmpt parses from memory.
#pragma once

#include "simplesound/FileReaderInt.h"

#include <string>

struct openmpt_module;

namespace simplesounddx {

class ModuleFileReader final : public FileReaderInt {
public:
    static constexpr int kSampleRate = 44100;
    // Larger than any module this game ships by far; a bigger stream is refused, not read.
    static constexpr int kMaxModuleBytes = 32 * 1024 * 1024;

    // Playing and every rewind start at startOrder (an order past the module's end starts at 0).
    explicit ModuleFileReader(int startOrder = 0);
    ~ModuleFileReader() override;
    ModuleFileReader(const ModuleFileReader&) = delete;
    ModuleFileReader& operator=(const ModuleFileReader&) = delete;

    // Reads the whole stream and parses it. The module keeps its own copy, so the stream is closed either way
    // and no reference to it is kept. False, with the reason in getError, for what libopenmpt cannot load, and for
    // a ProTracker module shorter than its header gives (libopenmpt plays a cut module, silently, as far as it
    // goes).
    bool open(simplesound::ISoundInputStream* stream) override;
    const std::string& getError() const override { return m_error; }
    // A module is whole in memory once open: it decodes to its end.
    const std::string& getDamage() const override { return m_noDamage; }
    bool close() override;
    int read(void* dest, int bytes) override;
    int getSampleRate() override { return kSampleRate; }
    int getPcmBytes() override { return m_pcmBytes; }
    int getChannels() override { return 2; }
    void rewind() override;

private:
    openmpt_module* m_module = nullptr;
    int m_startOrder;
    int m_pcmBytes = 0;
    std::string m_error;
    const std::string m_noDamage;
};

} // namespace simplesounddx
