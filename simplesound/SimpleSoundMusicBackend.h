// simplesound::SimpleSoundMusicBackend: music on the sound system's streamed handles in the music group.
// Ogg Vorbis files stream through vorbisfile, WAVE files as they are, MP3 files through libmpg123 and tracker
// modules through libopenmpt; every file is read through the engine's resources, so music inside the archive
// plays as loose files do.
#pragma once

#include "simplesound/MusicBackend.h"
#include "simplesound/StreamFormat.h"

#include <functional>
#include <map>
#include <set>
#include <string>

namespace simplesound {

class SoundHandle;

class SimpleSoundMusicBackend final : public MusicBackend {
public:
    // The sound group of the music.
    static constexpr int kMusicGroup = 1;

    // Each warning line goes to warn; without one, to the engine's log.
    explicit SimpleSoundMusicBackend(std::function<void(const std::string&)> warn = {});
    ~SimpleSoundMusicBackend() override;
    SimpleSoundMusicBackend(const SimpleSoundMusicBackend&) = delete;
    SimpleSoundMusicBackend& operator=(const SimpleSoundMusicBackend&) = delete;

    // False without an engine to read resources through. The sound system may start later; until it does, modules
    // open (they are only read) and nothing plays.
    bool start() override;
    // "wav" and "mp3" files (in any case) open as WAVE and MPEG audio, any other stream as Ogg Vorbis, and modules
    // through libopenmpt. Each is read once here (a stream's headers, a module whole), so that one that is broken, or
    // cut where its headers tell, never plays. Each name that cannot play is warned of once and gives 0.
    int openClip(const std::string& name, bool module) override;
    void closeClip(int clip) override;
    void play(int clip, float fadeIn, float volume, bool loop, int offset) override;
    void pause(int clip) override;
    void fadeOut(int clip, float seconds) override;
    void stop(int clip) override;
    // A clip whose data turns out damaged or cut while it plays stops there, and is warned of once.
    bool isActive(int clip) override;
    void pauseAll() override;
    void resumeAll() override;
    void setGlobalVolume(float volume) override;

private:
    struct Clip {
        std::string resource;
        bool module = false;
        StreamFormat format = StreamFormat::OggVorbis;
        // The sound and handle of the current play, if any.
        std::string soundName;
        SoundHandle* handle = nullptr;
        float volume = 1.0f;
        bool pausedByAll = false;
    };

    Clip* find(int clip);
    // Releases the clip's handle and drops its sound.
    void endPlay(Clip& clip);
    // Warns once when the clip's sound stopped at damage in its file.
    void noteDamage(const Clip& clip);
    // Loads the resource as a streamed sound under soundName, to start at start: a module's order, a stream's
    // byte of decoded PCM.
    bool loadSound(const Clip& clip, const std::string& soundName, int start);
    // Logs "Warning: music file "<name>": <reason>" the first time name fails.
    void warnOnce(const std::string& name, const std::string& reason);

    std::function<void(const std::string&)> m_warn;
    std::map<int, Clip> m_clips;
    std::set<std::string> m_warnedNames;
    int m_nextClip = 1;
    int m_plays = 0;
    float m_globalVolume = 1.0f;
    bool m_allPaused = false;
};

} // namespace simplesound
