// Component times and the tables of the building records.
#include "data/classes/BuildingClasses.h"

#include "data/RecordTable.h"
#include "engine/Text.h"

namespace {

// Turns a parsed time back into words. "-50%" was stored as 0.5 with the percent and from-end
// flags, so it prints as "0.5 of phase before end".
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

// Writes each component of the set as its own "component" group, in list order.
void writeSet(FieldWriter& out, const char* name, const ComponentSet& set) {
    out.beginGroup(name);
    for (const auto& component : set) {
        out.beginGroup("component");
        VelmarisBuildingComponentDesc::fields().write(out, *component);
        out.endGroup();
    }
    out.endGroup();
}

// Each time-percent set is labelled by its key with a percent sign added, so 50 gives "50%" and
// the catch-all key -1 gives "-1%".
void writeTimeTiers(FieldWriter& out, const VelmarisBuildingClass& building) {
    out.beginGroup("timeTiers");
    for (const auto& [pct, set] : building.timeTiers) {
        writeSet(out, engine::formatString("%.9g%%", static_cast<double>(pct)).c_str(), set);
    }
    out.endGroup();
}

} // namespace

// For a 4-second phase: "50%" resolves to 2, "-1" to 3, "+1" to 5, and "-25%" to 4 − 1 = 3.
float ComponentTime::resolve(float phaseLength) const {
    const float time = percent ? value * phaseLength : value;
    if (fromEnd) {
        return phaseLength - time;
    }
    return afterEnd ? phaseLength + time : time;
}

// The sign is read from the first character and the percent from the last. A leading "-" is
// cleared from the value and kept as fromEnd, so resolve subtracts a positive amount from the
// phase's end.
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
        // Percentages are stored as fractions of the phase, so "100%" becomes 1.0 and resolves to
        // the whole phase.
        time.value *= 0.01f;
    }
    return time;
}

// The time fields go through parseComponentTime when read and through timeText when written. Each
// therefore accepts seconds, percentages, and "-" or "+" offsets from the phase's end.
const RecordTable<VelmarisBuildingComponentDesc>& VelmarisBuildingComponentDesc::fields() {
    using R = VelmarisBuildingComponentDesc;
    static const RecordTable<R> table{
        parsed<&R::delay, &parseComponentTime, &timeText>("delaytime", "delay"),
        parsed<&R::fadeInEnd, &parseComponentTime, &timeText>("fadeintime", "fadeInEnd"),
        // "__forever", or by default: for ever when the component persists, else 0 after a fade-out,
        // else the whole phase.
        parsed<&R::killTime, &parseComponentTime, &timeText>("killtime", "killTime").readByCode(),
        parsed<&R::fadeOutLength, &parseComponentTime, &timeText>("fadeouttime", "fadeOutLength"),
        field<&R::componentName>("componentname", "componentName"),
        field<&R::spawnSound>("spawnsound", "spawnSound"),
        field<&R::timedSound>("timedsound", "timedSound"),
        parsed<&R::soundTime, &parseComponentTime, &timeText>("soundtime", "soundTime"),
        field<&R::endSound>("endsound", "endSound"),
        field<&R::spawnEffect>("spawnfx", "spawnEffect"),
        field<&R::timedEffect>("timedfx", "timedEffect"),
        parsed<&R::effectTime, &parseComponentTime, &timeText>("fxtime", "effectTime"),
        field<&R::endEffect>("endfx", "endEffect"),
        field<&R::composite>("composite", "composite"),
        field<&R::persist>("persist", "persist"),
        field<&R::hideWhenHurried>("dontshowifhurried", "hideWhenHurried"),
        field<&R::hideWhenInvisible>("dontshowifwasinvisible", "hideWhenInvisible"),
        field<&R::save>("save", "save"),
        field<&R::tooltip>("tooltip", "tooltip"),
        field<&R::tooltipOffset>("tooltipoffs", "tooltipOffset"),
        parsed<&R::tooltipTime, &parseComponentTime, &timeText>("tooltiptime", "tooltipTime"),
        field<&R::stopMusicOnShow>("stopmusiconshow", "stopMusicOnShow"),
        field<&R::killDarkenLayerWhileOpaque>("killdarkenlayerwhileopaque", "killDarkenLayerWhileOpaque"),
        field<&R::saveAtOpacity>("saveatalpha", "saveAtOpacity", -5000.0f),
        // Without it the component is hidden when the building screen is built.
        known("startvisible"),
    };
    return table;
}

// "name" and "ranktime" are read by the loader itself: the name defaults to "__default", and
// ranktime defaults to the building's rank time rather than the 3 shown here.
const RecordTable<VelmarisBuildingTierRankClass>& VelmarisBuildingTierRankClass::fields() {
    using R = VelmarisBuildingTierRankClass;
    static const RecordTable<R> table{
        // As written; "__default" when absent.
        known("name"),
        field<&R::startSound>("startsound", "startSound"),
        field<&R::characterEvent>("midasevent", "characterEvent"),
        // By default the building's rank time.
        field<&R::rankTime>("ranktime", "rankTime", 3.0f).readByCode(),
        field<&R::scoreEvent>("scoreevent", "scoreEvent"),
        field<&R::meterZone>("meterzone", "meterZone"),
        field<&R::textItem>("textitem", "textItem"),
        field<&R::worldPoints>("worldpoints", "worldPoints"),
        field<&R::betaNotifyTag>("betanotifytag", "betaNotifyTag"),
        field<&R::mainComponents>("maincomponents", "mainComponents"),
        field<&R::antiComponents>("anticomponents", "antiComponents"),
        group<&R::components>("components", "component"),
    };
    return table;
}

// key and worldPoints are given only a written label, so they are never read from attributes. The
// loader sets them: key as "building:tier", and worldPoints as the best rank's value.
const RecordTable<VelmarisBuildingTierClass>& VelmarisBuildingTierClass::fields() {
    using R = VelmarisBuildingTierClass;
    static const RecordTable<R> table{
        // Required, lower-cased.
        known("name"),
        group<&R::fullTier>("fullTier", "component"),
        group<&R::preDelay>("preDelay", "component"),
        group<&R::rankCommon>("rankCommon", "component"),
        group<&R::postDelay>("postDelay", "component"),
        group<&R::finish>("finish", "component"),
        group<&R::postFinish>("postFinish", "component"),
        field<&R::bonusCoins>("bonuscoins", "bonusCoins"),
        // By default the bonus coins.
        field<&R::coinsPerSecond>("coinspersecond", "coinsPerSecond").readByCode(),
        field<&R::boundsComponent>("boundscomponent", "boundsComponent"),
        listed<&R::key>("key"),
        listed<&R::worldPoints>("worldPoints"),
        group<&R::ranks>("ranks"),
    };
    return table;
}

// totalWorldPoints, startHiddenNames and the time tiers are also filled by the loader rather than
// read from attributes, and are listed here so they are written out.
const RecordTable<VelmarisBuildingClass>& VelmarisBuildingClass::fields() {
    using R = VelmarisBuildingClass;
    static const RecordTable<R> table{
        // Required.
        field<&R::layout>("layout", "layout"),
        field<&R::preRankDelay>("prerankdelay", "preRankDelay", 1.0f),
        field<&R::postRankDelay>("postrankdelay", "postRankDelay", 1.0f),
        field<&R::rankTime>("ranktime", "rankTime", 3.0f),
        field<&R::hurryMult>("hurrymult", "hurryMult", 1000000.0f),
        field<&R::maxBonusStatues>("maxbonustatues", "maxBonusStatues", 2),
        field<&R::darkenRect>("darkenrect", "darkenRect"),
        field<&R::finalBuildAttachName>("finalbuildattachname", "finalBuildAttachName"),
        listed<&R::bonusTierNames>("bonusTierNames"),
        field<&R::completeSounds>("buildingcompletesounds", "completeSounds"),
        group<&R::tiers>("tiers"),
        listed<&R::startHiddenNames>("startHiddenNames"),
        group<&R::ownComponents>("ownComponents", "component"),
        custom<&writeTimeTiers>(),
        listed<&R::totalWorldPoints>("totalWorldPoints"),
    };
    return table;
}

// Tier names listed as bonus tiers get a statue suffix chosen by the level index. Names are
// compared exactly, and the stored ones are lower-cased.
std::string VelmarisBuildingClass::remapTierName(const std::string& tierName, int levelIndex) const {
    if (maxBonusStatues <= 0 || !bonusTierNames.count(tierName)) {
        return tierName;
    }
    // The double modulo keeps negative indexes in range. With 2 statues, level -3 gives ((-3 % 2)
    // + 2) % 2 = 1, so the result is "gold_1", and level 4 gives "gold_0". The check above keeps a
    // divisor of 0 away.
    const int statue = ((levelIndex % maxBonusStatues) + maxBonusStatues) % maxBonusStatues;
    return tierName + "_" + std::to_string(statue);
}
