// The tables of the bonus-level records.
#include "data/classes/BonusLevelClasses.h"

#include "data/RecordTable.h"

#include <cstdio>

namespace {

// Writes the event's path under "path"; the path is null when the element named no spline file or
// the file could not be read.
void writePath(FieldWriter& out, const BonusLevelThingyEvent& event) {
    out.field("path", event.path.get());
}

// The event times are the keys of the events.
void writeEvents(FieldWriter& out, const BonusLevelThingySequenceClass& sequence) {
    // The output nests events, then one "at <time>" group per time in ascending order, then one
    // "event" group per event in the order it was added.
    out.beginGroup("events");
    for (const auto& [time, due] : sequence.events) {
        char label[48];
        // %.9g prints enough digits for a float to read back unchanged, so 0.1f is written as "at
        // 0.100000001". The 48-byte buffer holds any such label, and snprintf truncates rather
        // than overruns.
        std::snprintf(label, sizeof label, "at %.9g", static_cast<double>(time));
        out.beginGroup(label);
        for (const engine::Ref<BonusLevelThingyEvent>& event : due) {
            out.beginGroup("event");
            BonusLevelThingyEvent::fields().write(out, *event);
            out.endGroup();
        }
        out.endGroup();
    }
    out.endGroup();
}

} // namespace

// Each entry pairs a member with its attribute name and its written label, plus an optional
// default. For example, thingiesNeeded defaults to 30 and must lie between 0 and
// kMaxThingiesNeeded.
const RecordTable<BonusLevelClass>& BonusLevelClass::fields() {
    using R = BonusLevelClass;
    // A function-local static is built once, on the first call, and C++ makes that first
    // construction thread-safe. Every later call returns the same table.
    static const RecordTable<R> table{
        field<&R::levelLayout>("levellayoutfile", "levelLayout"),
        field<&R::titleText1>("titletext1", "titleText1"),
        field<&R::titleText2>("titletext2", "titleText2"),
        field<&R::levelIntro>("levelintro", "levelIntro"),
        field<&R::buildingTier>("buildingtiername", "buildingTier"),
        field<&R::thingySequence>("bonuslevelsequence", "thingySequence"),
        field<&R::music>("music", "music"),
        field<&R::thingiesNeeded>("thingiesneeded", "thingiesNeeded", 30).bounds(0, kMaxThingiesNeeded),
        field<&R::readySetGoTime>("readysetgotime", "readySetGoTime", 1.0f),
        field<&R::readyAttach>("readyattach", "readyAttach"),
        field<&R::setAttach>("setattach", "setAttach"),
        field<&R::goAttach>("goattach", "goAttach"),
        field<&R::statusTime>("statustime", "statusTime", 1.0f),
        field<&R::perfectSound>("perfectsound", "perfectSound"),
        field<&R::congratsAttach>("congratsattach", "congratsAttach"),
        field<&R::failSound>("failsound", "failSound"),
        field<&R::failAttach>("failattach", "failAttach"),
        field<&R::failOutro>("failoutro", "failOutro"),
        field<&R::succeedOutro>("succeedoutro", "succeedOutro"),
        field<&R::titleTextAttach1>("titletextattach1", "titleTextAttach1"),
        field<&R::titleTextAttach2>("titletextattach2", "titleTextAttach2"),
        field<&R::titleImage>("titleimage", "titleImage"),
        field<&R::titleImageAttach>("titleimageattach", "titleImageAttach"),
        field<&R::potAttach>("potattach", "potAttach"),
        field<&R::clickedTextAttach>("clickedtextattach", "clickedTextAttach"),
        field<&R::sequenceTimeMult>("sequencetimemult", "sequenceTimeMult", 1.0f),
        field<&R::potEffect>("potfx", "potEffect", "bonusFx"),
        field<&R::nastyPotEffect>("nastypotfx", "nastyPotEffect", "bonusFx"),
        field<&R::thingyImage>("thingyimg", "thingyImage"),
        field<&R::goldThingyImage>("goldthingyimg", "goldThingyImage"),
        field<&R::countEffect>("popfrompotunderfx", "countEffect"),
        field<&R::thingiesLeftImageAttach>("thingiesleftimageattach", "thingiesLeftImageAttach"),
        field<&R::thingiesLeftGroup>("thingiesleftgroup", "thingiesLeftGroup"),
        field<&R::thingiesLeftTextItem>("thingieslefttextitem", "thingiesLeftTextItem"),
        field<&R::fadeTime>("fadetime", "fadeTime", 1.0f),
        // Added to the base's sounds.
        field<&R::presentSounds>("levelpresentsounds", "presentSounds"),
        field<&R::completeSounds>("levelcompletesounds", "completeSounds"),
        field<&R::musicDelay>("musicdelay", "musicDelay"),
        field<&R::clickScoreEvent>("clickscoreevent", "clickScoreEvent"),
        field<&R::perfectScoreEvent>("perfectsplat", "perfectScoreEvent"),
        field<&R::countScoreEvent>("popfrompotscoreevent", "countScoreEvent"),
        field<&R::countInterval>("flipoutperiod", "countInterval", 0.1f),
        field<&R::clickBounds>("clickbounds", "clickBounds"),
        known("baseclass"),
    };
    // The constructor's initialise and the loader's read both go through this one table, so
    // defaults and attribute names are defined in one place.
    return table;
}

// Most attributes have a single default. rotspeed, flipvelocitymult and scalerange take two values
// each: 0 and 10 for rotspeed, 200 and 200 for flipvelocitymult, and 1 and 1 for scalerange.
const RecordTable<BonusLevelThingyClass>& BonusLevelThingyClass::fields() {
    using R = BonusLevelThingyClass;
    static const RecordTable<R> table{
        // The key of the kind in its sequence.
        field<&R::name>("name", nullptr),
        field<&R::image>("img", "image"),
        field<&R::animation>("animation", "animation"),
        field<&R::underEffects>("underfx", "underEffects"),
        field<&R::overEffects>("overfx", "overEffects"),
        field<&R::scoreEvents>("scoreevents", "scoreEvents"),
        field<&R::sound>("sound", "sound"),
        // 0 is read as 10000.
        field<&R::lifetime>("lifetime", "lifetime", 10.0f),
        field<&R::spinSpeed>("rotspeed", "spinSpeed", 0.0f, 10.0f),
        field<&R::changeOnClick>("changetoonclick", "changeOnClick"),
        field<&R::startOffsetX>("startoffsx", "startOffsetX"),
        field<&R::startOffsetY>("startoffsy", "startOffsetY"),
        field<&R::flips>("parabolic", "flips"),
        field<&R::flipVelocity>("flipvelocitymult", "flipVelocity", 200.0f, 200.0f),
        field<&R::scaleRange>("scalerange", "scaleRange", 1.0f, 1.0f),
        field<&R::clickRadius>("clickradius", "clickRadius"),
        // Degrees, kept in radians.
        field<&R::rotation>("rotdegrees", "rotation").readByCode(),
        field<&R::scale>("scale", "scale", 1.0f),
        field<&R::scaleX>("scalex", "scaleX", 1.0f),
        field<&R::scaleY>("scaley", "scaleY", 1.0f),
        field<&R::tooltipDelay>("tooltipdelay", "tooltipDelay", 0.75f),
        field<&R::tooltip>("tooltip", "tooltip"),
        field<&R::nasty>("nasty", "nasty"),
        field<&R::betaNotify>("betanotify", "betaNotify"),
        field<&R::starAtOnce>("makestarinstantly", "starAtOnce"),
        field<&R::counts>("incitemcount", "counts", true),
        field<&R::clickBounds>("clickbounds", "clickBounds"),
    };
    return table;
}

// "spline" and "times" are only declared known here. The loader reads both itself, turning spline
// into the path and times into the sequence's schedule. The path is written back through
// writePath.
const RecordTable<BonusLevelThingyEvent>& BonusLevelThingyEvent::fields() {
    using R = BonusLevelThingyEvent;
    static const RecordTable<R> table{
        field<&R::thingy>("thingy", "thingy"),
        // The path file the thingy flies along.
        known("spline"),
        custom<&writePath>(),
        field<&R::startItem>("startattach", "startItem"),
        // Comma-separated seconds at which the event is due.
        known("times"),
    };
    return table;
}

// eventTimes is not written on its own, because writeEvents already writes the same times as the
// keys of events.
const RecordTable<BonusLevelThingySequenceClass>& BonusLevelThingySequenceClass::fields() {
    static const RecordTable<BonusLevelThingySequenceClass> table{
        group<&BonusLevelThingySequenceClass::thingyKinds>("thingyKinds"),
        custom<&writeEvents>(),
    };
    return table;
}
