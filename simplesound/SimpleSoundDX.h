// simplesounddx::SimpleSoundDX: the sound object on the platform's audio device: the loaded sounds, the
// handles that play them, 64 volume groups and the master volume. Main thread only, except that sounds may
// be loaded from the loading thread.
#pragma once

#include "engine/Application.h"
#include "plat/AudioDevice.h"
#include "simplesound/SimpleSound.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace simplesounddx {

class SoundDataSource;
class SoundHandleDX;

class SimpleSoundDX final : public simplesound::SimpleSound {
public:
    static constexpr unsigned kGroupCount = 64;
    // Sounds longer than this many seconds are streamed through a ring; shorter ones play from one buffer.
    static constexpr float kStaticSeconds = 2.0f;

    // Opens the audio device (null, with error set, when there is none).
    using DeviceFactory = std::function<std::shared_ptr<plat::AudioDevice>(std::string& error)>;

    // Starts sound on the default audio output. The object becomes the process's current sound object
    // (replacing, and destroying, an earlier one) and lives until destroy, which the process calls on its way out
    // once nothing holds its handles any more (else it is left to the process's end). Without a device it logs why,
    // leaves no current object and returns null: the game then runs silent.
    static SimpleSoundDX* create(engine::WindowHandle window);
    // The same on the device that openDevice gives.
    static SimpleSoundDX* create(engine::WindowHandle window, const DeviceFactory& openDevice);
    static SimpleSoundDX* instance();
    // Destroys the current sound object with every handle and sound it holds.
    static void destroy();

    // Made by create.
    SimpleSoundDX();
    ~SimpleSoundDX() override;
    SimpleSoundDX(const SimpleSoundDX&) = delete;
    SimpleSoundDX& operator=(const SimpleSoundDX&) = delete;

    bool hasSound(const char* name) override;
    bool loadSound(const char* name, simplesound::ISoundInputStream* stream) override;
    bool loadStreamingSound(const char* name, simplesound::ISoundInputStream* stream) override;
    bool loadStreamingSoundAt(const char* name, simplesound::ISoundInputStream* stream, int startByte,
                              simplesound::StreamFormat format) override;
    bool loadStreamingModule(const char* name, simplesound::ISoundInputStream* stream, int startOrder) override;
    std::string getLoadError() override;
    std::string getSoundDamage(const char* name) override;
    int getSoundCount() override;
    void purgeIdleSounds() override;
    void unloadSound(const char* name) override;
    simplesound::SoundHandle* createHandle(const char* name, int flags, int group) override;
    void setMasterVolume(float volume) override;
    float getMasterVolume() override { return m_masterVolume; }
    void setGroupVolume(unsigned group, float volume) override;
    float getGroupVolume(unsigned group) override;
    void stopAll() override;
    void update(int milliseconds) override;
    void applyVolumes() override;
    void dumpSounds() override {}
    void dumpHandles() override {}

    // For the handles.
    SoundDataSource* findSound(const char* name);
    std::unique_ptr<plat::Voice> createBuffer(const plat::VoiceFormat& format, uint32_t bytes, bool frequencyControl);
    // Takes a released handle off the list. It is destroyed at the next update, so that code still running
    // on it (a listener that released it, a loop over the handles) is not left on a dead object.
    void destroyHandle(SoundHandleDX* handle);

private:
    bool init(const DeviceFactory& openDevice);
    bool storeSound(const char* name, std::unique_ptr<SoundDataSource> source, simplesound::ISoundInputStream* stream);
    template <typename Action>
    void forEachHandle(Action action);
    void dropReleasedSlots();

    std::array<float, kGroupCount> m_groupVolumes;
    // The output: what the DirectSound object and its primary buffer were.
    std::shared_ptr<plat::AudioDevice> m_device;
    // The loading thread makes handles (a theme's sound pools) while the main thread updates them: the list, the
    // released slots and the iteration count are locked. Recursive, since a handle's listener may make or release
    // handles inside the main thread's walk.
    std::recursive_mutex m_handlesMutex;
    std::vector<std::unique_ptr<SoundHandleDX>> m_handles; // released ones leave an empty slot while iterated
    std::vector<std::unique_ptr<SoundHandleDX>> m_released;
    int m_iterating = 0;
    // Sounds may be loaded on the loading thread while the main thread plays: the map is locked. Only the
    // main thread removes sounds, so a source found under the lock stays valid there.
    std::mutex m_soundsMutex;
    std::map<std::string, std::unique_ptr<SoundDataSource>> m_sounds;
    float m_masterVolume = 1.0f;
};

} // namespace simplesounddx
