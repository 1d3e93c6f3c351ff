// The field listing of the commenting character's records.
#include "data/classes/CharacterClasses.h"

namespace {

const char* kindName(int kind) {
    switch (kind) {
    case MidasDudeVisualClass::kAnimation:
        return "animation";
    case MidasDudeVisualClass::kSlideShow:
        return "slide show";
    default:
        return "image";
    }
}

void writeVisuals(FieldWriter& out, const WeightedRefTable<MidasDudeVisualClass>& table) {
    out.beginGroup("visuals");
    out.field("totalWeight", table.totalWeight);
    for (const auto& entry : table.entries) {
        const MidasDudeVisualClass& visual = *entry.item;
        out.beginGroup("visual");
        out.field("cumulativeWeight", entry.cumulativeWeight);
        out.field("kind", kindName(visual.kind));
        out.field("layoutElement", visual.layoutElement);
        out.field("source", visual.source);
        out.field("slideShow", visual.slideShow);
        out.field("lifetime", visual.lifetime);
        out.field("weak", visual.weak);
        out.field("switchWhenDone", visual.switchWhenDone);
        out.field("repeatCount", visual.repeatCount);
        out.field("animationFrame", visual.animationFrame);
        out.field("animationSequence", visual.animationSequence);
        out.field("animationEventFrame", visual.animationEventFrame);
        out.field("animationEvent", visual.animationEvent);
        out.field("effectAttach", visual.effectAttach);
        out.field("effects", visual.effects);
        out.field("instantEffectKill", visual.instantEffectKill);
        out.endGroup();
    }
    out.endGroup();
}

void writeQuotes(FieldWriter& out, const WeightedRefTable<MidasDudeQuote>& table) {
    out.beginGroup("quotes");
    out.field("totalWeight", table.totalWeight);
    for (const auto& entry : table.entries) {
        const MidasDudeQuote& quote = *entry.item;
        out.beginGroup("quote");
        out.field("cumulativeWeight", entry.cumulativeWeight);
        out.field("text", quote.text);
        out.field("sound", quote.sound);
        out.field("textAttach", quote.textAttach);
        out.field("pitchRange", quote.pitchRange);
        out.field("volumeRange", quote.volumeRange);
        out.endGroup();
    }
    out.endGroup();
}

void writeEvents(FieldWriter& out, const std::map<std::string, engine::Ref<MidasDudeEventClass>>& events) {
    out.beginGroup("events");
    for (const auto& [eventName, event] : events) {
        out.beginGroup(FieldWriter::quote(eventName));
        writeVisuals(out, event->visuals);
        writeQuotes(out, event->quotes);
        out.field("interrupt", event->interrupt);
        out.field("ignore", event->ignore);
        out.endGroup();
    }
    out.endGroup();
}

} // namespace

void MidasDudeClass::writeFields(FieldWriter& out) const {
    writeEvents(out, events);
    out.beginGroup("states");
    for (const auto& [stateName, state] : states) {
        out.beginGroup(FieldWriter::quote(stateName));
        out.field("quotePeriod", state->quotePeriod);
        out.field("visualSwitchPeriod", state->visualSwitchPeriod);
        writeVisuals(out, state->visuals);
        writeQuotes(out, state->quotes);
        writeEvents(out, state->events);
        out.endGroup();
    }
    out.endGroup();
    out.field("quoteTime", quoteTime);
    out.field("quoteSound", quoteSound);
    out.field("quoteLayout", quoteLayout);
    out.field("quoteGroupName", quoteGroupName);
    out.field("quoteTextAttach", quoteTextAttach);
    out.field("imageAttach", imageAttach);
    out.field("animationAttach", animationAttach);
    out.field("bubbleLeftImage", bubbleLeftImage);
    out.field("bubbleRightImage", bubbleRightImage);
    out.field("bubbleFillerImage", bubbleFillerImage);
    out.field("bubbleAttach", bubbleAttach);
    out.field("bubbleEffectImage", bubbleEffectImage);
    out.field("textYOffset", textYOffset);
    out.field("portraitElement", portraitElement);
    out.field("visualElements", visualElements);
    out.field("defaultPitchRange", defaultPitchRange);
    out.field("defaultVolumeRange", defaultVolumeRange);
    out.field("effectAttach", effectAttach);
    out.field("sleepTime", sleepTime);
    out.field("statePriority", statePriority);
}
