// UserList: the names of all user profiles, sorted, one of them current, kept as sub-keys of the
// application key's "users" key; with UserInfo (one profile) and UserListModel (the rows of a list box).
#pragma once

#include "engine/ListModel.h"
#include "engine/Object.h"
#include "engine/Params.h"
#include "engine/PersistKey.h"
#include "engine/Ref.h"
#include "engine/sigslot.h"

#include <string>
#include <vector>

class UserInfo : public engine::Object {
public:
    explicit UserInfo(std::string name) : name(std::move(name)) {}

    std::string name;
    // The text values stored directly in the profile's key.
    engine::Params params;
};

// The list is its own change signal, emitted after every change of the list or of the current profile.
class UserList : public sigslot::signal0 {
public:
    static constexpr const char* kUsersKeyName = "users";

    // Opens "users" below the application key, replacing any key held before, and reads it. Profiles whose
    // key name is no valid user name, or cannot be read, are left out (and their keys untouched).
    bool load();
    // False, changing nothing, when the name is invalid, a profile of the same name exists, or the store
    // refuses; otherwise the profile is stored with its params, becomes current and the list changes. Any
    // stale key or picture folder of that name is cleared first, so a new profile inherits nothing.
    bool addUser(UserInfo* info);
    // False, changing nothing, for a row outside the list or when the store refuses. The profile's key and
    // its picture folder are deleted.
    bool deleteUser(int row);
    // An index outside the list is ignored.
    void setCurrentUser(int index);
    // Compared with the one case fold of user names; -1 when none.
    int findUser(const std::string& name) const;
    std::string getCurrentName() const;
    int getCurrentIndex() const { return m_current; }
    int getCount() const { return static_cast<int>(m_users.size()); }
    // The profile at row, or null outside the list.
    UserInfo* getUser(int row) const;
    // Drops the key and the profiles (tests, and a new start of the list).
    void reset();

private:
    // The position at which name keeps the list sorted.
    int insertPosition(const std::string& name) const;
    bool writeActiveUser(const std::string& name);

    engine::Ref<engine::PersistKey> m_key;
    std::vector<engine::Ref<UserInfo>> m_users;
    int m_current = -1;
};

// The one list, made at first use and kept until the program ends.
UserList& getUserList();

// Follows the list: every change of it is a change of the rows.
class UserListModel : public engine::ListModel, public sigslot::HasSlots {
public:
    static constexpr const char* kOutsideRowText = ">_<";

    explicit UserListModel(UserList& list) : m_list(list) { m_list.connect(this, &UserListModel::onListChanged); }
    int getCount() override { return m_list.getCount(); }
    std::string getItemText(int row) override;

private:
    void onListChanged() { changedSignal.emit(); }

    UserList& m_list;
};
