// CellClassLoader: reads a "cellclass" element and its layers, random items, energize entries and sounds.
#pragma once

#include "data/DataItemLoader.h"
#include "data/classes/CellClass.h"
#include "data/classes/CellImageLayerDesc.h"

#include <string>

// The loader fills the CellClass reached through m_typedItem. registerTagHandlers binds the
// private on* methods to the element grammar.
class CellClassLoader : public RecordLoader<CellClass, CellClassLoader> {
public:
    using RecordLoader::RecordLoader;
    static void registerTagHandlers(TagTable& table);

    void readItemAttributes(const engine::Params& attributes) override;

private:
    bool onLayers(const engine::Params& attributes);
    bool onLayer(const engine::Params& attributes);
    bool onRandomItem(const engine::Params& attributes);
    bool onEnergizeParms(const engine::Params& attributes);
    bool onAddRandomItems(const engine::Params& attributes);
    bool onEnergizeRandomItem(const engine::Params& attributes);
    bool onSoundEvent(const engine::Params& attributes);
    bool onSoundLoop(const engine::Params& attributes);

    void readAttributes(const engine::Params& attributes);
    void checkBounds() const;
    void addRandomItem(WeightedItemList& list, const engine::Params& attributes);
    void storeSound(const std::string& name, const engine::Params& attributes, const std::string& sound);

    // Carries the insert position and default view modes from one layer element to the next within
    // a class. readItemAttributes resets it for each class.
    CellLayerReader m_layers{CellLayerReader::Flavour::CellClass};
    // The colour of the energizeparms element opened last.
    std::string m_currentColour;
};
