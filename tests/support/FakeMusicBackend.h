// A music backend for tests: every call is written to a list as one line, and clips play until the test
// ends them, so the music player's state machine can be checked call by call.
#pragma once

#include "simplesound/MusicBackend.h"

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

class FakeMusicBackend final : public simplesound::MusicBackend {
public:
    // What the test can see and steer; shared so that it outlives the player that owns the backend.
    struct Record {
        std::vector<std::string> calls;
        // Resource names that open; anything else gives clip 0.
        std::set<std::string> openable;
        std::map<int, bool> active;
        bool startable = true;
        int nextClip = 1;
    };

    explicit FakeMusicBackend(Record& record) : m_record(record) {}

    bool start() override {
        add("start");
        return m_record.startable;
    }
    int openClip(const std::string& name, bool module) override {
        const int clip = m_record.openable.count(name) ? m_record.nextClip++ : 0;
        add(std::string(module ? "openModule " : "openStream ") + name + " -> " + std::to_string(clip));
        return clip;
    }
    void closeClip(int clip) override { add("close " + std::to_string(clip)); }
    void play(int clip, float fadeIn, float volume, bool loop, int offset) override {
        char line[128];
        std::snprintf(line, sizeof line, "play %d fadeIn=%g volume=%g loop=%d offset=%d", clip, fadeIn, volume,
                      loop ? 1 : 0, offset);
        add(line);
        m_record.active[clip] = true;
    }
    void pause(int clip) override {
        add("pause " + std::to_string(clip));
        m_record.active[clip] = false;
    }
    void fadeOut(int clip, float seconds) override {
        char line[64];
        std::snprintf(line, sizeof line, "fadeOut %d %g", clip, seconds);
        add(line);
    }
    void stop(int clip) override {
        add("stop " + std::to_string(clip));
        m_record.active[clip] = false;
    }
    bool isActive(int clip) override { return m_record.active[clip]; }
    void pauseAll() override { add("pauseAll"); }
    void resumeAll() override { add("resumeAll"); }
    void setGlobalVolume(float volume) override {
        char line[64];
        std::snprintf(line, sizeof line, "volume %g", volume);
        add(line);
    }

private:
    void add(const std::string& line) { m_record.calls.push_back(line); }

    Record& m_record;
};

} // namespace testsupport
