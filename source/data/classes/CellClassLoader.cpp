// The element grammar of the cell class.
#include "data/classes/CellClassLoader.h"

#include "data/PathId.h"
#include "data/PrintLog.h"
#include "engine/ErrorReport.h"

#include <cmath>

TagTable CellClassLoader::s_tagTable(&CellClassLoader::registerTagHandlers);

CellClassLoader::CellClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* CellClassLoader::create(DataSet* target) {
    return new CellClassLoader(target);
}

void CellClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandler("__root", "layers", &CellClassLoader::onLayers);
    table.addOpenHandler("layers", "layer", &CellClassLoader::onLayer);
    table.addOpenHandler("randomitems", "item", &CellClassLoader::onRandomItem);
    table.addOpenHandler("energizemap", "energizeparms", &CellClassLoader::onEnergizeParms);
    table.addOpenHandler("energizeparms", "addrandomitems", &CellClassLoader::onAddRandomItems);
    table.addOpenHandler("addrandomitems", "item", &CellClassLoader::onEnergizeRandomItem);
    table.addOpenHandler("sounds", "soundevent", &CellClassLoader::onSoundEvent);
    table.addOpenHandler("sounds", "soundloop", &CellClassLoader::onSoundLoop);
    table.addContainers("__root", {"randomitems", "energizemap", "sounds"});
}

void CellClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    m_layers.reset();
    m_currentColour.clear();
    std::string baseName;
    if (readBaseClass(attributes, baseName) == BaseClass::Missing) {
        raiseDataError("CELL CLASS %s CANNOT FIND BASE CLASS %s", getItemName().c_str(), baseName.c_str());
    }
    attributes.copyTo(m_typedItem->classAttributes);
    readAttributes(attributes);
    checkBounds();
}

void CellClassLoader::readAttributes(const engine::Params& attributes) {
    CellClass& c = *m_typedItem;
    c.type = attributes.getString("type", c.type);
    c.canHostPaths = attributes.getBool("canhostpaths", c.canHostPaths);
    c.pathVisible = attributes.getBool("pathvisible", c.pathVisible);
    c.explicitPathId = attributes.getString("explicitpathid", c.explicitPathId);
    c.explicitPathClass = attributes.getString("explicitpathclass", c.explicitPathClass);
    c.indestructable = attributes.getBool("indestructable", c.indestructable);
    c.noRotate = attributes.getBool("norotate", c.noRotate);
    c.unlockProcessor = attributes.getString("unlockprocessor", c.unlockProcessor);
    c.previewPathImageClass = attributes.getString("previewpathimageclass", c.previewPathImageClass);
    c.sparklePathImageClass = attributes.getString("sparklepathimageclass", c.sparklePathImageClass);
    c.endpointRank = attributes.getInt("endpointrank", c.endpointRank);
    c.cloneSpawn = attributes.getString("clonespawn", getItemName());
    c.scaleUnderPathOnMouseOver = attributes.getBool("scaleunderpathonmouseover", c.scaleUnderPathOnMouseOver);
    c.scaleOverPathOnMouseOver = attributes.getBool("scaleoverpathonmouseover", c.scaleOverPathOnMouseOver);
    c.timeBombTimeRange = attributes.getRange("timebombtimerange", c.timeBombTimeRange);
    c.explodeFx = attributes.getString("explodefx", c.explodeFx);
    c.cellSwitchAllowed = attributes.getBool("cellswitchallowed", c.cellSwitchAllowed);
    c.rotateSpeed = attributes.getFloat("rotatespeed", c.rotateSpeed);
    c.fastRotateSpeed = attributes.getFloat("fastrotatespeed", c.fastRotateSpeed);
    c.advancesPathMeter = attributes.getBool("advancespathmeter", c.advancesPathMeter);
    c.midasSpawnEvent = attributes.getString("midasspawnevent", c.midasSpawnEvent);
    c.midasPopEvent = attributes.getString("midaspopevent", c.midasPopEvent);
    c.switchFx = attributes.getString("switchfx", c.switchFx);
    c.tooltip = attributes.getString("tooltip", c.tooltip);
    c.canFall = attributes.getBool("canfall", c.canFall);
    c.fallAccel = attributes.getRange("fallaccel", c.fallAccel);
    c.fallStartSpeed = attributes.getRange("fallstartspeed", c.fallStartSpeed);
    c.minotaurCrushable = attributes.getBool("minotaurcrushable", c.minotaurCrushable);
    c.lifetime = attributes.getRange("lifetime", c.lifetime);
    c.limitPathIds = attributes.getBool("limitpathids", c.limitPathIds);
    c.frenzyReward = attributes.getString("frenzyreward", c.frenzyReward);
    c.notifyMouseCursorMgr = attributes.getBool("notifymousecursormgr", c.notifyMouseCursorMgr);
    c.countInPathLength = attributes.getBool("countinpathlength", c.countInPathLength);
    c.canMedusaZap = attributes.getBool("canmedusazap", c.canMedusaZap);
    c.switchToOnPop = attributes.getString("switchtoonpop", c.switchToOnPop);
    readListAttribute(c.gameStats, attributes, "gamestats", true, true);
    splitList(true, c.pathTags, attributes.getString("pathtags", ""));
    splitList(true, c.spawnAvoidClasses, attributes.getString("spawnavoidclasses", ""));
}

// A turn or a fall that never ends would keep the cell busy and the level waiting for ever.
void CellClassLoader::checkBounds() const {
    const CellClass& c = *m_typedItem;
    const char* const name = getItemName().c_str();
    // "invalid" is the unset value; anything else must be a shape whose every side can link.
    if (c.explicitPathId != "invalid" && !PathId(c.explicitPathId).hasDistinctSides()) {
        raiseDataError("CELL CLASS %s: explicitpathid \"%s\" MUST HOLD THE SIDES 0 TO 5, EACH AT MOST ONCE", name,
                       c.explicitPathId.c_str());
    }
    for (const auto& [attribute, speed] :
         {std::pair{"rotatespeed", c.rotateSpeed}, std::pair{"fastrotatespeed", c.fastRotateSpeed}}) {
        if (!std::isfinite(speed) || !(speed > 0.0f)) {
            raiseDataError("CELL CLASS %s: %s %g MUST BE ABOVE 0", name, attribute, static_cast<double>(speed));
        }
    }
    const auto finite = [](const engine::RandomRange& r) { return std::isfinite(r.min) && std::isfinite(r.max); };
    if (!finite(c.fallAccel) || !(c.fallAccel.min > 0.0f) || !(c.fallAccel.max > 0.0f)) {
        raiseDataError("CELL CLASS %s: fallaccel %g TO %g MUST BE ABOVE 0", name, static_cast<double>(c.fallAccel.min),
                       static_cast<double>(c.fallAccel.max));
    }
    if (!finite(c.fallStartSpeed) || !(c.fallStartSpeed.min >= 0.0f) || !(c.fallStartSpeed.max >= 0.0f)) {
        raiseDataError("CELL CLASS %s: fallstartspeed %g TO %g MUST NOT BE BELOW 0", name,
                       static_cast<double>(c.fallStartSpeed.min), static_cast<double>(c.fallStartSpeed.max));
    }
}

bool CellClassLoader::onLayers(const engine::Params& attributes) {
    m_layers.onLayers(attributes, m_typedItem->layerOrder, m_typedItem->layerDescs);
    return true;
}

bool CellClassLoader::onLayer(const engine::Params& attributes) {
    m_layers.onLayer(attributes, m_typedItem->layerOrder, m_typedItem->layerDescs, "CELL CLASS", getItemName());
    return true;
}

void CellClassLoader::addRandomItem(WeightedItemList& list, const engine::Params& attributes) {
    const std::string name = attributes.getString("name", "");
    const float weight = attributes.getFloat("weight", 0.0f);
    if (name.empty()) {
        return;
    }
    if (!std::isfinite(weight) || !(weight > 0.0f)) {
        printLog("Cell class %s: dropped the item %s whose weight %g is not above 0", getItemName().c_str(),
                 name.c_str(), static_cast<double>(weight));
        return;
    }
    engine::Ref<CellWeightedItem> item(new CellWeightedItem());
    item->name = name;
    item->attributes = attributes;
    list.add(item.get(), weight);
}

bool CellClassLoader::onRandomItem(const engine::Params& attributes) {
    addRandomItem(m_typedItem->randomItems, attributes);
    return true;
}

// The entry of the empty colour is stored too: it is what a crossed path cell pays.
bool CellClassLoader::onEnergizeParms(const engine::Params& attributes) {
    m_currentColour = attributes.getString("energizecolour", "");
    CellEffectEntry entry;
    splitList(true, entry.explodeFx, attributes.getString("explodefx", ""));
    entry.switchToOnPop = attributes.getString("switchtoonpop", "");
    entry.reward = attributes.getString("reward", "");
    entry.extraReward = attributes.getString("extrareward", entry.reward);
    entry.attributes = attributes;
    m_typedItem->energizeMap[m_currentColour] = std::move(entry);
    return true;
}

bool CellClassLoader::onAddRandomItems(const engine::Params&) {
    m_typedItem->energizeMap[m_currentColour].randomItems = m_typedItem->randomItems;
    return true;
}

bool CellClassLoader::onEnergizeRandomItem(const engine::Params& attributes) {
    addRandomItem(m_typedItem->energizeMap[m_currentColour].randomItems, attributes);
    return true;
}

void CellClassLoader::storeSound(const std::string& name, const engine::Params& attributes, const std::string& sound) {
    engine::Ref<CellSoundEvent> event(new CellSoundEvent());
    event->pitch = attributes.getRange("pitch", {1.0f, 1.0f});
    event->volume = attributes.getFloat("volume", 1.0f);
    event->sound = sound;
    auto& sounds = m_typedItem->soundTable[name];
    sounds.clear();
    sounds.push_back(event);
}

bool CellClassLoader::onSoundEvent(const engine::Params& attributes) {
    const std::string name = attributes.getString("onevent", "");
    if (name.empty()) {
        raiseDataError("NO NAME FOR SOUND EVENT!");
    }
    if (!attributes.has("playsound")) {
        raiseDataError("SOUND EVENT %s HAS NO SOUNDNAME ASSOCIATED!", name.c_str());
    }
    storeSound(name, attributes, attributes.getString("playsound", ""));
    return true;
}

bool CellClassLoader::onSoundLoop(const engine::Params& attributes) {
    const std::string name = attributes.getString("loopname", "");
    if (name.empty()) {
        raiseDataError("NO NAME FOR SOUND LOOP!");
    }
    const std::string sound = attributes.getString("sound", "");
    if (sound.empty()) {
        raiseDataError("SOUND LOOP %s HAS NO SOUNDNAME ASSOCIATED!", name.c_str());
    }
    storeSound(name, attributes, sound);
    return true;
}
