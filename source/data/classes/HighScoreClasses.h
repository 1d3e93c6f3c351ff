// The records of the high-score and statistics data classes.
#pragma once

#include "data/DataClassRecord.h"
#include "data/classes/GameStatsClasses.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

// "highscorescreen": the layout, size and default entries of a high-score table.
class HighScoreScreenClass : public DataClassRecord {
public:
    HighScoreScreenClass() { fields().initialise(*this); }
    static const RecordTable<HighScoreScreenClass>& fields();

    // Score, highest first -> the names of that score, the last "entry" element first.
    std::map<int, std::deque<std::string>, std::greater<int>> defaultEntries;
    // Layout components hidden when the screen is built.
    std::vector<std::string> hiddenComponents;
    std::string layout;
    // Rows "name%d", "score%d" and "rowhilight%d" from 1 to this, and the entries persisted.
    int maxEntries;

    void writeFields(FieldWriter& out) const override { fields().write(out, *this); }
};
