// The tables of the scoring-event and HUD records, and the scoring event's amount.
#include "data/classes/HudInstrumentClasses.h"

#include "data/RecordTable.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Builds the tables that tie each scoring-event and HUD record member to its data attribute, and
// works out a scoring event's score. Each record's constructor fills its members from its table.
// Each writeFields writes the record through the same table. Each fields() keeps its table in a
// function-local static, so the first call builds it and later calls return the same object; C++
// makes that first build run once even across threads. An entry takes the member, the attribute
// name, a second name and an optional default. A group entry gathers repeated child elements into
// a container, and a known entry names an attribute the table accepts without storing it.
// readByCode marks a member whose stored value differs from the written attribute (a product, a
// sum, radians, an integer), as the comments beside those entries say.
const RecordTable<ScoringEventEntry>& ScoringEventEntry::fields() {
    using R = ScoringEventEntry;
    // One table serves all five kinds of entry, so a message or sub-event entry also accepts
    // overridelifetime and killevent.
    static const RecordTable<R> table{
        field<&R::overrideLifetime>("overridelifetime", "overrideLifetime"),
        field<&R::killEvent>("killevent", "killEvent"),
        field<&R::offset>("offset", "offset"),
        field<&R::name>("name", "name"),
        field<&R::delay>("delay", "delay"),
    };
    return table;
}

const RecordTable<ScoringEventCoinDef>& ScoringEventCoinDef::fields() {
    using R = ScoringEventCoinDef;
    // A coin read without startscale starts at scale 1.
    static const RecordTable<R> table{
        field<&R::animation>("anim", "animation"),
        // Checked by the reader, which names the coin.
        field<&R::value>("value", "value"),
        field<&R::startScale>("startscale", "startScale", 1.0f),
        field<&R::randomOffsetRadius>("randoffsradius", "randomOffsetRadius"),
        field<&R::offset>("offs", "offset"),
        field<&R::coinEffect>("coinfx", "coinEffect"),
        field<&R::delay>("delay", "delay"),
    };
    return table;
}

const RecordTable<ScoringEventStarDef>& ScoringEventStarDef::fields() {
    using R = ScoringEventStarDef;
    // A star read without them keeps scale 1 and velocity 100.
    static const RecordTable<R> table{
        field<&R::startScale>("startscale", "startScale", 1.0f),
        field<&R::randomOffsetRadius>("randoffsradius", "randomOffsetRadius"),
        field<&R::offset>("offs", "offset"),
        field<&R::delay>("delay", "delay"),
        field<&R::velocity>("velocity", "velocity", 100.0f),
    };
    return table;
}

const RecordTable<VelmarisScoringEventClass>& VelmarisScoringEventClass::fields() {
    using R = VelmarisScoringEventClass;
    // The known entries only let the item's attributes sounds, splats and fx through; the loader's
    // readItemAttributes turns them into entries. Every group reads child elements named entry
    // except coins and stars, which read coin and star.
    static const RecordTable<R> table{
        field<&R::randomOffsetBounds>("randoffsetbounds", "randomOffsetBounds"),
        field<&R::offset>("offset", "offset"),
        field<&R::points>("points", "points"),
        // Comma lists of entries, added before the elements' own.
        known("sounds"),
        known("splats"),
        known("fx"),
        group<&R::messages>("messages", "entry"),
        group<&R::subEvents>("subEvents", "entry"),
        group<&R::sounds>("sounds", "entry"),
        group<&R::effects>("effects", "entry"),
        group<&R::splats>("splats", "entry"),
        group<&R::coins>("coins", "coin"),
        group<&R::stars>("stars", "star"),
        field<&R::instantPoints>("instantpoints", "instantPoints"),
    };
    return table;
}

// At multiplier 1e9 and base 50, the product 5e10 is clamped to 2147483647; at multiplier 1 and
// base 0 the amount is 0.
int VelmarisScoringEventClass::getAmount(int value, float scoreMultiplier) const {
    // A value of 0 or below falls back to points: with points 50, both value 0 and value -3 give
    // base 50.
    const double base = value > 0 ? value : points;
    // The multiplier is raised to at least 1, so 0.5 scores like 1. A NaN multiplier also yields
    // 1, because std::max keeps its first argument when the comparison is false. The product is
    // taken in double, where every int is exact, and truncated toward zero: value 7 at 2.5 gives
    // 17.5, then 17; points -5 at 1.5 gives -7.5, then -7.
    const double amount = std::trunc(std::max(1.0, static_cast<double>(scoreMultiplier)) * base);
    // A huge multiplier from a long frenzy must not overflow the int the score is kept in.
    return static_cast<int>(std::clamp(amount, static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

const RecordTable<VelmarisHUDClass>& VelmarisHUDClass::fields() {
    using R = VelmarisHUDClass;
    // required carries the message used when layoutfile is missing. Coin scale and timer class
    // default to the class named std, and fade time defaults to 1. With the default count speed of
    // 100, a gap of 2000 points closes at (2000 / 2000 + 1) x 100 = 200 per second.
    static const RecordTable<R> table{
        field<&R::layoutFile>("layoutfile", "layoutFile").required("HUDs need a \"layoutfile\"!!"),
        field<&R::pointCountSpeed>("pointcountspeed", "pointCountSpeed", 100.0f),
        field<&R::coinScaleClass>("coinscaleclass", "coinScaleClass", "std"),
        field<&R::gameTimerClass>("gametimerclass", "gameTimerClass", "std"),
        field<&R::continueSplat>("continuesplat", "continueSplat"),
        field<&R::jackpotSplat>("jackpotsplat", "jackpotSplat"),
        field<&R::scoreMultScoreEventAttach>("scoremultscoreeventattach", "scoreMultScoreEventAttach"),
        field<&R::scoreMultScoreboardGrillAttach>("scoremultscoreboardgrillattach", "scoreMultScoreboardGrillAttach"),
        field<&R::scoreMultCrownAttach>("scoremultcrownattach", "scoreMultCrownAttach"),
        field<&R::scoreEventsOnScoreMult>("scoreeventsonscoremult", "scoreEventsOnScoreMult"),
        field<&R::scoreEventsOnScoreNormal>("scoreeventsonscorenormal", "scoreEventsOnScoreNormal"),
        field<&R::scoreEventsOnScoreMultReenable>("scoreeventsonscoremultreenable", "scoreEventsOnScoreMultReenable"),
        field<&R::scoreEventsOnScoreNormalUnenable>("scoreeventsonscorenormalunenable",
                                                    "scoreEventsOnScoreNormalUnenable"),
        field<&R::fadeTime>("fadetime", "fadeTime", 1.0f),
    };
    return table;
}

const RecordTable<ClickFrenzyMeterClass>& ClickFrenzyMeterClass::fields() {
    using R = ClickFrenzyMeterClass;
    // With the defaults the meter holds 10 stars, needs 3 to activate and gives 1.0 frenzy time
    // per star. Throw speed and bounce falloff both default to 1.
    static const RecordTable<R> table{
        field<&R::layout>("layout", "layout"),
        // Any count: the meter stops at the first slot its layout lacks, and a count to activate above its slots
        // leaves it never ready.
        field<&R::starCount>("numstars", "starCount", 10),
        field<&R::starsToActivate>("minstarstoactivate", "starsToActivate", 3),
        field<&R::frenzyTimePerStar>("frenzytimeperstar", "frenzyTimePerStar", 1.0f),
        field<&R::frenzySittingStarImage>("frenzysittingstarimg", "frenzySittingStarImage"),
        field<&R::frenzyStarSlotImage>("frenzystarslotimg", "frenzyStarSlotImage"),
        field<&R::sittingStarImage>("sittingstarimg", "sittingStarImage"),
        field<&R::throwStarImage>("throwstarimg", "throwStarImage"),
        field<&R::throwStarSound>("throwstarsound", "throwStarSound"),
        // The bounces of a flight, stored plus 1; the meter bounds what a flight makes of it.
        field<&R::throwStarBounceCount>("throwstarnumbounces", "throwStarBounceCount", 2.0f).readByCode(),
        field<&R::throwStarBounceFalloff>("throwstarbouncefalloff", "throwStarBounceFalloff", 1.0f),
        field<&R::throwStarSpeedMult>("throwstarspeedmult", "throwStarSpeedMult", 1.0f),
        field<&R::starSlotImage>("starslotimg", "starSlotImage"),
        field<&R::starEffect>("starfx", "starEffect"),
        field<&R::starBounceSound>("starbouncesound", "starBounceSound"),
        field<&R::starFillSound>("starfillsound", "starFillSound"),
        field<&R::starFillEffect>("starfillfx", "starFillEffect"),
        field<&R::frenzyStartSounds>("clickfrenzystartsounds", "frenzyStartSounds"),
        field<&R::frenzyEndSounds>("clickfrenzyendsounds", "frenzyEndSounds"),
        field<&R::starScoreEvent>("starscoreevent", "starScoreEvent"),
        field<&R::overflowStarScoreEvent>("overflowstarscoreevent", "overflowStarScoreEvent"),
        field<&R::cellClickScoreEvent>("oncellclickscoreevent", "cellClickScoreEvent"),
        field<&R::cellClickScoreEventMeterFull>("oncellclickscoreeventmeterfull", "cellClickScoreEventMeterFull"),
        field<&R::frenzyStartSplat>("startclickfrenzysplat", "frenzyStartSplat"),
        field<&R::tooltip>("tooltip", "tooltip"),
        field<&R::eventOnActive>("eventonactive", "eventOnActive"),
        field<&R::eventOnReady>("eventonready", "eventOnReady"),
        field<&R::countdownStarEvent>("countdownstarevent", "countdownStarEvent"),
        field<&R::acidEffect>("acidfx", "acidEffect"),
        field<&R::acidFillSound>("acidfillsound", "acidFillSound"),
        field<&R::acidFillEffect>("acidfillfx", "acidFillEffect"),
        field<&R::throwAcidImage>("throwacidimg", "throwAcidImage"),
        field<&R::throwAcidSound>("throwacidsound", "throwAcidSound"),
        field<&R::music>("music", "music"),
    };
    return table;
}

const RecordTable<CoinScaleStackClass>& CoinScaleStackClass::fields() {
    using R = CoinScaleStackClass;
    // Compartment size is bounded to 1 to 10000 and compartments to 1 to 10000, so capacity peaks
    // at 10000 x 10000 = 100000000, far under 2147483647. The capacity default of 10 equals 10
    // compartments of the default size 1. Extra compartments may run from -10000 to 10000.
    static const RecordTable<R> table{
        field<&R::compartmentSize>("compartmentsize", "compartmentSize", 1).bounds(1, kMaxCompartmentSize),
        // "maxcompartments" (1 to kMaxCompartments) times the compartment size.
        field<&R::capacity>("maxcompartments", "capacity", 10).readByCode(),
        field<&R::itemHeight>("itemheight", "itemHeight", 5),
        // Required, and never taken from the stack before.
        field<&R::layoutAttach>("layoutattach", "layoutAttach").notInherited(),
        field<&R::extraCompartments>("extracompartments", "extraCompartments")
            .bounds(-kMaxCompartments, kMaxCompartments),
        field<&R::coinXOffsetRange>("coinxoffsetrange", "coinXOffsetRange"),
        field<&R::coinXScaleRange>("coinxscalerange", "coinXScaleRange", 1.0f, 1.0f),
        field<&R::minGoalCoinsToUse>("mingoalcoinstouse", "minGoalCoinsToUse").bounds(0, kMaxCoinCount),
    };
    return table;
}

const RecordTable<CoinScaleClass>& CoinScaleClass::fields() {
    using R = CoinScaleClass;
    // A scale starts from its baseclass, stacks included. Its own attributes then override the
    // base, clearstacks drops the inherited stacks, and the stack elements come last. Acid eats 4
    // coins by default, bounded 0 to 1000000, at 0.5 per coin; the tooltip coin count has the same
    // bounds.
    static const RecordTable<R> table{
        field<&R::layout>("layout", "layout"),
        field<&R::trayGroup>("traygroup", "trayGroup"),
        field<&R::trayLowerBound>("traylowerbound", "trayLowerBound"),
        field<&R::coinsTextItem>("coinstextitem", "coinsTextItem"),
        field<&R::coinLandSound>("coinlandsound", "coinLandSound"),
        field<&R::accel>("accel", "accel", 500.0f),
        field<&R::trayWeight>("trayweight", "trayWeight", 1.0f),
        field<&R::springConstantMult>("springconstantmult", "springConstantMult", 5.0f),
        field<&R::acidTimePerCoin>("acidtimerpercoin", "acidTimePerCoin", 0.5f),
        field<&R::acidLandSound>("acidlandsound", "acidLandSound"),
        field<&R::acidEatSound>("acideatsound", "acidEatSound"),
        field<&R::acidChompSound>("acidchompsound", "acidChompSound"),
        field<&R::acidOnCoinsImage>("acidoncoinsimg", "acidOnCoinsImage"),
        field<&R::acidEffect>("acidfx", "acidEffect"),
        field<&R::acidThrowEffect>("acidthrowfx", "acidThrowEffect"),
        field<&R::acidCoinsEaten>("acideatcoins", "acidCoinsEaten", 4).bounds(0, kMaxCoinCount),
        field<&R::tooltip>("coinscaletooltip", "tooltip"),
        field<&R::tooltipCoinCount>("tooltiponnumcoins", "tooltipCoinCount").bounds(0, kMaxCoinCount),
        group<&R::stacks>("stacks", "stack"),
        known("baseclass"),
        // Drops the stacks of the base.
        known("clearstacks"),
    };
    return table;
}

const RecordTable<GameTimerSegmentDef>& GameTimerSegmentDef::fields() {
    using R = GameTimerSegmentDef;
    // Only timeFraction orders segments in the timer's set. Because the shared default count rises
    // by 10 with every segment read, two segments read without timealpha get different fractions
    // and both are kept.
    static const RecordTable<R> table{
        // Degrees, kept in radians; both default to a count that rises by 10 with every segment read.
        field<&R::targetAngle>("rotationmark", "targetAngle").readByCode(),
        field<&R::timeFraction>("timealpha", "timeFraction").readByCode(),
        field<&R::timerFace>("timerface", "timerFace"),
        field<&R::explodeEvent>("explodeevent", "explodeEvent"),
        field<&R::sunImageAttach>("sunimgattach", "sunImageAttach"),
        field<&R::rotatingComponents>("rotatecomponents", "rotatingComponents"),
        field<&R::sounds>("sounds", "sounds"),
        field<&R::characterEvent>("midasevent", "characterEvent"),
        field<&R::characterState>("midasstate", "characterState"),
        field<&R::tooltip>("tooltip", "tooltip"),
    };
    return table;
}

const RecordTable<GameTimerClass>& GameTimerClass::fields() {
    using R = GameTimerClass;
    // Segments come from segment elements into a set ordered by fraction, so their file order has
    // no effect. Warning times default to 30 and 10. The clip bounds default to the four values
    // -1000, -1000, 1000, 1000.
    static const RecordTable<R> table{
        group<&R::segments>("segments", "segment"),
        field<&R::layout>("layout", "layout"),
        field<&R::warningTime>("warningtime", "warningTime", 30.0f),
        field<&R::countdownEvent>("countdownevent", "countdownEvent"),
        field<&R::superWarningTime>("superwarningtime", "superWarningTime", 10.0f),
        field<&R::superCountdownEvent>("supercountdownevent", "superCountdownEvent"),
        field<&R::countdownOffset>("countdownoffset", "countdownOffset"),
        field<&R::clipBounds>("clipperbounds", "clipBounds", -1000, -1000, 1000, 1000),
    };
    return table;
}

const RecordTable<PathLengthMeterLevelDef>& PathLengthMeterLevelDef::fields() {
    // A level read without extradecaymult keeps the multiplier 1.
    static const RecordTable<PathLengthMeterLevelDef> table{
        field<&PathLengthMeterLevelDef::image>("image", "image"),
        field<&PathLengthMeterLevelDef::position>("position", "position"),
        field<&PathLengthMeterLevelDef::extraDecayMult>("extradecaymult", "extraDecayMult", 1.0f),
    };
    return table;
}

const RecordTable<PathLengthMeterTierDef>& PathLengthMeterTierDef::fields() {
    using R = PathLengthMeterTierDef;
    // The decay sound and siren decay sound are marked to follow dingsound, and both decay pitch
    // ranges to follow pitchrange; every pitch range defaults to 1 to 1. By default a tier pays 10
    // bonus points, waits 0.25 as decay grace and fires the scoring event scorebonuslorise. Its
    // levels come from level elements, which the loader adds to the last tier read.
    static const RecordTable<R> table{
        field<&R::tierPauseTime>("tierpausetime", "tierPauseTime"),
        field<&R::spawnClass>("spawnclass", "spawnClass"),
        field<&R::spawnSound>("spawnsound", "spawnSound"),
        field<&R::dingSound>("dingsound", "dingSound"),
        field<&R::pitchRange>("pitchrange", "pitchRange", 1.0f, 1.0f),
        field<&R::bonusPoints>("bonuspoints", "bonusPoints", 10),
        field<&R::completeSound>("completesound", "completeSound"),
        field<&R::completeEffect>("completefx", "completeEffect"),
        field<&R::decay>("decay", "decay"),
        field<&R::decaySound>("decaysound", "decaySound").follows("dingsound"),
        field<&R::sirenDecaySound>("sirendecaysound", "sirenDecaySound").follows("dingsound"),
        field<&R::decayPitchRange>("decaypitchrange", "decayPitchRange", 1.0f, 1.0f).follows("pitchrange"),
        field<&R::sirenDecayPitchRange>("sirendecaypitchrange", "sirenDecayPitchRange", 1.0f, 1.0f)
            .follows("pitchrange"),
        field<&R::decayGraceTime>("decaygracetime", "decayGraceTime", 0.25f),
        group<&R::levels>("levels", "level"),
        field<&R::scoreEvent>("scoreevent", "scoreEvent", "scorebonuslorise"),
        field<&R::characterEvent>("midasevent", "characterEvent"),
        field<&R::tooltip>("tooltip", "tooltip"),
        field<&R::tooltipOffset>("tooltipoffs", "tooltipOffset"),
    };
    return table;
}

const RecordTable<PathLengthMeterClass>& PathLengthMeterClass::fields() {
    using R = PathLengthMeterClass;
    // Tiers come from tier elements and keep file order in a std::list. The two pulsesize entries
    // share one attribute but default apart, to 1 and 5. The score attach offset defaults to 100,
    // 30, and the siren song multiplier to 5.
    static const RecordTable<R> table{
        // Read as an integer.
        field<&R::pointsPerOverflow>("pointsperoverflow", "pointsPerOverflow", 10.0f).readByCode(),
        field<&R::backgroundImage>("bgimage", "backgroundImage"),
        group<&R::tiers>("tiers", "tier"),
        // One attribute, two fields: the start scale and the pulse's relaxation factor.
        field<&R::pulseSize>("pulsesize", "pulseSize", 1.0f),
        field<&R::pulseReturnRate>("pulsesize", "pulseReturnRate", 5.0f),
        field<&R::pulseMinSpeed>("pulsemindecay", "pulseMinSpeed", 0.5f),
        field<&R::scoreAttachOffset>("scoreattachoffset", "scoreAttachOffset", 100.0f, 30.0f),
        field<&R::maxEvent>("midasmaxevent", "maxEvent"),
        field<&R::sirenSongMult>("sirensongmult", "sirenSongMult", 5.0f),
    };
    return table;
}
