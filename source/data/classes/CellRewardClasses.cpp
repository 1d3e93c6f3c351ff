// The tables of the cell rewards and their look-ups.
#include "data/classes/CellRewardClasses.h"

#include "data/RecordTable.h"

#include <cstdio>
#include <string>

namespace {

// Writes one group per delay of the phase, in ascending order as the set keeps them. This includes
// a delay whose actions were all nameless: addAction records such a delay but stores no action, so
// its group is empty.
void writePhase(FieldWriter& out, const char* name, const std::set<float>& delays,
                const std::map<float, CellRewardClass::ActionSet>& actions) {
    out.beginGroup(name);
    // %.9g gives enough digits to tell any two floats apart, and "delay " plus the widest such
    // number stays well under 32 bytes.
    char text[32];
    for (const float delay : delays) {
        std::snprintf(text, sizeof text, "delay %.9g", static_cast<double>(delay));
        out.beginGroup(text);
        const auto found = actions.find(delay);
        if (found != actions.end()) {
            // Listed by kind and then by parameters, as earlier dumps were.
            std::multiset<std::string> lines;
            for (const auto& action : found->second) {
                // Each action is rendered into its own writer, so its whole block is one string
                // the multiset can order; equal blocks are both kept.
                FieldWriter one;
                one.beginGroup("action " + FieldWriter::quote(action->action));
                for (const auto& [key, value] : action->parameters) {
                    one.field(key.c_str(), value);
                }
                one.endGroup();
                lines.insert(one.text());
            }
            // Blocks go out line by line through out, in the multiset's sorted order rather than
            // the order the file gave.
            for (const std::string& block : lines) {
                size_t start = 0;
                while (start < block.size()) {
                    const size_t end = block.find('\n', start);
                    out.line(block.substr(start, end - start));
                    start = end + 1;
                }
            }
        }
        out.endGroup();
    }
    out.endGroup();
}

void writeRewardLayers(FieldWriter& out, const CellRewardClass& reward) {
    writeLayers(out, reward.layers);
}

void writePhases(FieldWriter& out, const CellRewardClass& reward) {
    writePhase(out, "prepareActions", reward.prepareDelays, reward.prepareActions);
    writePhase(out, "giveActions", reward.giveDelays, reward.giveActions);
}

void writeChoices(FieldWriter& out, const CellRewardRandomClass& random) {
    out.beginGroup("choices");
    out.field("total", random.choices.total());
    // Entries come in the table's order with the cumulative weight it stores, not each entry's own
    // weight.
    for (const auto& entry : random.choices.entries()) {
        out.field(FieldWriter::quote(entry.name).c_str(), entry.cumulativeWeight);
    }
    out.endGroup();
}

} // namespace

// Each field pairs the attribute name read from the file with the name used in the dump; the
// layers and both phases are written by the custom writers above.
const RecordTable<CellRewardClass>& CellRewardClass::fields() {
    using R = CellRewardClass;
    static const RecordTable<R> table{
        custom<&writeRewardLayers>(),
        custom<&writePhases>(),
        // Added to the base's.
        field<&R::prepareSounds>("preparesounds", "prepareSounds"),
        field<&R::giveSounds>("givesounds", "giveSounds"),
        // Replaces the base's unless "clearstats" is false.
        field<&R::gameStats>("gamestats", "gameStats").readByCode(),
        known("clearstats"),
        field<&R::scoreEvent>("scoreevent", "scoreEvent").notInherited(),
        field<&R::betaNotifyTag>("betanotifytag", "betaNotifyTag"),
        known("baseclass"),
    };
    return table;
}

// Step indexes wrap around the names: with three names, index 4 gives 4 % 3 = 1, the second name.
// The negative check comes before the cast to size_t, which would turn -1 into a huge index.
std::string CellRewardSequenceClass::rewardAt(int index) const {
    if (sequence.empty() || index < 0) {
        return "";
    }
    return sequence[static_cast<size_t>(index) % sequence.size()];
}

const RecordTable<CellRewardSequenceClass>& CellRewardSequenceClass::fields() {
    using R = CellRewardSequenceClass;
    static const RecordTable<R> table{
        field<&R::sequence>("sequence", "sequence"),
        // 0 to kMaxSequenceSize, by default the number of names.
        field<&R::size>("size", "size").readByCode(),
        // Above 0 and at most kMaxRewardSeconds, as the reader checks.
        field<&R::prepareStep>("preparetimestep", "prepareStep", 0.2f),
        field<&R::actionStep>("actiontimestep", "actionStep", 0.2f).bounds(-kMaxRewardSeconds, kMaxRewardSeconds),
        field<&R::stepOffsetX>("stepoffsetx", "stepOffsetX"),
        field<&R::stepOffsetY>("stepoffsety", "stepOffsetY"),
    };
    return table;
}

// Only a custom writer: the choices are filled by the loader's reward elements, not read as
// fields.
const RecordTable<CellRewardRandomClass>& CellRewardRandomClass::fields() {
    static const RecordTable<CellRewardRandomClass> table{
        custom<&writeChoices>(),
    };
    return table;
}
