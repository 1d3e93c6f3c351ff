// What the progression tests share: an engine with real pixels whose persisted keys live in memory and whose data
// folder is a temporary folder, and a current user for the scope of a test.
#pragma once

#include "engine/Ref.h"
#include "game/shell/UserList.h"
#include "game/shell/VelmarisUserManager.h"
#include "tests/support/MemoryPersistKey.h"
#include "tests/support/PixelTestEngine.h"
#include "tests/support/TempFolder.h"

#include <string>

namespace progressiontest {

class PictureEngine : public testsupport::PixelTestEngine {
public:
    std::string getDataFolder() override { return dataFolder.path() + "/"; }
    engine::PersistKey* openAppSubPersistKey(const char* subPath) override {
        return new testsupport::MemoryPersistKey(keyStore, std::string("Software\\Quillamoor\\") + subPath);
    }

    testsupport::TempFolder dataFolder;
};

// The user name is known only while the user manager exists; the profile is made in the engine's keys.
class CurrentUser {
public:
    explicit CurrentUser(const std::string& name) {
        UserList& list = getUserList();
        list.reset();
        list.load();
        list.addUser(new UserInfo(name));
    }
    ~CurrentUser() { getUserList().reset(); }
    CurrentUser(const CurrentUser&) = delete;
    CurrentUser& operator=(const CurrentUser&) = delete;

private:
    engine::Ref<VelmarisUserManager> m_manager{new VelmarisUserManager()};
};

} // namespace progressiontest
