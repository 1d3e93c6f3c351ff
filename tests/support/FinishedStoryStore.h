// The store of a player who finished the story: the active player, each chapter's map with its levels' high scores
// and stars, and last the player's own record with hero mode open. Its keys fill more than one page, and so do the
// keys' index and the values. Header-only, so that the benchmarks, built without the tests, measure the same store.
#pragma once

#include "plat/store/KeyStore.h"

#include <cstdint>
#include <string>

namespace testsupport {

// The game's own registry path, under which every key of the store lies.
inline const std::string kFinishedStoryRoot = "Software\\Quillworks\\Quillamoor\\";

// Writes the store at path in one save; false when it could not be opened or any write failed.
inline bool writeFinishedStory(const std::string& path) {
    using plat::KeyStore;
    const KeyStore::OpenResult opened = KeyStore::open(path);
    if (!opened.store) {
        return false;
    }
    KeyStore& store = *opened.store;
    KeyStore::Transaction save(store);
    bool stored = true;
    const auto key = [&](const std::string& name) {
        KeyStore::KeyId id = KeyStore::kNoKey;
        stored = stored && store.createKey(store.hive(KeyStore::Hive::CurrentUser),
                                           kFinishedStoryRoot + name, id) == KeyStore::Status::Ok;
        return id;
    };
    const auto setInt = [&](KeyStore::KeyId id, const std::string& name, std::int32_t number) {
        stored = stored &&
                 store.setValue(id, name, KeyStore::ValueType::Int32, &number, sizeof number) == KeyStore::Status::Ok;
    };
    const auto setText = [&](KeyStore::KeyId id, const std::string& name, const std::string& text) {
        stored = stored && store.setValue(id, name, KeyStore::ValueType::String, text.c_str(), text.size() + 1) ==
                               KeyStore::Status::Ok;
    };
    setText(key(""), "activeuser", "Ivy Stone");
    for (int chapter = 1; chapter <= 8; ++chapter) {
        const std::string map = "users\\Ivy Stone\\VelmarisMap:Chapter" + std::to_string(chapter);
        setText(key(map), "currentlevel", "Level" + std::to_string(chapter) + "20");
        for (int level = 1; level <= 20; ++level) {
            const KeyStore::KeyId id = key(map + "\\GameLevel:Level" + std::to_string(chapter * 100 + level));
            setInt(id, "highscore", 1000 * chapter + level);
            setInt(id, "stars", level % 4);
        }
    }
    const KeyStore::KeyId user = key("users\\Ivy Stone\\VelmarisUserData:Ivy Stone");
    setText(user, "seentooltips", "coins|crown|frenzy|jackpot|medusa|minotaur|siren|storm");
    setInt(user, "heromodeunlocked", 1);
    return stored && save.commit();
}

} // namespace testsupport
