// The records of the bonus level: the level itself, and the timed script of the thingies that pop out
// of pots or fly along paths while it is played.
#pragma once

#include "data/DataClassRecord.h"
#include "engine/Object.h"
#include "engine/Path.h"
#include "engine/RandomRange.h"
#include "engine/Rect.h"
#include "engine/Ref.h"

#include <map>
#include <set>
#include <string>
#include <vector>

// "bonuslevel": the level's screen, texts, sounds and timings, and the name of its thingy sequence.
// The attach fields name items of the screen built from the level layout.
class BonusLevelClass : public DataClassRecord {
public:
    // Clicked thingies are counted up to 99, so no level can ask for more.
    static constexpr int kMaxThingiesNeeded = 99;

    BonusLevelClass() { fields().initialise(*this); }
    static const RecordTable<BonusLevelClass>& fields();
    std::string levelLayout;
    std::string titleText1;
    std::string titleText2;
    std::string levelIntro;
    std::string buildingTier;
    std::string thingySequence;
    std::string music;
    int thingiesNeeded;
    float readySetGoTime;
    std::string readyAttach;
    std::string setAttach;
    std::string goAttach;
    float statusTime;
    std::string perfectSound;
    std::string congratsAttach;
    std::string failSound;
    std::string failAttach;
    std::string failOutro;
    std::string succeedOutro;
    std::string titleTextAttach1;
    std::string titleTextAttach2;
    // A theme picture shown in this item of the level screen beside the title texts.
    std::string titleImage;
    std::string titleImageAttach;
    std::string potAttach;
    std::string clickedTextAttach;
    float sequenceTimeMult;
    std::string potEffect;
    std::string nastyPotEffect;
    std::string thingyImage;
    std::string goldThingyImage;
    std::string countEffect;
    std::string thingiesLeftImageAttach;
    std::string thingiesLeftGroup;
    std::string thingiesLeftTextItem;
    float fadeTime;
    std::set<std::string> presentSounds;
    std::set<std::string> completeSounds;
    float musicDelay;
    std::string clickScoreEvent;
    std::string perfectScoreEvent;
    std::string countScoreEvent;
    float countInterval;
    // [left, right) x [top, bottom); empty lets every click through.
    engine::Rect<int> clickBounds;

    void writeFields(FieldWriter& out) const override { fields().write(out, *this); }
};

// One thingy kind of a sequence.
class BonusLevelThingyClass : public engine::Object {
public:
    BonusLevelThingyClass() { fields().initialise(*this); }
    static const RecordTable<BonusLevelThingyClass>& fields();
    std::string name;
    std::string image;
    std::string animation;
    std::set<std::string> underEffects;
    std::set<std::string> overEffects;
    std::string scoreEvents;
    std::string sound;
    // Seconds; a lifetime of exactly 0 in data means 10000.
    float lifetime;
    // Radians per second.
    engine::RandomRange spinSpeed;
    std::string changeOnClick;
    engine::RandomRange startOffsetX;
    engine::RandomRange startOffsetY;
    bool flips;
    engine::RandomRange flipVelocity;
    // At the start and at the end of the thingy's life.
    engine::RandomRange scaleRange;
    float clickRadius;
    // Radians.
    float rotation;
    float scale;
    float scaleX;
    float scaleY;
    float tooltipDelay;
    std::string tooltip;
    bool nasty;
    bool betaNotify;
    bool starAtOnce;
    bool counts;
    // Empty: the bounds of the thingy's image.
    engine::Rect<int> clickBounds;
};

// One spawn of a thingy, shared by all the times it is due at.
class BonusLevelThingyEvent : public engine::Object {
public:
    static const RecordTable<BonusLevelThingyEvent>& fields();
    std::string thingy;
    // Moved to start at the start item; null when the element names no path file.
    engine::Ref<engine::Path> path;
    std::string startItem;
};

// "bonuslevelsequence": the timed script of a bonus level's thingies.
class BonusLevelThingySequenceClass : public DataClassRecord {
public:
    static const RecordTable<BonusLevelThingySequenceClass>& fields();

    // Every distinct time at which events are due, ascending.
    std::set<float> eventTimes;
    // By name as written, compared exactly.
    std::map<std::string, engine::Ref<BonusLevelThingyClass>> thingyKinds;
    // The events due at each time in document order, each once.
    std::map<float, std::vector<engine::Ref<BonusLevelThingyEvent>>> events;

    void writeFields(FieldWriter& out) const override { fields().write(out, *this); }
};
