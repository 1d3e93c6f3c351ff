// SoundMgr: loading sounds into handle pools, playing them by name and reporting the unused ones.
#include "tools/SoundMgr.h"

#include "engine/Engine.h"
#include "engine/Random.h"
#include "simplesound/SimpleSound.h"
#include "simplesound/SoundHandlePool.h"

#include <algorithm>
#include <cmath>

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
    if (!engine->loadSound(name, file)) {
        engine->debugPrintf("Warning: sound file %s=%s missing or invalid\n", name.c_str(), file.c_str());
        return false;
    }
    const int clamped = std::clamp(count, kMinCount, kMaxCount);
    if (clamped != count) {
        engine->logPrintf("SOUND \"%s\" (%s): count %d is outside %d..%d, using %d\n", name.c_str(), file.c_str(),
                          count, kMinCount, kMaxCount, clamped);
    }
    m_sounds[name] = std::make_unique<simplesound::SoundHandlePool>(simplesound::SimpleSound::instance(), name.c_str(),
                                                                    clamped, volume, pitch, group);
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
