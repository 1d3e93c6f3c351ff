// The cell rewards' look-ups and field listings.
#include "data/classes/CellRewardClasses.h"

#include <cstdio>
#include <string>

namespace {

void writePhase(FieldWriter& out, const char* name, const std::set<float>& delays,
                const std::map<float, CellRewardClass::ActionSet>& actions) {
    out.beginGroup(name);
    char text[32];
    for (const float delay : delays) {
        std::snprintf(text, sizeof text, "delay %.9g", static_cast<double>(delay));
        out.beginGroup(text);
        const auto found = actions.find(delay);
        if (found != actions.end()) {
            // Listed by kind and then by parameters, as earlier dumps were.
            std::multiset<std::string> lines;
            for (const auto& action : found->second) {
                FieldWriter one;
                one.beginGroup("action " + FieldWriter::quote(action->action));
                for (const auto& [key, value] : action->parameters) {
                    one.field(key.c_str(), value);
                }
                one.endGroup();
                lines.insert(one.text());
            }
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

} // namespace

void CellRewardClass::writeFields(FieldWriter& out) const {
    writeLayers(out, layerOrder, layerDescs);
    writePhase(out, "prepareActions", prepareDelays, prepareActions);
    writePhase(out, "giveActions", giveDelays, giveActions);
    out.field("prepareSounds", prepareSounds);
    out.field("giveSounds", giveSounds);
    out.field("gameStats", gameStats);
    out.field("scoreEvent", scoreEvent);
}

std::string CellRewardSequenceClass::rewardAt(int index) const {
    if (sequence.empty() || index < 0) {
        return "";
    }
    return sequence[static_cast<size_t>(index) % sequence.size()];
}

void CellRewardSequenceClass::writeFields(FieldWriter& out) const {
    out.field("sequence", sequence);
    out.field("size", size);
    out.field("prepareStep", prepareStep);
    out.field("actionStep", actionStep);
    out.field("stepOffsetX", stepOffsetX);
    out.field("stepOffsetY", stepOffsetY);
}

void CellRewardRandomClass::writeFields(FieldWriter& out) const {
    out.beginGroup("choices");
    out.field("total", choices.total());
    for (const auto& entry : choices.entries()) {
        out.field(FieldWriter::quote(entry.name).c_str(), entry.cumulativeWeight);
    }
    out.endGroup();
}
