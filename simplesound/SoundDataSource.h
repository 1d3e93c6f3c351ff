// simplesounddx::SoundDataSource: one sound held by the sound system as 16-bit PCM, either whole in memory
// or decoded from its stream while it plays, with the handles that use it.
#pragma once

#include "simplesound/WaveFormat.h"

#include <string>
#include <vector>

namespace simplesound {
class ISoundInputStream;
class SoundHandle;
} // namespace simplesound

namespace simplesounddx {

class SoundDataSource {
public:
    SoundDataSource() = default;
    virtual ~SoundDataSource() = default;
    SoundDataSource(const SoundDataSource&) = delete;
    SoundDataSource& operator=(const SoundDataSource&) = delete;

    virtual bool load(simplesound::ISoundInputStream* stream) = 0;
    // Why the last load failed; empty after a success.
    const std::string& getLoadError() const { return m_loadError; }
    // Fills bytes bytes of dest from the position; true when the end of the data was reached. What follows
    // the end is the start again when looping, silence otherwise.
    virtual bool read(int bytes, void* dest, bool loop, int* position) = 0;
    virtual void rewind() = 0;
    virtual void unload() = 0;
    virtual int getByteLength() = 0;
    // True when a looping read found nothing to play even from the start: the sound cannot go on.
    virtual bool isExhausted() { return false; }
    // Why a streamed sound stopped short: its data is damaged or the file is cut. Empty while it plays whole.
    virtual std::string getDamage() const { return {}; }

    const WaveFormat* getFormat() const { return &m_format; }
    // Seconds of sound; 0 without a format.
    float getDuration();

    // Both return the number of users afterwards; attach gives -1 when it refuses the handle.
    virtual int attach(simplesound::SoundHandle* handle);
    int detach(simplesound::SoundHandle* handle);
    int getUserCount() const { return static_cast<int>(m_users.size()); }

protected:
    std::vector<simplesound::SoundHandle*> m_users;
    WaveFormat m_format;
    std::string m_loadError;
};

} // namespace simplesounddx
