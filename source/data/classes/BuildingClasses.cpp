// Component times and the field listings of the building records.
#include "data/classes/BuildingClasses.h"

#include "engine/Text.h"

namespace {

std::string timeText(const ComponentTime& time) {
    std::string text = engine::formatString("%.9g", static_cast<double>(time.value));
    if (time.percent) {
        text += " of phase";
    }
    if (time.fromEnd) {
        text += " before end";
    } else if (time.afterEnd) {
        text += " after end";
    }
    return text;
}

void writeSet(FieldWriter& out, const char* name, const ComponentSet& set) {
    out.beginGroup(name);
    for (const auto& component : set) {
        out.beginGroup("component");
        component->writeFields(out);
        out.endGroup();
    }
    out.endGroup();
}

} // namespace

float ComponentTime::resolve(float phaseLength) const {
    const float time = percent ? value * phaseLength : value;
    if (fromEnd) {
        return phaseLength - time;
    }
    return afterEnd ? phaseLength + time : time;
}

ComponentTime parseComponentTime(const std::string& text) {
    ComponentTime time;
    time.value = engine::parseLeadingFloat(text);
    time.percent = engine::endsWith(text, "%");
    time.fromEnd = engine::startsWith(text, "-");
    time.afterEnd = engine::startsWith(text, "+");
    if (time.fromEnd) {
        time.value = -time.value;
    }
    if (time.percent) {
        time.value *= 0.01f;
    }
    return time;
}

void VelmarisBuildingComponentDesc::writeFields(FieldWriter& out) const {
    out.field("delay", timeText(delay));
    out.field("fadeInEnd", timeText(fadeInEnd));
    out.field("killTime", timeText(killTime));
    out.field("fadeOutLength", timeText(fadeOutLength));
    out.field("componentName", componentName);
    out.field("spawnSound", spawnSound);
    out.field("timedSound", timedSound);
    out.field("soundTime", timeText(soundTime));
    out.field("endSound", endSound);
    out.field("spawnEffect", spawnEffect);
    out.field("timedEffect", timedEffect);
    out.field("effectTime", timeText(effectTime));
    out.field("endEffect", endEffect);
    out.field("composite", composite);
    out.field("persist", persist);
    out.field("hideWhenHurried", hideWhenHurried);
    out.field("hideWhenInvisible", hideWhenInvisible);
    out.field("save", save);
    out.field("tooltip", tooltip);
    out.field("tooltipOffset", tooltipOffset);
    out.field("tooltipTime", timeText(tooltipTime));
    out.field("stopMusicOnShow", stopMusicOnShow);
    out.field("killDarkenLayerWhileOpaque", killDarkenLayerWhileOpaque);
    out.field("saveAtOpacity", saveAtOpacity);
}

void VelmarisBuildingTierRankClass::writeFields(FieldWriter& out) const {
    out.field("startSound", startSound);
    out.field("characterEvent", characterEvent);
    out.field("rankTime", rankTime);
    out.field("scoreEvent", scoreEvent);
    out.field("meterZone", meterZone);
    out.field("worldPoints", worldPoints);
    out.field("mainComponents", mainComponents);
    out.field("antiComponents", antiComponents);
    writeSet(out, "components", components);
}

void VelmarisBuildingTierClass::writeFields(FieldWriter& out) const {
    writeSet(out, "fullTier", fullTier);
    writeSet(out, "preDelay", preDelay);
    writeSet(out, "rankCommon", rankCommon);
    writeSet(out, "postDelay", postDelay);
    writeSet(out, "finish", finish);
    writeSet(out, "postFinish", postFinish);
    out.field("bonusCoins", bonusCoins);
    out.field("coinsPerSecond", coinsPerSecond);
    out.field("boundsComponent", boundsComponent);
    out.field("key", key);
    out.field("worldPoints", worldPoints);
    out.beginGroup("ranks");
    for (const auto& [name, rank] : ranks) {
        out.beginGroup(FieldWriter::quote(name));
        rank->writeFields(out);
        out.endGroup();
    }
    out.endGroup();
}

std::string VelmarisBuildingClass::remapTierName(const std::string& tierName, int levelIndex) const {
    if (maxBonusStatues <= 0 || !bonusTierNames.count(tierName)) {
        return tierName;
    }
    const int statue = ((levelIndex % maxBonusStatues) + maxBonusStatues) % maxBonusStatues;
    return tierName + "_" + std::to_string(statue);
}

void VelmarisBuildingClass::writeFields(FieldWriter& out) const {
    out.field("layout", layout);
    out.field("preRankDelay", preRankDelay);
    out.field("postRankDelay", postRankDelay);
    out.field("rankTime", rankTime);
    out.field("hurryMult", hurryMult);
    out.field("maxBonusStatues", maxBonusStatues);
    out.field("darkenRect", darkenRect);
    out.field("bonusTierNames", bonusTierNames);
    out.field("completeSounds", completeSounds);
    out.beginGroup("tiers");
    for (const auto& [name, tier] : tiers) {
        out.beginGroup(FieldWriter::quote(name));
        tier->writeFields(out);
        out.endGroup();
    }
    out.endGroup();
    out.field("startHiddenNames", startHiddenNames);
    writeSet(out, "ownComponents", ownComponents);
    out.beginGroup("timeTiers");
    for (const auto& [pct, set] : timeTiers) {
        writeSet(out, engine::formatString("%.9g%%", static_cast<double>(pct)).c_str(), set);
    }
    out.endGroup();
    out.field("totalWorldPoints", totalWorldPoints);
}
