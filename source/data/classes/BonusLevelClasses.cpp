// The field listings of the bonus-level records.
#include "data/classes/BonusLevelClasses.h"

void BonusLevelClass::writeFields(FieldWriter& out) const {
    out.field("levelLayout", levelLayout);
    out.field("titleText1", titleText1);
    out.field("titleText2", titleText2);
    out.field("levelIntro", levelIntro);
    out.field("buildingTier", buildingTier);
    out.field("thingySequence", thingySequence);
    out.field("music", music);
    out.field("thingiesNeeded", thingiesNeeded);
    out.field("readySetGoTime", readySetGoTime);
    out.field("readyAttach", readyAttach);
    out.field("setAttach", setAttach);
    out.field("goAttach", goAttach);
    out.field("statusTime", statusTime);
    out.field("perfectSound", perfectSound);
    out.field("congratsAttach", congratsAttach);
    out.field("failSound", failSound);
    out.field("failAttach", failAttach);
    out.field("failOutro", failOutro);
    out.field("succeedOutro", succeedOutro);
    out.field("titleTextAttach1", titleTextAttach1);
    out.field("titleTextAttach2", titleTextAttach2);
    out.field("titleImage", titleImage);
    out.field("titleImageAttach", titleImageAttach);
    out.field("potAttach", potAttach);
    out.field("clickedTextAttach", clickedTextAttach);
    out.field("sequenceTimeMult", sequenceTimeMult);
    out.field("potEffect", potEffect);
    out.field("nastyPotEffect", nastyPotEffect);
    out.field("thingyImage", thingyImage);
    out.field("goldThingyImage", goldThingyImage);
    out.field("countEffect", countEffect);
    out.field("thingiesLeftImageAttach", thingiesLeftImageAttach);
    out.field("thingiesLeftGroup", thingiesLeftGroup);
    out.field("thingiesLeftTextItem", thingiesLeftTextItem);
    out.field("fadeTime", fadeTime);
    out.field("presentSounds", presentSounds);
    out.field("completeSounds", completeSounds);
    out.field("musicDelay", musicDelay);
    out.field("clickScoreEvent", clickScoreEvent);
    out.field("perfectScoreEvent", perfectScoreEvent);
    out.field("countScoreEvent", countScoreEvent);
    out.field("countInterval", countInterval);
    out.field("clickBounds", clickBounds);
}

void BonusLevelThingySequenceClass::writeFields(FieldWriter& out) const {
    out.beginGroup("thingyKinds");
    for (const auto& [kindName, kind] : thingyKinds) {
        out.beginGroup(FieldWriter::quote(kindName));
        out.field("image", kind->image);
        out.field("animation", kind->animation);
        out.field("underEffects", kind->underEffects);
        out.field("overEffects", kind->overEffects);
        out.field("scoreEvents", kind->scoreEvents);
        out.field("sound", kind->sound);
        out.field("lifetime", kind->lifetime);
        out.field("spinSpeed", kind->spinSpeed);
        out.field("changeOnClick", kind->changeOnClick);
        out.field("startOffsetX", kind->startOffsetX);
        out.field("startOffsetY", kind->startOffsetY);
        out.field("flips", kind->flips);
        out.field("flipVelocity", kind->flipVelocity);
        out.field("scaleRange", kind->scaleRange);
        out.field("clickRadius", kind->clickRadius);
        out.field("rotation", kind->rotation);
        out.field("scale", kind->scale);
        out.field("scaleX", kind->scaleX);
        out.field("scaleY", kind->scaleY);
        out.field("tooltipDelay", kind->tooltipDelay);
        out.field("tooltip", kind->tooltip);
        out.field("nasty", kind->nasty);
        out.field("starAtOnce", kind->starAtOnce);
        out.field("counts", kind->counts);
        out.field("clickBounds", kind->clickBounds);
        out.endGroup();
    }
    out.endGroup();
    // The event times are the keys of the events.
    out.beginGroup("events");
    for (const auto& [time, due] : events) {
        char label[48];
        std::snprintf(label, sizeof label, "at %.9g", static_cast<double>(time));
        out.beginGroup(label);
        for (const engine::Ref<BonusLevelThingyEvent>& event : due) {
            out.beginGroup("event");
            out.field("thingy", event->thingy);
            out.field("path", event->path.get());
            out.field("startItem", event->startItem);
            out.endGroup();
        }
        out.endGroup();
    }
    out.endGroup();
}
