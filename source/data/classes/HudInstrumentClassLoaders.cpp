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

// Degrees to radians in single precision, as the wheel's angles are kept.
constexpr float kRadiansPerDegree = 3.14159265358979f / 180.0f;

// This counter is shared by all timer loaders until it is reset. Each segment advances it by 10,
// and the new value is the segment's default angle in degrees and its default time fraction.
std::atomic<float> g_segmentCounter{0.0f};

// What each kind of scoring-event entry reads.
const RecordTable<ScoringEventEntry>& subEventFields() {
    // Each table is built once, on first use, from the entry's full table restricted to the listed
    // fields. Each element therefore accepts only those attributes.
    static const RecordTable<ScoringEventEntry> table(ScoringEventEntry::fields(), {"name", "offset", "delay"});
    return table;
}

const RecordTable<ScoringEventEntry>& soundFields() {
    static const RecordTable<ScoringEventEntry> table(ScoringEventEntry::fields(), {"name", "delay"});
    return table;
}

const RecordTable<ScoringEventEntry>& effectFields() {
    static const RecordTable<ScoringEventEntry> table(ScoringEventEntry::fields(),
                                                      {"name", "offset", "delay", "killevent"});
    return table;
}

const RecordTable<ScoringEventEntry>& splatFields() {
    static const RecordTable<ScoringEventEntry> table(ScoringEventEntry::fields(),
                                                      {"name", "offset", "delay", "killevent", "overridelifetime"});
    return table;
}

// A message names its entry with "message", trimmed and lower-cased.
const FieldTable& messageFields() {
    // The two attributes are read by hand in readMessage, so the table only declares them as
    // known.
    static const FieldTable table{known("message delay")};
    return table;
}

// The entries a list attribute names, lower-cased, appended with no offset, delay or kill event.
void appendListEntries(std::vector<ScoringEventEntry>& entries, const engine::Params& attributes, const char* name) {
    std::vector<std::string> names;
    // The first argument, true, gives the lower-cased split described above. Each name becomes an
    // entry with default fields.
    splitList(true, names, attributes.getString(name, ""));
    for (const std::string& entryName : names) {
        ScoringEventEntry entry;
        entry.name = entryName;
        entries.push_back(entry);
    }
}

} // namespace

void ClickFrenzyMeterClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    ClickFrenzyMeterClass& meter = *m_typedItem;
    const RecordOwner owner{"CLICK FRENZY METER", &getItemName()};
    ClickFrenzyMeterClass::fields().read(meter, attributes, owner);
    // The stored value is the bounce count plus 1. The default subtracts 1 first, so an absent
    // attribute keeps the stored value: 3 stays 3, while an attribute of 4 stores 5.
    meter.throwStarBounceCount = attributes.getFloat("throwstarnumbounces", meter.throwStarBounceCount - 1.0f) + 1.0f;
}

void VelmarisScoringEventClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandler("__root", "msgdispatch", &VelmarisScoringEventClassLoader::readMessage, messageFields());
    table.addOpenHandler("__root", "subevent", &VelmarisScoringEventClassLoader::readSubEvent, subEventFields());
    table.addOpenHandler("__root", "sound", &VelmarisScoringEventClassLoader::readSound, soundFields());
    table.addOpenHandler("__root", "fx", &VelmarisScoringEventClassLoader::readEffect, effectFields());
    table.addOpenHandler("__root", "splat", &VelmarisScoringEventClassLoader::readSplat, splatFields());
    table.addOpenHandler("__root", "coin", &VelmarisScoringEventClassLoader::readCoin, ScoringEventCoinDef::fields());
    table.addOpenHandler("__root", "star", &VelmarisScoringEventClassLoader::readStar, ScoringEventStarDef::fields());
}

void VelmarisScoringEventClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    VelmarisScoringEventClass& event = *m_typedItem;
    VelmarisScoringEventClass::fields().read(event, attributes, {"SCORING EVENT", &getItemName()});
    // The list attributes add to the entries instead of replacing them.
    appendListEntries(event.sounds, attributes, "sounds");
    appendListEntries(event.splats, attributes, "splats");
    appendListEntries(event.effects, attributes, "fx");
}

bool VelmarisScoringEventClassLoader::endItem() {
    if (m_typedItem) {
        std::set<std::string> visited;
        // The chain names each event from this one back to itself. For example, if a fires b and b
        // fires a, the result is {b, a} and the error reads "a -> b -> a".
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
    // Names are compared as normalised data-set keys, so spelling differences that normalisation
    // removes still match this event.
    const std::string ownKey = DataSet::normaliseKey(getFullName());
    for (const ScoringEventEntry& entry : event.subEvents) {
        // Only sub-events with no delay fire in the same step. A positive delay breaks the chain.
        if (entry.delay > 0.0f) {
            continue;
        }
        // The game manager fires each name of a comma list.
        std::vector<std::string> names;
        splitList(false, names, entry.name);
        for (const std::string& written : names) {
            const std::string name = engine::trim(written);
            const std::string key = DataSet::normaliseKey(classNameOf<VelmarisScoringEventClass>() + " / " + name);
            // The own key is checked before visited, so a path that returns to this event is
            // reported even if it passes through an event already searched.
            if (key == ownKey) {
                return {name};
            }
            // visited stops an event reached twice from being searched again. It also bounds the
            // search when events form a cycle that does not include this one.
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
    // An empty message is ignored, although its delay is still read. A kept message name is
    // trimmed and lower-cased.
    if (!message.empty()) {
        ScoringEventEntry entry;
        entry.name = engine::toLowerCopy(engine::trim(message));
        entry.delay = delay;
        m_typedItem->messages.push_back(entry);
    }
    return true;
}

void VelmarisScoringEventClassLoader::readEntry(std::vector<ScoringEventEntry>& entries,
                                                const RecordTable<ScoringEventEntry>& fields,
                                                const engine::Params& attributes) {
    ScoringEventEntry entry;
    fields.read(entry, attributes, {"SCORING EVENT", &getItemName()});
    // An entry without a name is dropped silently.
    if (!entry.name.empty()) {
        entries.push_back(entry);
    }
}

bool VelmarisScoringEventClassLoader::readSubEvent(const engine::Params& attributes) {
    readEntry(m_typedItem->subEvents, subEventFields(), attributes);
    return true;
}

bool VelmarisScoringEventClassLoader::readSound(const engine::Params& attributes) {
    readEntry(m_typedItem->sounds, soundFields(), attributes);
    return true;
}

bool VelmarisScoringEventClassLoader::readEffect(const engine::Params& attributes) {
    readEntry(m_typedItem->effects, effectFields(), attributes);
    return true;
}

bool VelmarisScoringEventClassLoader::readSplat(const engine::Params& attributes) {
    readEntry(m_typedItem->splats, splatFields(), attributes);
    return true;
}

bool VelmarisScoringEventClassLoader::readCoin(const engine::Params& attributes) {
    ScoringEventCoinDef coin;
    ScoringEventCoinDef::fields().read(coin, attributes, {"SCORING EVENT", &getItemName(), " COIN"});
    // A coin needs an animation and a value of 1 to kMaxCoinCount. Either check failing raises a
    // data error.
    if (coin.animation.empty() || coin.value <= 0) {
        raiseDataError("NEED ANIM AND POSITIVE VALUE FOR COINS IN SCORING EVENTS!");
    }
    if (coin.value > kMaxCoinCount) {
        raiseDataError("SCORING EVENT %s: COIN value %d IS OUTSIDE 1..%d", getItemName().c_str(), coin.value,
                       kMaxCoinCount);
    }
    m_typedItem->coins.push_back(coin);
    return true;
}

bool VelmarisScoringEventClassLoader::readStar(const engine::Params& attributes) {
    ScoringEventStarDef star;
    ScoringEventStarDef::fields().read(star, attributes, {"SCORING EVENT", &getItemName(), " STAR"});
    m_typedItem->stars.push_back(star);
    return true;
}

void CoinScaleClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandler("__root", "stack", &CoinScaleClassLoader::readStack, CoinScaleStackClass::fields());
}

void CoinScaleClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    CoinScaleClass& scale = *m_typedItem;
    std::string baseName;
    // The base class is read before this class's fields, and a missing base is an error.
    if (readBaseClass(attributes, baseName) == BaseClass::Missing) {
        raiseDataError("COIN SCALE CLASS %s CANNOT FIND BASE CLASS %s", getItemName().c_str(), baseName.c_str());
    }
    CoinScaleClass::fields().read(scale, attributes, {"COIN SCALE CLASS", &getItemName()});
    // "clearstacks" empties the stacks held after the fields are read, so the class's "stack"
    // elements start a fresh list.
    if (attributes.getBool("clearstacks", false)) {
        scale.stacks.clear();
    }
}

bool CoinScaleClassLoader::readStack(const engine::Params& attributes) {
    std::vector<CoinScaleStackClass>& stacks = m_typedItem->stacks;
    CoinScaleStackClass stack;
    if (!stacks.empty()) {
        // A new stack starts as a copy of the previous one, so attributes it leaves out keep the
        // previous values. The first stack starts from the defaults.
        stack = stacks.back();
    }
    // Every held stack has a compartment size of at least 1.
    int compartments = stack.capacity / stack.compartmentSize;
    const RecordOwner owner{"COIN SCALE CLASS", &getItemName(), " STACK"};
    CoinScaleStackClass::fields().read(stack, attributes, owner);
    compartments = readBoundedInt(attributes, "maxcompartments", compartments, 1, CoinScaleStackClass::kMaxCompartments,
                                  owner.describe());
    // Both factors are bounded, so the product fits; it is still worked out in 64 bits.
    stack.capacity = static_cast<int>(static_cast<long long>(compartments) * stack.compartmentSize);
    // A stack is rejected when its layout attach is empty, including one left empty by the
    // previous stack.
    if (stack.layoutAttach.empty()) {
        raiseDataError("NEED LAYOUT ATTACH FOR COIN SCALE STACK!");
    }
    stacks.push_back(stack);
    return true;
}

void GameTimerClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandler("__root", "segment", &GameTimerClassLoader::readSegment, GameTimerSegmentDef::fields());
}

void GameTimerClassLoader::resetSegmentCounter() {
    // Afterwards the next segment read takes 10 as its default again.
    g_segmentCounter.store(0.0f);
}

void GameTimerClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    GameTimerClass::fields().read(*m_typedItem, attributes, {"GAME TIMER CLASS", &getItemName()});
}

bool GameTimerClassLoader::readSegment(const engine::Params& attributes) {
    // Two loading threads may read timer classes at once; each segment takes its own step.
    const float counter = g_segmentCounter.fetch_add(10.0f) + 10.0f;
    GameTimerSegmentDef segment;
    GameTimerSegmentDef::fields().read(segment, attributes, {"GAME TIMER CLASS", &getItemName(), " SEGMENT"});
    // The angle is read in degrees and stored in radians, so the default of 10 degrees becomes
    // about 0.1745.
    segment.targetAngle = attributes.getFloat("rotationmark", counter) * kRadiansPerDegree;
    segment.timeFraction = attributes.getFloat("timealpha", counter);
    // An equal time fraction keeps the segment read first.
    m_typedItem->segments.insert(segment);
    return true;
}

void PathLengthMeterClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandler("__root", "tier", &PathLengthMeterClassLoader::readTier, PathLengthMeterTierDef::fields());
    table.addOpenHandler("tier", "level", &PathLengthMeterClassLoader::readLevel, PathLengthMeterLevelDef::fields());
}

void PathLengthMeterClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    PathLengthMeterClass& meter = *m_typedItem;
    PathLengthMeterClass::fields().read(meter, attributes, {"PATH LENGTH METER CLASS", &getItemName()});
    // The value is read as an int, so it is always a whole number. The default is the current
    // value truncated.
    meter.pointsPerOverflow =
        static_cast<float>(attributes.getInt("pointsperoverflow", static_cast<int>(meter.pointsPerOverflow)));
}

bool PathLengthMeterClassLoader::readTier(const engine::Params& attributes) {
    PathLengthMeterTierDef tier;
    PathLengthMeterTierDef::fields().read(tier, attributes, {"PATH LENGTH METER CLASS", &getItemName(), " TIER"});
    // Tiers keep the order they are written in.
    m_typedItem->tiers.push_back(tier);
    return true;
}

bool PathLengthMeterClassLoader::readLevel(const engine::Params& attributes) {
    PathLengthMeterLevelDef level;
    PathLengthMeterLevelDef::fields().read(level, attributes, {"PATH LENGTH METER CLASS", &getItemName(), " LEVEL"});
    // The grammar opens "level" only under "tier", so a tier is there.
    m_typedItem->tiers.back().levels.push_back(level);
    return true;
}
