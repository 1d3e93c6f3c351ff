// What every sound source shares: its format, duration and users.
#include "simplesound/SoundDataSource.h"

#include <algorithm>

namespace simplesounddx {

float SoundDataSource::getDuration() {
    if (m_format.avgBytesPerSec == 0) {
        return 0.0f;
    }
    return static_cast<float>(getByteLength()) / static_cast<float>(m_format.avgBytesPerSec);
}

int SoundDataSource::attach(simplesound::SoundHandle* handle) {
    m_users.push_back(handle);
    return getUserCount();
}

int SoundDataSource::detach(simplesound::SoundHandle* handle) {
    std::erase(m_users, handle);
    return getUserCount();
}

} // namespace simplesounddx
