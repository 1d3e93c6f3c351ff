// A music player on a recording backend, the process's player for its lifetime: what a theme's "mod" entries open
// shows in its record.
#pragma once

#include "engine/Ref.h"
#include "tests/support/FakeMusicBackend.h"
#include "tools/BassMusicPlayer.h"

#include <memory>

namespace testsupport {

class FakeProcessMusicPlayer {
public:
    FakeProcessMusicPlayer() : player(new BassMusicPlayer(std::make_unique<FakeMusicBackend>(record))) {
        BassMusicPlayer::setInstance(player.get());
    }
    ~FakeProcessMusicPlayer() { BassMusicPlayer::releaseInstance(); }
    FakeProcessMusicPlayer(const FakeProcessMusicPlayer&) = delete;
    FakeProcessMusicPlayer& operator=(const FakeProcessMusicPlayer&) = delete;

    FakeMusicBackend::Record record;
    const engine::Ref<BassMusicPlayer> player;
};

} // namespace testsupport
