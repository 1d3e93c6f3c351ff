// The SDL audio device. SDL converts nothing: the device is opened in exactly the mixer's format, and the
// callback hands SDL's buffer straight to the mixer. Pausing the device would not quiet it (a paused SDL
// device still wakes for every buffer to play silence), so while nothing is audible the callback rests in
// the mixer instead, and SDL's audio thread with it.
#include "plat/SdlAudioDevice.h"

#include "plat/MixerVoice.h"

#include <SDL.h>
#include <dlfcn.h>
#include <span>
#include <utility>

namespace plat {

struct SdlAudioDevice::Feed {
    std::shared_ptr<Mixer> mixer;
    std::function<void()> beforeEachBuffer;
};

namespace {

// Mixer output frames per callback: about 23 ms, short enough for effects to start promptly.
constexpr Uint16 kCallbackFrames = 1024;

void SDLCALL renderCallback(void* userdata, Uint8* stream, int length) {
    auto* feed = static_cast<SdlAudioDevice::Feed*>(userdata);
    if (feed->beforeEachBuffer) {
        feed->beforeEachBuffer();
    }
    auto* samples = reinterpret_cast<int16_t*>(stream);
    feed->mixer->renderLive(std::span<int16_t>(samples, static_cast<size_t>(length) / 2));
}

// ALSA's library prints every failed probe to standard error ("Unknown PCM default" and the like) as SDL looks
// for a device; without a sound card a terminal fills with them, where the one line that sound is off says it
// all. SDL loads the same library, so a quiet error handler set here is the one it meets.
void SDLCALL quietAlsaMessages(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsa() {
    using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetErrorHandler = int (*)(ErrorHandler);
    static const bool silenced = [] {
        void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (alsa == nullptr) {
            return false;
        }
        auto set = reinterpret_cast<SetErrorHandler>(::dlsym(alsa, "snd_lib_error_set_handler"));
        return set != nullptr && set(quietAlsaMessages) == 0;
    }();
    (void)silenced;
}

} // namespace

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::open(std::string& error, std::function<void()> beforeEachBuffer) {
    silenceAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio driver: ") + SDL_GetError();
        return nullptr;
    }
    auto feed = std::make_unique<Feed>(Feed{std::make_shared<Mixer>(), std::move(beforeEachBuffer)});
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(kOutputRate);
    wanted.format = AUDIO_S16LSB;
    wanted.channels = kOutputChannels;
    wanted.samples = kCallbackFrames;
    wanted.callback = renderCallback;
    wanted.userdata = feed.get();
    SDL_AudioSpec obtained{};
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (id == 0) {
        error = std::string("no audio device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_PauseAudioDevice(id, 0);
    return std::make_unique<SdlAudioDevice>(std::move(feed), id);
}

SdlAudioDevice::SdlAudioDevice(std::unique_ptr<Feed> feed, uint32_t deviceId)
    : m_feed(std::move(feed)), m_deviceId(deviceId) {}

SdlAudioDevice::~SdlAudioDevice() {
    // Closing waits for a running callback, so the mixer is no longer used once this returns; a callback
    // resting in the mixer is let go first, or the close would wait for it for ever.
    m_feed->mixer->close();
    SDL_CloseAudioDevice(m_deviceId);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::unique_ptr<Voice> SdlAudioDevice::createVoice(const VoiceFormat& format, uint32_t bytes, bool frequencyControl) {
    if (!isPlayableVoice(format, bytes)) {
        return nullptr;
    }
    return std::make_unique<MixerVoice>(m_feed->mixer, format, bytes, frequencyControl);
}

uint64_t SdlAudioDevice::getRenderedFrames() const {
    return m_feed->mixer->getRenderedFrames();
}

bool SdlAudioDevice::isResting() const {
    return m_feed->mixer->isResting();
}

} // namespace plat
