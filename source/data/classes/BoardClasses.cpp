// The tables of the board's records, board placement and the unlock processor's look-ups.
#include "data/classes/BoardClasses.h"

#include "data/RecordTable.h"

#include <algorithm>
#include <iterator>

namespace {
// The longest a processor may wait for further paths before its network locks.
constexpr float kMaxGraceTime = 600.0f;

// Writes each name-to-value pair of the map as one field inside a group called name, with keys
// quoted and in the map's sorted key order; an empty map still writes an empty group.
void writeNames(FieldWriter& out, const char* name, const std::map<std::string, std::string>& names) {
    out.beginGroup(name);
    for (const auto& [key, value] : names) {
        out.field(FieldWriter::quote(key).c_str(), value);
    }
    out.endGroup();
}

// Like writeNames, but each field is named by the side's index written as a decimal number, so the
// sides come out in the map's Direction order.
void writeSides(FieldWriter& out, const char* name, const std::map<Direction, std::string>& sides) {
    out.beginGroup(name);
    for (const auto& [side, value] : sides) {
        out.field(std::to_string(side.index()).c_str(), value);
    }
    out.endGroup();
}

// The spawning and path-id pools share writeNames; these wrappers take the writer and the whole
// board, the shape each custom<> entry of the board's table is given.
void writeSpawningPools(FieldWriter& out, const GameboardClass& board) {
    writeNames(out, "spawningPools", board.spawningPools);
}

void writePathIdPools(FieldWriter& out, const GameboardClass& board) {
    writeNames(out, "pathIdPools", board.pathIdPools);
}

// Entries are written in layout order, the same order readGrid uses for overlaps. A single pot
// writes its position and all its pot fields, a span only its position and class name, since the
// span's pots go out once under spanClasses.
void writeLayout(FieldWriter& out, const GameboardClass& board) {
    out.beginGroup("layout");
    for (const auto& entry : board.layout) {
        out.beginGroup(entry->single ? "pot" : "vspan");
        out.field("position", entry->position);
        if (entry->single) {
            PotClass::fields().write(out, entry->pot);
        } else {
            out.field("className", entry->className);
        }
        out.endGroup();
    }
    out.endGroup();
}

void writeSpanClasses(FieldWriter& out, const GameboardClass& board) {
    out.beginGroup("spanClasses");
    for (const auto& [spanName, span] : board.spanClasses) {
        // Span names are quoted as group names, just as pool keys are quoted as field names.
        out.beginGroup(FieldWriter::quote(spanName));
        for (const PotClass& pot : span->pots) {
            out.beginGroup("pot");
            PotClass::fields().write(out, pot);
            out.endGroup();
        }
        out.endGroup();
    }
    out.endGroup();
}

void writeImageSides(FieldWriter& out, const PathImageClass& image) {
    writeSides(out, "endpointFx", image.endpointFx);
    writeSides(out, "endpointImages", image.endpointImages);
    writeSides(out, "connectionImages", image.connectionImages);
}

void writeSparkles(FieldWriter& out, const UnlockProcessorClass& unlock) {
    out.beginGroup("sparkles");
    // Each sparkle's running weight comes first, then its description's own fields from the
    // SparkleDesc table.
    for (const auto& [sparkle, cumulativeWeight] : unlock.sparkles) {
        out.beginGroup("sparkle");
        out.field("cumulativeWeight", cumulativeWeight);
        UnlockProcessorClass::SparkleDesc::fields().write(out, *sparkle);
        out.endGroup();
    }
    out.endGroup();
}

// Writes the combo emotes with each trigger's tag counts, then the tag events, then the pop sounds
// keyed by length, and last the endpoint bonuses as one text field.
void writeUnlockParts(FieldWriter& out, const UnlockProcessorClass& unlock) {
    out.beginGroup("comboEmotes");
    for (const UnlockProcessorClass::ComboEmote& emote : unlock.comboEmotes) {
        out.beginGroup("emote");
        out.field("gameStats", emote.gameStats);
        out.field("midasEvent", emote.midasEvent);
        for (const UnlockProcessorClass::Trigger& trigger : emote.triggers) {
            out.beginGroup("trigger");
            for (const auto& [tag, count] : trigger) {
                out.field(FieldWriter::quote(tag).c_str(), count);
            }
            out.endGroup();
        }
        out.endGroup();
    }
    out.endGroup();
    out.beginGroup("tagEvents");
    for (const UnlockProcessorClass::TagEvent& event : unlock.tagEvents) {
        out.beginGroup("event");
        out.field("tags", event.tags);
        out.field("splat", event.splat);
        out.field("points", event.points);
        out.endGroup();
    }
    out.endGroup();
    out.beginGroup("lengthPopSounds");
    for (const auto& [length, sound] : unlock.lengthPopSounds) {
        out.field(std::to_string(length).c_str(), sound);
    }
    out.endGroup();
    // The bonuses join into one comma-separated list, e.g. {0, 2, 5} gives "0, 2, 5"; an empty
    // vector gives an empty string.
    std::string bonuses;
    for (const int bonus : unlock.endpointBonuses) {
        bonuses += (bonuses.empty() ? "" : ", ") + std::to_string(bonus);
    }
    out.field("endpointBonuses", bonuses);
}

} // namespace

const RecordTable<PotClass>& PotClass::fields() {
    using R = PotClass;
    // The table is a function-local static, built once on the first call and shared by every pot's
    // initialise, read and write.
    static const RecordTable<R> table{
        field<&R::sourcePool>("sourcepoolid", "sourcePool", "__default"),
        field<&R::initialCellClass>("initialcellclass", "initialCellClass", "normal"),
        field<&R::initialPathClass>("initialpathclass", "initialPathClass", "normal"),
        field<&R::initialPathId>("initialpathid", "initialPathId", "default"),
        field<&R::spawningPool>("spawningpoolid", "spawningPool"),
        // A side pot also when it names one.
        field<&R::sidePotPathId>("sidepotpathid", "sidePotPathId"),
        field<&R::sidePot>("sidepot", "sidePot"),
        field<&R::overlayImage>("overlayimg", "overlayImage"),
        field<&R::stayEmpty>("stayempty", "stayEmpty"),
        field<&R::solid>("solid", "solid"),
        field<&R::tooltipDelay>("tooltipdelay", "tooltipDelay"),
        field<&R::tooltip>("tooltip", "tooltip"),
        // None for a pot that stays empty, a side pot or a solid one.
        field<&R::spawnTags>("spawntags", "spawnTags", "__default").replaces(),
    };
    return table;
}

void PotClass::read(const engine::Params& attributes) {
    fields().read(*this, attributes, {"POT"});
    // Naming a side pot path id makes the pot a side pot even when "sidepot" is false or absent.
    sidePot = sidePot || !sidePotPathId.empty();
    // This runs after the table has read the attributes, so it also drops the "__default" spawn
    // tag for these kinds.
    if (stayEmpty || sidePot || solid) {
        spawnTags.clear();
    }
}

PotClass::Kind PotClass::getKind() const {
    // The order of the tests decides the kind: sidePot wins over stayEmpty, and solid is not
    // tested, so a solid pot that doesn't stay empty is Normal. A stay-empty pot with an overlay
    // image or a spawning pool is Dead, and with neither it is a Hole.
    if (sidePot) {
        return Kind::Side;
    }
    if (!stayEmpty) {
        return Kind::Normal;
    }
    return overlayImage.empty() && spawningPool.empty() ? Kind::Hole : Kind::Dead;
}

BoardGrid GameboardClass::readGrid() const {
    BoardGrid grid;
    // An empty layout keeps the default bounds, high -1 under low 0, so columns() and rows() are
    // both 0.
    if (layout.empty()) {
        return grid;
    }
    // Starting each low bound at the farthest place and each high bound at its negative lets the
    // first entry set all four bounds.
    grid.lowColumn = grid.lowRow = kFarthestPlace;
    grid.highColumn = grid.highRow = -kFarthestPlace;
    // Which entry of grid.pots holds each place.
    std::map<std::pair<int, int>, size_t> taken;
    const auto place = [&](const PotClass& pot, int column, int row) {
        // A hole leaves the place, and any pot already there, untouched.
        if (pot.getKind() == PotClass::Kind::Hole) {
            return;
        }
        // A new place maps to the index its pot is about to take at the end of grid.pots.
        const auto [at, fresh] = taken.try_emplace({column, row}, grid.pots.size());
        // A place already taken loses its old pot: that entry is erased, every later index drops
        // by one, and the place points at the end, where the new pot is pushed. E.g. A at (0,0) is
        // index 0 and B at (1,0) is index 1; then C at (0,0) removes A, B becomes 0 and C is 1.
        if (!fresh) {
            grid.pots.erase(grid.pots.begin() + static_cast<std::ptrdiff_t>(at->second));
            for (auto& [where, index] : taken) {
                index -= index > at->second ? 1 : 0;
            }
            at->second = grid.pots.size();
        }
        grid.pots.push_back({column, row, &pot});
    };
    for (const auto& entry : layout) {
        // Single entries skip the lookup; a span whose class name isn't in spanClasses gets a null
        // class and a count of 0.
        const auto span = entry->single ? spanClasses.end() : spanClasses.find(entry->className);
        const VSpanClass* const spanClass = span == spanClasses.end() ? nullptr : span->second.get();
        const int64_t count = entry->single ? 1 : spanClass ? static_cast<int64_t>(spanClass->pots.size()) : 0;
        // Columns take only the entry's x, while rows run from y to y + count - 1. So a span of 3
        // pots at (2, 4) covers rows 4 to 6, and a span with no pots lowers lowRow to 4 but raises
        // highRow only to 3.
        grid.lowColumn = std::min<int64_t>(grid.lowColumn, entry->position.x);
        grid.highColumn = std::max<int64_t>(grid.highColumn, entry->position.x);
        grid.lowRow = std::min<int64_t>(grid.lowRow, entry->position.y);
        grid.highRow = std::max<int64_t>(grid.highRow, entry->position.y + count - 1);
        if (entry->single) {
            place(entry->pot, entry->position.x, entry->position.y);
        } else if (spanClass) {
            // The span's pots fill consecutive rows downward in one column, in the span class's
            // order.
            int row = entry->position.y;
            for (const PotClass& pot : spanClass->pots) {
                place(pot, entry->position.x, row++);
            }
        }
    }
    return grid;
}

const RecordTable<GameboardClass>& GameboardClass::fields() {
    using R = GameboardClass;
    static const RecordTable<R> table{
        // From the "potprops" element.
        listed<&R::potSize>("potSize"),
        custom<&writeSpawningPools>(),
        custom<&writePathIdPools>(),
        custom<&writeLayout>(),
        custom<&writeSpanClasses>(),
        field<&R::offset>("offset", "offset"),
        // The board whose record this one starts as a copy of.
        known("baseboard"),
    };
    return table;
}

const RecordTable<PathClass>& PathClass::fields() {
    using R = PathClass;
    static const RecordTable<R> table{
        field<&R::type>("type", "type"),
        field<&R::pathImageClass>("pathimageclass", "pathImageClass"),
        // Every attribute of the element over the base's.
        listed<&R::params>("params"),
        field<&R::constEnergizeRank>("constenergizerank", "constEnergizeRank"),
        known("baseclass"),
        // Read by the game from the kept attributes.
        known("energizingpathimageclass"),
    };
    return table;
}

const RecordTable<PathImageClass>& PathImageClass::fields() {
    using R = PathImageClass;
    static const RecordTable<R> table{
        field<&R::overlayPriority>("overlaypriority", "overlayPriority"),
        field<&R::energizeColour>("energizecolour", "energizeColour"),
        // Every attribute of the element over the base's, and the images and effects by side.
        listed<&R::params>("params"),
        custom<&writeImageSides>(),
        field<&R::compatibleWith>("compatiblewith", "compatibleWith"),
        field<&R::popFx>("popfx", "popFx"),
        field<&R::clashFx>("clashfx", "clashFx"),
        // Read as a number and cut towards zero.
        field<&R::energizeRank>("energizerank", "energizeRank").readByCode(),
        known("baseclass"),
    };
    return table;
}

bool PathImageClass::isCompatibleWith(const PathImageClass& other) const {
    // Compatibility holds when either side lists the other's name, so it is symmetric; a class is
    // always compatible with itself, even when it lists nothing.
    return this == &other || compatibleWith.count(other.name) != 0 || other.compatibleWith.count(name) != 0;
}

int UnlockProcessorClass::getEndpointBonus(int heads) const {
    // An empty table gives 0 for any count.
    if (endpointBonuses.empty()) {
        return 0;
    }
    const int last = static_cast<int>(endpointBonuses.size()) - 1;
    // The index is heads + 1 clamped to the table. With {0, 0, 10, 20}, 0 heads gives entry 1 (0),
    // 2 heads give entry 3 (20), 5 heads also give 20, and any count below -1 gives entry 0.
    const int index = std::clamp(heads + 1, 0, last);
    return endpointBonuses[static_cast<size_t>(index)];
}

std::string UnlockProcessorClass::getPopSound(int length) const {
    if (lengthPopSounds.empty()) {
        return "pop";
    }
    // upper_bound finds the first length above the path's, so the entry before it is the greatest
    // length not above. With {3: "a", 6: "b"}, 5 gives "a" and 9 gives "b". A length of 2 finds
    // begin and falls back to the smallest, "a"; the map isn't empty here, so begin is a real
    // entry.
    auto above = lengthPopSounds.upper_bound(length);
    return above == lengthPopSounds.begin() ? above->second : std::prev(above)->second;
}

const RecordTable<UnlockProcessorClass::SparkleDesc>& UnlockProcessorClass::SparkleDesc::fields() {
    using R = UnlockProcessorClass::SparkleDesc;
    static const RecordTable<R> table{
        field<&R::img>("img", "img"),
        field<&R::fx>("fx", "fx"),
        field<&R::delay>("delay", "delay", 0.0f, 0.3f).listedAsPair(),
        field<&R::speed>("speed", "speed", 100.0f, 100.0f).listedAsPair(),
        field<&R::accel>("accel", "accel").listedAsPair(),
        field<&R::accelDelay>("acceldelay", "accelDelay").listedAsPair(),
        field<&R::maxSpeed>("maxspeed", "maxSpeed", 100.0f, 100.0f).follows("speed").listedAsPair(),
        field<&R::fireSound>("firesound", "fireSound"),
        // Not above 0 drops the sparkle.
        known("weight"),
    };
    return table;
}

const RecordTable<UnlockProcessorClass>& UnlockProcessorClass::fields() {
    using R = UnlockProcessorClass;
    static const RecordTable<R> table{
        // Below 0 would collect for good and the board would never settle.
        field<&R::loopCompleteGraceTime>("loopcompletegracetime", "loopCompleteGraceTime", 0.5f)
            .bounds(0.0f, kMaxGraceTime),
        custom<&writeSparkles>(),
        listed<&R::sparkleTotalWeight>("sparkleTotalWeight"),
        field<&R::preRewardDelay>("prerewarddelay", "preRewardDelay", 5.0f),
        // Added to the base's.
        field<&R::previewSounds>("previewsounds", "previewSounds"),
        field<&R::pathLockedInSounds>("pathlockedinsounds", "pathLockedInSounds"),
        field<&R::rewardSounds>("rewardsounds", "rewardSounds"),
        // Replaces the base's unless "clearstats" is false.
        field<&R::pathGameStats>("pathgamestats", "pathGameStats").readByCode(),
        known("clearstats"),
        field<&R::rewardDelayRange>("rewarddelayrange", "rewardDelayRange", 0.5f, 0.9f).listedAsPair(),
        field<&R::endpointBonus>("endpointbonus", "endpointBonus"),
        field<&R::tallySplat>("tallysplat", "tallySplat"),
        field<&R::betaNotifyTag>("betanotifytag", "betaNotifyTag"),
        field<&R::pathEndScoreEvent>("pathendscoreevent", "pathEndScoreEvent"),
        custom<&writeUnlockParts>(),
        known("baseclass"),
    };
    return table;
}

void countNames(std::map<std::string, int>& counts, const std::set<std::string>& names) {
    // Each name in a set adds 1 once, since a set holds no duplicates; calling this for several
    // sets counts how many of them name each tag.
    for (const std::string& name : names) {
        ++counts[name];
    }
}

bool checkNamedLimits(const std::map<std::string, int>& counts, const UnlockProcessorClass::Trigger& trigger) {
    // Works on a copy so the trigger stays unchanged; each counted tag the trigger names is
    // checked against its number and then removed.
    UnlockProcessorClass::Trigger left = trigger;
    for (const auto& [tag, count] : counts) {
        const auto wanted = left.find(tag);
        // A counted tag the trigger doesn't name needs 0 and so always passes.
        if (count < (wanted == left.end() ? 0 : wanted->second)) {
            return false;
        }
        if (wanted != left.end()) {
            left.erase(wanted);
        }
    }
    // Whatever is left is a tag the trigger names but that was never counted, so the trigger holds
    // only when nothing is left. E.g. counts {a: 2, b: 1} with trigger {a: 2, c: 1} leave c and
    // fail, and this holds even when that tag's number is 0.
    return left.empty();
}
