// Pot descriptions, board placement, the unlock processor's look-ups and the field listings of the
// board's records.
#include "data/classes/BoardClasses.h"

#include "data/ElementReaders.h"

#include <algorithm>
#include <iterator>

namespace {

void writeParams(FieldWriter& out, const char* name, const engine::Params& params) {
    out.beginGroup(name);
    for (const auto& [key, value] : params) {
        out.field(key.c_str(), value);
    }
    out.endGroup();
}

void writeRange(FieldWriter& out, const char* name, const engine::RandomRange& range) {
    out.field(name, engine::Vector2<float>(range.min, range.max));
}

void writeNames(FieldWriter& out, const char* name, const std::map<std::string, std::string>& names) {
    out.beginGroup(name);
    for (const auto& [key, value] : names) {
        out.field(FieldWriter::quote(key).c_str(), value);
    }
    out.endGroup();
}

void writeSides(FieldWriter& out, const char* name, const std::map<Direction, std::string>& sides) {
    out.beginGroup(name);
    for (const auto& [side, value] : sides) {
        out.field(std::to_string(side.index()).c_str(), value);
    }
    out.endGroup();
}

} // namespace

void PotClass::read(const engine::Params& attributes) {
    sourcePool = attributes.getString("sourcepoolid", "__default");
    spawningPool = attributes.getString("spawningpoolid", "");
    sidePotPathId = attributes.getString("sidepotpathid", "");
    sidePot = attributes.getBool("sidepot", false);
    overlayImage = attributes.getString("overlayimg", "");
    stayEmpty = attributes.getBool("stayempty", false);
    sidePot = sidePot || !sidePotPathId.empty();
    solid = attributes.getBool("solid", false);
    initialCellClass = attributes.getString("initialcellclass", "normal");
    initialPathClass = attributes.getString("initialpathclass", "normal");
    initialPathId = attributes.getString("initialpathid", "default");
    spawnTags.clear();
    splitList(true, spawnTags, attributes.getString("spawntags", "__default"));
    tooltipDelay = attributes.getFloat("tooltipdelay", 0.0f);
    tooltip = attributes.getString("tooltip", "");
    if (stayEmpty || sidePot || solid) {
        spawnTags.clear();
    }
}

PotClass::Kind PotClass::getKind() const {
    if (sidePot) {
        return Kind::Side;
    }
    if (!stayEmpty) {
        return Kind::Normal;
    }
    return overlayImage.empty() && spawningPool.empty() ? Kind::Hole : Kind::Dead;
}

void PotClass::writeFields(FieldWriter& out) const {
    out.field("sourcePool", sourcePool);
    out.field("initialCellClass", initialCellClass);
    out.field("initialPathClass", initialPathClass);
    out.field("initialPathId", initialPathId);
    out.field("spawningPool", spawningPool);
    out.field("sidePotPathId", sidePotPathId);
    out.field("sidePot", sidePot);
    out.field("overlayImage", overlayImage);
    out.field("stayEmpty", stayEmpty);
    out.field("solid", solid);
    out.field("tooltipDelay", tooltipDelay);
    out.field("tooltip", tooltip);
    out.field("spawnTags", spawnTags);
}

std::map<std::pair<int, int>, const PotClass*> GameboardClass::placePots() const {
    std::map<std::pair<int, int>, const PotClass*> places;
    for (const auto& entry : layout) {
        if (entry->single) {
            places[{entry->position.x, entry->position.y}] = &entry->pot;
            continue;
        }
        const auto span = spanClasses.find(entry->className);
        if (span == spanClasses.end() || !span->second) {
            continue;
        }
        int row = entry->position.y;
        for (const PotClass& pot : span->second->pots) {
            places[{entry->position.x, row++}] = &pot;
        }
    }
    return places;
}

void GameboardClass::writeFields(FieldWriter& out) const {
    out.field("potSize", potSize);
    writeNames(out, "spawningPools", spawningPools);
    writeNames(out, "pathIdPools", pathIdPools);
    out.beginGroup("layout");
    for (const auto& entry : layout) {
        out.beginGroup(entry->single ? "pot" : "vspan");
        out.field("position", entry->position);
        if (entry->single) {
            entry->pot.writeFields(out);
        } else {
            out.field("className", entry->className);
        }
        out.endGroup();
    }
    out.endGroup();
    out.beginGroup("spanClasses");
    for (const auto& [spanName, span] : spanClasses) {
        out.beginGroup(FieldWriter::quote(spanName));
        for (const PotClass& pot : span->pots) {
            out.beginGroup("pot");
            pot.writeFields(out);
            out.endGroup();
        }
        out.endGroup();
    }
    out.endGroup();
    out.field("offset", offset);
}

void PathClass::writeFields(FieldWriter& out) const {
    out.field("type", type);
    out.field("pathImageClass", pathImageClass);
    writeParams(out, "params", params);
    out.field("constEnergizeRank", constEnergizeRank);
}

void PathImageClass::writeFields(FieldWriter& out) const {
    out.field("overlayPriority", overlayPriority);
    out.field("energizeColour", energizeColour);
    writeParams(out, "params", params);
    writeSides(out, "endpointFx", endpointFx);
    writeSides(out, "endpointImages", endpointImages);
    writeSides(out, "connectionImages", connectionImages);
    out.field("compatibleWith", compatibleWith);
    out.field("popFx", popFx);
    out.field("clashFx", clashFx);
    out.field("energizeRank", energizeRank);
}

bool PathImageClass::isCompatibleWith(const PathImageClass& other) const {
    return this == &other || compatibleWith.count(other.name) != 0 || other.compatibleWith.count(name) != 0;
}

int UnlockProcessorClass::getEndpointBonus(int heads) const {
    if (endpointBonuses.empty()) {
        return 0;
    }
    const int last = static_cast<int>(endpointBonuses.size()) - 1;
    const int index = std::clamp(heads + 1, 0, last);
    return endpointBonuses[static_cast<size_t>(index)];
}

std::string UnlockProcessorClass::getPopSound(int length) const {
    if (lengthPopSounds.empty()) {
        return "pop";
    }
    auto above = lengthPopSounds.upper_bound(length);
    return above == lengthPopSounds.begin() ? above->second : std::prev(above)->second;
}

void UnlockProcessorClass::writeFields(FieldWriter& out) const {
    out.field("loopCompleteGraceTime", loopCompleteGraceTime);
    out.beginGroup("sparkles");
    for (const auto& [sparkle, cumulativeWeight] : sparkles) {
        out.beginGroup("sparkle");
        out.field("cumulativeWeight", cumulativeWeight);
        out.field("img", sparkle->img);
        out.field("fx", sparkle->fx);
        writeRange(out, "delay", sparkle->delay);
        writeRange(out, "speed", sparkle->speed);
        writeRange(out, "accel", sparkle->accel);
        writeRange(out, "accelDelay", sparkle->accelDelay);
        writeRange(out, "maxSpeed", sparkle->maxSpeed);
        out.field("fireSound", sparkle->fireSound);
        out.endGroup();
    }
    out.endGroup();
    out.field("sparkleTotalWeight", sparkleTotalWeight);
    out.field("preRewardDelay", preRewardDelay);
    out.field("previewSounds", previewSounds);
    out.field("pathLockedInSounds", pathLockedInSounds);
    out.field("rewardSounds", rewardSounds);
    out.field("pathGameStats", pathGameStats);
    writeRange(out, "rewardDelayRange", rewardDelayRange);
    out.field("tallySplat", tallySplat);
    out.field("pathEndScoreEvent", pathEndScoreEvent);
    out.beginGroup("comboEmotes");
    for (const ComboEmote& emote : comboEmotes) {
        out.beginGroup("emote");
        out.field("gameStats", emote.gameStats);
        out.field("midasEvent", emote.midasEvent);
        for (const Trigger& trigger : emote.triggers) {
            out.beginGroup("trigger");
            for (const auto& [tag, count] : trigger) {
                out.field(FieldWriter::quote(tag).c_str(), count);
            }
            out.endGroup();
        }
        out.endGroup();
    }
    out.endGroup();
    out.beginGroup("tagEvents");
    for (const TagEvent& event : tagEvents) {
        out.beginGroup("event");
        out.field("tags", event.tags);
        out.field("splat", event.splat);
        out.field("points", event.points);
        out.endGroup();
    }
    out.endGroup();
    out.beginGroup("lengthPopSounds");
    for (const auto& [length, sound] : lengthPopSounds) {
        out.field(std::to_string(length).c_str(), sound);
    }
    out.endGroup();
    std::string bonuses;
    for (const int bonus : endpointBonuses) {
        bonuses += (bonuses.empty() ? "" : ", ") + std::to_string(bonus);
    }
    out.field("endpointBonuses", bonuses);
}

void countNames(std::map<std::string, int>& counts, const std::set<std::string>& names) {
    for (const std::string& name : names) {
        ++counts[name];
    }
}

bool checkNamedLimits(const std::map<std::string, int>& counts, const UnlockProcessorClass::Trigger& trigger) {
    UnlockProcessorClass::Trigger left = trigger;
    for (const auto& [tag, count] : counts) {
        const auto wanted = left.find(tag);
        if (count < (wanted == left.end() ? 0 : wanted->second)) {
            return false;
        }
        if (wanted != left.end()) {
            left.erase(wanted);
        }
    }
    return left.empty();
}
