// The element grammars of the scene and tooltip data classes.
#include "data/classes/SceneClassLoaders.h"

#include "engine/ErrorReport.h"
#include "engine/Params.h"

// Both handlers fire only for elements directly under the root, and each is given its record's
// field table, which lists the attributes that element may carry.
void VelmarisSceneClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandler("__root", "region", &VelmarisSceneClassLoader::openRegion, VelmarisSceneRegionClass::fields());
    table.addOpenHandler("__root", "layer", &VelmarisSceneClassLoader::openLayer, VelmarisSceneLayerClass::fields());
}

void VelmarisSceneClassLoader::readItemAttributes(const engine::Params& attributes) {
    // The base loader reads the item's shared attributes first; the scene's own attributes are
    // then read over the record.
    DataItemLoader::readItemAttributes(attributes);
    VelmarisSceneClass& scene = *m_typedItem;
    VelmarisSceneClass::fields().read(scene, attributes, {"SCENE CLASS", &getItemName()});
}

bool VelmarisSceneClassLoader::openLayer(const engine::Params& attributes) {
    const std::string layerName = attributes.getString("name", "");
    // A nameless layer is skipped but still reported as handled, so the load goes on.
    if (layerName.empty()) {
        return true;
    }
    VelmarisSceneClass& scene = *m_typedItem;
    const engine::Ref<VelmarisSceneLayerClass> layer(new VelmarisSceneLayerClass());
    VelmarisSceneLayerClass::fields().read(*layer, attributes, {"SCENE CLASS", &getItemName(), " LAYER"});
    // Falls back to the scene's default region as it stands when this layer element is read.
    layer->baseRegion = attributes.getString("baseregion", scene.defaultRegion);
    // The clip is read as whole numbers and stored as a float rect in the same left, top, right,
    // bottom order.
    const engine::Rect<int> clip = attributes.getRect("clip", engine::Rect<int>());
    layer->clip = engine::Rect<float>(static_cast<float>(clip.left), static_cast<float>(clip.top),
                                      static_cast<float>(clip.right), static_cast<float>(clip.bottom));
    scene.layers[layerName] = layer;
    // Every named layer, darkening or not, can be the default darken layer.
    if (attributes.getBool("default", false) || scene.defaultDarkenLayer.empty()) {
        scene.defaultDarkenLayer = layerName;
    }
    return true;
}

bool VelmarisSceneClassLoader::openRegion(const engine::Params& attributes) {
    const std::string regionName = attributes.getString("name", "");
    if (regionName.empty()) {
        return true;
    }
    const engine::Ref<VelmarisSceneRegionClass> region(new VelmarisSceneRegionClass());
    VelmarisSceneRegionClass::fields().read(*region, attributes, {"SCENE CLASS", &getItemName(), " REGION"});
    // Assigning by name replaces an earlier region of the same name.
    m_typedItem->regions[regionName] = region;
    return true;
}

void VelmarisTooltipClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    VelmarisTooltipClass& tooltip = *m_typedItem;
    std::string baseName;
    // A named base class that cannot be found is reported with its name and the tooltip's name.
    if (readBaseClass(attributes, baseName) == BaseClass::Missing) {
        raiseDataError("NO SUPER CLASS FOUND WITH NAME %s for Tooltip %s", baseName.c_str(), getItemName().c_str());
    }
    // Set before the fields are read, so the markseen fallback below already has the tooltip's own
    // name.
    tooltip.name = getItemName();
    VelmarisTooltipClass::fields().read(tooltip, attributes, {"TOOLTIP CLASS", &getItemName()});
    // Clearing drops any seen names carried over from the base class before markseen is split into
    // the set.
    tooltip.seenNames.clear();
    splitList(true, tooltip.seenNames, attributes.getString("markseen", tooltip.name));
}
