// simplesound::SoundHandleListener: told when a playing sound wraps around or stops.
#pragma once

namespace simplesound {

class SoundHandle;

class SoundHandleListener {
public:
    // The sound reached its end while looping and goes on from its start.
    virtual void onLooped(SoundHandle* handle) = 0;
    // The handle stopped. The listener may release the handle here.
    virtual void onStopped(SoundHandle* handle) = 0;

protected:
    ~SoundHandleListener() = default;
};

} // namespace simplesound
