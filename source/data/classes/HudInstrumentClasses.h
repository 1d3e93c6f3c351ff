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
    // Splats only: greater than 0, it replaces the created splat's lifetime.
    float overrideLifetime = 0.0f;
    // Effects and splats only: the scoring event fired where the effect or splat ends.
    std::string killEvent;
    engine::Vector2<float> offset;
    std::string name;
    float delay = 0.0f;
};

// One coin thrown onto the HUD's coin scale.
struct ScoringEventCoinDef {
    std::string animation;
    int value = 0;
    float startScale = 1.0f;
    float randomOffsetRadius = 0.0f;
    engine::Vector2<float> offset;
    std::string coinEffect;
    float delay = 0.0f;
};

// One star sent to the click-frenzy meter.
struct ScoringEventStarDef {
    float startScale = 1.0f;
    float randomOffsetRadius = 0.0f;
    engine::Vector2<float> offset;
    float delay = 0.0f;
    float velocity = 100.0f;
};

// "scoringevent": points and the timed sub-items fired around a position. When fired, the sub-items
// are created effects first, then sounds, splats, sub-events, messages, coins and stars.
class VelmarisScoringEventClass : public DataClassRecord {
public:
    // A random point of it is added to the firing position.
    engine::Rect<int> randomOffsetBounds;
    engine::Vector2<float> offset;
    // The base amount when the caller passes no value above 0.
    int points = 0;
    std::vector<ScoringEventEntry> messages;
    std::vector<ScoringEventEntry> subEvents;
    std::vector<ScoringEventEntry> sounds;
    std::vector<ScoringEventEntry> effects;
    std::vector<ScoringEventEntry> splats;
    std::vector<ScoringEventCoinDef> coins;
    std::vector<ScoringEventStarDef> stars;
    bool instantPoints = false;

    // The integer part of max(1, multiplier) x (value when above 0, else points).
    int getAmount(int value, float scoreMultiplier) const;
    void writeFields(FieldWriter& out) const override;
};

// "hudclass": the level HUD as a whole.
class VelmarisHUDClass : public DataClassRecord {
public:
    std::string layoutFile;
    // Each second the shown score moves toward the real one by (difference / 2000 + 1) x this.
    float pointCountSpeed = 100.0f;
    std::string coinScaleClass = "std";
    // Empty: the HUD has no timer.
    std::string gameTimerClass = "std";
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

    void writeFields(FieldWriter& out) const override;
};

// "clickfrenzymeter": the HUD's star meter and the click frenzy it starts.
class ClickFrenzyMeterClass : public DataClassRecord {
public:
    // The star slots are layout items numbered in decimal ("starslot0", "starslot10"); a hundred is more than any
    // layout holds.
    static constexpr int kMaxStars = 100;

    std::string layout;
    int starCount = 10;
    int starsToActivate = 3;
    float frenzyTimePerStar = 1.0f;
    std::string frenzySittingStarImage;
    std::string frenzyStarSlotImage;
    std::string sittingStarImage;
    std::string throwStarImage;
    std::string throwStarSound;
    // The attribute's value plus 1.
    float throwStarBounceCount = 2.0f;
    float throwStarBounceFalloff = 1.0f;
    float throwStarSpeedMult = 1.0f;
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

    void writeFields(FieldWriter& out) const override;
};

// One stack of the coin scale.
struct CoinScaleStackClass {
    // Coins per compartment, at least 1: the scale divides by it.
    int compartmentSize = 1;
    // Compartment count x compartment size.
    int capacity = 10;
    int itemHeight = 5;
    std::string layoutAttach;
    int extraCompartments = 0;
    engine::RandomRange coinXOffsetRange;
    engine::RandomRange coinXScaleRange{1.0f, 1.0f};
    int minGoalCoinsToUse = 0;
};

// "coinscale": the HUD's coin scale, a tray of stacks hanging from a spring.
class CoinScaleClass : public DataClassRecord {
public:
    std::string layout;
    std::string trayGroup;
    std::string trayLowerBound;
    std::string coinsTextItem;
    std::string coinLandSound;
    float accel = 500.0f;
    float trayWeight = 1.0f;
    float springConstantMult = 5.0f;
    float acidTimePerCoin = 0.5f;
    std::string acidLandSound;
    std::string acidEatSound;
    std::string acidChompSound;
    std::string acidOnCoinsImage;
    std::string acidEffect;
    std::string acidThrowEffect;
    int acidCoinsEaten = 4;
    std::string tooltip;
    int tooltipCoinCount = 0;
    std::vector<CoinScaleStackClass> stacks;

    void writeFields(FieldWriter& out) const override;
};

// One segment of the timer's sun wheel.
struct GameTimerSegmentDef {
    // Radians.
    float targetAngle = 0.0f;
    // The fraction of the level time at which the segment ends; the segments' order.
    float timeFraction = 0.0f;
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
    // Rising time fraction; of two segments with equal fractions only the first read is held.
    std::set<GameTimerSegmentDef, GameTimerSegmentOrder> segments;
    std::string layout;
    float warningTime = 30.0f;
    std::string countdownEvent;
    float superWarningTime = 10.0f;
    std::string superCountdownEvent;
    engine::Vector2<float> countdownOffset;
    engine::Rect<int> clipBounds{-1000, -1000, 1000, 1000};

    void writeFields(FieldWriter& out) const override;
};

// One level of a path-length meter tier.
struct PathLengthMeterLevelDef {
    std::string image;
    engine::Vector2<float> position;
    float extraDecayMult = 1.0f;
};

// One tier of the path-length meter.
struct PathLengthMeterTierDef {
    float tierPauseTime = 0.0f;
    std::string spawnClass;
    std::string spawnSound;
    std::string dingSound;
    engine::RandomRange pitchRange{1.0f, 1.0f};
    int bonusPoints = 10;
    std::string completeSound;
    std::string completeEffect;
    // Levels per second; 0 or less: no decay.
    float decay = 0.0f;
    std::string decaySound;
    std::string sirenDecaySound;
    engine::RandomRange decayPitchRange{1.0f, 1.0f};
    engine::RandomRange sirenDecayPitchRange{1.0f, 1.0f};
    float decayGraceTime = 0.25f;
    std::vector<PathLengthMeterLevelDef> levels;
    std::string scoreEvent = "scorebonuslorise";
    std::string characterEvent;
    std::string tooltip;
    engine::Vector2<float> tooltipOffset;
};

// "pathlengthmeterclass": the meter beside the board that rewards long paths.
class PathLengthMeterClass : public DataClassRecord {
public:
    float pointsPerOverflow = 10.0f;
    std::string backgroundImage;
    // File order, lowest first.
    std::list<PathLengthMeterTierDef> tiers;
    float pulseSize = 1.0f;
    float pulseReturnRate = 5.0f;
    float pulseMinSpeed = 0.5f;
    engine::Vector2<float> scoreAttachOffset{100.0f, 30.0f};
    std::string maxEvent;
    float sirenSongMult = 5.0f;

    void writeFields(FieldWriter& out) const override;
};
