// The records of the scoring-event and HUD data classes: the scoring event, the HUD, its click-frenzy
// meter, coin scale and game timer, and the path-length meter beside the board.
#pragma once

#include "data/DataClassRecord.h"
#include "engine/RandomRange.h"
#include "engine/Rect.h"
#include "engine/Vector2.h"

#include <list>
#include <set>
#include <string>
#include <vector>

// One named sub-item of a scoring event: a message, sub-event, sound, effect or splat.
struct ScoringEventEntry {
    ScoringEventEntry() { fields().initialise(*this); }
    static const RecordTable<ScoringEventEntry>& fields();

    // Splats only: greater than 0, it replaces the created splat's lifetime.
    float overrideLifetime;
    // Effects and splats only: the scoring event fired where the effect or splat ends.
    std::string killEvent;
    engine::Vector2<float> offset;
    std::string name;
    float delay;
};

// One coin thrown onto the HUD's coin scale.
struct ScoringEventCoinDef {
    ScoringEventCoinDef() { fields().initialise(*this); }
    static const RecordTable<ScoringEventCoinDef>& fields();
    std::string animation;
    int value;
    float startScale;
    float randomOffsetRadius;
    engine::Vector2<float> offset;
    std::string coinEffect;
    float delay;
};

// One star sent to the click-frenzy meter.
struct ScoringEventStarDef {
    ScoringEventStarDef() { fields().initialise(*this); }
    static const RecordTable<ScoringEventStarDef>& fields();
    float startScale;
    float randomOffsetRadius;
    engine::Vector2<float> offset;
    float delay;
    float velocity;
};

// "scoringevent": points and the timed sub-items fired around a position. When fired, the sub-items
// are created effects first, then sounds, splats, sub-events, messages, coins and stars.
class VelmarisScoringEventClass : public DataClassRecord {
public:
    VelmarisScoringEventClass() { fields().initialise(*this); }
    static const RecordTable<VelmarisScoringEventClass>& fields();

    // A random point of it is added to the firing position.
    engine::Rect<int> randomOffsetBounds;
    engine::Vector2<float> offset;
    // The base amount when the caller passes no value above 0.
    int points;
    std::vector<ScoringEventEntry> messages;
    std::vector<ScoringEventEntry> subEvents;
    std::vector<ScoringEventEntry> sounds;
    std::vector<ScoringEventEntry> effects;
    std::vector<ScoringEventEntry> splats;
    std::vector<ScoringEventCoinDef> coins;
    std::vector<ScoringEventStarDef> stars;
    bool instantPoints;

    // The integer part of max(1, multiplier) x (value when above 0, else points).
    int getAmount(int value, float scoreMultiplier) const;
    void writeFields(FieldWriter& out) const override { fields().write(out, *this); }
};

// "hudclass": the level HUD as a whole.
class VelmarisHUDClass : public DataClassRecord {
public:
    VelmarisHUDClass() { fields().initialise(*this); }
    static const RecordTable<VelmarisHUDClass>& fields();
    std::string layoutFile;
    // Each second the shown score moves toward the real one by (difference / 2000 + 1) x this.
    float pointCountSpeed;
    std::string coinScaleClass;
    // Empty: the HUD has no timer.
    std::string gameTimerClass;
    std::string continueSplat;
    std::string jackpotSplat;
    std::string scoreMultScoreEventAttach;
    std::string scoreMultScoreboardGrillAttach;
    std::string scoreMultCrownAttach;
    // Scoring-event names or comma lists of them.
    std::string scoreEventsOnScoreMult;
    std::string scoreEventsOnScoreNormal;
    std::string scoreEventsOnScoreMultReenable;
    std::string scoreEventsOnScoreNormalUnenable;
    float fadeTime;

    void writeFields(FieldWriter& out) const override { fields().write(out, *this); }
};

// "clickfrenzymeter": the HUD's star meter and the click frenzy it starts.
class ClickFrenzyMeterClass : public DataClassRecord {
public:
    ClickFrenzyMeterClass() { fields().initialise(*this); }
    static const RecordTable<ClickFrenzyMeterClass>& fields();

    std::string layout;
    int starCount;
    int starsToActivate;
    float frenzyTimePerStar;
    std::string frenzySittingStarImage;
    std::string frenzyStarSlotImage;
    std::string sittingStarImage;
    std::string throwStarImage;
    std::string throwStarSound;
    // The attribute's value plus 1.
    float throwStarBounceCount;
    float throwStarBounceFalloff;
    float throwStarSpeedMult;
    std::string starSlotImage;
    std::string starEffect;
    std::string starBounceSound;
    std::string starFillSound;
    std::string starFillEffect;
    std::set<std::string> frenzyStartSounds;
    std::set<std::string> frenzyEndSounds;
    std::string starScoreEvent;
    std::string overflowStarScoreEvent;
    std::string cellClickScoreEvent;
    std::string cellClickScoreEventMeterFull;
    std::string frenzyStartSplat;
    std::string tooltip;
    std::string eventOnActive;
    std::string eventOnReady;
    std::string countdownStarEvent;
    std::string acidEffect;
    std::string acidFillSound;
    std::string acidFillEffect;
    std::string throwAcidImage;
    std::string throwAcidSound;
    std::string music;

    void writeFields(FieldWriter& out) const override { fields().write(out, *this); }
};

// Coins in a count read from data: far more than a level pays, far less than an int holds.
inline constexpr int kMaxCoinCount = 1000000;

// One stack of the coin scale.
struct CoinScaleStackClass {
    // Bounds of a stack's compartments: the capacity stays far inside an int.
    static constexpr int kMaxCompartmentSize = 10000;
    static constexpr int kMaxCompartments = 10000;

    CoinScaleStackClass() { fields().initialise(*this); }
    static const RecordTable<CoinScaleStackClass>& fields();

    // Coins per compartment, at least 1: the scale divides by it.
    int compartmentSize;
    // Compartment count x compartment size.
    int capacity;
    int itemHeight;
    std::string layoutAttach;
    int extraCompartments;
    engine::RandomRange coinXOffsetRange;
    engine::RandomRange coinXScaleRange;
    int minGoalCoinsToUse;
};

// "coinscale": the HUD's coin scale, a tray of stacks hanging from a spring.
class CoinScaleClass : public DataClassRecord {
public:
    CoinScaleClass() { fields().initialise(*this); }
    static const RecordTable<CoinScaleClass>& fields();
    std::string layout;
    std::string trayGroup;
    std::string trayLowerBound;
    std::string coinsTextItem;
    std::string coinLandSound;
    float accel;
    float trayWeight;
    float springConstantMult;
    float acidTimePerCoin;
    std::string acidLandSound;
    std::string acidEatSound;
    std::string acidChompSound;
    std::string acidOnCoinsImage;
    std::string acidEffect;
    std::string acidThrowEffect;
    int acidCoinsEaten;
    std::string tooltip;
    int tooltipCoinCount;
    std::vector<CoinScaleStackClass> stacks;

    void writeFields(FieldWriter& out) const override { fields().write(out, *this); }
};

// One segment of the timer's sun wheel.
struct GameTimerSegmentDef {
    GameTimerSegmentDef() { fields().initialise(*this); }
    static const RecordTable<GameTimerSegmentDef>& fields();

    // Radians.
    float targetAngle;
    // The fraction of the level time at which the segment ends; the segments' order.
    float timeFraction;
    std::string timerFace;
    std::string explodeEvent;
    std::string sunImageAttach;
    std::set<std::string> rotatingComponents;
    std::set<std::string> sounds;
    std::string characterEvent;
    std::string characterState;
    std::string tooltip;
};

struct GameTimerSegmentOrder {
    bool operator()(const GameTimerSegmentDef& a, const GameTimerSegmentDef& b) const {
        return a.timeFraction < b.timeFraction;
    }
};

// "gametimer": the HUD's level timer.
class GameTimerClass : public DataClassRecord {
public:
    GameTimerClass() { fields().initialise(*this); }
    static const RecordTable<GameTimerClass>& fields();

    // Rising time fraction; of two segments with equal fractions only the first read is held.
    std::set<GameTimerSegmentDef, GameTimerSegmentOrder> segments;
    std::string layout;
    float warningTime;
    std::string countdownEvent;
    float superWarningTime;
    std::string superCountdownEvent;
    engine::Vector2<float> countdownOffset;
    engine::Rect<int> clipBounds;

    void writeFields(FieldWriter& out) const override { fields().write(out, *this); }
};

// One level of a path-length meter tier.
struct PathLengthMeterLevelDef {
    PathLengthMeterLevelDef() { fields().initialise(*this); }
    static const RecordTable<PathLengthMeterLevelDef>& fields();
    std::string image;
    engine::Vector2<float> position;
    float extraDecayMult;
};

// One tier of the path-length meter.
struct PathLengthMeterTierDef {
    PathLengthMeterTierDef() { fields().initialise(*this); }
    static const RecordTable<PathLengthMeterTierDef>& fields();
    float tierPauseTime;
    std::string spawnClass;
    std::string spawnSound;
    std::string dingSound;
    engine::RandomRange pitchRange;
    int bonusPoints;
    std::string completeSound;
    std::string completeEffect;
    // Levels per second; 0 or less: no decay.
    float decay;
    std::string decaySound;
    std::string sirenDecaySound;
    engine::RandomRange decayPitchRange;
    engine::RandomRange sirenDecayPitchRange;
    float decayGraceTime;
    std::vector<PathLengthMeterLevelDef> levels;
    std::string scoreEvent;
    std::string characterEvent;
    std::string tooltip;
    engine::Vector2<float> tooltipOffset;
};

// "pathlengthmeterclass": the meter beside the board that rewards long paths.
class PathLengthMeterClass : public DataClassRecord {
public:
    PathLengthMeterClass() { fields().initialise(*this); }
    static const RecordTable<PathLengthMeterClass>& fields();
    float pointsPerOverflow;
    std::string backgroundImage;
    // File order, lowest first.
    std::list<PathLengthMeterTierDef> tiers;
    float pulseSize;
    float pulseReturnRate;
    float pulseMinSpeed;
    engine::Vector2<float> scoreAttachOffset;
    std::string maxEvent;
    float sirenSongMult;

    void writeFields(FieldWriter& out) const override { fields().write(out, *this); }
};
