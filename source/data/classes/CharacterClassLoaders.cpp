// The element grammar and readers of the commenting character.
#include "data/classes/CharacterClassLoaders.h"

#include "data/PrintLog.h"
#include "engine/ErrorReport.h"
#include "engine/Params.h"

#include <cmath>

namespace {

// The own quote a state or event element may carry.
const FieldTable& ownQuoteAttributes() {
    // The attributes that readOwnQuote takes from a state or event element itself.
    static const FieldTable table{known("quotestrid sound textattach pitchrange volumerange")};
    return table;
}

// A state or an event element: its own attributes, a visual's and a quote's.
template <typename Record>
const FieldTable& stateOrEventAttributes() {
    // Built once per Record type. The three tables are merged because readState and readEvent read
    // the same element as a record, then as a quote and a visual.
    static const FieldTable table{&Record::fields(), &MidasDudeVisualClass::fields(), &ownQuoteAttributes()};
    return table;
}

} // namespace

// Events are accepted both at the root and inside a state. readEvent stores each in the map on top
// of m_eventMaps, which is either the class's own map or the innermost open named state's. Only
// states have a close handler, since events push nothing.
void MidasDudeClassLoader::registerTagHandlers(TagTable& table) {
    const FieldTable& eventAttributes = stateOrEventAttributes<MidasDudeEventClass>();
    table.addOpenHandler("__root", "event", &MidasDudeClassLoader::readEvent, eventAttributes);
    table.addOpenHandler("state", "event", &MidasDudeClassLoader::readEvent, eventAttributes);
    table.addOpenHandler("__root", "state", &MidasDudeClassLoader::readState,
                         stateOrEventAttributes<MidasDudeStateClass>());
    table.addOpenHandler("visuals", "visual", &MidasDudeClassLoader::readVisualElement, MidasDudeVisualClass::fields());
    table.addOpenHandler("quotes", "quote", &MidasDudeClassLoader::readQuote, MidasDudeQuote::fields());
    table.addContainers("state", {"visuals", "quotes"});
    table.addContainers("event", {"visuals", "quotes"});
    table.addCloseHandler("state", &MidasDudeClassLoader::closeState);
}

// Each item starts with the class's own event map as the only entry and no current owner, so a
// quote or visual met before any named state or event is not stored.
void MidasDudeClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    MidasDudeClass& dude = *m_typedItem;
    MidasDudeClass::fields().read(dude, attributes, {"MIDAS DUDE CLASS", &getItemName()});
    m_eventMaps.assign(1, &dude.events);
    m_statePushed.clear();
    makeCurrent(nullptr, nullptr, nullptr);
}

void MidasDudeClassLoader::makeCurrent(engine::Object* owner, WeightedRefTable<MidasDudeVisualClass>* visuals,
                                       WeightedRefTable<MidasDudeQuote>* quotes) {
    // Held so that the tables outlive a later record of the same name replacing their owner.
    m_currentOwner = owner;
    m_currentVisuals = visuals;
    m_currentQuotes = quotes;
}

bool MidasDudeClassLoader::readEvent(const engine::Params& attributes) {
    const std::string eventName = attributes.getString("name", "");
    if (eventName.empty()) {
        return true;
    }
    const engine::Ref<MidasDudeEventClass> event(new MidasDudeEventClass());
    MidasDudeEventClass::fields().read(*event, attributes, {"MIDAS DUDE CLASS", &getItemName(), " EVENT"});
    makeCurrent(event.get(), &event->visuals, &event->quotes);
    (*m_eventMaps.back())[eventName] = event;
    // The element's own quote and visual are read after makeCurrent so that they land in this
    // event's tables.
    readOwnQuote(attributes);
    readVisual(attributes, false);
    return true;
}

bool MidasDudeClassLoader::readState(const engine::Params& attributes) {
    const std::string stateName = attributes.getString("name", "");
    if (stateName.empty()) {
        // A nameless state still pushes a flag, so that closeState pops exactly one entry per
        // state element.
        m_statePushed.push_back(false);
        return true;
    }
    const engine::Ref<MidasDudeStateClass> state(new MidasDudeStateClass());
    MidasDudeStateClass::fields().read(*state, attributes, {"MIDAS DUDE CLASS", &getItemName(), " STATE"});
    makeCurrent(state.get(), &state->visuals, &state->quotes);
    // Events nested in this state go to its own map until closeState.
    m_eventMaps.push_back(&state->events);
    m_statePushed.push_back(true);
    m_typedItem->states[stateName] = state;
    readOwnQuote(attributes);
    readVisual(attributes, false);
    return true;
}

bool MidasDudeClassLoader::closeState() {
    // A nameless state pushed nothing, and must not take the class's own map away.
    if (!m_statePushed.empty()) {
        if (m_statePushed.back() && m_eventMaps.size() > 1) {
            m_eventMaps.pop_back();
        }
        m_statePushed.pop_back();
    }
    return true;
}

// Defaults come from the class. An element without quotestrid gives empty text, which addQuote
// ignores, so a state or event without one adds no quote.
void MidasDudeClassLoader::readOwnQuote(const engine::Params& attributes) {
    const MidasDudeClass& dude = *m_typedItem;
    const engine::RandomRange volumeRange = attributes.getRange("volumerange", dude.defaultVolumeRange);
    const engine::RandomRange pitchRange = attributes.getRange("pitchrange", dude.defaultPitchRange);
    const std::string sound = attributes.getString("sound", dude.quoteSound);
    const std::string textAttach = attributes.getString("textattach", "");
    const std::string text = attributes.getString("quotestrid", "");
    addQuote(text, textAttach, sound, pitchRange, volumeRange, 1.0f);
}

// A quote element names its text "string" rather than "quotestrid" and may carry its own weight.
bool MidasDudeClassLoader::readQuote(const engine::Params& attributes) {
    const std::string text = attributes.getString("string", "");
    if (text.empty()) {
        return true;
    }
    const MidasDudeClass& dude = *m_typedItem;
    const engine::RandomRange volumeRange = attributes.getRange("volumerange", dude.defaultVolumeRange);
    const engine::RandomRange pitchRange = attributes.getRange("pitchrange", dude.defaultPitchRange);
    const std::string sound = attributes.getString("sound", dude.quoteSound);
    const std::string textAttach = attributes.getString("textattach", "");
    addQuote(text, textAttach, sound, pitchRange, volumeRange, attributes.getFloat("weight", 1.0f));
    return true;
}

void MidasDudeClassLoader::addQuote(const std::string& text, const std::string& textAttach, const std::string& sound,
                                    const engine::RandomRange& pitchRange, const engine::RandomRange& volumeRange,
                                    float weight) {
    // !(weight > 0) also turns away NaN, and infinite weights are refused too. Without a current
    // owner the quote has nowhere to go.
    if (!m_currentQuotes || text.empty() || !(weight > 0.0f) || !std::isfinite(weight)) {
        return;
    }
    const engine::Ref<MidasDudeQuote> quote(new MidasDudeQuote());
    quote->text = text;
    quote->sound = sound;
    quote->textAttach = textAttach;
    quote->pitchRange = pitchRange;
    quote->volumeRange = volumeRange;
    m_currentQuotes->add(quote.get(), weight);
}

bool MidasDudeClassLoader::readVisualElement(const engine::Params& attributes) {
    readVisual(attributes, true);
    return true;
}

// The kind is chosen in order: a slide show if slideShow is set; an animation if anim is given and
// animationFrame is -1; an image if the element is an explicit visual or has image. A state or
// event element with none of these adds no visual. For example, anim set with animationFrame 2 in
// a visual element gives kImage, yet its source is still the animation.
void MidasDudeClassLoader::readVisual(const engine::Params& attributes, bool isExplicit) {
    const float weight = attributes.getFloat("weight", 1.0f);
    // Only exactly 0 returns here; negative and non-finite weights are dropped further down, after
    // the layout element has been recorded.
    if (weight == 0.0f) {
        return;
    }
    const engine::Ref<MidasDudeVisualClass> visual(new MidasDudeVisualClass());
    // Taken before the record read, so the lifetime fallbacks below use the constructor's value.
    const float defaultLifetime = visual->lifetime;
    MidasDudeVisualClass::fields().read(*visual, attributes, {"MIDAS DUDE CLASS", &getItemName(), " VISUAL"});
    const std::string animation = attributes.getString("anim", "");
    const std::string image = attributes.getString("image", "");
    int kind;
    if (!visual->slideShow.empty()) {
        kind = MidasDudeVisualClass::kSlideShow;
    } else if (!animation.empty() && visual->animationFrame == -1) {
        kind = MidasDudeVisualClass::kAnimation;
    } else if (isExplicit || !image.empty()) {
        kind = MidasDudeVisualClass::kImage;
    } else {
        return;
    }
    MidasDudeClass& dude = *m_typedItem;
    // Animations default to the class's animationAttach, the other kinds to imageAttach.
    const std::string layoutElement = attributes.getString(
        "layoutelement", kind == MidasDudeVisualClass::kAnimation ? dude.animationAttach : dude.imageAttach);
    if (layoutElement.empty()) {
        raiseDataError("VISUAL HAS EMPTY LAYOUT ELEMENT!");
    }
    // Recorded even when the visual is later dropped for its weight or for having no current
    // owner.
    dude.visualElements.insert(layoutElement);
    visual->layoutElement = layoutElement;
    visual->lifetime = attributes.getFloat("lifetime", defaultLifetime);
    // visuallifetime wins over lifetime; a slide show instead takes frametime, or the default,
    // ignoring both.
    visual->lifetime = attributes.getFloat("visuallifetime", visual->lifetime);
    if (kind == MidasDudeVisualClass::kSlideShow) {
        visual->lifetime = attributes.getFloat("frametime", defaultLifetime);
    } else if (kind == MidasDudeVisualClass::kAnimation || visual->animationFrame >= 0) {
        visual->source = animation;
    } else {
        visual->source = image;
    }
    visual->kind = kind;
    // Outside any named state or event the visual is built but not stored.
    if (!m_currentVisuals) {
        return;
    }
    // A negative weight would make the cumulative weights fall, and a pick could then never land
    // on some entries: it is left out, and the author told.
    if (weight < 0.0f || !std::isfinite(weight)) {
        printLog("MIDAS DUDE CLASS %s: VISUAL IN %s WITH WEIGHT %g LEFT OUT\n", getItemName().c_str(),
                 layoutElement.c_str(), static_cast<double>(weight));
        return;
    }
    m_currentVisuals->add(visual.get(), weight);
}
