// The tables of the cell class's records and the class's look-ups.
#include "data/classes/CellClass.h"

#include "data/RecordTable.h"

namespace {

// Writes the list as one group: its total weight, then one group per item in the order added,
// keyed by the quoted item name, with the item's running total and every attribute of its element.
// For example, items of weight 2 and 3 are written with cumulative weights 2 and 5, and a total of
// 5.
void writeItems(FieldWriter& out, const char* name, const WeightedItemList& list) {
    out.beginGroup(name);
    out.field("totalWeight", list.totalWeight);
    for (const auto& [item, cumulativeWeight] : list.items) {
        out.beginGroup("item " + FieldWriter::quote(item.name));
        out.field("cumulativeWeight", cumulativeWeight);
        out.field("attributes", item.attributes);
        out.endGroup();
    }
    out.endGroup();
}

} // namespace

// Each pair stores the total after its own weight is added, so the totals rise in the order added.
// For example, add(a, 2) then add(b, 3) gives (a, 2), (b, 5) and a total of 5.
// CellClassLoader::addRandomItem passes only finite weights above 0, so the totals strictly rise.
void WeightedItemList::add(CellWeightedItem item, float weight) {
    // Lists hold a few items: room for four at once spares the steps of growing one by one.
    if (items.empty()) {
        items.reserve(4);
    }
    // The total is raised before the item is stored, so the pair's value includes the item's own
    // weight.
    totalWeight += weight;
    items.emplace_back(std::move(item), totalWeight);
}

// The pointer points into a std::map node. It stays valid until that entry is erased or the class
// is destroyed.
const std::list<engine::Ref<CellSoundEvent>>* CellClass::findSounds(const std::string& name) const {
    const auto found = soundTable.find(name);
    return found == soundTable.end() ? nullptr : &found->second;
}

// The colour must match the key exactly. The empty colour is a key of its own, which
// CellClassLoader::onEnergizeParms stores like any other.
const CellEffectEntry* CellClass::findEnergizeEntry(const std::string& colour) const {
    const auto found = energizeMap.find(colour);
    return found == energizeMap.end() ? nullptr : &found->second;
}

namespace {

void writeEntryItems(FieldWriter& out, const CellEffectEntry& entry) {
    writeItems(out, "randomItems", entry.randomItems);
}

void writeRandomItems(FieldWriter& out, const CellClass& cell) {
    writeItems(out, "randomItems", cell.randomItems);
}

// Each layer is written as a group "layer <quoted name>", in the order of the layer vector.
void writeCellLayers(FieldWriter& out, const CellClass& cell) {
    writeLayers(out, cell.layers);
}

// Each sound gets its own group keyed by its event or loop name, so a name with several sounds
// repeats. Names come in the map's sorted order. storeSound clears the list before adding, so a
// list filled by the loader holds one sound.
void writeSoundTable(FieldWriter& out, const CellClass& cell) {
    out.beginGroup("soundTable");
    for (const auto& [event, sounds] : cell.soundTable) {
        for (const auto& sound : sounds) {
            out.beginGroup(FieldWriter::quote(event));
            CellSoundEvent::fields().write(out, *sound);
            out.endGroup();
        }
    }
    out.endGroup();
}

} // namespace

// The entry's random items have no attribute of their own, so a custom writer dumps them.
// "attributes" keeps the raw attributes of the energizeparms element.
const RecordTable<CellEffectEntry>& CellEffectEntry::fields() {
    using R = CellEffectEntry;
    static const RecordTable<R> table{
        field<&R::explodeFx>("explodefx", "explodeFx"),
        field<&R::reward>("reward", "reward"),
        field<&R::extraReward>("extrareward", "extraReward").follows("reward"),
        field<&R::switchToOnPop>("switchtoonpop", "switchToOnPop"),
        custom<&writeEntryItems>(),
        listed<&R::attributes>("attributes"),
    };
    return table;
}

// The pitch defaults to the range 1 to 1 and the volume to 1. "sound" is not read from this table:
// storeSound sets it from "playsound" for an event or "sound" for a loop.
const RecordTable<CellSoundEvent>& CellSoundEvent::fields() {
    using R = CellSoundEvent;
    static const RecordTable<R> table{
        field<&R::pitch>("pitch", "pitch", 1.0f, 1.0f),
        field<&R::volume>("volume", "volume", 1.0f),
        // "playsound" of an event, "sound" of a loop.
        listed<&R::sound>("sound"),
    };
    return table;
}

// The constructor's initialise call and CellClassLoader::readAttributes both use this table. Each
// field pairs the lower-case attribute name with the name used in the dump. The rotate speeds
// default to 2π, and twice that for the fast speed. Keys listed under known() have no field but
// are still accepted attributes. energizeAttributes reuses the whole table.
const RecordTable<CellClass>& CellClass::fields() {
    using R = CellClass;
    static const RecordTable<R> table{
        field<&R::type>("type", "type"),
        field<&R::fastRotateSpeed>("fastrotatespeed", "fastRotateSpeed", 4.0f * kPi),
        field<&R::rotateSpeed>("rotatespeed", "rotateSpeed", 2.0f * kPi),
        field<&R::canHostPaths>("canhostpaths", "canHostPaths"),
        field<&R::pathVisible>("pathvisible", "pathVisible", true),
        field<&R::explicitPathId>("explicitpathid", "explicitPathId", "invalid"),
        field<&R::explicitPathClass>("explicitpathclass", "explicitPathClass", "normal"),
        field<&R::indestructable>("indestructable", "indestructable"),
        field<&R::noRotate>("norotate", "noRotate"),
        field<&R::endpointRank>("endpointrank", "endpointRank"),
        // Never inherited: by default the class's own name.
        field<&R::cloneSpawn>("clonespawn", "cloneSpawn").readByCode(),
        field<&R::scaleUnderPathOnMouseOver>("scaleunderpathonmouseover", "scaleUnderPathOnMouseOver", true),
        field<&R::scaleOverPathOnMouseOver>("scaleoverpathonmouseover", "scaleOverPathOnMouseOver", true),
        field<&R::timeBombTimeRange>("timebombtimerange", "timeBombTimeRange", 0.1f, 0.1f),
        field<&R::explodeFx>("explodefx", "explodeFx", "regCellPop"),
        field<&R::unlockProcessor>("unlockprocessor", "unlockProcessor", "default"),
        field<&R::previewPathImageClass>("previewpathimageclass", "previewPathImageClass", "preview"),
        field<&R::sparklePathImageClass>("sparklepathimageclass", "sparklePathImageClass", "sparkle"),
        field<&R::gameStats>("gamestats", "gameStats").replaces(),
        field<&R::cellSwitchAllowed>("cellswitchallowed", "cellSwitchAllowed"),
        field<&R::advancesPathMeter>("advancespathmeter", "advancesPathMeter", true),
        field<&R::limitPathIds>("limitpathids", "limitPathIds", true),
        field<&R::betaNotifyTag>("betanotifytag", "betaNotifyTag"),
        field<&R::notifyMouseCursorMgr>("notifymousecursormgr", "notifyMouseCursorMgr", true),
        field<&R::countInPathLength>("countinpathlength", "countInPathLength", true),
        field<&R::canMedusaZap>("canmedusazap", "canMedusaZap", true),
        listed<&R::classAttributes>("classAttributes"),
        custom<&writeRandomItems>(),
        custom<&writeCellLayers>(),
        custom<&writeSoundTable>(),
        // Added to the base's.
        field<&R::spawnAvoidClasses>("spawnavoidclasses", "spawnAvoidClasses"),
        field<&R::pathTags>("pathtags", "pathTags"),
        field<&R::midasSpawnEvent>("midasspawnevent", "midasSpawnEvent"),
        field<&R::midasPopEvent>("midaspopevent", "midasPopEvent"),
        field<&R::tooltip>("tooltip", "tooltip"),
        field<&R::canFall>("canfall", "canFall", true),
        field<&R::switchFx>("switchfx", "switchFx", "bonusFx"),
        // Above 0, and not below 0 for the start speed, as the reader checks.
        field<&R::fallStartSpeed>("fallstartspeed", "fallStartSpeed", 48.0f, 72.0f),
        field<&R::fallAccel>("fallaccel", "fallAccel", 720.0f, 1080.0f),
        field<&R::minotaurCrushable>("minotaurcrushable", "minotaurCrushable", true),
        field<&R::lifetime>("lifetime", "lifetime", 63072000.0f, 63072000.0f),
        field<&R::frenzyReward>("frenzyreward", "frenzyReward", "frenzyreward"),
        field<&R::switchToOnPop>("switchtoonpop", "switchToOnPop"),
        group<&R::energizeMap>("energizeMap"),
        known("baseclass"),
        // Read by the special cells and the image layers from the class's kept attributes, with defaults of
        // their own.
        known("unlockcolour chompfx coinfx spawncell eyefx lefteyefx righteyefx zapsounds destfx crushsounds "
              "rubblecellclass coinspereat spawnsicknessturns numtozap coinaccel startspeed velocitydampmult "
              "eyebeamdelay beamzapdelay fxheight lefteyepos righteyepos chargespeed chargeaccel "
              "usespawningpoolinstance usespawningpoolclass songtime songsound clickpausetime autorotatespeed "
              "shaketime shakemagnitude plmfxheight eatnumstars"),
    };
    return table;
}

// The accepted attributes of an energizeparms element are the union of three tables: the colour
// key, the entry's fields and the class's fields. colour is static because the combined table
// stores its address, so it must outlive every use.
const FieldTable& CellClass::energizeAttributes() {
    static const FieldTable colour{known("energizecolour")};
    static const FieldTable table{&colour, &CellEffectEntry::fields(), &fields()};
    return table;
}
