// The element grammars and readers of the scoring-event and HUD data classes.
#include "data/classes/HudInstrumentClassLoaders.h"

#include "data/BoundedAttributes.h"
#include "data/ClassNameOf.h"
#include "data/DataSet.h"
#include "engine/ErrorReport.h"
#include "engine/Params.h"
#include "engine/Text.h"

#include <atomic>
#include <set>
#include <vector>

namespace {

// Counts without a meaning of their own beyond plain numbers of coins or compartments.
constexpr int kMaxCoinCount = 1000000;

// Degrees to radians in single precision, as the wheel's angles are kept.
constexpr float kRadiansPerDegree = 3.14159265358979f / 180.0f;

std::atomic<float> g_segmentCounter{0.0f};

// The entries a list attribute names, lower-cased, appended with no offset, delay or kill event.
void appendListEntries(std::vector<ScoringEventEntry>& entries, const engine::Params& attributes, const char* name) {
    std::vector<std::string> names;
    splitList(true, names, attributes.getString(name, ""));
    for (const std::string& entryName : names) {
        ScoringEventEntry entry;
        entry.name = entryName;
        entries.push_back(entry);
    }
}

// "name", "offset" and "delay"; false when the element names nothing.
bool readEntry(ScoringEventEntry& entry, const engine::Params& attributes, bool withOffset) {
    entry.name = attributes.getString("name", "");
    if (withOffset) {
        entry.offset = attributes.getVector2f("offset", engine::Vector2<float>());
    }
    entry.delay = attributes.getFloat("delay", 0.0f);
    return !entry.name.empty();
}

} // namespace

TagTable ClickFrenzyMeterClassLoader::s_tagTable(nullptr);

ClickFrenzyMeterClassLoader::ClickFrenzyMeterClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* ClickFrenzyMeterClassLoader::create(DataSet* target) {
    return new ClickFrenzyMeterClassLoader(target);
}

void ClickFrenzyMeterClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    ClickFrenzyMeterClass& meter = *m_typedItem;
    const std::string what = "CLICK FRENZY METER " + getItemName();
    meter.layout = attributes.getString("layout", "");
    meter.starCount = readBoundedInt(attributes, "numstars", 10, 1, ClickFrenzyMeterClass::kMaxStars, what);
    meter.frenzyStarSlotImage = attributes.getString("frenzystarslotimg", "");
    meter.frenzySittingStarImage = attributes.getString("frenzysittingstarimg", "");
    meter.sittingStarImage = attributes.getString("sittingstarimg", "");
    meter.throwStarImage = attributes.getString("throwstarimg", "");
    meter.throwStarSound = attributes.getString("throwstarsound", "");
    // Stored as the number of bounces of a flight, 0 to 100.
    meter.throwStarBounceCount = readBoundedFloat(attributes, "throwstarnumbounces", 1.0f, -1.0f, 99.0f, what) + 1.0f;
    meter.throwStarBounceFalloff = attributes.getFloat("throwstarbouncefalloff", 1.0f);
    meter.throwStarSpeedMult = attributes.getFloat("throwstarspeedmult", 1.0f);
    meter.starEffect = attributes.getString("starfx", "");
    meter.starBounceSound = attributes.getString("starbouncesound", "");
    meter.starFillSound = attributes.getString("starfillsound", "");
    meter.starFillEffect = attributes.getString("starfillfx", "");
    meter.starSlotImage = attributes.getString("starslotimg", "");
    meter.starsToActivate = readBoundedInt(attributes, "minstarstoactivate", 3, 0, meter.starCount, what);
    meter.frenzyTimePerStar = attributes.getFloat("frenzytimeperstar", 1.0f);
    meter.starScoreEvent = attributes.getString("starscoreevent", "");
    meter.overflowStarScoreEvent = attributes.getString("overflowstarscoreevent", "");
    meter.cellClickScoreEvent = attributes.getString("oncellclickscoreevent", "");
    meter.cellClickScoreEventMeterFull = attributes.getString("oncellclickscoreeventmeterfull", "");
    meter.frenzyStartSplat = attributes.getString("startclickfrenzysplat", "");
    meter.tooltip = attributes.getString("tooltip", "");
    splitList(true, meter.frenzyStartSounds, attributes.getString("clickfrenzystartsounds", ""));
    splitList(true, meter.frenzyEndSounds, attributes.getString("clickfrenzyendsounds", ""));
    meter.eventOnActive = attributes.getString("eventonactive", "");
    meter.eventOnReady = attributes.getString("eventonready", "");
    meter.countdownStarEvent = attributes.getString("countdownstarevent", "");
    meter.throwAcidImage = attributes.getString("throwacidimg", "");
    meter.throwAcidSound = attributes.getString("throwacidsound", "");
    meter.acidEffect = attributes.getString("acidfx", "");
    meter.acidFillSound = attributes.getString("acidfillsound", "");
    meter.acidFillEffect = attributes.getString("acidfillfx", "");
    meter.music = attributes.getString("music", "");
}

TagTable VelmarisScoringEventClassLoader::s_tagTable(&VelmarisScoringEventClassLoader::registerTagHandlers);

VelmarisScoringEventClassLoader::VelmarisScoringEventClassLoader(DataSet* target)
    : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* VelmarisScoringEventClassLoader::create(DataSet* target) {
    return new VelmarisScoringEventClassLoader(target);
}

void VelmarisScoringEventClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandler("__root", "msgdispatch", &VelmarisScoringEventClassLoader::readMessage);
    table.addOpenHandler("__root", "subevent", &VelmarisScoringEventClassLoader::readSubEvent);
    table.addOpenHandler("__root", "sound", &VelmarisScoringEventClassLoader::readSound);
    table.addOpenHandler("__root", "fx", &VelmarisScoringEventClassLoader::readEffect);
    table.addOpenHandler("__root", "splat", &VelmarisScoringEventClassLoader::readSplat);
    table.addOpenHandler("__root", "coin", &VelmarisScoringEventClassLoader::readCoin);
    table.addOpenHandler("__root", "star", &VelmarisScoringEventClassLoader::readStar);
}

void VelmarisScoringEventClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    VelmarisScoringEventClass& event = *m_typedItem;
    event.randomOffsetBounds = attributes.getRect("randoffsetbounds", engine::Rect<int>());
    event.offset = attributes.getVector2f("offset", engine::Vector2<float>());
    appendListEntries(event.sounds, attributes, "sounds");
    appendListEntries(event.splats, attributes, "splats");
    appendListEntries(event.effects, attributes, "fx");
    event.points = attributes.getInt("points", 0);
    event.instantPoints = attributes.getBool("instantpoints", false);
}

bool VelmarisScoringEventClassLoader::endItem() {
    if (m_typedItem) {
        std::set<std::string> visited;
        const std::vector<std::string> cycle = findCycle(*m_typedItem, visited);
        if (!cycle.empty()) {
            std::string chain = getItemName();
            for (const std::string& name : cycle) {
                chain += " -> " + name;
            }
            raiseDataError("SCORING EVENT CYCLE AT DELAY 0: %s", chain.c_str());
        }
    }
    return DataItemLoader::endItem();
}

std::vector<std::string> VelmarisScoringEventClassLoader::findCycle(const VelmarisScoringEventClass& event,
                                                                    std::set<std::string>& visited) {
    const std::string ownKey = DataSet::normaliseKey(getFullName());
    for (const ScoringEventEntry& entry : event.subEvents) {
        if (entry.delay > 0.0f) {
            continue;
        }
        // The game manager fires each name of a comma list.
        std::vector<std::string> names;
        splitList(false, names, entry.name);
        for (const std::string& written : names) {
            const std::string name = engine::trim(written);
            const std::string key = DataSet::normaliseKey(classNameOf<VelmarisScoringEventClass>() + " / " + name);
            if (key == ownKey) {
                return {name};
            }
            if (name.empty() || !visited.insert(key).second) {
                continue;
            }
            // Events not read yet cannot close a cycle now; the last of a cycle to be read finds it.
            const auto* const next = dynamic_cast<const VelmarisScoringEventClass*>(getTargetDataSet()->findItem(key));
            if (!next) {
                continue;
            }
            std::vector<std::string> rest = findCycle(*next, visited);
            if (!rest.empty()) {
                rest.insert(rest.begin(), name);
                return rest;
            }
        }
    }
    return {};
}

bool VelmarisScoringEventClassLoader::readMessage(const engine::Params& attributes) {
    const std::string message = attributes.getString("message", "");
    const float delay = attributes.getFloat("delay", 0.0f);
    if (!message.empty()) {
        ScoringEventEntry entry;
        entry.name = engine::toLowerCopy(engine::trim(message));
        entry.delay = delay;
        m_typedItem->messages.push_back(entry);
    }
    return true;
}

bool VelmarisScoringEventClassLoader::readSubEvent(const engine::Params& attributes) {
    ScoringEventEntry entry;
    if (readEntry(entry, attributes, true)) {
        m_typedItem->subEvents.push_back(entry);
    }
    return true;
}

bool VelmarisScoringEventClassLoader::readSound(const engine::Params& attributes) {
    ScoringEventEntry entry;
    if (readEntry(entry, attributes, false)) {
        m_typedItem->sounds.push_back(entry);
    }
    return true;
}

bool VelmarisScoringEventClassLoader::readEffect(const engine::Params& attributes) {
    ScoringEventEntry entry;
    if (readEntry(entry, attributes, true)) {
        entry.killEvent = attributes.getString("killevent", "");
        m_typedItem->effects.push_back(entry);
    }
    return true;
}

bool VelmarisScoringEventClassLoader::readSplat(const engine::Params& attributes) {
    ScoringEventEntry entry;
    if (readEntry(entry, attributes, true)) {
        entry.overrideLifetime = attributes.getFloat("overridelifetime", 0.0f);
        entry.killEvent = attributes.getString("killevent", "");
        m_typedItem->splats.push_back(entry);
    }
    return true;
}

bool VelmarisScoringEventClassLoader::readCoin(const engine::Params& attributes) {
    ScoringEventCoinDef coin;
    coin.animation = attributes.getString("anim", "");
    coin.value = attributes.getInt("value", 0);
    if (coin.animation.empty() || coin.value <= 0) {
        raiseDataError("NEED ANIM AND POSITIVE VALUE FOR COINS IN SCORING EVENTS!");
    }
    if (coin.value > kMaxCoinCount) {
        raiseDataError("SCORING EVENT %s: COIN value %d IS OUTSIDE 1..%d", getItemName().c_str(), coin.value,
                       kMaxCoinCount);
    }
    coin.offset = attributes.getVector2f("offs", engine::Vector2<float>());
    coin.randomOffsetRadius = attributes.getFloat("randoffsradius", 0.0f);
    coin.startScale = attributes.getFloat("startscale", 1.0f);
    coin.coinEffect = attributes.getString("coinfx", "");
    coin.delay = attributes.getFloat("delay", 0.0f);
    m_typedItem->coins.push_back(coin);
    return true;
}

bool VelmarisScoringEventClassLoader::readStar(const engine::Params& attributes) {
    ScoringEventStarDef star;
    star.offset = attributes.getVector2f("offs", engine::Vector2<float>());
    star.randomOffsetRadius = attributes.getFloat("randoffsradius", 0.0f);
    star.startScale = attributes.getFloat("startscale", 1.0f);
    star.velocity = attributes.getFloat("velocity", 100.0f);
    star.delay = attributes.getFloat("delay", 0.0f);
    m_typedItem->stars.push_back(star);
    return true;
}

TagTable CoinScaleClassLoader::s_tagTable(&CoinScaleClassLoader::registerTagHandlers);

CoinScaleClassLoader::CoinScaleClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* CoinScaleClassLoader::create(DataSet* target) {
    return new CoinScaleClassLoader(target);
}

void CoinScaleClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandler("__root", "stack", &CoinScaleClassLoader::readStack);
}

void CoinScaleClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    CoinScaleClass& scale = *m_typedItem;
    scale.accel = 500.0f;
    scale.layout.clear();
    scale.trayGroup.clear();
    scale.trayLowerBound.clear();
    scale.coinsTextItem.clear();
    scale.acidLandSound.clear();
    scale.acidEatSound.clear();
    scale.acidChompSound.clear();
    scale.acidOnCoinsImage.clear();
    scale.acidEffect.clear();
    scale.tooltip.clear();
    scale.coinLandSound.clear();
    scale.acidThrowEffect.clear();
    scale.acidCoinsEaten = 4;
    scale.trayWeight = 1.0f;
    scale.springConstantMult = 5.0f;
    scale.acidTimePerCoin = 0.5f;
    scale.tooltipCoinCount = 0;
    std::string baseName;
    if (readBaseClass(attributes, baseName) == BaseClass::Missing) {
        raiseDataError("COIN SCALE CLASS %s CANNOT FIND BASE CLASS %s", getItemName().c_str(), baseName.c_str());
    }
    const std::string what = "COIN SCALE CLASS " + getItemName();
    scale.accel = attributes.getFloat("accel", scale.accel);
    scale.layout = attributes.getString("layout", scale.layout);
    scale.trayGroup = attributes.getString("traygroup", scale.trayGroup);
    scale.trayLowerBound = attributes.getString("traylowerbound", scale.trayLowerBound);
    scale.coinsTextItem = attributes.getString("coinstextitem", scale.coinsTextItem);
    scale.acidLandSound = attributes.getString("acidlandsound", scale.acidLandSound);
    scale.acidEatSound = attributes.getString("acideatsound", scale.acidEatSound);
    scale.acidChompSound = attributes.getString("acidchompsound", scale.acidChompSound);
    scale.acidOnCoinsImage = attributes.getString("acidoncoinsimg", scale.acidOnCoinsImage);
    // Attribute names ignore case, so "acidFx" as the content writes it is found.
    scale.acidEffect = attributes.getString("acidFx", scale.acidEffect);
    scale.tooltip = attributes.getString("coinscaletooltip", scale.tooltip);
    scale.acidCoinsEaten = readBoundedInt(attributes, "acideatcoins", scale.acidCoinsEaten, 0, kMaxCoinCount, what);
    scale.trayWeight = attributes.getFloat("trayweight", scale.trayWeight);
    scale.springConstantMult = attributes.getFloat("springconstantmult", scale.springConstantMult);
    scale.acidTimePerCoin = attributes.getFloat("acidtimerpercoin", scale.acidTimePerCoin);
    scale.coinLandSound = attributes.getString("coinlandsound", scale.coinLandSound);
    scale.acidThrowEffect = attributes.getString("acidthrowfx", scale.acidThrowEffect);
    scale.tooltipCoinCount =
        readBoundedInt(attributes, "tooltiponnumcoins", scale.tooltipCoinCount, 0, kMaxCoinCount, what);
    if (attributes.getBool("clearstacks", false)) {
        scale.stacks.clear();
    }
}

bool CoinScaleClassLoader::readStack(const engine::Params& attributes) {
    std::vector<CoinScaleStackClass>& stacks = m_typedItem->stacks;
    CoinScaleStackClass stack;
    int compartments = 10;
    if (!stacks.empty()) {
        stack = stacks.back();
        stack.layoutAttach.clear();
        // Every held stack has a compartment size of at least 1.
        compartments = stack.capacity / stack.compartmentSize;
    }
    const std::string what = "COIN SCALE CLASS " + getItemName() + " STACK";
    stack.compartmentSize =
        readBoundedInt(attributes, "compartmentsize", stack.compartmentSize, 1, kMaxCompartmentSize, what);
    stack.itemHeight = attributes.getInt("itemheight", stack.itemHeight);
    compartments = readBoundedInt(attributes, "maxcompartments", compartments, 1, kMaxCompartments, what);
    stack.layoutAttach = attributes.getString("layoutattach", "");
    stack.coinXOffsetRange = attributes.getRange("coinxoffsetrange", stack.coinXOffsetRange);
    stack.coinXScaleRange = attributes.getRange("coinxscalerange", stack.coinXScaleRange);
    stack.minGoalCoinsToUse =
        readBoundedInt(attributes, "mingoalcoinstouse", stack.minGoalCoinsToUse, 0, kMaxCoinCount, what);
    stack.extraCompartments = readBoundedInt(attributes, "extracompartments", stack.extraCompartments,
                                             -kMaxCompartments, kMaxCompartments, what);
    // Both factors are bounded, so the product fits; it is still worked out in 64 bits.
    stack.capacity = static_cast<int>(static_cast<long long>(compartments) * stack.compartmentSize);
    if (stack.layoutAttach.empty()) {
        raiseDataError("NEED LAYOUT ATTACH FOR COIN SCALE STACK!");
    }
    stacks.push_back(stack);
    return true;
}

TagTable GameTimerClassLoader::s_tagTable(&GameTimerClassLoader::registerTagHandlers);

GameTimerClassLoader::GameTimerClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* GameTimerClassLoader::create(DataSet* target) {
    return new GameTimerClassLoader(target);
}

void GameTimerClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandler("__root", "segment", &GameTimerClassLoader::readSegment);
}

void GameTimerClassLoader::resetSegmentCounter() {
    g_segmentCounter.store(0.0f);
}

void GameTimerClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    GameTimerClass& timer = *m_typedItem;
    timer.layout = attributes.getString("layout", "");
    timer.warningTime = attributes.getFloat("warningtime", 30.0f);
    timer.countdownEvent = attributes.getString("countdownevent", "");
    timer.superWarningTime = attributes.getFloat("superwarningtime", 10.0f);
    timer.superCountdownEvent = attributes.getString("supercountdownevent", "");
    timer.countdownOffset = attributes.getVector2f("countdownoffset", engine::Vector2<float>());
    timer.clipBounds = attributes.getRect("clipperbounds", engine::Rect<int>(-1000, -1000, 1000, 1000));
}

bool GameTimerClassLoader::readSegment(const engine::Params& attributes) {
    // Two loading threads may read timer classes at once; each segment takes its own step.
    const float counter = g_segmentCounter.fetch_add(10.0f) + 10.0f;
    GameTimerSegmentDef segment;
    segment.targetAngle = attributes.getFloat("rotationmark", counter) * kRadiansPerDegree;
    segment.timeFraction = attributes.getFloat("timealpha", counter);
    segment.explodeEvent = attributes.getString("explodeevent", "");
    segment.timerFace = attributes.getString("timerface", "");
    segment.sunImageAttach = attributes.getString("sunimgattach", "");
    segment.tooltip = attributes.getString("tooltip", "");
    splitList(true, segment.rotatingComponents, attributes.getString("rotatecomponents", ""));
    splitList(true, segment.sounds, attributes.getString("sounds", ""));
    segment.characterEvent = attributes.getString("midasevent", "");
    segment.characterState = attributes.getString("midasstate", "");
    // An equal time fraction keeps the segment read first.
    m_typedItem->segments.insert(segment);
    return true;
}

TagTable VelmarisHUDClassLoader::s_tagTable(nullptr);

VelmarisHUDClassLoader::VelmarisHUDClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* VelmarisHUDClassLoader::create(DataSet* target) {
    return new VelmarisHUDClassLoader(target);
}

void VelmarisHUDClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    VelmarisHUDClass& hud = *m_typedItem;
    hud.pointCountSpeed = attributes.getFloat("pointcountspeed", 100.0f);
    hud.layoutFile = attributes.getString("layoutfile", "");
    hud.coinScaleClass = attributes.getString("coinscaleclass", "std");
    hud.gameTimerClass = attributes.getString("gametimerclass", "std");
    hud.continueSplat = attributes.getString("continuesplat", "");
    hud.jackpotSplat = attributes.getString("jackpotsplat", "");
    if (hud.layoutFile.empty()) {
        raiseDataError("HUDs need a \"layoutfile\"!!");
    }
    hud.scoreEventsOnScoreMult = attributes.getString("scoreeventsonscoremult", "");
    hud.scoreEventsOnScoreNormal = attributes.getString("scoreeventsonscorenormal", "");
    hud.scoreEventsOnScoreMultReenable = attributes.getString("scoreeventsonscoremultreenable", "");
    hud.scoreEventsOnScoreNormalUnenable = attributes.getString("scoreeventsonscorenormalunenable", "");
    hud.scoreMultCrownAttach = attributes.getString("scoremultcrownattach", "");
    hud.scoreMultScoreboardGrillAttach = attributes.getString("scoremultscoreboardgrillattach", "");
    hud.scoreMultScoreEventAttach = attributes.getString("scoremultscoreeventattach", "");
}

TagTable PathLengthMeterClassLoader::s_tagTable(&PathLengthMeterClassLoader::registerTagHandlers);

PathLengthMeterClassLoader::PathLengthMeterClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* PathLengthMeterClassLoader::create(DataSet* target) {
    return new PathLengthMeterClassLoader(target);
}

void PathLengthMeterClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandler("__root", "tier", &PathLengthMeterClassLoader::readTier);
    table.addOpenHandler("tier", "level", &PathLengthMeterClassLoader::readLevel);
}

void PathLengthMeterClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    PathLengthMeterClass& meter = *m_typedItem;
    meter.pointsPerOverflow = static_cast<float>(attributes.getInt("pointsperoverflow", 10));
    meter.backgroundImage = attributes.getString("bgimage", "");
    meter.pulseSize = attributes.getFloat("pulsesize", 1.0f);
    meter.pulseReturnRate = attributes.getFloat("pulsesize", 5.0f);
    meter.pulseMinSpeed = attributes.getFloat("pulsemindecay", 0.5f);
    meter.scoreAttachOffset = attributes.getVector2f("scoreattachoffset", engine::Vector2<float>(100.0f, 30.0f));
    meter.maxEvent = attributes.getString("midasmaxevent", "");
    meter.sirenSongMult = attributes.getFloat("sirensongmult", 5.0f);
}

bool PathLengthMeterClassLoader::readTier(const engine::Params& attributes) {
    PathLengthMeterTierDef tier;
    tier.spawnClass = attributes.getString("spawnclass", "");
    tier.dingSound = attributes.getString("dingsound", "");
    tier.pitchRange = attributes.getRange("pitchrange", engine::RandomRange(1.0f, 1.0f));
    tier.bonusPoints = attributes.getInt("bonuspoints", 10);
    tier.completeSound = attributes.getString("completesound", "");
    tier.completeEffect = attributes.getString("completefx", "");
    tier.spawnSound = attributes.getString("spawnsound", "");
    tier.decay = attributes.getFloat("decay", 0.0f);
    tier.decaySound = attributes.getString("decaysound", tier.dingSound);
    tier.sirenDecaySound = attributes.getString("sirendecaysound", tier.dingSound);
    tier.decayPitchRange = attributes.getRange("decaypitchrange", tier.pitchRange);
    tier.sirenDecayPitchRange = attributes.getRange("sirendecaypitchrange", tier.pitchRange);
    tier.decayGraceTime = attributes.getFloat("decaygracetime", 0.25f);
    tier.scoreEvent = attributes.getString("scoreevent", "scorebonuslorise");
    tier.characterEvent = attributes.getString("midasevent", "");
    tier.tooltip = attributes.getString("tooltip", "");
    tier.tooltipOffset = attributes.getVector2f("tooltipoffs", engine::Vector2<float>());
    tier.tierPauseTime = attributes.getFloat("tierpausetime", 0.0f);
    m_typedItem->tiers.push_back(tier);
    return true;
}

bool PathLengthMeterClassLoader::readLevel(const engine::Params& attributes) {
    PathLengthMeterLevelDef level;
    level.image = attributes.getString("image", "");
    level.extraDecayMult = attributes.getFloat("extradecaymult", 1.0f);
    level.position = attributes.getVector2f("position", engine::Vector2<float>());
    // The grammar opens "level" only under "tier", so a tier is there.
    m_typedItem->tiers.back().levels.push_back(level);
    return true;
}
