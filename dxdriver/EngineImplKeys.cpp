// Stand-ins for the persisted keys, which the registry work replaces with keys of the key store.
#include "dxdriver/EngineImpl.h"

namespace dxdriver {

// Stand-in until the persisted keys: no key opens.
engine::PersistKey* EngineImpl::openChildPersistKey(engine::PersistKey* /*parent*/, const std::string& /*path*/) {
    return nullptr;
}

// Stand-in until the persisted keys.
engine::PersistKey* EngineImpl::openAppSubPersistKey(const char* /*subPath*/) {
    return nullptr;
}

// Stand-in until the persisted keys.
engine::PersistKey* EngineImpl::openAppPersistKey() {
    return nullptr;
}

} // namespace dxdriver
