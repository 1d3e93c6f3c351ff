// GameCheckpoint and its data class.
#include "game/progression/GameCheckpoint.h"

#include "data/ClassNameOf.h"
#include "data/DataSet.h"
#include "data/classes/ApplicationClasses.h"
#include "engine/PersistKey.h"
#include "engine/PersistSave.h"
#include "engine/Ref.h"
#include "game/progression/VelmarisGameMgr.h"

namespace {

// An empty list gives an empty name, so a game class with no chapters or no bonus levels leaves
// the checkpoint's texts empty.
std::string firstOf(const std::vector<std::string>& list) {
    return list.empty() ? std::string() : list.front();
}

} // namespace

GameCheckpoint::GameCheckpoint(CheckpointFactory* factory, engine::PersistKey* key)
    : VelmarisPersistedClassInstance<CheckpointFactory>(factory, key) {
    // Both defaults stay empty when no game manager exists; otherwise they come from its data
    // class's first chapter and first bonus level.
    std::string firstChapter;
    std::string firstBonus;
    if (VelmarisGameMgr* const manager = VelmarisGameMgr::get()) {
        firstChapter = firstOf(manager->getDataClass()->chapterProgression);
        firstBonus = firstOf(manager->getDataClass()->bonusLevelProgression);
    }
    // Set before the key test, so a checkpoint made without a key still starts at the first
    // chapter and bonus level.
    currentChapter = firstChapter;
    currentBonusLevel = firstBonus;
    if (!key) {
        return;
    }
    score = key->getInt("score", 0);
    currentChapter = key->getString("currentchapter", firstChapter);
    currentBonusLevel = key->getString("currentbonuslevel", firstBonus);
    stars = key->getInt("quillamoorstars", 0);
    // An absent "continues" reads as 1 and an absent "quillamoorstars" as 0, matching the member
    // defaults.
    continues = key->getInt("continues", 1);
}

void GameCheckpoint::persist() {
    engine::PersistKey* const key = getPersistKey();
    if (!key) {
        return;
    }
    // The digest is renewed after the last write so it covers all five values, and nothing becomes
    // one save until commit.
    engine::PersistSave save(key);
    key->setInt("score", score);
    key->setString("currentchapter", currentChapter);
    key->setString("currentbonuslevel", currentBonusLevel);
    key->setInt("quillamoorstars", stars);
    key->setInt("continues", continues);
    key->updateVerifyDigest();
    save.commit();
}

AbstractClassInstance* CheckpointFactory::createInstance(engine::PersistKey* key) {
    return new GameCheckpoint(this, key);
}

void CheckpointFactory::addDefaultTo(DataSet& set) {
    const engine::Ref<CheckpointFactory> factory(new CheckpointFactory());
    // The item is named by the class name, " / " and "__default".
    set.addItem(classNameOf<CheckpointFactory>() + " / " + kDefaultItemName, factory.get());
}
