// The runtime objects made from data classes: the common base, the typed base that remembers its
// data class, and the persisted one that also holds the key its state lives in.
#pragma once

#include "engine/Interface.h"
#include "engine/PersistKey.h"
#include "engine/Ref.h"

class AbstractClassInstance : public virtual engine::Interface {
public:
    virtual ~AbstractClassInstance() = default;

    // An instance whose constructor could not complete clears this; it then counts as not made.
    bool isOk() const { return m_ok; }

protected:
    AbstractClassInstance() = default;
    void setOk(bool ok) { m_ok = ok; }

private:
    bool m_ok = true;
};

template <typename T>
class VelmarisClassInstance : public AbstractClassInstance {
public:
    // Not counted: the data set that holds the class outlives what it makes.
    T* getDataClass() const { return m_dataClass; }

protected:
    explicit VelmarisClassInstance(T* dataClass) : m_dataClass(dataClass) {}

private:
    T* m_dataClass;
};

template <typename T>
class VelmarisPersistedClassInstance : public VelmarisClassInstance<T> {
public:
    // The key the instance was restored from (null when it was made without one).
    engine::PersistKey* getPersistKey() const { return m_key.get(); }

protected:
    VelmarisPersistedClassInstance(T* dataClass, engine::PersistKey* key)
        : VelmarisClassInstance<T>(dataClass), m_key(key) {}

private:
    engine::Ref<engine::PersistKey> m_key;
};
