// engine::PersistSave: the scope of one save on a persisted key.
#pragma once

#include "engine/PersistKey.h"

namespace engine {

// Begins a save on the key; the save is stored by commit and abandoned when the scope ends without it,
// also when an exception passes.
class PersistSave {
public:
    explicit PersistSave(PersistKey* key) : m_key(key) {
        if (m_key) {
            m_key->beginSave();
        }
    }
    ~PersistSave() {
        if (m_key && !m_ended) {
            m_key->endSave(false);
        }
    }
    PersistSave(const PersistSave&) = delete;
    PersistSave& operator=(const PersistSave&) = delete;

    // False when the save could not be stored; nothing of it then is.
    bool commit() {
        if (!m_key || m_ended) {
            return false;
        }
        m_ended = true;
        return m_key->endSave(true);
    }

private:
    PersistKey* m_key;
    bool m_ended = false;
};

} // namespace engine
