// The cell class's look-ups and its field listing.
#include "data/classes/CellClass.h"

namespace {

void writeParams(FieldWriter& out, const char* name, const engine::Params& params) {
    out.beginGroup(name);
    for (const auto& [key, value] : params) {
        out.field(key.c_str(), value);
    }
    out.endGroup();
}

void writeItems(FieldWriter& out, const char* name, const WeightedItemList& list) {
    out.beginGroup(name);
    out.field("totalWeight", list.totalWeight);
    for (const auto& [item, cumulativeWeight] : list.items) {
        out.beginGroup("item " + FieldWriter::quote(item->name));
        out.field("cumulativeWeight", cumulativeWeight);
        writeParams(out, "attributes", item->attributes);
        out.endGroup();
    }
    out.endGroup();
}

} // namespace

void WeightedItemList::add(CellWeightedItem* item, float weight) {
    totalWeight += weight;
    items.emplace_back(item, totalWeight);
}

const std::list<engine::Ref<CellSoundEvent>>* CellClass::findSounds(const std::string& name) const {
    const auto found = soundTable.find(name);
    return found == soundTable.end() ? nullptr : &found->second;
}

const CellEffectEntry* CellClass::findEnergizeEntry(const std::string& colour) const {
    const auto found = energizeMap.find(colour);
    return found == energizeMap.end() ? nullptr : &found->second;
}

void CellClass::writeFields(FieldWriter& out) const {
    out.field("type", type);
    out.field("fastRotateSpeed", fastRotateSpeed);
    out.field("rotateSpeed", rotateSpeed);
    out.field("canHostPaths", canHostPaths);
    out.field("pathVisible", pathVisible);
    out.field("explicitPathId", explicitPathId);
    out.field("explicitPathClass", explicitPathClass);
    out.field("indestructable", indestructable);
    out.field("noRotate", noRotate);
    out.field("endpointRank", endpointRank);
    out.field("cloneSpawn", cloneSpawn);
    out.field("scaleUnderPathOnMouseOver", scaleUnderPathOnMouseOver);
    out.field("scaleOverPathOnMouseOver", scaleOverPathOnMouseOver);
    out.field("timeBombTimeRange", timeBombTimeRange);
    out.field("explodeFx", explodeFx);
    out.field("unlockProcessor", unlockProcessor);
    out.field("previewPathImageClass", previewPathImageClass);
    out.field("sparklePathImageClass", sparklePathImageClass);
    out.field("gameStats", gameStats);
    out.field("cellSwitchAllowed", cellSwitchAllowed);
    out.field("advancesPathMeter", advancesPathMeter);
    out.field("limitPathIds", limitPathIds);
    out.field("notifyMouseCursorMgr", notifyMouseCursorMgr);
    out.field("countInPathLength", countInPathLength);
    out.field("canMedusaZap", canMedusaZap);
    writeParams(out, "classAttributes", classAttributes);
    writeItems(out, "randomItems", randomItems);
    writeLayers(out, layerOrder, layerDescs);
    out.beginGroup("soundTable");
    for (const auto& [event, sounds] : soundTable) {
        for (const auto& sound : sounds) {
            out.beginGroup(FieldWriter::quote(event));
            out.field("pitch", sound->pitch);
            out.field("volume", sound->volume);
            out.field("sound", sound->sound);
            out.endGroup();
        }
    }
    out.endGroup();
    out.field("spawnAvoidClasses", spawnAvoidClasses);
    out.field("pathTags", pathTags);
    out.field("midasSpawnEvent", midasSpawnEvent);
    out.field("midasPopEvent", midasPopEvent);
    out.field("tooltip", tooltip);
    out.field("canFall", canFall);
    out.field("switchFx", switchFx);
    out.field("fallStartSpeed", fallStartSpeed);
    out.field("fallAccel", fallAccel);
    out.field("minotaurCrushable", minotaurCrushable);
    out.field("lifetime", lifetime);
    out.field("frenzyReward", frenzyReward);
    out.field("switchToOnPop", switchToOnPop);
    out.beginGroup("energizeMap");
    for (const auto& [colour, entry] : energizeMap) {
        out.beginGroup(FieldWriter::quote(colour));
        out.field("explodeFx", entry.explodeFx);
        out.field("reward", entry.reward);
        out.field("extraReward", entry.extraReward);
        out.field("switchToOnPop", entry.switchToOnPop);
        writeItems(out, "randomItems", entry.randomItems);
        writeParams(out, "attributes", entry.attributes);
        out.endGroup();
    }
    out.endGroup();
}
