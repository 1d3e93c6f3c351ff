// Fuzz target from the typed user name to the stored profile: the first byte sets the entry box's length
// limit, the rest is the box's text. Whatever is typed, a profile is made only for a valid name, its key
// is exactly one component below "users", and its folder name is safe.
#include "fuzz/FuzzFolder.h"
#include "fuzz/FuzzStoreEngine.h"
#include "game/shell/UserList.h"
#include "game/shell/UserName.h"
#include "plat/store/KeyStore.h"
#include "tools/EditBox.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz_username: %s\n", what);
        std::abort();
    }
}

// One store for the whole run, in a private temporary folder.
std::shared_ptr<plat::KeyStore> runStore() {
    static std::shared_ptr<plat::KeyStore> store = [] {
        plat::KeyStore::OpenResult opened =
            plat::KeyStore::open((fuzzRunFolder("fuzz_username") / "store.sqlite3").string());
        check(opened.store != nullptr, "no key store");
        return opened.store;
    }();
    return store;
}

void checkFolderName(const std::string& name) {
    const std::string folder = username::safeFolderName(name);
    check(folder.size() <= username::kMaxFolderNameBytes, "a folder name is too long");
    for (const char c : folder) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
                             c == '#' || c == '~';
        check(allowed, "a folder name holds a character it may not");
    }
    check(folder != "." && folder != "..", "a folder name is a path step");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    FuzzStoreEngine engine(runStore());
    const engine::Ref<EditBox> box(new EditBox());
    box->setup(nullptr, nullptr, nullptr);
    box->setMaxLength(data[0] % 32);
    box->setString(std::string(reinterpret_cast<const char*>(data + 1), size - 1));

    const std::string name = username::trim(box->text);
    const username::NameCheck result = username::check(name, box->getMaxLength());
    checkFolderName(name);
    check(username::fold(username::fold(name)) == username::fold(name), "the fold is not stable");

    {
        // Each input starts from an empty list.
        const engine::Ref<engine::PersistKey> users(engine.openAppSubPersistKey("users"));
        users->clear();
    }
    UserList& list = getUserList();
    list.reset();
    list.load();
    const bool added = result == username::NameCheck::Ok && list.addUser(new UserInfo(name));
    check(added == (result == username::NameCheck::Ok), "a valid name was refused");
    if (added) {
        check(name.find('\\') == std::string::npos && name.find('/') == std::string::npos,
              "a name with a separator was stored");
        check(name.size() <= static_cast<size_t>(username::kMaxLength), "a name too long was stored");
        // Exactly one new key, directly below "users".
        const engine::Ref<engine::PersistKey> users(engine.openAppSubPersistKey("users"));
        std::vector<std::string> keys;
        users->listSubKeys(keys);
        check(keys.size() == 1, "the profile is not one key below users");
        check(list.getCurrentName() == name, "the stored name differs from the typed one");
        check(!list.addUser(new UserInfo(name)), "the same name made two profiles");
        check(list.deleteUser(0) && list.getCount() == 0, "the profile could not be deleted");
    }
    list.reset();
    return 0;
}
