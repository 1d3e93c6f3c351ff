// The sound object: the process-wide instance, the sound table and the handle list.
#include "simplesound/SimpleSoundDX.h"

#include "engine/Engine.h"
#include "plat/SdlAudioDevice.h"
#include "simplesound/FileStreamSource.h"
#include "simplesound/StaticSoundHandleDX.h"
#include "simplesound/WaveBufferSource.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace simplesounddx {

namespace {

// Never destroyed with the process's statics: those that hold handles of the sound object (a data set's theme and its
// sound pools) may go after it, and would release handles it had freed. Only destroy ends it, once they are gone.
std::unique_ptr<SimpleSoundDX>& current() {
    static auto* const sound = new std::unique_ptr<SimpleSoundDX>();
    return *sound;
}

float unitVolume(float volume) {
    return std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

std::shared_ptr<plat::AudioDevice> openSdlDevice(std::string& error) {
    return plat::SdlAudioDevice::open(error);
}

// Per thread: sounds load on loading threads, and each asks about its own refusal.
thread_local std::string tLoadError;

} // namespace

SimpleSoundDX* SimpleSoundDX::create(engine::WindowHandle window) {
    return create(window, openSdlDevice);
}

SimpleSoundDX* SimpleSoundDX::create(engine::WindowHandle /*window*/, const DeviceFactory& openDevice) {
    // The earlier object goes first, so that its device is closed before another opens.
    destroy();
    auto sound = std::make_unique<SimpleSoundDX>();
    if (!sound->init(openDevice)) {
        return nullptr;
    }
    current() = std::move(sound);
    setInstance(current().get());
    return current().get();
}

SimpleSoundDX* SimpleSoundDX::instance() {
    return current().get();
}

void SimpleSoundDX::destroy() {
    current().reset();
}

SimpleSoundDX::SimpleSoundDX() {
    m_groupVolumes.fill(1.0f);
}

SimpleSoundDX::~SimpleSoundDX() {
    // Handles first: they detach from the sounds and give their buffers back to the device.
    m_handles.clear();
    m_released.clear();
    m_sounds.clear();
    m_device.reset();
    if (SimpleSound::instance() == this) {
        setInstance(nullptr);
    }
}

bool SimpleSoundDX::init(const DeviceFactory& openDevice) {
    std::string error = "no audio device";
    m_device = openDevice ? openDevice(error) : nullptr;
    if (!m_device) {
        // One line for whoever started the game from a terminal: the game goes on without sound.
        std::fprintf(stderr, "No sound device: the game plays silently (%s).\n", error.c_str());
        std::fflush(stderr);
        if (engine::gEngine) {
            engine::gEngine->logPrintf("Sound output unavailable, playing silent: %s\n", error.c_str());
        }
        return false;
    }
    m_masterVolume = 1.0f;
    return true;
}

bool SimpleSoundDX::hasSound(const char* name) {
    return findSound(name) != nullptr;
}

SoundDataSource* SimpleSoundDX::findSound(const char* name) {
    if (!name) {
        return nullptr;
    }
    std::lock_guard lock(m_soundsMutex);
    const auto found = m_sounds.find(name);
    return found == m_sounds.end() ? nullptr : found->second.get();
}

bool SimpleSoundDX::storeSound(const char* name, std::unique_ptr<SoundDataSource> source,
                               simplesound::ISoundInputStream* stream) {
    tLoadError.clear();
    if (!name) {
        tLoadError = "no sound name";
        return false;
    }
    if (hasSound(name)) {
        return true;
    }
    // Decoded outside the lock: the main thread keeps playing while the loader decodes.
    if (!source->load(stream)) {
        tLoadError = source->getLoadError();
        return false;
    }
    {
        std::lock_guard lock(m_soundsMutex);
        m_sounds.emplace(name, std::move(source)); // a sound stored meanwhile under the name stays
    }
    return hasSound(name);
}

bool SimpleSoundDX::loadSound(const char* name, simplesound::ISoundInputStream* stream) {
    return storeSound(name, std::make_unique<WaveBufferSource>(), stream);
}

bool SimpleSoundDX::loadStreamingSound(const char* name, simplesound::ISoundInputStream* stream) {
    return storeSound(name, std::make_unique<FileStreamSource>(), stream);
}

bool SimpleSoundDX::loadStreamingSoundAt(const char* name, simplesound::ISoundInputStream* stream, int startByte,
                                         simplesound::StreamFormat format) {
    return storeSound(name, std::make_unique<FileStreamSource>(format, startByte), stream);
}

bool SimpleSoundDX::loadStreamingModule(const char* name, simplesound::ISoundInputStream* stream, int startOrder) {
    return storeSound(name, std::make_unique<FileStreamSource>(simplesound::StreamFormat::Module, startOrder), stream);
}

std::string SimpleSoundDX::getLoadError() {
    return tLoadError;
}

std::string SimpleSoundDX::getSoundDamage(const char* name) {
    const SoundDataSource* source = findSound(name);
    return source ? source->getDamage() : std::string();
}

int SimpleSoundDX::getSoundCount() {
    std::lock_guard lock(m_soundsMutex);
    return static_cast<int>(m_sounds.size());
}

void SimpleSoundDX::purgeIdleSounds() {
    std::lock_guard lock(m_soundsMutex);
    std::erase_if(m_sounds, [](const auto& entry) { return entry.second->getUserCount() == 0; });
}

void SimpleSoundDX::unloadSound(const char* name) {
    if (!name) {
        return;
    }
    std::lock_guard lock(m_soundsMutex);
    const auto found = m_sounds.find(name);
    if (found != m_sounds.end() && found->second->getUserCount() == 0) {
        m_sounds.erase(found);
    }
}

simplesound::SoundHandle* SimpleSoundDX::createHandle(const char* name, int flags, int group) {
    SoundDataSource* source = findSound(name);
    if (!source) {
        return nullptr;
    }
    std::unique_ptr<SoundHandleDX> handle;
    if (source->getDuration() > kStaticSeconds) {
        handle = std::make_unique<SoundHandleDX>(*this);
    } else {
        handle = std::make_unique<StaticSoundHandleDX>(*this);
    }
    if (!handle->open(name, flags != 0)) {
        return nullptr;
    }
    SoundHandleDX* created = handle.get();
    const std::lock_guard lock(m_handlesMutex);
    m_handles.push_back(std::move(handle));
    created->setGroup(group);
    return created;
}

std::unique_ptr<plat::Voice> SimpleSoundDX::createBuffer(const plat::VoiceFormat& format, uint32_t bytes,
                                                         bool frequencyControl) {
    return m_device ? m_device->createVoice(format, bytes, frequencyControl) : nullptr;
}

void SimpleSoundDX::destroyHandle(SoundHandleDX* handle) {
    const std::lock_guard lock(m_handlesMutex);
    const auto found =
        std::find_if(m_handles.begin(), m_handles.end(), [handle](const auto& slot) { return slot.get() == handle; });
    if (found == m_handles.end()) {
        return;
    }
    m_released.push_back(std::move(*found));
    if (m_iterating == 0) {
        dropReleasedSlots();
    }
}

void SimpleSoundDX::dropReleasedSlots() {
    std::erase(m_handles, nullptr);
}

template <typename Action>
void SimpleSoundDX::forEachHandle(Action action) {
    // By index: a listener may create or release handles while the loop runs.
    const std::lock_guard lock(m_handlesMutex);
    ++m_iterating;
    for (size_t i = 0; i < m_handles.size(); ++i) {
        if (SoundHandleDX* handle = m_handles[i].get()) {
            action(*handle);
        }
    }
    if (--m_iterating == 0) {
        dropReleasedSlots();
    }
}

void SimpleSoundDX::setMasterVolume(float volume) {
    m_masterVolume = unitVolume(volume);
    applyVolumes();
}

void SimpleSoundDX::setGroupVolume(unsigned group, float volume) {
    if (group < kGroupCount) {
        m_groupVolumes[group] = unitVolume(volume);
    }
    applyVolumes();
}

float SimpleSoundDX::getGroupVolume(unsigned group) {
    return group < kGroupCount ? m_groupVolumes[group] : 1.0f;
}

void SimpleSoundDX::stopAll() {
    forEachHandle([](SoundHandleDX& handle) { handle.stop(); });
}

void SimpleSoundDX::update(int milliseconds) {
    // Handles released since the last update are no longer on anyone's stack (unless update is called from
    // a listener, which it must not be).
    const std::lock_guard lock(m_handlesMutex);
    if (m_iterating == 0) {
        m_released.clear();
    }
    forEachHandle([milliseconds](SoundHandleDX& handle) { handle.update(milliseconds); });
}

void SimpleSoundDX::applyVolumes() {
    forEachHandle([](SoundHandleDX& handle) {
        handle.setVolume(handle.getVolume());
        handle.update(0);
    });
}

} // namespace simplesounddx
