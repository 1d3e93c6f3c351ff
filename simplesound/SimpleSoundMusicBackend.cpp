// The music backend. Each play loads its clip afresh under a new sound name: a start always begins at the
// clip's start position (a module's order, a stream's byte), and a streamed sound serves one handle at a time.
#include "simplesound/SimpleSoundMusicBackend.h"

#include "engine/Engine.h"
#include "engine/InputStream.h"
#include "simplesound/ModuleFileReader.h"
#include "simplesound/SimpleSound.h"
#include "simplesound/SoundHandle.h"
#include "simplesound/SoundInputStreamAdapter.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <utility>

namespace simplesound {

namespace {

std::string lowerExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return extension;
}

float unitRange(float value) {
    return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

// An adapter over the named resource with one count held by the caller, or null when it cannot be opened.
ISoundInputStream* openAdapter(const std::string& resource) {
    engine::InputStream* stream = engine::gEngine ? engine::gEngine->openResource(resource) : nullptr;
    if (!stream) {
        return nullptr;
    }
    auto* adapter = new SoundInputStreamAdapter(stream);
    adapter->addRef();
    return adapter;
}

void logLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

void logLine(const char* format, ...) {
    if (engine::gEngine) {
        va_list args;
        va_start(args, format);
        engine::gEngine->vlogPrintf(format, args);
        va_end(args);
    }
}

} // namespace

SimpleSoundMusicBackend::SimpleSoundMusicBackend(std::function<void(const std::string&)> warn)
    : m_warn(std::move(warn)) {}

SimpleSoundMusicBackend::~SimpleSoundMusicBackend() {
    for (auto& [number, clip] : m_clips) {
        endPlay(clip);
    }
}

// The sound system may come after the player: the theme whose modules it opens is read before the window and its
// sound exist. Modules need only the engine's resources; without a sound system nothing plays.
bool SimpleSoundMusicBackend::start() {
    return engine::gEngine != nullptr;
}

// Music that cannot play leaves the game silent: the file is named in a warning, which reaches whoever runs the game
// even without the log, once however often the music is asked for.
void SimpleSoundMusicBackend::warnOnce(const std::string& name, const std::string& reason) {
    if (!m_warnedNames.insert(name).second) {
        return;
    }
    if (m_warn) {
        m_warn("Warning: music file \"" + name + "\": " + reason);
    } else {
        logLine("Warning: music file \"%s\": %s\n", name.c_str(), reason.c_str());
    }
}

int SimpleSoundMusicBackend::openClip(const std::string& name, bool module) {
    if (module) {
        // Parsed once now, so that a broken module is reported where it is opened.
        ISoundInputStream* stream = openAdapter(name);
        if (!stream) {
            warnOnce(name, "the module cannot be opened");
            return 0;
        }
        simplesounddx::ModuleFileReader reader;
        const bool parsed = reader.open(stream);
        stream->release();
        if (!parsed) {
            warnOnce(name, reader.getError());
            return 0;
        }
    }
    Clip clip;
    clip.resource = name;
    clip.module = module;
    const std::string extension = lowerExtension(name);
    clip.format = extension == "wav"   ? StreamFormat::Wave
                  : extension == "mp3" ? StreamFormat::Mp3
                                       : StreamFormat::OggVorbis;
    // A stream's headers are read once now, as a module is parsed, so that one that cannot play gives no clip.
    if (!module) {
        const std::string probe = "music:probe:" + name;
        if (!loadSound(clip, probe, 0)) {
            return 0;
        }
        SimpleSound::instance()->unloadSound(probe.c_str());
    }
    const int number = m_nextClip++;
    m_clips[number] = clip;
    return number;
}

void SimpleSoundMusicBackend::closeClip(int clip) {
    if (Clip* found = find(clip)) {
        endPlay(*found);
        m_clips.erase(clip);
    }
}

bool SimpleSoundMusicBackend::loadSound(const Clip& clip, const std::string& soundName, int start) {
    SimpleSound* sound = SimpleSound::instance();
    if (!sound) {
        // No sound system to play on, which the application has reported; the file is not at fault.
        return false;
    }
    ISoundInputStream* stream = openAdapter(clip.resource);
    if (!stream) {
        warnOnce(clip.resource, "the file cannot be opened");
        return false;
    }
    const bool loaded = clip.module ? sound->loadStreamingModule(soundName.c_str(), stream, start)
                                    : sound->loadStreamingSoundAt(soundName.c_str(), stream, start, clip.format);
    stream->release();
    if (!loaded) {
        warnOnce(clip.resource, sound->getLoadError());
    }
    return loaded;
}

void SimpleSoundMusicBackend::play(int number, float fadeIn, float volume, bool loop, int offset) {
    Clip* clip = find(number);
    if (!clip) {
        return;
    }
    endPlay(*clip);
    const std::string soundName = "music:" + std::to_string(number) + ":" + std::to_string(++m_plays);
    if (!loadSound(*clip, soundName, offset & 0xFFFF)) {
        return;
    }
    SoundHandle* handle = SimpleSound::instance()->createHandle(soundName.c_str(), 0, kMusicGroup);
    if (!handle) {
        SimpleSound::instance()->unloadSound(soundName.c_str());
        return;
    }
    clip->soundName = soundName;
    clip->handle = handle;
    clip->volume = unitRange(volume);
    handle->setLooping(loop);
    handle->setVolume(clip->volume * m_globalVolume);
    handle->setFadeIn(fadeIn > 0.0f ? fadeIn : 0.0f);
    handle->play();
    clip->pausedByAll = false;
    if (m_allPaused) {
        handle->pause();
        clip->pausedByAll = true;
    }
}

void SimpleSoundMusicBackend::pause(int clip) {
    if (Clip* found = find(clip); found && found->handle) {
        found->handle->setFadeOut(0.0f);
        found->handle->pause();
        found->pausedByAll = false;
    }
}

void SimpleSoundMusicBackend::fadeOut(int clip, float seconds) {
    if (Clip* found = find(clip); found && found->handle) {
        found->handle->setFadeOut(seconds > 0.0f ? seconds : 0.0f);
        found->handle->stop();
    }
}

void SimpleSoundMusicBackend::stop(int clip) {
    if (Clip* found = find(clip); found && found->handle) {
        found->handle->setFadeOut(0.0f);
        found->handle->stop();
        found->pausedByAll = false;
    }
}

bool SimpleSoundMusicBackend::isActive(int clip) {
    const Clip* found = find(clip);
    if (found) {
        noteDamage(*found);
    }
    return found && found->handle && (found->handle->isPlaying() || found->pausedByAll);
}

void SimpleSoundMusicBackend::pauseAll() {
    m_allPaused = true;
    for (auto& [number, clip] : m_clips) {
        if (clip.handle && clip.handle->isPlaying()) {
            clip.handle->pause();
            clip.pausedByAll = true;
        }
    }
}

void SimpleSoundMusicBackend::resumeAll() {
    m_allPaused = false;
    for (auto& [number, clip] : m_clips) {
        if (clip.handle && clip.pausedByAll) {
            clip.handle->resume();
        }
        clip.pausedByAll = false;
    }
}

void SimpleSoundMusicBackend::setGlobalVolume(float volume) {
    m_globalVolume = unitRange(volume);
    for (auto& [number, clip] : m_clips) {
        if (clip.handle) {
            clip.handle->setVolume(clip.volume * m_globalVolume);
        }
    }
}

SimpleSoundMusicBackend::Clip* SimpleSoundMusicBackend::find(int clip) {
    const auto found = m_clips.find(clip);
    return found == m_clips.end() ? nullptr : &found->second;
}

void SimpleSoundMusicBackend::noteDamage(const Clip& clip) {
    SimpleSound* sound = SimpleSound::instance();
    if (!sound || clip.soundName.empty() || m_warnedNames.count(clip.resource)) {
        return;
    }
    const std::string damage = sound->getSoundDamage(clip.soundName.c_str());
    if (!damage.empty()) {
        warnOnce(clip.resource, damage);
    }
}

void SimpleSoundMusicBackend::endPlay(Clip& clip) {
    noteDamage(clip);
    SimpleSound* sound = SimpleSound::instance();
    if (clip.handle && sound) {
        clip.handle->release();
    }
    clip.handle = nullptr;
    if (!clip.soundName.empty() && sound) {
        sound->unloadSound(clip.soundName.c_str());
    }
    clip.soundName.clear();
    clip.pausedByAll = false;
}

} // namespace simplesound
