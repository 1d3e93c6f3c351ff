// SoundMgr: a theme's short sounds by name, each a pool of ready handles so that a sound can overlap
// itself, and named random sounds that pick one of several weighted variants.
#pragma once

#include "engine/Object.h"

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace engine {
class Engine;
} // namespace engine

namespace simplesound {
class SoundHandle;
class SoundHandlePool;
} // namespace simplesound

class SoundMgr : public engine::Object {
public:
    // A theme file may ask for any count; more handles than this per sound only waste voices.
    static constexpr int kMinCount = 1;
    static constexpr int kMaxCount = 32;

    // One variant of a random sound: the sound it plays and the factors it plays it with.
    struct Variant {
        std::string soundName;
        float pitch = 1.0f;
        float volume = 1.0f;
    };

    // Variants with their cumulative weights, in insertion order.
    class VariantList {
    public:
        // Weights below 0 (or not a number) count as 0.
        void add(const Variant& variant, float weight);
        // The first variant whose cumulative weight is not below r; the last when r lies beyond the total;
        // null without variants.
        const Variant* find(float r) const;
        // No variant: null; one: it; else r = rand() / 32767 x total.
        const Variant* pick() const;
        float getTotal() const { return m_total; }
        size_t size() const { return m_entries.size(); }

    private:
        std::vector<std::pair<Variant, float>> m_entries;
        float m_total = 0.0f;
    };

    SoundMgr();
    ~SoundMgr() override;
    SoundMgr(const SoundMgr&) = delete;
    SoundMgr& operator=(const SoundMgr&) = delete;

    // Loads file as the sound name through the engine and makes its pool of count handles (clamped to
    // 1..32 with a log line) in group. A name already held gives true and changes nothing; a file that
    // cannot be loaded logs a warning and gives false.
    bool addSound(const std::string& name, const std::string& file, int count, float volume, float pitch, int group);
    // One sound for addSounds: addSound's arguments.
    struct Entry {
        std::string name;
        std::string file;
        int count = 1;
        float volume = 1.0f;
        float pitch = 1.0f;
        int group = 0;
    };
    // addSound for each entry in turn, with the same results, warnings and log lines, but the files decoded
    // side by side on a few threads: a theme's sounds are most of what the loading thread does.
    void addSounds(const std::vector<Entry>& entries);
    // Adds a variant to the random sound name. No theme file fills this table today.
    void addRandomSound(const std::string& name, const Variant& variant, float weight);
    // Plays the sound, or a variant of the random sound, of that name; false when neither is known (the
    // theme then asks its parent) or a random sound has no variants.
    bool play(const std::string& name, float volume = 1.0f, float pitch = 1.0f);
    // As play; handle receives the handle that plays (it stays the pool's), or null.
    bool play(const std::string& name, float volume, float pitch, simplesound::SoundHandle** handle);
    // Logs every entry, sounds then random sounds, whose name was never recorded as played.
    void dump();

    bool hasSound(const std::string& name) const;
    // Names recorded as played: those resolved through the random-sound table.
    const std::set<std::string>& getUsedNames() const { return m_usedNames; }

private:
    // Threads beside the caller's that decode a batch of sounds.
    static constexpr std::size_t kMaxLoadHelpers = 3;
    // Random sounds may name random sounds; this many levels at most.
    static constexpr int kMaxRandomDepth = 8;

    // engine.loadSound for each entry, on this thread and a few helpers; 1 where it loaded.
    static std::vector<char> loadSideBySide(engine::Engine& engine, const std::vector<const Entry*>& wanted);
    // The rest of addSound once the file was loaded, or found not loadable (loaded false); m_lock held.
    bool storeSound(const Entry& entry, bool loaded);

    // handle (when not null) receives the handle that plays, or null.
    bool playNested(const std::string& name, float volume, float pitch, int depth, simplesound::SoundHandle** handle);

    // The loading thread adds while the main thread plays.
    mutable std::recursive_mutex m_lock;
    std::set<std::string> m_usedNames;
    std::map<std::string, std::unique_ptr<simplesound::SoundHandlePool>> m_sounds;
    std::map<std::string, VariantList> m_randomSounds;
};
