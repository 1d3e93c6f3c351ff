// The element grammars of the board, cell, path and unlock-processor data classes.
#include "data/classes/BoardClassLoaders.h"

#include "data/PathId.h"
#include "data/PrintLog.h"
#include "engine/ErrorReport.h"
#include "engine/Params.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Bounds a count that repeats content, so no data value makes a loop run away.
constexpr int kMaxRepeat = 64;

// The place of a layout entry without "pos".
const engine::Vector2<int> kNoPlace{-500, -500};

// Every attribute of the element over what the record holds.
void mergeAttributes(engine::Params& params, const engine::Params& attributes) {
    // Params::set overwrites a key that is already present, so each attribute the element writes
    // replaces the inherited value, while keys it does not write keep theirs.
    for (const auto& [key, value] : attributes) {
        params.set(key, value);
    }
}

} // namespace

// The same "pot" tag means two things: inside "layout" it takes a "pos", inside "vspanclass" a
// "repeat", and each time PotClass's own attributes as well.
void GameboardClassLoader::registerTagHandlers(TagTable& table) {
    static const FieldTable poolAttributes{known("name class")};
    static const FieldTable potPropsAttributes{known("size")};
    static const FieldTable spanClassAttributes{known("name getfromspawningpool")};
    static const FieldTable spanAttributes{known("class pos")};
    static const FieldTable positionAttributes{known("pos")};
    static const FieldTable repeatAttributes{known("repeat")};
    static const FieldTable layoutPotAttributes{&PotClass::fields(), &positionAttributes};
    static const FieldTable spanPotAttributes{&PotClass::fields(), &repeatAttributes};
    table.addOpenHandler("__root", "cellspawningpool", &GameboardClassLoader::openSpawningPool, poolAttributes);
    table.addOpenHandler("__root", "pathidpool", &GameboardClassLoader::openPathIdPool, poolAttributes);
    table.addOpenHandler("__root", "potprops", &GameboardClassLoader::openPotProps, potPropsAttributes);
    table.addOpenHandler("layout", "vspanclass", &GameboardClassLoader::openSpanClass, spanClassAttributes);
    table.addOpenHandler("layout", "vspan", &GameboardClassLoader::openSpan, spanAttributes);
    table.addOpenHandler("layout", "pot", &GameboardClassLoader::openLayoutPot, layoutPotAttributes);
    table.addOpenHandler("vspanclass", "pot", &GameboardClassLoader::openSpanPot, spanPotAttributes);
    // "layout" has no handler of its own; declaring it a container under the root is what lets its
    // "vspan" and "pot" children reach their handlers.
    table.addContainers("__root", {"layout"});
    // The close handler files the span built by the open handlers, so a "vspanclass" must be
    // closed before another one opens.
    table.addCloseHandler("vspanclass", &GameboardClassLoader::closeSpanClass);
}

void GameboardClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    GameboardClass& board = *m_typedItem;
    const std::string baseName = attributes.getString("baseboard", "");
    if (!baseName.empty()) {
        // A miss is reported by the look-up; with reports silenced the board starts empty.
        if (const GameboardClass* const base = getDataClass<GameboardClass>(baseName, getTargetDataSet())) {
            // The whole base is copied, layout and pools included; the name is reset afterwards,
            // otherwise the board would carry the base's name.
            board = *base;
            board.name = getItemName();
        }
    }
    // Reads after the copy, so that the attributes this element writes override the inherited
    // ones.
    GameboardClass::fields().read(board, attributes, {"BOARD", &getItemName()});
    // Layouts and spans hold a few entries at least: room for four at once spares growing one by one.
    board.layout.reserve(4);
    // Resets the state that the "vspanclass" handlers share, so nothing left over from a previous
    // board carries into this one.
    m_currentSpan = nullptr;
    m_currentSpanName.clear();
    m_capturedPool.clear();
    m_getFromSpawningPool = false;
}

void GameboardClassLoader::checkSidePathId(const PotClass& pot) {
    // An empty side path id is allowed; a non-empty one must name each of the sides 0 to 5 at most
    // once.
    if (!pot.sidePotPathId.empty() && !PathId(pot.sidePotPathId).hasDistinctSides()) {
        raiseDataError("BOARD %s: sidepotpathid \"%s\" MUST HOLD THE SIDES 0 TO 5, EACH AT MOST ONCE",
                       getItemName().c_str(), pot.sidePotPathId.c_str());
    }
}

// A pool missing either its name or its class is ignored without an error; the same name given
// twice keeps the later class.
bool GameboardClassLoader::openSpawningPool(const engine::Params& attributes) {
    const std::string pool = attributes.getString("name", "");
    const std::string poolClass = attributes.getString("class", "");
    if (!pool.empty() && !poolClass.empty()) {
        m_typedItem->spawningPools[pool] = poolClass;
    }
    return true;
}

bool GameboardClassLoader::openPathIdPool(const engine::Params& attributes) {
    const std::string pool = attributes.getString("name", "");
    const std::string poolClass = attributes.getString("class", "");
    if (!pool.empty() && !poolClass.empty()) {
        m_typedItem->pathIdPools[pool] = poolClass;
    }
    return true;
}

bool GameboardClassLoader::openPotProps(const engine::Params& attributes) {
    // A missing "size" gives 75 by 34; each axis must lie in 1..kMaxPotSize.
    const engine::Vector2<int> size = attributes.getVector2i("size", {75, 34});
    constexpr int kMax = GameboardClass::kMaxPotSize;
    if (size.x < 1 || size.x > kMax || size.y < 1 || size.y > kMax) {
        raiseDataError("BOARD %s: POTPROPS size %d,%d IS OUTSIDE 1..%d EACH WAY", getItemName().c_str(), size.x, size.y,
                       kMax);
    }
    m_typedItem->potSize = size;
    return true;
}

// Places lie either side of 0 (odd columns below 0 are shifted like the others): what is bounded is how far the
// entries spread, so that the grid stays within kMaxPlaces each way. Without "pos" an entry keeps the default that
// lies nowhere, which the board refuses beside other entries once it knows the spans' lengths.
engine::Vector2<int> GameboardClassLoader::readPlace(const engine::Params& attributes, const char* entry) {
    // Without "pos" the entry keeps kNoPlace and skips every check below, so it never widens the
    // spread.
    const engine::Vector2<int> place = attributes.getVector2i("pos", kNoPlace);
    if (!attributes.has("pos")) {
        return place;
    }
    constexpr int kFar = GameboardClass::kFarthestPlace;
    if (place.x < -kFar || place.x > kFar || place.y < -kFar || place.y > kFar) {
        raiseDataError("BOARD %s: %s pos %d,%d IS OUTSIDE -%d..%d EACH WAY", getItemName().c_str(), entry, place.x,
                       place.y, kFar, kFar);
    }
    // The spread starts from the new place and takes in every entry already placed, while entries
    // at kNoPlace are left out; with earlier columns 0 and 3, a new x of -2 gives columns -2..3, a
    // difference of 5, which is refused once kMaxPlaces is 5 or less.
    int lowX = place.x, highX = place.x, lowY = place.y, highY = place.y;
    for (const auto& other : m_typedItem->layout) {
        if (other->position != kNoPlace) {
            lowX = std::min(lowX, other->position.x);
            highX = std::max(highX, other->position.x);
            lowY = std::min(lowY, other->position.y);
            highY = std::max(highY, other->position.y);
        }
    }
    constexpr int kMax = GameboardClass::kMaxPlaces;
    // The difference is one less than the number of places, so the test refuses a spread of more
    // than kMaxPlaces places.
    if (highX - lowX >= kMax || highY - lowY >= kMax) {
        raiseDataError("BOARD %s: %s pos %d,%d SPREADS THE LAYOUT OVER COLUMNS %d..%d AND ROWS %d..%d, MORE THAN %d "
                       "PLACES ONE WAY",
                       getItemName().c_str(), entry, place.x, place.y, lowX, highX, lowY, highY, kMax);
    }
    return place;
}

// Opens a new span class that the following pots fill; the captured pool is cleared so that a pool
// from an earlier span cannot reach this one.
bool GameboardClassLoader::openSpanClass(const engine::Params& attributes) {
    m_capturedPool.clear();
    m_currentSpan = new VSpanClass();
    m_currentSpan->pots.reserve(4);
    m_currentSpanName = attributes.getString("name", "");
    m_getFromSpawningPool = attributes.getBool("getfromspawningpool", false);
    return true;
}

bool GameboardClassLoader::openSpanPot(const engine::Params& attributes) {
    const int repeat = attributes.getInt("repeat", 1);
    // Counts outside 0..kMaxRepeat are refused; the raw text goes into the message so that the
    // reader shows the value as it was written.
    if (repeat < 0 || repeat > kMaxRepeat) {
        // As written: a count beyond the int range reads as the range's end.
        raiseDataError("POT REPEAT %s IN BOARD %s IS OUTSIDE 0 TO %d", attributes.getString("repeat", "").c_str(),
                       getItemName().c_str(), kMaxRepeat);
    }
    PotClass pot;
    pot.read(attributes);
    // The pot is checked even when repeat is 0, so a bad side path id is reported although the pot
    // adds nothing.
    checkSidePathId(pot);
    // The pool is captured only when the span asks for it; if several pots name a pool, the last
    // one wins.
    if (m_getFromSpawningPool && !pot.spawningPool.empty()) {
        m_capturedPool = pot.spawningPool;
    }
    if (repeat > 0) {
        std::vector<PotClass>& pots = m_currentSpan->pots;
        // For repeat 3, two copies are inserted and the original is then moved in, which makes 3
        // pots in all; repeat 0 adds none.
        pots.insert(pots.end(), static_cast<size_t>(repeat - 1), pot);
        pots.push_back(std::move(pot));
    }
    return true;
}

// The plain pots of a span below a spawning pot take their first cells from its pool.
bool GameboardClassLoader::closeSpanClass() {
    // Only pots still at their defaults, with no pool of their own, cell class "normal" and source
    // "__default", take the captured pool, so a pot with its own source keeps it.
    if (!m_capturedPool.empty()) {
        for (PotClass& pot : m_currentSpan->pots) {
            if (pot.spawningPool.empty() && pot.initialCellClass == "normal" && pot.sourcePool == "__default") {
                pot.sourcePool = m_capturedPool;
            }
        }
    }
    // A span class with the same name as an earlier one replaces it in the map, and an unnamed one
    // is filed under the empty name.
    m_typedItem->spanClasses[m_currentSpanName] = m_currentSpan;
    m_currentSpan = nullptr;
    m_currentSpanName.clear();
    return true;
}

// The class name is only stored at this point; the entry keeps a pointer back to its board.
bool GameboardClassLoader::openSpan(const engine::Params& attributes) {
    engine::Ref<VSpanInstance> span(new VSpanInstance());
    span->className = attributes.getString("class", "");
    span->board = m_typedItem;
    span->position = readPlace(attributes, "VSPAN");
    m_typedItem->layout.push_back(span);
    return true;
}

// A lone pot goes into the layout as an entry marked single, reading its pot from the same
// attributes that gave its place.
bool GameboardClassLoader::openLayoutPot(const engine::Params& attributes) {
    engine::Ref<VSpanInstance> entry(new VSpanInstance());
    entry->position = readPlace(attributes, "POT");
    entry->pot.read(attributes);
    checkSidePathId(entry->pot);
    entry->single = true;
    m_typedItem->layout.push_back(entry);
    return true;
}

void PathClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    std::string baseName;
    // The base has to be resolved first, so that the params merged next land on top of the
    // inherited ones.
    if (readBaseClass(attributes, baseName) == BaseClass::Missing) {
        raiseDataError("PATH CLASS %s CANNOT FIND BASE CLASS %s", getItemName().c_str(), baseName.c_str());
    }
    PathClass& path = *m_typedItem;
    // Every attribute of the element is kept in params, including those the field table does not
    // know, so that code reading the params later can find them.
    mergeAttributes(path.params, attributes);
    PathClass::fields().read(path, attributes, {"PATH CLASS", &getItemName()});
}

void PathImageClassLoader::registerTagHandlers(TagTable& table) {
    static const FieldTable endpointAttributes{known("direction image fx")};
    static const FieldTable connectionAttributes{known("direction image")};
    table.addOpenHandler("__root", "endpoint", &PathImageClassLoader::openEndpoint, endpointAttributes);
    table.addOpenHandler("__root", "connection", &PathImageClassLoader::openConnection, connectionAttributes);
}

void PathImageClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    std::string baseName;
    if (readBaseClass(attributes, baseName) == BaseClass::Missing) {
        raiseDataError("PATHIMAGECLASS %s CANNOT FIND BASE CLASS %s", getItemName().c_str(), baseName.c_str());
    }
    PathImageClass& image = *m_typedItem;
    mergeAttributes(image.params, attributes);
    PathImageClass::fields().read(image, attributes, {"PATHIMAGECLASS", &getItemName()});
    // Cut towards zero; the float reader already keeps the value finite and within +-FLT_MAX.
    const float rank = image.params.getFloat("energizerank", 0.0f);
    // Values at or above 2147483648 (INT_MAX as a float) are clamped before the cast, since
    // casting a float that int cannot hold is undefined; 3.9 gives 3, -3.9 gives -3 and 1e10 gives
    // INT_MAX.
    image.energizeRank = rank >= static_cast<float>(INT_MAX)   ? INT_MAX
                         : rank <= static_cast<float>(INT_MIN) ? INT_MIN
                                                               : static_cast<int>(rank);
}

bool PathImageClassLoader::openEndpoint(const engine::Params& attributes) {
    // A missing "direction" means index 0.
    const Direction side = Direction::fromIndex(attributes.getInt("direction", 0));
    const std::string image = attributes.getString("image", "");
    // An endpoint with no image changes nothing; one with an image also sets the fx, which is
    // empty when not given, so it clears any inherited fx for that side.
    if (!image.empty()) {
        m_typedItem->endpointImages[side] = image;
        m_typedItem->endpointFx[side] = attributes.getString("fx", "");
    }
    return true;
}

// As with endpoints, an entry with no image leaves the side's inherited image in place.
bool PathImageClassLoader::openConnection(const engine::Params& attributes) {
    const std::string image = attributes.getString("image", "");
    if (!image.empty()) {
        m_typedItem->connectionImages[Direction::fromIndex(attributes.getInt("direction", 0))] = image;
    }
    return true;
}

void UnlockProcessorClassLoader::registerTagHandlers(TagTable& table) {
    using Loader = UnlockProcessorClassLoader;
    static const FieldTable inheritedAttributes{known("clearinherited")};
    static const FieldTable emoteAttributes{known("midasevent gamestats")};
    static const FieldTable reqAttributes{known("pathtag num")};
    static const FieldTable tagEventAttributes{known("tags points splat")};
    static const FieldTable popSoundAttributes{known("length cellsoundevent")};
    static const FieldTable bonusAttributes{known("heads points")};
    table.addOpenHandler("__root", "sparkles", &Loader::openSparkles, inheritedAttributes);
    table.addOpenHandler("sparkles", "sparkle", &Loader::openSparkle, UnlockProcessorClass::SparkleDesc::fields());
    table.addOpenHandler("__root", "midascomboemotes", &Loader::openComboEmotes, inheritedAttributes);
    table.addOpenHandler("midascomboemotes", "comboemote", &Loader::openComboEmote, emoteAttributes);
    table.addOpenHandler("comboemote", "trigger", &Loader::openTrigger, noAttributes());
    table.addOpenHandler("trigger", "req", &Loader::openReq, reqAttributes);
    table.addOpenHandler("__root", "tageventmap", &Loader::openTagEventMap, noAttributes());
    table.addOpenHandler("tageventmap", "tagevent", &Loader::openTagEvent, tagEventAttributes);
    table.addOpenHandler("lengthpopsoundmap", "item", &Loader::openPopSound, popSoundAttributes);
    table.addOpenHandler("endpointbonuses", "endpointbonus", &Loader::openEndpointBonus, bonusAttributes);
    // Both containers are declared under the root with no handlers of their own, so that their
    // "endpointbonus" and "item" children can be reached.
    table.addContainers("__root", {"endpointbonuses", "lengthpopsoundmap"});
    table.addCloseHandler("trigger", &UnlockProcessorClassLoader::closeTrigger);
}

void UnlockProcessorClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    // Clears any requirements still pending from an earlier item.
    m_pendingTrigger.clear();
    std::string baseName;
    if (readBaseClass(attributes, baseName) == BaseClass::Missing) {
        raiseDataError("UNLOCK PROCESSOR CLASS %s CANNOT FIND BASE CLASS %s", getItemName().c_str(), baseName.c_str());
    }
    UnlockProcessorClass& unlock = *m_typedItem;
    UnlockProcessorClass::fields().read(unlock, attributes, {"UNLOCK PROCESSOR CLASS", &getItemName()});
    // "clearstats" defaults to true, which makes "pathgamestats" replace the inherited stats;
    // false adds the listed stats to them.
    const bool clearStats = attributes.getBool("clearstats", true);
    readListAttribute(unlock.pathGameStats, attributes, "pathgamestats", clearStats, true);
    // A base's bonuses are never inherited: only this element's "endpointbonus" children lengthen it.
    unlock.endpointBonuses = {0, 0};
}

bool UnlockProcessorClassLoader::openSparkles(const engine::Params& attributes) {
    // By default "sparkles" drops the inherited sparkles and their total; clearinherited="false"
    // keeps them, and the new weights add onto the inherited total.
    if (attributes.getBool("clearinherited", true)) {
        m_typedItem->sparkles.clear();
        m_typedItem->sparkleTotalWeight = 0.0f;
    }
    return true;
}

bool UnlockProcessorClassLoader::openSparkle(const engine::Params& attributes) {
    const float weight = attributes.getFloat("weight", 1.0f);
    engine::Ref<UnlockProcessorClass::SparkleDesc> sparkle(new UnlockProcessorClass::SparkleDesc());
    // The fields are read before the weight check, so a faulty sparkle field is still reported for
    // a sparkle that is then dropped.
    UnlockProcessorClass::SparkleDesc::fields().read(*sparkle, attributes,
                                                     {"UNLOCK PROCESSOR CLASS", &getItemName(), " SPARKLE"});
    // isfinite turns away NaN and infinity, which would otherwise spoil every running total after
    // them.
    if (!std::isfinite(weight) || weight <= 0.0f) {
        printLog("Unlock processor %s: dropped a sparkle whose weight %g is not above 0\n", getItemName().c_str(),
                 static_cast<double>(weight));
        return true;
    }
    UnlockProcessorClass& unlock = *m_typedItem;
    unlock.sparkleTotalWeight += weight;
    // Stores the running total: weights 1 and 2 give totals 1 and 3.
    unlock.sparkles.push_back({sparkle, unlock.sparkleTotalWeight});
    return true;
}

bool UnlockProcessorClassLoader::openComboEmotes(const engine::Params& attributes) {
    if (attributes.getBool("clearinherited", true)) {
        m_typedItem->comboEmotes.clear();
    }
    return true;
}

bool UnlockProcessorClassLoader::openComboEmote(const engine::Params& attributes) {
    UnlockProcessorClass::ComboEmote emote;
    emote.midasEvent = attributes.getString("midasevent", "");
    if (emote.midasEvent.empty()) {
        raiseDataError("COMBO EMOTE NEEDS A \"midasevent\" PROPERTY!");
    }
    // The "gamestats" list may be empty; only the event name is required.
    splitList(true, emote.gameStats, attributes.getString("gamestats", ""));
    m_typedItem->comboEmotes.push_back(std::move(emote));
    return true;
}

bool UnlockProcessorClassLoader::openTrigger(const engine::Params&) {
    m_pendingTrigger.clear();
    return true;
}

// A requirement with no tag or a count below 1 is skipped; a tag given twice keeps its later
// count.
bool UnlockProcessorClassLoader::openReq(const engine::Params& attributes) {
    const std::string tag = attributes.getString("pathtag", "");
    const int count = attributes.getInt("num", 0);
    if (!tag.empty() && count > 0) {
        m_pendingTrigger[tag] = count;
    }
    return true;
}

bool UnlockProcessorClassLoader::closeTrigger() {
    // A trigger with no valid requirement is dropped, and a filled one is attached to the most
    // recent combo emote.
    if (!m_pendingTrigger.empty() && !m_typedItem->comboEmotes.empty()) {
        m_typedItem->comboEmotes.back().triggers.push_back(m_pendingTrigger);
    }
    m_pendingTrigger.clear();
    return true;
}

// Unlike sparkles and emotes, the tag events are always cleared, whatever the attributes say.
bool UnlockProcessorClassLoader::openTagEventMap(const engine::Params&) {
    m_typedItem->tagEvents.clear();
    return true;
}

bool UnlockProcessorClassLoader::openTagEvent(const engine::Params& attributes) {
    UnlockProcessorClass::TagEvent event;
    event.points = attributes.getInt("points", 0);
    event.splat = attributes.getString("splat", "");
    splitList(true, event.tags, attributes.getString("tags", ""));
    if (event.tags.empty() || event.splat.empty()) {
        raiseDataError("TAG EVENT WITHOUT TRIGGER TAGS OR A SPLAT!");
    }
    m_typedItem->tagEvents.push_back(std::move(event));
    return true;
}

bool UnlockProcessorClassLoader::openPopSound(const engine::Params& attributes) {
    // The key is the path length, 0 when "length" is missing, and the sound defaults to "pop"; a
    // length given twice keeps its later sound.
    m_typedItem->lengthPopSounds[attributes.getInt("length", 0)] = attributes.getString("cellsoundevent", "pop");
    return true;
}

bool UnlockProcessorClassLoader::openEndpointBonus(const engine::Params& attributes) {
    const int heads = attributes.getInt("heads", 0);
    const int points = attributes.getInt("points", 0);
    if (heads < 1 || points < 1) {
        raiseDataError("ENPODINT BONUS NEEDS POSITIVE \"heads\" AND \"points\" properties\n");
    }
    if (heads > kMaxRepeat) {
        raiseDataError("ENDPOINT BONUS HEADS %d IN UNLOCK PROCESSOR %s IS MORE THAN %d", heads, getItemName().c_str(),
                       kMaxRepeat);
    }
    std::vector<int>& bonuses = m_typedItem->endpointBonuses;
    // Growing the vector fills every new slot with this bonus's points: from {0, 0}, heads 3 with
    // points 50 gives {0, 0, 50, 50}, and a later heads 2 with points 20 gives {0, 0, 20, 50}. The
    // order of the children therefore decides what the gaps hold.
    if (bonuses.size() < static_cast<size_t>(heads) + 1) {
        bonuses.resize(static_cast<size_t>(heads) + 1, points);
    }
    bonuses[static_cast<size_t>(heads)] = points;
    return true;
}
