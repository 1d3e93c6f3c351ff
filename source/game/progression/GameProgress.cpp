// GameProgress: the running game's values in its manager's key, every write one save of the key store.
#include "game/progression/GameProgress.h"

#include "data/classes/ApplicationClasses.h"
#include "engine/PersistKey.h"
#include "engine/PersistSave.h"

namespace {

// An empty list gives an empty name, so the chapter and bonus-level texts default to empty.
std::string firstNameOf(const std::vector<std::string>& list) {
    return list.empty() ? std::string() : list.front();
}

} // namespace

void GameProgress::restore(engine::PersistKey* from, const VelmarisGameMgrClass& gameClass) {
    // The key is kept even when null; useContinue later writes through it, and with a null key
    // every value keeps its current content.
    key = from;
    if (!key) {
        return;
    }
    const std::string firstChapter = firstNameOf(gameClass.chapterProgression);
    const std::string firstBonus = firstNameOf(gameClass.bonusLevelProgression);
    bonusThingyExtraLifeTime = key->getFloat("bonusthingyextralifetime", 0.0f);
    score = key->getInt("score", 0);
    continues = key->getInt("continues", 1);
    stars = key->getInt("quillamoorstars", 0);
    currentChapter = key->getString("currentchapter", firstChapter);
    currentBonusLevel = key->getString("currentbonuslevel", firstBonus);
    // The bonus-level chapter mark also defaults to the first bonus level, like the current bonus
    // level.
    bonusLevelChapterMark = key->getString("bonuslevelchaptermark", firstBonus);
    chapterPersistName = key->getString("chapterpersistname", "");
    checkpoint = key->getString("checkpoint", "");
}

// Writes to the key passed in, not to the one kept by restore; a null key writes nothing.
void GameProgress::persist(engine::PersistKey* to) const {
    if (!to) {
        return;
    }
    engine::PersistSave save(to);
    to->setFloat("bonusthingyextralifetime", bonusThingyExtraLifeTime);
    to->setInt("score", score);
    to->setInt("continues", continues);
    to->setInt("quillamoorstars", stars);
    to->setString("currentchapter", currentChapter);
    to->setString("currentbonuslevel", currentBonusLevel);
    to->setString("bonuslevelchaptermark", bonusLevelChapterMark);
    to->setString("chapterpersistname", chapterPersistName);
    to->setString("checkpoint", checkpoint);
    // The digest is renewed after the last write so it covers them all, and none of them is stored
    // before the commit.
    to->updateVerifyDigest();
    save.commit();
}

void GameProgress::useContinue() {
    // The member drops even without a key, and 0 or a negative count becomes 0; for example 2
    // becomes 1.
    continues = continues > 0 ? continues - 1 : 0;
    if (!key) {
        return;
    }
    engine::PersistSave save(key);
    key->setInt("continues", continues);
    key->updateVerifyDigest();
    save.commit();
}
