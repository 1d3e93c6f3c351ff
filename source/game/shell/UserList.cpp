// The user list on the key store. Every change that touches several values is one save, so a crash leaves
// the list either as it was or as it became.
#include "game/shell/UserList.h"

#include "data/PrintLog.h"
#include "engine/Engine.h"
#include "engine/PersistSave.h"
#include "game/shell/ProgramGlobals.h"
#include "game/shell/UserName.h"
#include "game/shell/UserPictures.h"

UserList& getUserList() {
    static UserList list;
    return list;
}

// Clears the key, the profiles and the current index without emitting the change signal, so
// listeners are not told.
void UserList::reset() {
    m_key = nullptr;
    m_users.clear();
    m_current = -1;
}

// Linear scan for the first row whose name does not sort before name; a name that ties with an
// existing one goes in front of it. For example, with rows [Ann, Cid], "Bob" gets 1.
int UserList::insertPosition(const std::string& name) const {
    int position = 0;
    while (position < getCount() && username::lessName(m_users[static_cast<size_t>(position)]->name, name)) {
        ++position;
    }
    return position;
}

// Key, rows and current index are cleared before anything can fail, so every false return leaves
// an empty list with m_current at -1.
bool UserList::load() {
    m_key = engine::gEngine != nullptr ? engine::gEngine->openAppSubPersistKey(kUsersKeyName) : nullptr;
    m_users.clear();
    m_current = -1;
    if (!m_key) {
        printLog("The user list could not be opened\n");
        return false;
    }
    std::vector<std::string> names;
    if (!m_key->listSubKeys(names)) {
        printLog("The user list could not be read\n");
        return false;
    }
    for (const std::string& name : names) {
        if (!username::isValid(name, username::kMaxLength)) {
            printLog("Skipped the stored profile \"%s\": its name %s\n", name.c_str(),
                     username::describe(username::check(name, username::kMaxLength)));
            continue;
        }
        const engine::Ref<engine::PersistKey> profileKey(engine::gEngine->openChildPersistKey(m_key.get(), name));
        std::vector<std::string> values;
        // Profiles whose key cannot be opened or listed are skipped, as is a name that folds equal
        // to one already loaded; the first such name read is kept.
        if (!profileKey || !profileKey->listValues(values) || findUser(name) >= 0) {
            continue;
        }
        engine::Ref<UserInfo> info(new UserInfo(name));
        for (const std::string& value : values) {
            const std::string text = profileKey->getString(value, "");
            // Empty texts and values whose name starts with "_" are not copied into params.
            if (!text.empty() && value[0] != '_') {
                info->params.set(value, text);
            }
        }
        const int position = insertPosition(name);
        m_users.insert(m_users.begin() + position, info);
        m_current = position;
    }
    const int active = findUser(m_key->getString(globals::kActiveUserValueName, ""));
    // Falls back to row 0 when the stored active name is missing or matches no loaded profile; on
    // an empty list that row does not exist, so getUser returns null.
    m_current = active >= 0 ? active : 0;
    return true;
}

bool UserList::writeActiveUser(const std::string& name) {
    return m_key && m_key->setString(globals::kActiveUserValueName, name);
}

// held is taken before any check, so it covers info on every return; it is also the reference the
// list stores at the end.
bool UserList::addUser(UserInfo* info) {
    const engine::Ref<UserInfo> held(info);
    if (!info || !m_key || engine::gEngine == nullptr) {
        return false;
    }
    if (!username::isValid(info->name, username::kMaxLength)) {
        printLog("No profile made for \"%s\": the name %s\n", info->name.c_str(),
                 username::describe(username::check(info->name, username::kMaxLength)));
        return false;
    }
    if (findUser(info->name) >= 0) {
        return false;
    }
    {
        // Every write up to commit belongs to one save; the early returns below skip commit, so
        // the store keeps its earlier contents.
        engine::PersistSave save(m_key.get());
        std::vector<std::string> existing;
        m_key->listSubKeys(existing);
        for (const std::string& name : existing) {
            // Clears stale keys that differ only in case from the new name. For example, adding
            // "Bob" deletes a leftover "bob" key. A deletion that fails aborts the add.
            if (username::sameName(name, info->name) && !m_key->deleteSubKey(name, true)) {
                return false;
            }
        }
        const engine::Ref<engine::PersistKey> profileKey(engine::gEngine->openChildPersistKey(m_key.get(), info->name));
        if (!profileKey) {
            return false;
        }
        for (const auto& [name, text] : info->params.entries()) {
            if (!profileKey->setString(name, text)) {
                return false;
            }
        }
        // Also makes the key of a profile without params, so the profile exists from now on.
        profileKey->updateVerifyDigest();
        // The active-user value is written in the same save as the profile, so the new profile is
        // current after a restart only if it was stored.
        if (!writeActiveUser(info->name) || !save.commit()) {
            printLog("The profile \"%s\" could not be stored\n", info->name.c_str());
            return false;
        }
    }
    // Pictures and the in-memory list change only after the commit succeeded; the signal follows
    // once the row and the current index are both set.
    removeUserPictures(info->name);
    const int position = insertPosition(info->name);
    m_users.insert(m_users.begin() + position, held);
    m_current = position;
    emit();
    return true;
}

bool UserList::deleteUser(int row) {
    UserInfo* const info = getUser(row);
    if (!info || !m_key) {
        return false;
    }
    const engine::Ref<UserInfo> held(info);
    // current is computed as an index into the list after the erase. For example, count 3, row 1,
    // current 2 gives 1; deleting the last row 2 while it is current gives 1; deleting the only
    // row gives -1.
    const int remaining = getCount() - 1;
    int current = m_current;
    if (current > row) {
        --current;
    } else if (current == remaining) {
        current = remaining - 1;
    }
    {
        engine::PersistSave save(m_key.get());
        if (!m_key->deleteSubKey(info->name, true)) {
            return false;
        }
        // The deleted profile was current: the one that takes its place is recorded in the same save, so a
        // restart chooses it too rather than a profile that no longer exists.
        if (m_current == row && current >= 0) {
            // The erase has not happened yet, so the new index is mapped back to the old list.
            // Deleting current row 0 of 3 gives current 0, and next 1 is the profile that becomes
            // row 0.
            const int next = current < row ? current : current + 1;
            writeActiveUser(m_users[static_cast<size_t>(next)]->name);
        }
        if (!save.commit()) {
            printLog("The profile \"%s\" could not be deleted\n", info->name.c_str());
            return false;
        }
    }
    // The row is removed only after the store committed the deletion.
    m_users.erase(m_users.begin() + row);
    if (remaining > 0 || current >= 0) {
        m_current = current;
    }
    removeUserPictures(info->name);
    emit();
    return true;
}

// The name is written to the store even when index is already current, but the signal is emitted
// only when the index changes.
void UserList::setCurrentUser(int index) {
    if (index < 0 || index >= getCount()) {
        return;
    }
    const int previous = m_current;
    m_current = index;
    if (m_key) {
        engine::PersistSave save(m_key.get());
        writeActiveUser(m_users[static_cast<size_t>(index)]->name);
        save.commit();
    }
    if (previous != index) {
        emit();
    }
}

// Compares folded names one by one, so "BOB" finds the row "Bob".
int UserList::findUser(const std::string& name) const {
    const std::string folded = username::fold(name);
    for (int i = 0; i < getCount(); ++i) {
        if (username::fold(m_users[static_cast<size_t>(i)]->name) == folded) {
            return i;
        }
    }
    return -1;
}

std::string UserList::getCurrentName() const {
    const UserInfo* const info = getUser(m_current);
    return info ? info->name : std::string();
}

UserInfo* UserList::getUser(int row) const {
    return row >= 0 && row < getCount() ? m_users[static_cast<size_t>(row)].get() : nullptr;
}

// Rows outside the list show kOutsideRowText instead of a name.
std::string UserListModel::getItemText(int row) {
    const UserInfo* const info = m_list.getUser(row);
    return info ? info->name : kOutsideRowText;
}
