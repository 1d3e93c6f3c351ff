// The tables of the commenting character's records.
#include "data/classes/CharacterClasses.h"

#include "data/RecordTable.h"

namespace {

// Any kind other than kAnimation or kSlideShow is written as "image", so kImage and an unknown
// number give the same output.
void writeKind(FieldWriter& out, const MidasDudeVisualClass& visual) {
    switch (visual.kind) {
    case MidasDudeVisualClass::kAnimation:
        out.field("kind", "animation");
        break;
    case MidasDudeVisualClass::kSlideShow:
        out.field("kind", "slide show");
        break;
    default:
        out.field("kind", "image");
        break;
    }
}

// Writes the table as one group: first the total weight, then a nested group per entry with its
// running cumulative weight and the item's own fields from that type's table. For weights 2 then
// 3, the entries show 2 and 5 and the total is 5, so the second entry spans the range from 2 to 5.
// Each entry's item is dereferenced, so every entry must hold an item.
template <typename Item>
void writeTable(FieldWriter& out, const char* name, const char* itemName, const WeightedRefTable<Item>& table) {
    out.beginGroup(name);
    out.field("totalWeight", table.totalWeight);
    for (const auto& entry : table.entries) {
        out.beginGroup(itemName);
        out.field("cumulativeWeight", entry.cumulativeWeight);
        Item::fields().write(out, *entry.item);
        out.endGroup();
    }
    out.endGroup();
}

// Binds the visuals member to the form custom<> expects, so the event and state tables share one
// writer; it fits any owner type with a visuals table.
template <typename Owner>
void writeVisuals(FieldWriter& out, const Owner& owner) {
    writeTable(out, "visuals", "visual", owner.visuals);
}

// The quotes counterpart of writeVisuals, with the same rule on the owner type.
template <typename Owner>
void writeQuotes(FieldWriter& out, const Owner& owner) {
    writeTable(out, "quotes", "quote", owner.quotes);
}

} // namespace

// The table is built once, on the first call. The constructor runs initialise with it, so each new
// visual starts from the defaults given here: a lifetime of 0.25, a repeat count of 1 and -1 for
// both animation frames.
const RecordTable<MidasDudeVisualClass>& MidasDudeVisualClass::fields() {
    using R = MidasDudeVisualClass;
    // The weight of a visual element has no member of its own. It only becomes the cumulative
    // weight of the entry in the owning WeightedRefTable, which is why it is listed as known.
    static const RecordTable<R> table{
        custom<&writeKind>(),
        // By default the class's image or animation attach, by the visual's kind.
        field<&R::layoutElement>("layoutelement", "layoutElement").readByCode(),
        // The animation ("anim") or the image ("image") the kind shows.
        known("anim"),
        known("image"),
        listed<&R::source>("source"),
        field<&R::slideShow>("slideshow", "slideShow").replaces(),
        // A slide show's "frametime", else "visuallifetime", else "lifetime".
        field<&R::lifetime>("lifetime", "lifetime", 0.25f).readByCode(),
        known("visuallifetime"),
        known("frametime"),
        field<&R::weak>("weak", "weak"),
        field<&R::switchWhenDone>("switchwhendone", "switchWhenDone", true),
        // Any numbers: the visual shows a frame its animation has, and plays on while plays are left.
        field<&R::repeatCount>("repeatcount", "repeatCount", 1.0f),
        field<&R::animationFrame>("animframe", "animationFrame", -1),
        field<&R::animationSequence>("animsequence", "animationSequence"),
        field<&R::animationEventFrame>("animeventframe", "animationEventFrame", -1),
        field<&R::animationEvent>("animevent", "animationEvent"),
        field<&R::effectAttach>("fxattach", "effectAttach"),
        field<&R::effects>("fx", "effects").replaces(),
        field<&R::instantEffectKill>("instakillfx", "instantEffectKill"),
        // 0 drops the visual.
        known("weight"),
    };
    return table;
}

// A quote's weight, like a visual's, lives only in the owning table's entry. The fields marked
// readByCode are set by the loader itself, the same way the level loader sets its readByCode
// fields after the table has read.
const RecordTable<MidasDudeQuote>& MidasDudeQuote::fields() {
    using R = MidasDudeQuote;
    static const RecordTable<R> table{
        // "string" in a quote element, "quotestrid" in a state or event.
        field<&R::text>("string", "text").readByCode(),
        // The sound and the ranges default to the class's.
        field<&R::sound>("sound", "sound").readByCode(),
        field<&R::textAttach>("textattach", "textAttach"),
        field<&R::pitchRange>("pitchrange", "pitchRange").readByCode(),
        field<&R::volumeRange>("volumerange", "volumeRange").readByCode(),
        known("weight"),
    };
    return table;
}

// The name is known but not stored, because it is the key the event sits under in its class's or
// state's events map. Visuals and quotes go out through the custom writers as weighted tables.
const RecordTable<MidasDudeEventClass>& MidasDudeEventClass::fields() {
    using R = MidasDudeEventClass;
    static const RecordTable<R> table{
        known("name"),
        custom<&writeVisuals<R>>(),
        custom<&writeQuotes<R>>(),
        field<&R::interrupt>("interrupt", "interrupt"),
        field<&R::ignore>("ignore", "ignore"),
    };
    return table;
}

// Both periods default to 5.0. As with events, the state's name is its key in the class's states
// map rather than a member, and the state's own events go out as a nested group.
const RecordTable<MidasDudeStateClass>& MidasDudeStateClass::fields() {
    using R = MidasDudeStateClass;
    static const RecordTable<R> table{
        known("name"),
        field<&R::quotePeriod>("quoteperiod", "quotePeriod", 5.0f),
        field<&R::visualSwitchPeriod>("animswitchperiod", "visualSwitchPeriod", 5.0f),
        custom<&writeVisuals<R>>(),
        custom<&writeQuotes<R>>(),
        group<&R::events>("events"),
    };
    return table;
}

// The bubble images, attaches and portrait element default to fixed names, both ranges to 1.0 at
// each end, and the sleep time to 5.0. The events and states maps are written as nested groups,
// each through its record's own table.
const RecordTable<MidasDudeClass>& MidasDudeClass::fields() {
    using R = MidasDudeClass;
    static const RecordTable<R> table{
        group<&R::events>("events"),
        group<&R::states>("states"),
        field<&R::quoteTime>("defaultquotetime", "quoteTime", 1.0f),
        field<&R::quoteSound>("defaultquotesound", "quoteSound"),
        field<&R::quoteLayout>("quotelayout", "quoteLayout"),
        field<&R::quoteGroupName>("layoutquotegroupname", "quoteGroupName"),
        field<&R::quoteTextAttach>("layoutdefaultquotetextattach", "quoteTextAttach"),
        field<&R::imageAttach>("midasimageattach", "imageAttach", "defaultmidaslayoutelementattach"),
        field<&R::animationAttach>("midasanimattach", "animationAttach", "midasanim"),
        field<&R::bubbleLeftImage>("quotebubbleleftimg", "bubbleLeftImage", "quotebubbleleft"),
        field<&R::bubbleRightImage>("quotebubblerightimg", "bubbleRightImage", "quotebubbleright"),
        field<&R::bubbleFillerImage>("quotebubblefillerimg", "bubbleFillerImage", "quotebubblefiller"),
        field<&R::bubbleAttach>("layoutquotebubbleattach", "bubbleAttach", "midasquotebubbleattach"),
        field<&R::bubbleEffectImage>("quotebubbleeffect", "bubbleEffectImage"),
        field<&R::textYOffset>("textyoffs", "textYOffset"),
        field<&R::portraitElement>("defaultmidaslayoutelement", "portraitElement", "midasportraitleft"),
        listed<&R::visualElements>("visualElements"),
        field<&R::defaultPitchRange>("defaultpitchrange", "defaultPitchRange", 1.0f, 1.0f),
        field<&R::defaultVolumeRange>("defaultvolumerange", "defaultVolumeRange", 1.0f, 1.0f),
        field<&R::effectAttach>("defaultfxattach", "effectAttach"),
        field<&R::sleepTime>("sleepaftertime", "sleepTime", 5.0f),
        field<&R::statePriority>("midasstatepriority", "statePriority").replaces(),
    };
    return table;
}
