// The high-score screen. The key store can be edited by the user, so the count and names read from it
// are bounded before they size anything; rows the layout lacks are skipped and logged.
#include "tools/HighScoreScreen.h"

#include "data/ClassNameOf.h"
#include "data/InstanceFactoryRegistry.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/ErrorReport.h"
#include "engine/PersistKey.h"
#include "engine/PersistSave.h"
#include "tools/IVelmarisApp.h"
#include "tools/LayoutSource.h"
#include "tools/RequiredLayouts.h"
#include "tools/TextItem.h"

#include <algorithm>
#include <string>

namespace {

// For example, indexed("score:", 3) gives "score:3".
std::string indexed(const char* prefix, unsigned index) {
    return prefix + std::to_string(index);
}

} // namespace

HighScoreScreen::HighScoreScreen(HighScoreScreenClass* dataClass, engine::PersistKey* key)
    : VelmarisPersistedClassInstance(dataClass, key) {
    IVelmarisApp* const app = IVelmarisApp::getInstance();
    // Without an application, the layout loads with a null theme.
    loadLayout(dataClass->layout, app ? app->getTheme() : nullptr);
    checkLayout(*this, layouts::kHighScoreTable.source(dataClass->name), dataClass->layout);
    for (const std::string& name : dataClass->hiddenComponents) {
        hideComponent(name);
    }
    if (!key) {
        fatalErrorf("NO PERSIST FOR HIGHSCORES!");
    }
    // A key never written reads "new" as 1, so the table starts from the class's default entries;
    // save below then writes "new" as 0.
    if (key->getInt("new", 1) != 0) {
        m_table = dataClass->defaultEntries;
    } else {
        load();
    }
    // Saving and refreshing right away stores the table trimmed to the row count and fills the
    // rows.
    save();
    refreshRows();
}

HighScoreScreen::~HighScoreScreen() = default;

int HighScoreScreen::getRowCount() const {
    // For example, maxEntries 0 gives 1 row and 500 gives 100.
    return std::clamp(getDataClass()->maxEntries, 1, kMaxRows);
}

bool HighScoreScreen::isHighScore(int score) {
    trim();
    // The table is trimmed first. Because it is ordered highest first, rbegin is then the lowest
    // kept score, and a tie with it counts as a high score.
    return m_table.empty() || score >= m_table.rbegin()->first;
}

void HighScoreScreen::addScore(int score, const std::string& user) {
    // push_front puts the newest user of an equal score at index 0 of its group, which is the
    // place m_newEntry records.
    m_table[score].push_front(user.substr(0, kMaxNameLength));
    m_newEntry = Entry{score, 0};
    trim();
    refreshRows();
    // The entry is cleared after one refresh, so later refreshes highlight nothing. trim may
    // already have cleared it if the new row fell off the table.
    m_newEntry.reset();
    save();
}

void HighScoreScreen::load() {
    engine::PersistKey* const key = getPersistKey();
    const int rows = getRowCount();
    // A missing count reads as the row count. Any stored count is held to 0..rows, so an edited
    // key cannot cause more reads than the row count.
    const int count = std::clamp(key->getInt("count", rows), 0, rows);
    for (int i = 0; i < count; ++i) {
        const auto index = static_cast<unsigned>(i);
        const int score = key->getInt(indexed("score:", index), 0);
        const std::string user = key->getString(indexed("user:", index), std::string());
        // push_back keeps the stored order within each score, and names are cut to kMaxNameLength.
        m_table[score].push_back(user.substr(0, kMaxNameLength));
    }
    trim();
}

// One save: a kill part way would leave rows that do not match the digest, and the next start would lose the table.
void HighScoreScreen::save() {
    engine::PersistKey* const key = getPersistKey();
    // Every write goes through this scope and is committed only after the digest has been updated.
    engine::PersistSave scope(key);
    const int rows = getRowCount();
    key->setInt("new", 0);
    key->setInt("count", rows);
    unsigned index = 0;
    for (const auto& [score, users] : m_table) {
        for (const std::string& user : users) {
            // Entries past the row count are not written. The break leaves only the inner loop,
            // and each later group breaks at once.
            if (index >= static_cast<unsigned>(rows)) {
                break;
            }
            key->setInt(indexed("score:", index), score);
            key->setString(indexed("user:", index), user);
            ++index;
        }
    }
    key->updateVerifyDigest();
    scope.commit();
}

void HighScoreScreen::trim() {
    const size_t rows = static_cast<size_t>(getRowCount());
    size_t index = 0;
    for (auto group = m_table.begin(); group != m_table.end();) {
        std::deque<std::string>& users = group->second;
        // keep is what remains of the row budget. With 3 rows over 900:[a,b], 800:[c,d], 700:[e],
        // the groups keep 2, then 1, then 0, leaving 900:[a,b] and 800:[c].
        const size_t keep = index >= rows ? 0 : std::min(users.size(), rows - index);
        // The new entry is forgotten when its index falls past what its group keeps.
        if (m_newEntry && m_newEntry->score == group->first && m_newEntry->index >= keep) {
            m_newEntry.reset();
        }
        users.resize(keep);
        index += keep;
        // Emptied groups are erased, so the map holds no score without users.
        group = users.empty() ? m_table.erase(group) : std::next(group);
    }
}

void HighScoreScreen::refreshRows() {
    const int rows = getRowCount();
    int row = 1;
    for (const auto& [score, users] : m_table) {
        // Rows are numbered from 1, matching components such as name1, score1 and rowhilight1.
        // Rows past the table's entries are left as they are.
        for (size_t i = 0; i < users.size() && row <= rows; ++i, ++row) {
            const auto r = static_cast<unsigned>(row);
            if (TextItem* const name = getTextItem(indexed("name", r), true)) {
                name->setString(users[i]);
            } else {
                reportMissing(indexed("name", r));
            }
            if (TextItem* const value = getTextItem(indexed("score", r), true)) {
                value->setNumber(score, "");
            } else {
                reportMissing(indexed("score", r));
            }
            if (engine::Component* const hilight = getComponent(indexed("rowhilight", r), true)) {
                // Only the new entry's highlight is shown, by clearing its suppressed visible bit;
                // the highlight of every other filled row is suppressed.
                const bool isNew = m_newEntry && m_newEntry->score == score && m_newEntry->index == i;
                if (isNew) {
                    hilight->suppressedFlags &= ~engine::kFlagVisible;
                } else {
                    hilight->suppressedFlags |= engine::kFlagVisible;
                }
            } else {
                reportMissing(indexed("rowhilight", r));
            }
        }
    }
}

void HighScoreScreen::reportMissing(const std::string& name) {
    // insert's second is true only the first time, so each name is logged at most once. A name is
    // recorded even when there is no engine to log it.
    if (m_reportedMissing.insert(name).second && engine::gEngine) {
        engine::gEngine->logPrintf("high scores: the layout \"%s\" has no \"%s\"; that part of the row is skipped\n",
                                   getDataClass()->layout.c_str(), name.c_str());
    }
}

AbstractClassInstance* HighScoreScreen::create(IBaseDataClass& dataClass, engine::PersistKey* key) {
    auto* const screenClass = dynamic_cast<HighScoreScreenClass*>(&dataClass);
    // dynamic_cast yields null for any other class, and the factory then creates nothing.
    return screenClass ? new HighScoreScreen(screenClass, key) : nullptr;
}

void HighScoreScreen::registerFactory() {
    InstanceFactoryRegistry::instance().registerFactory(classNameOf<HighScoreScreenClass>(), &HighScoreScreen::create);
}
