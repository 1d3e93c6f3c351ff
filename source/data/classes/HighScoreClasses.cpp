// The table of the high-score record.
#include "data/classes/HighScoreClasses.h"

#include "data/RecordTable.h"

namespace {

void writeDefaultEntries(FieldWriter& out, const HighScoreScreenClass& screen) {
    out.beginGroup("defaultEntries");
    // The map is ordered with std::greater, so scores are written highest first.
    for (const auto& [score, names] : screen.defaultEntries) {
        out.field(std::to_string(score).c_str(), names);
    }
    out.endGroup();
}

} // namespace

const RecordTable<HighScoreScreenClass>& HighScoreScreenClass::fields() {
    using R = HighScoreScreenClass;
    // The default of maxEntries is 12.
    static const RecordTable<R> table{
        listed<&R::name>("name"),
        custom<&writeDefaultEntries>(),
        listed<&R::hiddenComponents>("hiddenComponents"),
        field<&R::layout>("layout", "layout"),
        field<&R::maxEntries>("maxentries", "maxEntries", 12),
    };
    return table;
}
