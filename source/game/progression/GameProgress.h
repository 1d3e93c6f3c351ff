// GameProgress: the persisted record of the running game (score, continues, stars, the current chapter and bonus
// level, the running chapter's persist name, the checkpoint's key), kept in the game manager's own key.
#pragma once

#include <string>

namespace engine {
class PersistKey;
}

class VelmarisGameMgrClass;

struct GameProgress {
    // Reads every value; absent ones take the defaults (the texts from the class's first chapter and bonus level).
    void restore(engine::PersistKey* key, const VelmarisGameMgrClass& gameClass);
    // Writes every value and renews the digest, as one save of the key store.
    void persist(engine::PersistKey* key) const;
    // One continue fewer (never below 0), written at once with the digest.
    void useContinue();

    engine::PersistKey* key = nullptr;
    float bonusThingyExtraLifeTime = 0.0f;
    int score = 0;
    int continues = 1;
    int stars = 0;
    std::string currentChapter;
    std::string currentBonusLevel;
    std::string bonusLevelChapterMark;
    std::string chapterPersistName;
    std::string checkpoint;
};
