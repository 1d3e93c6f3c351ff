// The field listing of the high-score record.
#include "data/classes/HighScoreClasses.h"

void HighScoreScreenClass::writeFields(FieldWriter& out) const {
    out.field("name", name);
    out.beginGroup("defaultEntries");
    for (const auto& [score, names] : defaultEntries) {
        out.field(std::to_string(score).c_str(), names);
    }
    out.endGroup();
    out.field("hiddenComponents", hiddenComponents);
    out.field("layout", layout);
    out.field("maxEntries", maxEntries);
}
