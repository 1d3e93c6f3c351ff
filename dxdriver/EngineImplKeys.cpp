// The persisted keys: registry keys of the current user's key store, below the application's path.
#include "dxdriver/EngineImpl.h"

#include "dxdriver/RegistryKey.h"

namespace dxdriver {

namespace {

// A key that could not be opened is destroyed and none is returned.
engine::PersistKey* opened(RegistryKey* key, bool ok) {
    if (!ok) {
        key->release();
        return nullptr;
    }
    return key;
}

} // namespace

engine::PersistKey* EngineImpl::openChildPersistKey(engine::PersistKey* parent, const std::string& path) {
    auto* key = new RegistryKey();
    return opened(key, key->openChild(parent, path));
}

engine::PersistKey* EngineImpl::openAppSubPersistKey(const char* subPath) {
    auto* key = new RegistryKey();
    return opened(key, key->open(1, m_descriptor.registryPath + "\\" + subPath));
}

engine::PersistKey* EngineImpl::openAppPersistKey() {
    auto* key = new RegistryKey();
    return opened(key, key->open(1, m_descriptor.registryPath));
}

} // namespace dxdriver
