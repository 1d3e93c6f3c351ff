// HighScoreScreen: a screen that shows one persisted high-score table and keeps it: scores with the
// names of their users, highest first, limited to the class's row count, the row just added highlighted.
#pragma once

#include "data/AbstractClassInstance.h"
#include "data/classes/HighScoreClasses.h"
#include "tools/GenericScreen.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

class IBaseDataClass;

class HighScoreScreen : public VelmarisPersistedClassInstance<HighScoreScreenClass>, public GenericScreen {
public:
    // Score, highest first -> its users, the newest first.
    using Table = std::map<int, std::deque<std::string>, std::greater<int>>;

    // Bounds on what the class and the key store (which the user can edit) may ask for.
    static constexpr int kMaxRows = 100;
    static constexpr size_t kMaxNameLength = 255;

    // Without a key it is the fatal error "NO PERSIST FOR HIGHSCORES!".
    HighScoreScreen(HighScoreScreenClass* dataClass, engine::PersistKey* key);
    ~HighScoreScreen() override;

    std::string getClassName() override { return "HighScoreScreen"; }

    bool isHighScore(int score);
    void addScore(int score, const std::string& user);
    // The table's own load takes no file; a layout file still loads through the screen's.
    using GenericScreen::load;
    void load();
    void save();
    void trim();
    void refreshRows();

    const Table& getTable() const { return m_table; }
    // The class's "maxentries" within 1..kMaxRows.
    int getRowCount() const;

    // The instance factory of HighScoreScreenClass: a new screen (count 0), or null for another class.
    static AbstractClassInstance* create(IBaseDataClass& dataClass, engine::PersistKey* key);
    static void registerFactory();

private:
    // A place in the table: the score's group and the index in it.
    struct Entry {
        int score;
        size_t index;
    };

    // Logs a row component the layout lacks, once per name.
    void reportMissing(const std::string& name);

    Table m_table;
    std::optional<Entry> m_newEntry;
    std::set<std::string> m_reportedMissing;
};
