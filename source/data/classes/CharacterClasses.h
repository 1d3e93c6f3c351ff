// The records of the commenting character beside the board: its states and one-shot events, each
// with weighted tables of the visuals it shows and the quotes it speaks.
#pragma once

#include "data/DataClassRecord.h"
#include "engine/Object.h"
#include "engine/RandomRange.h"
#include "engine/Ref.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Items with cumulative weights, for a pick proportional to weight.
template <typename T>
class WeightedRefTable {
public:
    struct Entry {
        engine::Ref<T> item;
        float cumulativeWeight;
    };

    std::vector<Entry> entries;
    float totalWeight = 0.0f;

    // The reader adds only finite weights above 0, so the cumulative weights rise.
    void add(T* item, float weight) {
        totalWeight += weight;
        entries.push_back(Entry{engine::Ref<T>(item), totalWeight});
    }
};

// One picture, animation or slide show of the character.
class MidasDudeVisualClass : public engine::Object {
public:
    MidasDudeVisualClass() { fields().initialise(*this); }
    static const RecordTable<MidasDudeVisualClass>& fields();
    static constexpr int kImage = 0;
    static constexpr int kAnimation = 1;
    static constexpr int kSlideShow = 2;

    int kind = kImage;
    std::string layoutElement;
    // The animation or image shown; empty for a slide show.
    std::string source;
    std::vector<std::string> slideShow;
    // An image's time on screen, a slide show's time per image.
    float lifetime;
    bool weak;
    bool switchWhenDone;
    float repeatCount;
    // 0 or more: this frame of the animation is shown as an image.
    int animationFrame;
    std::string animationSequence;
    int animationEventFrame;
    std::string animationEvent;
    std::string effectAttach;
    std::set<std::string> effects;
    bool instantEffectKill;
};

// One quote: the name of a game string shown in the bubble, with its sound.
class MidasDudeQuote : public engine::Object {
public:
    MidasDudeQuote() { fields().initialise(*this); }
    static const RecordTable<MidasDudeQuote>& fields();
    std::string text;
    std::string sound;
    // Empty: the class's quote text attach.
    std::string textAttach;
    engine::RandomRange pitchRange;
    engine::RandomRange volumeRange;
};

// A one-shot reaction triggered by name.
class MidasDudeEventClass : public engine::Object {
public:
    MidasDudeEventClass() { fields().initialise(*this); }
    static const RecordTable<MidasDudeEventClass>& fields();
    WeightedRefTable<MidasDudeVisualClass> visuals;
    WeightedRefTable<MidasDudeQuote> quotes;
    bool interrupt;
    bool ignore;
};

// A state, named after the condition that selects it.
class MidasDudeStateClass : public engine::Object {
public:
    MidasDudeStateClass() { fields().initialise(*this); }
    static const RecordTable<MidasDudeStateClass>& fields();
    float quotePeriod;
    float visualSwitchPeriod;
    WeightedRefTable<MidasDudeVisualClass> visuals;
    WeightedRefTable<MidasDudeQuote> quotes;
    // Looked up before the class's events while the state is current.
    std::map<std::string, engine::Ref<MidasDudeEventClass>> events;
};

// "midasdudeclass": the character's layout and quote bubble, its defaults, events and states.
class MidasDudeClass : public DataClassRecord {
public:
    MidasDudeClass() { fields().initialise(*this); }
    static const RecordTable<MidasDudeClass>& fields();
    std::map<std::string, engine::Ref<MidasDudeEventClass>> events;
    // "__base" is the state of no listed condition.
    std::map<std::string, engine::Ref<MidasDudeStateClass>> states;
    float quoteTime;
    std::string quoteSound;
    std::string quoteLayout;
    std::string quoteGroupName;
    std::string quoteTextAttach;
    std::string imageAttach;
    std::string animationAttach;
    std::string bubbleLeftImage;
    std::string bubbleRightImage;
    std::string bubbleFillerImage;
    std::string bubbleAttach;
    std::string bubbleEffectImage;
    float textYOffset;
    std::string portraitElement;
    // The layout items of all visuals, hidden when the character is attached.
    std::set<std::string> visualElements;
    engine::RandomRange defaultPitchRange;
    engine::RandomRange defaultVolumeRange;
    std::string effectAttach;
    float sleepTime;
    // Rising priority.
    std::vector<std::string> statePriority;

    void writeFields(FieldWriter& out) const override { fields().write(out, *this); }
};
