// VelmarisUserData: the current user's small persisted record (seen tooltips, tooltip switch, hero mode,
// play time and turns), with the data class that makes it and the current user's names.
#pragma once

#include "data/AbstractClassInstance.h"
#include "data/IBaseDataItem.h"
#include "engine/Object.h"

#include <set>
#include <string>

class VelmarisUserDataFactory;

class VelmarisUserData : public engine::Object, public VelmarisPersistedClassInstance<VelmarisUserDataFactory> {
public:
    // Restores from key and at once persists, so a new user's key holds every value with its default.
    VelmarisUserData(VelmarisUserDataFactory* factory, engine::PersistKey* key);
    ~VelmarisUserData() override;

    virtual void restore();
    // One save: the values and the key's digest. The application calls it after each change of the seen
    // set, the tooltip switch or hero mode, when it switches to another user, and at shutdown (play time
    // and turns reach the key no other way).
    virtual void persist();
    virtual bool shouldShowTooltip(const std::string& name);
    virtual void resetSeenTooltips();

    // The current user's record: the one made last and still alive (the application holds one at a time); null
    // without a user.
    static VelmarisUserData* getCurrent();

    std::set<std::string> seenTooltips;
    bool showTooltips = true;
    bool heroModeUnlocked = false;
    float bonusThingyBonusLifetime = 0.0f;
    int userTurns = 0;
    float userTime = 0.0f;
};

class VelmarisUserDataFactory : public engine::Object, public IBaseDataClass {
public:
    static constexpr const char* kDefaultItemName = "__default";

    AbstractClassInstance* createInstance(engine::PersistKey* key) override;
    // Stores factory in the current data set as the item "__default" of this class.
    static void registerDefault(VelmarisUserDataFactory* factory);
};

// The current profile's name while the user manager exists, else the empty text.
std::string getCurrentUserName();
// The current name made fit for a folder name (username::safeFolderName).
std::string getSafeUserName();
