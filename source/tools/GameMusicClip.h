// GameMusicClip: one music track as a theme names it, the record the music player plays from.
#pragma once

#include "engine/Object.h"

#include <string>

class GameMusicClip : public engine::Object {
public:
    GameMusicClip(const std::string& file, float fadeInTime, float fadeOutTime, float volume, bool loop, int offset)
        : m_file(file), m_fadeInTime(fadeInTime), m_fadeOutTime(fadeOutTime), m_volume(volume), m_loop(loop),
          m_offset(offset) {}

    // A file path for streamed music, or the name of a module the music player has loaded.
    std::string getFile() const { return m_file; }
    float getFadeInTime() const { return m_fadeInTime; }
    float getFadeOutTime() const { return m_fadeOutTime; }
    float getVolume() const { return m_volume; }
    bool getLoop() const { return m_loop; }
    // Only the low 16 bits are a start position.
    int getOffset() const { return m_offset; }

private:
    std::string m_file;
    float m_fadeInTime;
    float m_fadeOutTime;
    float m_volume;
    bool m_loop;
    int m_offset;
};
