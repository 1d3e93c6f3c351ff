// The element grammar of the cell class.
#include "data/classes/CellClassLoader.h"

#include "data/PathId.h"
#include "data/PrintLog.h"
#include "engine/ErrorReport.h"

#include <cmath>

// Each handler is keyed by the parent element, the child element and the table of attributes it
// accepts. eventNames and loopNames add the naming keys to the sound fields. Both are static
// because the combined tables keep their addresses.
void CellClassLoader::registerTagHandlers(TagTable& table) {
    static const FieldTable eventNames{known("onevent playsound")};
    static const FieldTable loopNames{known("loopname sound")};
    static const FieldTable soundEvent{&eventNames, &CellSoundEvent::fields()};
    static const FieldTable soundLoop{&loopNames, &CellSoundEvent::fields()};
    table.addOpenHandler("__root", "layers", &CellClassLoader::onLayers, CellLayerReader::layersAttributes());
    table.addOpenHandler("layers", "layer", &CellClassLoader::onLayer, CellImageLayerDesc::fields());
    // A random item keeps every attribute of its element for the game.
    table.addOpenHandler("randomitems", "item", &CellClassLoader::onRandomItem, TagTable::kAnyAttributes);
    table.addOpenHandler("energizemap", "energizeparms", &CellClassLoader::onEnergizeParms,
                         CellClass::energizeAttributes());
    // This element carries no attributes. Its item children go to onEnergizeRandomItem.
    table.addOpenHandler("energizeparms", "addrandomitems", &CellClassLoader::onAddRandomItems, noAttributes());
    table.addOpenHandler("addrandomitems", "item", &CellClassLoader::onEnergizeRandomItem, TagTable::kAnyAttributes);
    table.addOpenHandler("sounds", "soundevent", &CellClassLoader::onSoundEvent, soundEvent);
    table.addOpenHandler("sounds", "soundloop", &CellClassLoader::onSoundLoop, soundLoop);
    // These three elements have no handler of their own. They are registered as containers under
    // the root, and they are the parents to which the item, energizeparms, soundevent and
    // soundloop handlers are keyed.
    table.addContainers("__root", {"randomitems", "energizemap", "sounds"});
}

// The per-item reader state is cleared first: the layer insert position, the default view modes
// and the current colour. Nothing left from an earlier read then carries into this class.
void CellClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    m_layers.reset();
    m_currentColour.clear();
    std::string baseName;
    if (readBaseClass(attributes, baseName) == BaseClass::Missing) {
        raiseDataError("CELL CLASS %s CANNOT FIND BASE CLASS %s", getItemName().c_str(), baseName.c_str());
    }
    // Every raw attribute is kept, so keys read later from the class's attributes (the known()
    // list) are still there.
    attributes.copyTo(m_typedItem->classAttributes);
    readAttributes(attributes);
    // The checks run last, so they see the final values after defaults and the base class.
    checkBounds();
}

// cloneSpawn is read here rather than from the table because its default is the item's own name,
// which a fixed table default cannot give.
void CellClassLoader::readAttributes(const engine::Params& attributes) {
    CellClass& c = *m_typedItem;
    CellClass::fields().read(c, attributes, {"CELL CLASS", &getItemName()});
    c.cloneSpawn = attributes.getString("clonespawn", getItemName());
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
    // "!(speed > 0)" also rejects NaN. Values 0, -1, NaN and infinity all fail.
    for (const auto& [attribute, speed] :
         {std::pair{"rotatespeed", c.rotateSpeed}, std::pair{"fastrotatespeed", c.fastRotateSpeed}}) {
        if (!std::isfinite(speed) || !(speed > 0.0f)) {
            raiseDataError("CELL CLASS %s: %s %g MUST BE ABOVE 0", name, attribute, static_cast<double>(speed));
        }
    }
    // Both ends of fallaccel must be above 0, while fallstartspeed may start at 0. For example, a
    // start speed of 0 to 72 passes, but an acceleration of 0 to 1080 fails.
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

// Both layer handlers pass the class's own layer vector to m_layers. The CellClass flavour lets
// clearbaselayers empty that vector and makes "reward" a container.
bool CellClassLoader::onLayers(const engine::Params& attributes) {
    m_layers.onLayers(attributes, m_typedItem->layers);
    return true;
}

bool CellClassLoader::onLayer(const engine::Params& attributes) {
    m_layers.onLayer(attributes, m_typedItem->layers, "CELL CLASS", getItemName());
    return true;
}

// An item without a name is dropped silently. A missing weight reads as 0, so such an item is
// logged and dropped like a negative, NaN or infinite one. A kept item stores all its element's
// attributes, including name and weight.
void CellClassLoader::addRandomItem(WeightedItemList& list, const engine::Params& attributes) {
    const std::string name = attributes.getString("name", "");
    const float weight = attributes.getFloat("weight", 0.0f);
    if (name.empty()) {
        return;
    }
    if (!std::isfinite(weight) || !(weight > 0.0f)) {
        printLog("Cell class %s: dropped the item %s whose weight %g is not above 0\n", getItemName().c_str(),
                 name.c_str(), static_cast<double>(weight));
        return;
    }
    list.add({name, attributes}, weight);
}

bool CellClassLoader::onRandomItem(const engine::Params& attributes) {
    addRandomItem(m_typedItem->randomItems, attributes);
    return true;
}

// The entry of the empty colour is stored too: it is what a crossed path cell pays.
bool CellClassLoader::onEnergizeParms(const engine::Params& attributes) {
    // The colour is remembered so that the addrandomitems and item children of this element find
    // this entry.
    m_currentColour = attributes.getString("energizecolour", "");
    CellEffectEntry entry;
    CellEffectEntry::fields().read(entry, attributes, {"CELL CLASS", &getItemName(), " ENERGIZEPARMS"});
    entry.attributes = attributes;
    // A second energizeparms element of the same colour replaces the whole entry, including its
    // random items.
    m_typedItem->energizeMap[m_currentColour] = std::move(entry);
    return true;
}

bool CellClassLoader::onAddRandomItems(const engine::Params&) {
    // The colour's list starts as a copy of the class's items read so far. Items added afterwards
    // continue its running total: a class list with total 5 plus an item of weight 2 gives a
    // cumulative weight of 7. Class items read after this point are not in the copy.
    m_typedItem->energizeMap[m_currentColour].randomItems = m_typedItem->randomItems;
    return true;
}

bool CellClassLoader::onEnergizeRandomItem(const engine::Params& attributes) {
    // operator[] finds the entry that onEnergizeParms stored, because addrandomitems is registered
    // only inside energizeparms.
    addRandomItem(m_typedItem->energizeMap[m_currentColour].randomItems, attributes);
    return true;
}

// The list is cleared before the push, so a later event or loop of the same name replaces the
// earlier one. Because events and loops share the table, a loop can replace an event of the same
// name. The sound is set after the read because the table does not read it.
void CellClassLoader::storeSound(const std::string& name, const engine::Params& attributes, const std::string& sound) {
    engine::Ref<CellSoundEvent> event(new CellSoundEvent());
    CellSoundEvent::fields().read(*event, attributes, {"CELL CLASS", &getItemName(), " SOUND"});
    event->sound = sound;
    auto& sounds = m_typedItem->soundTable[name];
    sounds.clear();
    sounds.push_back(event);
}

// A sound event needs a non-empty "onevent" name and a "playsound" key. The key's value becomes
// the event's sound.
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

// A loop needs a non-empty "loopname" and a non-empty "sound". It is stored under its loop name,
// in the same table as events.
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
