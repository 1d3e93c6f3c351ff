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
    static constexpr int kImage = 0;
    static constexpr int kAnimation = 1;
    static constexpr int kSlideShow = 2;

    int kind = kImage;
    std::string layoutElement;
    // The animation or image shown; empty for a slide show.
    std::string source;
    std::vector<std::string> slideShow;
    // An image's time on screen, a slide show's time per image.
    float lifetime = 0.25f;
    bool weak = false;
    bool switchWhenDone = true;
    float repeatCount = 1.0f;
    // 0 or more: this frame of the animation is shown as an image.
    int animationFrame = -1;
    std::string animationSequence;
    int animationEventFrame = -1;
    std::string animationEvent;
    std::string effectAttach;
    std::set<std::string> effects;
    bool instantEffectKill = false;
};

// One quote: the name of a game string shown in the bubble, with its sound.
class MidasDudeQuote : public engine::Object {
public:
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
    WeightedRefTable<MidasDudeVisualClass> visuals;
    WeightedRefTable<MidasDudeQuote> quotes;
    bool interrupt = false;
    bool ignore = false;
};

// A state, named after the condition that selects it.
class MidasDudeStateClass : public engine::Object {
public:
    float quotePeriod = 5.0f;
    float visualSwitchPeriod = 5.0f;
    WeightedRefTable<MidasDudeVisualClass> visuals;
    WeightedRefTable<MidasDudeQuote> quotes;
    // Looked up before the class's events while the state is current.
    std::map<std::string, engine::Ref<MidasDudeEventClass>> events;
};

// "midasdudeclass": the character's layout and quote bubble, its defaults, events and states.
class MidasDudeClass : public DataClassRecord {
public:
    std::map<std::string, engine::Ref<MidasDudeEventClass>> events;
    // "__base" is the state of no listed condition.
    std::map<std::string, engine::Ref<MidasDudeStateClass>> states;
    float quoteTime = 1.0f;
    std::string quoteSound;
    std::string quoteLayout;
    std::string quoteGroupName;
    std::string quoteTextAttach;
    std::string imageAttach = "defaultmidaslayoutelementattach";
    std::string animationAttach = "midasanim";
    std::string bubbleLeftImage = "quotebubbleleft";
    std::string bubbleRightImage = "quotebubbleright";
    std::string bubbleFillerImage = "quotebubblefiller";
    std::string bubbleAttach = "midasquotebubbleattach";
    std::string bubbleEffectImage;
    float textYOffset = 0.0f;
    std::string portraitElement = "midasportraitleft";
    // The layout items of all visuals, hidden when the character is attached.
    std::set<std::string> visualElements;
    engine::RandomRange defaultPitchRange{1.0f, 1.0f};
    engine::RandomRange defaultVolumeRange{1.0f, 1.0f};
    std::string effectAttach;
    float sleepTime = 5.0f;
    // Rising priority.
    std::vector<std::string> statePriority;

    void writeFields(FieldWriter& out) const override;
};
