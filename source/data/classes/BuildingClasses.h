// The building script's records: the timed component descriptions, the ranks and tiers of a build
// step, and the building itself.
#pragma once

#include "data/DataClassRecord.h"
#include "data/RecordFields.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Vector2.h"

#include <map>
#include <set>
#include <string>
#include <vector>

// A time within a phase of the building: seconds, or a fraction of the phase, counted from its
// start, back from its end ("-") or on past its end ("+").
struct ComponentTime {
    float value = 0.0f;
    bool percent = false;
    bool fromEnd = false;
    bool afterEnd = false;

    // Seconds from the start of a phase of phaseLength seconds.
    float resolve(float phaseLength) const;
};

// "2", "50%", "-1", "+1", "-10%": the number the text starts with (0 when none), a trailing "%"
// making it a fraction, a leading "-" or "+" counting from the end.
ComponentTime parseComponentTime(const std::string& text);

// When one component of the building's layout shows within a phase, how it fades, and what goes
// with it.
class VelmarisBuildingComponentDesc : public engine::Object, public IRecordFields {
public:
    VelmarisBuildingComponentDesc() { fields().initialise(*this); }
    static const RecordTable<VelmarisBuildingComponentDesc>& fields();
    ComponentTime delay;
    ComponentTime fadeInEnd;
    ComponentTime killTime;
    ComponentTime fadeOutLength;
    std::string componentName;
    std::string spawnSound;
    std::string timedSound;
    ComponentTime soundTime;
    std::string endSound;
    std::string spawnEffect;
    std::string timedEffect;
    ComponentTime effectTime;
    std::string endEffect;
    bool composite;
    bool persist;
    bool hideWhenHurried;
    bool hideWhenInvisible;
    bool save;
    std::string tooltip;
    engine::Vector2<float> tooltipOffset;
    ComponentTime tooltipTime;
    bool stopMusicOnShow;
    bool killDarkenLayerWhileOpaque;
    // Above -5000: the opacity at which the component is recorded in the building's saved state.
    float saveAtOpacity;

    void writeFields(FieldWriter& out) const override { fields().write(out, *this); }
};

// The descriptions started together with one phase length, in document order.
using ComponentSet = std::vector<engine::Ref<VelmarisBuildingComponentDesc>>;

// One rank a tier can be built to ("copper" and others).
class VelmarisBuildingTierRankClass : public engine::Object, public IRecordFields {
public:
    VelmarisBuildingTierRankClass() { fields().initialise(*this); }
    static const RecordTable<VelmarisBuildingTierRankClass>& fields();
    std::string startSound;
    std::string characterEvent;
    float rankTime;
    std::string scoreEvent;
    std::string meterZone;
    std::string textItem;
    int worldPoints;
    std::string betaNotifyTag;
    // Lower case; each names a component of this rank's own set.
    std::set<std::string> mainComponents;
    std::set<std::string> antiComponents;
    ComponentSet components;

    void writeFields(FieldWriter& out) const override { fields().write(out, *this); }
};

// One build step with its six timed phases and its ranks.
class VelmarisBuildingTierClass : public engine::Object, public IRecordFields {
public:
    VelmarisBuildingTierClass() { fields().initialise(*this); }
    static const RecordTable<VelmarisBuildingTierClass>& fields();
    ComponentSet fullTier;
    ComponentSet preDelay;
    ComponentSet rankCommon;
    ComponentSet postDelay;
    ComponentSet finish;
    ComponentSet postFinish;
    int bonusCoins;
    float coinsPerSecond;
    std::string boundsComponent;
    // Building name ":" tier name, both lower case.
    std::string key;
    // The largest world points of the tier's ranks.
    int worldPoints = 0;
    // Rank name as written -> rank.
    std::map<std::string, engine::Ref<VelmarisBuildingTierRankClass>> ranks;

    void writeFields(FieldWriter& out) const override { fields().write(out, *this); }
};

// "buildingscript": the building a chapter rebuilds level by level.
class VelmarisBuildingClass : public DataClassRecord {
public:
    VelmarisBuildingClass() { fields().initialise(*this); }
    static const RecordTable<VelmarisBuildingClass>& fields();

    // "__chapter" stands for the chapter's building layout.
    std::string layout;
    float preRankDelay;
    float postRankDelay;
    float rankTime;
    float hurryMult;
    int maxBonusStatues;
    std::string darkenRect;
    std::string finalBuildAttachName;
    std::set<std::string> bonusTierNames;
    std::set<std::string> completeSounds;
    // Lower-case tier name -> tier.
    std::map<std::string, engine::Ref<VelmarisBuildingTierClass>> tiers;
    // Layout components hidden when the building screen is built.
    std::set<std::string> startHiddenNames;
    ComponentSet ownComponents;
    // Build progress in percent (-1: the first report, 101: built at once) -> components started there.
    std::map<float, ComponentSet> timeTiers;
    // The sum of every tier's world points.
    int totalWorldPoints = 0;

    // A bonus tier's statue tier for the chapter's level index: name "_" and the index modulo the
    // statue count, in decimal so that any count gives distinct names. Other names stay as they are.
    std::string remapTierName(const std::string& tierName, int levelIndex) const;
    void writeFields(FieldWriter& out) const override { fields().write(out, *this); }
};
