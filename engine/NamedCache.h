// A cache of counted objects by name, as the engine keeps its surfaces and fonts. The loading
// thread fills it beside the main thread, so every operation is locked and hands out counted
// references: an entry cannot be purged between a look-up and the caller's reference.
#pragma once

#include "engine/Ref.h"

#include <map>
#include <mutex>
#include <string>

namespace engine {

template <typename T>
class NamedCache {
public:
    using Map = std::map<std::string, Ref<T>>;

    // The cached object, or null.
    Ref<T> find(const std::string& name) const {
        std::lock_guard lock(m_mutex);
        const auto found = m_entries.find(name);
        return found == m_entries.end() ? Ref<T>() : found->second;
    }

    // Stores value under name, replacing (and releasing) an earlier one.
    void insert(const std::string& name, T* value) {
        std::lock_guard lock(m_mutex);
        m_entries[name] = value;
    }

    // Stores value under name unless the name already holds an object; false then.
    bool insertNew(const std::string& name, T* value) {
        std::lock_guard lock(m_mutex);
        const auto found = m_entries.find(name);
        if (found != m_entries.end() && found->second) {
            return false;
        }
        m_entries[name] = value;
        return true;
    }

    // The cached object, else create() stored under the name. A null result is stored only
    // when cacheNull is set. The lock is held while creating, so one name is created once.
    template <typename Create>
    Ref<T> findOrCreate(const std::string& name, Create create, bool cacheNull) {
        std::lock_guard lock(m_mutex);
        const auto found = m_entries.find(name);
        if (found != m_entries.end() && found->second) {
            return found->second;
        }
        Ref<T> created(create());
        if (created || cacheNull) {
            m_entries[name] = created;
        }
        return created;
    }

    // Drops every entry that only the cache holds.
    void purgeUnused() {
        std::lock_guard lock(m_mutex);
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (it->second && it->second->getRefCount() == 1) {
                it = m_entries.erase(it);
            } else {
                ++it;
            }
        }
    }

    void clear() {
        std::lock_guard lock(m_mutex);
        m_entries.clear();
    }

    // A snapshot of the entries in name order.
    Map entries() const {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }

private:
    mutable std::recursive_mutex m_mutex;
    Map m_entries;
};

class Surface;
class Font;
using SurfaceCache = NamedCache<Surface>;
using FontCache = NamedCache<Font>;

} // namespace engine
