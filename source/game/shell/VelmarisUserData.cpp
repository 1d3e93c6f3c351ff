// The user record's values and their save.
#include "game/shell/VelmarisUserData.h"

#include "data/ClassNameOf.h"
#include "data/DataAccess.h"
#include "data/DataSet.h"
#include "engine/PersistSave.h"
#include "game/shell/UserList.h"
#include "game/shell/UserName.h"
#include "game/shell/VelmarisUserManager.h"

namespace {

// Holds the record constructed most recently. Only that same record's destructor clears it, so an
// older record destroyed later leaves the newer one in place.
VelmarisUserData* s_current = nullptr;

} // namespace

VelmarisUserData::VelmarisUserData(VelmarisUserDataFactory* factory, engine::PersistKey* key)
    : VelmarisPersistedClassInstance<VelmarisUserDataFactory>(factory, key) {
    // Restore runs before persist, because persisting first would overwrite the stored values with
    // the field defaults. Doing both means a key that lacked some values now holds them at their
    // defaults.
    restore();
    persist();
    s_current = this;
}

VelmarisUserData::~VelmarisUserData() {
    if (s_current == this) {
        s_current = nullptr;
    }
}

VelmarisUserData* VelmarisUserData::getCurrent() {
    return s_current;
}

void VelmarisUserData::restore() {
    engine::PersistKey* const key = getPersistKey();
    if (!key) {
        return;
    }
    // The set is emptied first so that names from an earlier restore do not remain when the key's
    // stored set is smaller.
    seenTooltips.clear();
    key->getStringSet("seentooltips", seenTooltips);
    showTooltips = key->getInt("showtooltips", 1) != 0;
    heroModeUnlocked = key->getInt("heromodeunlocked", 0) != 0;
    bonusThingyBonusLifetime = key->getFloat("bonusthingybonuslifetime", 0.0f);
    userTime = key->getFloat("userTime", 0.0f);
    // Turns are stored as a float and truncated toward zero when read back, so a stored 12.0
    // becomes 12.
    userTurns = static_cast<int>(key->getFloat("userTurns", 0.0f));
}

void VelmarisUserData::persist() {
    engine::PersistKey* const key = getPersistKey();
    if (!key) {
        return;
    }
    // The value writes and the digest update all happen between constructing save and calling its
    // commit().
    engine::PersistSave save(key);
    key->setStringSet("seentooltips", seenTooltips);
    key->setInt("showtooltips", showTooltips ? 1 : 0);
    key->setInt("heromodeunlocked", heroModeUnlocked ? 1 : 0);
    key->setFloat("bonusthingybonuslifetime", bonusThingyBonusLifetime);
    key->setFloat("userTime", userTime);
    key->setFloat("userTurns", static_cast<float>(userTurns));
    // The digest is updated after every value is set, so it covers the values just written.
    key->updateVerifyDigest();
    save.commit();
}

bool VelmarisUserData::shouldShowTooltip(const std::string& name) {
    // A tooltip is due only while the switch is on and its name is not yet in the seen set.
    // Nothing here adds names to that set.
    return showTooltips && seenTooltips.count(name) == 0;
}

void VelmarisUserData::resetSeenTooltips() {
    seenTooltips.clear();
    // Saved at once so that the emptied set reaches the key.
    persist();
}

AbstractClassInstance* VelmarisUserDataFactory::createInstance(engine::PersistKey* key) {
    return new VelmarisUserData(this, key);
}

std::string getCurrentUserName() {
    return VelmarisUserManager::getInstance() != nullptr ? getUserList().getCurrentName() : std::string();
}

std::string getSafeUserName() {
    return username::safeFolderName(getCurrentUserName());
}

void VelmarisUserDataFactory::registerDefault(VelmarisUserDataFactory* factory) {
    const engine::Ref<DataSet> set = DataAccess::instance()->getCurrentDataSet();
    if (set) {
        set->addItem(classNameOf<VelmarisUserDataFactory>() + " / " + kDefaultItemName, factory);
    }
}
