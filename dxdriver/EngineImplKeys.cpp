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
    const bool ok = key->open(1, m_descriptor.registryPath + "\\" + subPath);
    tellStoreNotice();
    return opened(key, ok);
}

engine::PersistKey* EngineImpl::openAppPersistKey() {
    auto* key = new RegistryKey();
    const bool ok = key->open(1, m_descriptor.registryPath);
    tellStoreNotice();
    return opened(key, ok);
}

void EngineImpl::tellSaveFailure() {
    // Damage can also be found while the game plays, by any read or write of the frame.
    tellStoreNotice();
    const std::string notice = RegistryKey::takeSaveFailureNotice();
    if (notice.empty()) {
        return;
    }
    logPrintf("Progress not saved: %s\n", notice.c_str());
    messageBox(kSaveFailureCaption, "%s", notice.c_str());
}

void EngineImpl::tellStoreNotice() {
    const std::string notice = RegistryKey::takeStoreNotice();
    if (notice.empty()) {
        return;
    }
    logPrintf("Settings: %s\n", notice.c_str());
    messageBox(kStoreNoticeCaption, "%s", notice.c_str());
    // Only once it has been shown: a kill before leaves it for the next start to tell.
    RegistryKey::storeNoticeTold();
}

} // namespace dxdriver
