// SoundMgr: loading sounds into handle pools, playing them by name and reporting the unused ones.
#include "tools/SoundMgr.h"

#include "engine/Engine.h"
#include "engine/Random.h"
#include "simplesound/SimpleSound.h"
#include "simplesound/SoundHandlePool.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <set>
#include <thread>
#include <vector>

void SoundMgr::VariantList::add(const Variant& variant, float weight) {
    if (!(weight > 0.0f) || !std::isfinite(weight)) {
        weight = 0.0f;
    }
    m_total += weight;
    m_entries.emplace_back(variant, m_total);
}

const SoundMgr::Variant* SoundMgr::VariantList::find(float r) const {
    if (m_entries.empty()) {
        return nullptr;
    }
    const auto found =
        std::lower_bound(m_entries.begin(), m_entries.end(), r,
                         [](const std::pair<Variant, float>& entry, float value) { return entry.second < value; });
    // Rounding can leave r a hair above the last cumulative weight: that draw belongs to the last.
    return found == m_entries.end() ? &m_entries.back().first : &found->first;
}

const SoundMgr::Variant* SoundMgr::VariantList::pick() const {
    if (m_entries.size() == 1) {
        return &m_entries.front().first;
    }
    const float r = static_cast<float>(engine::rand()) * (1.0f / static_cast<float>(engine::kRandMax)) * m_total;
    return find(r);
}

SoundMgr::SoundMgr() = default;

SoundMgr::~SoundMgr() = default;

bool SoundMgr::addSound(const std::string& name, const std::string& file, int count, float volume, float pitch,
                        int group) {
    const std::lock_guard guard(m_lock);
    if (m_sounds.count(name) != 0) {
        return true;
    }
    engine::Engine* const engine = engine::gEngine;
    if (!engine) {
        return false;
    }
    return storeSound(Entry{name, file, count, volume, pitch, group}, engine->loadSound(name, file));
}

void SoundMgr::addSounds(const std::vector<Entry>& entries) {
    engine::Engine* const engine = engine::gEngine;
    if (!engine) {
        return;
    }
    // In rounds: each takes the next untried entry of every name not held yet, so a name whose file fails
    // goes on to its next entry, as adding the entries in turn would, while one round's files load side by side.
    std::vector<char> tried(entries.size(), 0);
    for (;;) {
        std::vector<const Entry*> wanted;
        {
            const std::lock_guard guard(m_lock);
            std::set<std::string> names;
            for (std::size_t i = 0; i < entries.size(); ++i) {
                if (!tried[i] && m_sounds.count(entries[i].name) == 0 && names.insert(entries[i].name).second) {
                    tried[i] = 1;
                    wanted.push_back(&entries[i]);
                }
            }
        }
        if (wanted.empty()) {
            return;
        }
        const std::vector<char> loaded = loadSideBySide(*engine, wanted);
        const std::lock_guard guard(m_lock);
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            if (m_sounds.count(wanted[i]->name) == 0) {
                storeSound(*wanted[i], loaded[i] != 0);
            }
        }
    }
}

std::vector<char> SoundMgr::loadSideBySide(engine::Engine& engine, const std::vector<const Entry*>& wanted) {
    // Decoded outside the lock, by this thread and a few helpers taking the next file in turn; the engine's
    // sound store takes each under its name.
    std::vector<char> loaded(wanted.size(), 0);
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < wanted.size(); i = next++) {
            loaded[i] = engine.loadSound(wanted[i]->name, wanted[i]->file) ? 1 : 0;
        }
    };
    const unsigned cores = std::max(std::thread::hardware_concurrency(), 1u);
    const std::size_t helpers = std::min<std::size_t>({wanted.size() / 2, cores - 1, kMaxLoadHelpers});
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < helpers; ++i) {
        threads.emplace_back(work);
    }
    work();
    for (std::thread& thread : threads) {
        thread.join();
    }
    return loaded;
}

bool SoundMgr::storeSound(const Entry& entry, bool loaded) {
    engine::Engine* const engine = engine::gEngine;
    if (!loaded) {
        // Without a sound system (no device, or not started yet: the first theme loads before it) nothing could
        // load, and the file is no reason for a warning, which the player would see on every start.
        if (engine->getSound() == nullptr) {
            engine->debugPrintf("Sound %s=%s not loaded: no sound system\n", entry.name.c_str(), entry.file.c_str());
        } else {
            engine->debugPrintf("Warning: sound file %s=%s missing or invalid\n", entry.name.c_str(),
                                entry.file.c_str());
        }
        return false;
    }
    const int clamped = std::clamp(entry.count, kMinCount, kMaxCount);
    if (clamped != entry.count) {
        engine->logPrintf("SOUND \"%s\" (%s): count %d is outside %d..%d, using %d\n", entry.name.c_str(),
                          entry.file.c_str(), entry.count, kMinCount, kMaxCount, clamped);
    }
    m_sounds[entry.name] = std::make_unique<simplesound::SoundHandlePool>(
        simplesound::SimpleSound::instance(), entry.name.c_str(), clamped, entry.volume, entry.pitch, entry.group);
    return true;
}

void SoundMgr::addRandomSound(const std::string& name, const Variant& variant, float weight) {
    const std::lock_guard guard(m_lock);
    m_randomSounds[name].add(variant, weight);
}

bool SoundMgr::play(const std::string& name, float volume, float pitch) {
    const std::lock_guard guard(m_lock);
    return playNested(name, volume, pitch, 0, nullptr);
}

bool SoundMgr::play(const std::string& name, float volume, float pitch, simplesound::SoundHandle** handle) {
    const std::lock_guard guard(m_lock);
    if (handle) {
        *handle = nullptr;
    }
    return playNested(name, volume, pitch, 0, handle);
}

bool SoundMgr::playNested(const std::string& name, float volume, float pitch, int depth,
                          simplesound::SoundHandle** handle) {
    const auto sound = m_sounds.find(name);
    if (sound != m_sounds.end()) {
        simplesound::SoundHandle* const playing = sound->second->play(volume, pitch);
        if (handle) {
            *handle = playing;
        }
        return true;
    }
    const auto random = m_randomSounds.find(name);
    // A random sound whose variants lead back to it ends here rather than recursing for ever.
    if (random == m_randomSounds.end() || depth >= kMaxRandomDepth) {
        return false;
    }
    m_usedNames.insert(name);
    const Variant* const variant = random->second.pick();
    if (!variant) {
        return false;
    }
    // The variant's own factors replace the caller's.
    const Variant picked = *variant;
    const bool played = playNested(picked.soundName, picked.volume, picked.pitch, depth + 1, handle);
    m_usedNames.insert(name);
    return played;
}

void SoundMgr::dump() {
    engine::Engine* const engine = engine::gEngine;
    if (!engine) {
        return;
    }
    const std::lock_guard guard(m_lock);
    for (const auto& [name, pool] : m_sounds) {
        if (m_usedNames.count(name) == 0) {
            engine->debugPrintf("%s: %s\n", "Sound", name.c_str());
        }
    }
    for (const auto& [name, variants] : m_randomSounds) {
        if (m_usedNames.count(name) == 0) {
            engine->debugPrintf("%s: %s\n", "RandomSound", name.c_str());
        }
    }
}

bool SoundMgr::hasSound(const std::string& name) const {
    const std::lock_guard guard(m_lock);
    return m_sounds.count(name) != 0;
}
