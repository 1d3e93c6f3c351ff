// The scoring event's amount and the field listings of the scoring-event and HUD records.
#include "data/classes/HudInstrumentClasses.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

void writeEntries(FieldWriter& out, const char* name, const std::vector<ScoringEventEntry>& entries) {
    out.beginGroup(name);
    for (const ScoringEventEntry& entry : entries) {
        out.beginGroup("entry");
        out.field("overrideLifetime", entry.overrideLifetime);
        out.field("killEvent", entry.killEvent);
        out.field("offset", entry.offset);
        out.field("name", entry.name);
        out.field("delay", entry.delay);
        out.endGroup();
    }
    out.endGroup();
}

} // namespace

int VelmarisScoringEventClass::getAmount(int value, float scoreMultiplier) const {
    const double base = value > 0 ? value : points;
    const double amount = std::trunc(std::max(1.0, static_cast<double>(scoreMultiplier)) * base);
    // A huge multiplier from a long frenzy must not overflow the int the score is kept in.
    return static_cast<int>(std::clamp(amount, static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

void VelmarisScoringEventClass::writeFields(FieldWriter& out) const {
    out.field("randomOffsetBounds", randomOffsetBounds);
    out.field("offset", offset);
    out.field("points", points);
    writeEntries(out, "messages", messages);
    writeEntries(out, "subEvents", subEvents);
    writeEntries(out, "sounds", sounds);
    writeEntries(out, "effects", effects);
    writeEntries(out, "splats", splats);
    out.beginGroup("coins");
    for (const ScoringEventCoinDef& coin : coins) {
        out.beginGroup("coin");
        out.field("animation", coin.animation);
        out.field("value", coin.value);
        out.field("startScale", coin.startScale);
        out.field("randomOffsetRadius", coin.randomOffsetRadius);
        out.field("offset", coin.offset);
        out.field("coinEffect", coin.coinEffect);
        out.field("delay", coin.delay);
        out.endGroup();
    }
    out.endGroup();
    out.beginGroup("stars");
    for (const ScoringEventStarDef& star : stars) {
        out.beginGroup("star");
        out.field("startScale", star.startScale);
        out.field("randomOffsetRadius", star.randomOffsetRadius);
        out.field("offset", star.offset);
        out.field("delay", star.delay);
        out.field("velocity", star.velocity);
        out.endGroup();
    }
    out.endGroup();
    out.field("instantPoints", instantPoints);
}

void VelmarisHUDClass::writeFields(FieldWriter& out) const {
    out.field("layoutFile", layoutFile);
    out.field("pointCountSpeed", pointCountSpeed);
    out.field("coinScaleClass", coinScaleClass);
    out.field("gameTimerClass", gameTimerClass);
    out.field("continueSplat", continueSplat);
    out.field("jackpotSplat", jackpotSplat);
    out.field("scoreMultScoreEventAttach", scoreMultScoreEventAttach);
    out.field("scoreMultScoreboardGrillAttach", scoreMultScoreboardGrillAttach);
    out.field("scoreMultCrownAttach", scoreMultCrownAttach);
    out.field("scoreEventsOnScoreMult", scoreEventsOnScoreMult);
    out.field("scoreEventsOnScoreNormal", scoreEventsOnScoreNormal);
    out.field("scoreEventsOnScoreMultReenable", scoreEventsOnScoreMultReenable);
    out.field("scoreEventsOnScoreNormalUnenable", scoreEventsOnScoreNormalUnenable);
}

void ClickFrenzyMeterClass::writeFields(FieldWriter& out) const {
    out.field("layout", layout);
    out.field("starCount", starCount);
    out.field("starsToActivate", starsToActivate);
    out.field("frenzyTimePerStar", frenzyTimePerStar);
    out.field("frenzySittingStarImage", frenzySittingStarImage);
    out.field("frenzyStarSlotImage", frenzyStarSlotImage);
    out.field("sittingStarImage", sittingStarImage);
    out.field("throwStarImage", throwStarImage);
    out.field("throwStarSound", throwStarSound);
    out.field("throwStarBounceCount", throwStarBounceCount);
    out.field("throwStarBounceFalloff", throwStarBounceFalloff);
    out.field("throwStarSpeedMult", throwStarSpeedMult);
    out.field("starSlotImage", starSlotImage);
    out.field("starEffect", starEffect);
    out.field("starBounceSound", starBounceSound);
    out.field("starFillSound", starFillSound);
    out.field("starFillEffect", starFillEffect);
    out.field("frenzyStartSounds", frenzyStartSounds);
    out.field("frenzyEndSounds", frenzyEndSounds);
    out.field("starScoreEvent", starScoreEvent);
    out.field("overflowStarScoreEvent", overflowStarScoreEvent);
    out.field("cellClickScoreEvent", cellClickScoreEvent);
    out.field("cellClickScoreEventMeterFull", cellClickScoreEventMeterFull);
    out.field("frenzyStartSplat", frenzyStartSplat);
    out.field("tooltip", tooltip);
    out.field("eventOnActive", eventOnActive);
    out.field("eventOnReady", eventOnReady);
    out.field("countdownStarEvent", countdownStarEvent);
    out.field("acidEffect", acidEffect);
    out.field("acidFillSound", acidFillSound);
    out.field("acidFillEffect", acidFillEffect);
    out.field("throwAcidImage", throwAcidImage);
    out.field("throwAcidSound", throwAcidSound);
    out.field("music", music);
}

void CoinScaleClass::writeFields(FieldWriter& out) const {
    out.field("layout", layout);
    out.field("trayGroup", trayGroup);
    out.field("trayLowerBound", trayLowerBound);
    out.field("coinsTextItem", coinsTextItem);
    out.field("coinLandSound", coinLandSound);
    out.field("accel", accel);
    out.field("trayWeight", trayWeight);
    out.field("springConstantMult", springConstantMult);
    out.field("acidTimePerCoin", acidTimePerCoin);
    out.field("acidLandSound", acidLandSound);
    out.field("acidEatSound", acidEatSound);
    out.field("acidChompSound", acidChompSound);
    out.field("acidOnCoinsImage", acidOnCoinsImage);
    out.field("acidEffect", acidEffect);
    out.field("acidThrowEffect", acidThrowEffect);
    out.field("acidCoinsEaten", acidCoinsEaten);
    out.field("tooltip", tooltip);
    out.field("tooltipCoinCount", tooltipCoinCount);
    out.beginGroup("stacks");
    for (const CoinScaleStackClass& stack : stacks) {
        out.beginGroup("stack");
        out.field("compartmentSize", stack.compartmentSize);
        out.field("capacity", stack.capacity);
        out.field("itemHeight", stack.itemHeight);
        out.field("layoutAttach", stack.layoutAttach);
        out.field("extraCompartments", stack.extraCompartments);
        out.field("coinXOffsetRange", stack.coinXOffsetRange);
        out.field("coinXScaleRange", stack.coinXScaleRange);
        out.field("minGoalCoinsToUse", stack.minGoalCoinsToUse);
        out.endGroup();
    }
    out.endGroup();
}

void GameTimerClass::writeFields(FieldWriter& out) const {
    out.beginGroup("segments");
    for (const GameTimerSegmentDef& segment : segments) {
        out.beginGroup("segment");
        out.field("targetAngle", segment.targetAngle);
        out.field("timeFraction", segment.timeFraction);
        out.field("timerFace", segment.timerFace);
        out.field("explodeEvent", segment.explodeEvent);
        out.field("sunImageAttach", segment.sunImageAttach);
        out.field("rotatingComponents", segment.rotatingComponents);
        out.field("sounds", segment.sounds);
        out.field("characterEvent", segment.characterEvent);
        out.field("characterState", segment.characterState);
        out.field("tooltip", segment.tooltip);
        out.endGroup();
    }
    out.endGroup();
    out.field("layout", layout);
    out.field("warningTime", warningTime);
    out.field("countdownEvent", countdownEvent);
    out.field("superWarningTime", superWarningTime);
    out.field("superCountdownEvent", superCountdownEvent);
    out.field("countdownOffset", countdownOffset);
    out.field("clipBounds", clipBounds);
}

void PathLengthMeterClass::writeFields(FieldWriter& out) const {
    out.field("pointsPerOverflow", pointsPerOverflow);
    out.field("backgroundImage", backgroundImage);
    out.beginGroup("tiers");
    for (const PathLengthMeterTierDef& tier : tiers) {
        out.beginGroup("tier");
        out.field("tierPauseTime", tier.tierPauseTime);
        out.field("spawnClass", tier.spawnClass);
        out.field("spawnSound", tier.spawnSound);
        out.field("dingSound", tier.dingSound);
        out.field("pitchRange", tier.pitchRange);
        out.field("bonusPoints", tier.bonusPoints);
        out.field("completeSound", tier.completeSound);
        out.field("completeEffect", tier.completeEffect);
        out.field("decay", tier.decay);
        out.field("decaySound", tier.decaySound);
        out.field("sirenDecaySound", tier.sirenDecaySound);
        out.field("decayPitchRange", tier.decayPitchRange);
        out.field("sirenDecayPitchRange", tier.sirenDecayPitchRange);
        out.field("decayGraceTime", tier.decayGraceTime);
        out.beginGroup("levels");
        for (const PathLengthMeterLevelDef& level : tier.levels) {
            out.beginGroup("level");
            out.field("image", level.image);
            out.field("position", level.position);
            out.field("extraDecayMult", level.extraDecayMult);
            out.endGroup();
        }
        out.endGroup();
        out.field("scoreEvent", tier.scoreEvent);
        out.field("characterEvent", tier.characterEvent);
        out.field("tooltip", tier.tooltip);
        out.field("tooltipOffset", tier.tooltipOffset);
        out.endGroup();
    }
    out.endGroup();
    out.field("pulseSize", pulseSize);
    out.field("pulseReturnRate", pulseReturnRate);
    out.field("pulseMinSpeed", pulseMinSpeed);
    out.field("scoreAttachOffset", scoreAttachOffset);
    out.field("maxEvent", maxEvent);
    out.field("sirenSongMult", sirenSongMult);
}
