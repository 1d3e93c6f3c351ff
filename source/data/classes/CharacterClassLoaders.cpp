// The element grammar and readers of the commenting character.
#include "data/classes/CharacterClassLoaders.h"

#include "data/BoundedAttributes.h"
#include "data/PrintLog.h"
#include "engine/ErrorReport.h"
#include "engine/Params.h"

#include <cmath>

namespace {

// Frames of one animation; far more than any animation file holds.
constexpr int kMaxFrame = 100000;
// Plays of one animation visual.
constexpr float kMaxRepeatCount = 10000.0f;

} // namespace

TagTable MidasDudeClassLoader::s_tagTable(&MidasDudeClassLoader::registerTagHandlers);

MidasDudeClassLoader::MidasDudeClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* MidasDudeClassLoader::create(DataSet* target) {
    return new MidasDudeClassLoader(target);
}

void MidasDudeClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandler("__root", "event", &MidasDudeClassLoader::readEvent);
    table.addOpenHandler("state", "event", &MidasDudeClassLoader::readEvent);
    table.addOpenHandler("__root", "state", &MidasDudeClassLoader::readState);
    table.addOpenHandler("visuals", "visual", &MidasDudeClassLoader::readVisualElement);
    table.addOpenHandler("quotes", "quote", &MidasDudeClassLoader::readQuote);
    table.addContainers("state", {"visuals", "quotes"});
    table.addContainers("event", {"visuals", "quotes"});
    table.addCloseHandler("state", &MidasDudeClassLoader::closeState);
}

void MidasDudeClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    MidasDudeClass& dude = *m_typedItem;
    dude.quoteTime = attributes.getFloat("defaultquotetime", 1.0f);
    dude.quoteSound = attributes.getString("defaultquotesound", "");
    dude.quoteLayout = attributes.getString("quotelayout", "");
    dude.quoteGroupName = attributes.getString("layoutquotegroupname", "");
    dude.quoteTextAttach = attributes.getString("layoutdefaultquotetextattach", "");
    dude.imageAttach = attributes.getString("midasimageattach", "defaultmidaslayoutelementattach");
    dude.animationAttach = attributes.getString("midasanimattach", "midasanim");
    dude.bubbleLeftImage = attributes.getString("quotebubbleleftimg", "quotebubbleleft");
    dude.bubbleRightImage = attributes.getString("quotebubblerightimg", "quotebubbleright");
    dude.bubbleFillerImage = attributes.getString("quotebubblefillerimg", "quotebubblefiller");
    dude.bubbleEffectImage = attributes.getString("quotebubbleeffect", "");
    dude.bubbleAttach = attributes.getString("layoutquotebubbleattach", "midasquotebubbleattach");
    dude.textYOffset = attributes.getFloat("textyoffs", 0.0f);
    dude.portraitElement = attributes.getString("defaultmidaslayoutelement", "midasportraitleft");
    dude.defaultPitchRange = attributes.getRange("defaultpitchrange", engine::RandomRange(1.0f, 1.0f));
    dude.defaultVolumeRange = attributes.getRange("defaultvolumerange", engine::RandomRange(1.0f, 1.0f));
    dude.effectAttach = attributes.getString("defaultfxattach", "");
    dude.sleepTime = attributes.getFloat("sleepaftertime", 5.0f);
    readOrderedListAttribute(dude.statePriority, attributes, "midasstatepriority");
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
    event->interrupt = attributes.getBool("interrupt", false);
    event->ignore = attributes.getBool("ignore", false);
    makeCurrent(event.get(), &event->visuals, &event->quotes);
    (*m_eventMaps.back())[eventName] = event;
    readOwnQuote(attributes);
    readVisual(attributes, false);
    return true;
}

bool MidasDudeClassLoader::readState(const engine::Params& attributes) {
    const std::string stateName = attributes.getString("name", "");
    if (stateName.empty()) {
        m_statePushed.push_back(false);
        return true;
    }
    const engine::Ref<MidasDudeStateClass> state(new MidasDudeStateClass());
    state->quotePeriod = attributes.getFloat("quoteperiod", 5.0f);
    state->visualSwitchPeriod = attributes.getFloat("animswitchperiod", 5.0f);
    makeCurrent(state.get(), &state->visuals, &state->quotes);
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

void MidasDudeClassLoader::readOwnQuote(const engine::Params& attributes) {
    const MidasDudeClass& dude = *m_typedItem;
    const engine::RandomRange volumeRange = attributes.getRange("volumerange", dude.defaultVolumeRange);
    const engine::RandomRange pitchRange = attributes.getRange("pitchrange", dude.defaultPitchRange);
    const std::string sound = attributes.getString("sound", dude.quoteSound);
    const std::string textAttach = attributes.getString("textattach", "");
    const std::string text = attributes.getString("quotestrid", "");
    addQuote(text, textAttach, sound, pitchRange, volumeRange, 1.0f);
}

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

void MidasDudeClassLoader::readVisual(const engine::Params& attributes, bool isExplicit) {
    const float weight = attributes.getFloat("weight", 1.0f);
    if (weight == 0.0f) {
        return;
    }
    const std::string animation = attributes.getString("anim", "");
    std::vector<std::string> slideShow;
    readOrderedListAttribute(slideShow, attributes, "slideshow");
    const std::string image = attributes.getString("image", "");
    const std::string what = "MIDAS DUDE CLASS " + getItemName() + " VISUAL";
    const int animationFrame = readBoundedInt(attributes, "animframe", -1, -1, kMaxFrame, what);
    int kind;
    if (!slideShow.empty()) {
        kind = MidasDudeVisualClass::kSlideShow;
    } else if (!animation.empty() && animationFrame == -1) {
        kind = MidasDudeVisualClass::kAnimation;
    } else if (isExplicit || !image.empty()) {
        kind = MidasDudeVisualClass::kImage;
    } else {
        return;
    }
    MidasDudeClass& dude = *m_typedItem;
    const std::string layoutElement = attributes.getString(
        "layoutelement", kind == MidasDudeVisualClass::kAnimation ? dude.animationAttach : dude.imageAttach);
    if (layoutElement.empty()) {
        raiseDataError("VISUAL HAS EMPTY LAYOUT ELEMENT!");
    }
    dude.visualElements.insert(layoutElement);
    const engine::Ref<MidasDudeVisualClass> visual(new MidasDudeVisualClass());
    visual->layoutElement = layoutElement;
    visual->lifetime = attributes.getFloat("lifetime", 0.25f);
    visual->lifetime = attributes.getFloat("visuallifetime", visual->lifetime);
    if (kind == MidasDudeVisualClass::kSlideShow) {
        visual->lifetime = attributes.getFloat("frametime", 0.25f);
    } else if (kind == MidasDudeVisualClass::kAnimation || animationFrame >= 0) {
        visual->source = animation;
    } else {
        visual->source = image;
    }
    visual->slideShow = slideShow;
    visual->weak = attributes.getBool("weak", false);
    visual->instantEffectKill = attributes.getBool("instakillfx", false);
    visual->switchWhenDone = attributes.getBool("switchwhendone", true);
    visual->kind = kind;
    visual->repeatCount = readBoundedFloat(attributes, "repeatcount", 1.0f, 0.0f, kMaxRepeatCount, what);
    visual->animationSequence = attributes.getString("animsequence", "");
    visual->animationFrame = animationFrame;
    visual->animationEvent = attributes.getString("animevent", "");
    visual->animationEventFrame = readBoundedInt(attributes, "animeventframe", -1, -1, kMaxFrame, what);
    visual->effectAttach = attributes.getString("fxattach", "");
    readListAttribute(visual->effects, attributes, "fx", true, true);
    if (!m_currentVisuals) {
        return;
    }
    // A negative weight would make the cumulative weights fall, and a pick could then never land
    // on some entries: it is left out, and the author told.
    if (weight < 0.0f || !std::isfinite(weight)) {
        printLog("MIDAS DUDE CLASS %s: VISUAL IN %s WITH WEIGHT %g LEFT OUT", getItemName().c_str(),
                 layoutElement.c_str(), static_cast<double>(weight));
        return;
    }
    m_currentVisuals->add(visual.get(), weight);
}
