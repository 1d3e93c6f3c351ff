// The user switch on the key store.
#include "game/shell/UserSwitch.h"

#include "data/DataAccess.h"
#include "data/PrintLog.h"
#include "engine/Engine.h"
#include "engine/PersistSave.h"
#include "game/shell/UserList.h"
#include "game/shell/UserName.h"

void registerUserDataFactory(DataSet& set) {
    // The item is keyed "<class name> / <default item name>".
    set.addItem(classNameOf<VelmarisUserDataFactory>() + " / " + VelmarisUserDataFactory::kDefaultItemName,
                new VelmarisUserDataFactory());
}

engine::Ref<VelmarisUserData> switchUserData(VelmarisUserData* current, const std::string& name) {
    if (!username::isValid(name, username::kMaxLength) || engine::gEngine == nullptr) {
        printLog("No user switch to \"%s\": the name %s\n", name.c_str(),
                 username::describe(username::check(name, username::kMaxLength)));
        return nullptr;
    }
    // User names may not contain "\", so this path always names exactly the one profile key below
    // "users".
    const std::string path = std::string(UserList::kUsersKeyName) + "\\" + name;
    const engine::Ref<engine::PersistKey> userKey(engine::gEngine->openAppSubPersistKey(path.c_str()));
    if (!userKey) {
        printLog("No user switch to \"%s\": its key cannot be opened\n", name.c_str());
        return nullptr;
    }
    // Both records are in the one store, so the old record's save joins this one.
    engine::PersistSave save(userKey.get());
    // The old record persists while the save is open, so its writes commit or fail together with
    // the switch.
    if (current != nullptr) {
        current->persist();
    }
    DataAccess* const access = DataAccess::instance();
    // The user root must point at the new key before the restore, or the record would be read from
    // the previous user's key.
    access->setPersistRoot(DataAccess::kUserRoot, userKey.get());
    engine::Ref<VelmarisUserData> data(restoreInstance<VelmarisUserData, VelmarisUserDataFactory>(
        kUserDataInstance, VelmarisUserDataFactory::kDefaultItemName, DataAccess::kUserRoot));
    // A failed commit is only logged; the restored record is still returned.
    if (!save.commit()) {
        printLog("The switch to user \"%s\" could not be saved\n", name.c_str());
    }
    return data;
}
