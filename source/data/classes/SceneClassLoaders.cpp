// The element grammars of the scene, tooltip and character data classes.
#include "data/classes/SceneClassLoaders.h"

#include "engine/ErrorReport.h"
#include "engine/Params.h"

TagTable VelmarisSceneClassLoader::s_tagTable(&VelmarisSceneClassLoader::registerTagHandlers);

VelmarisSceneClassLoader::VelmarisSceneClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* VelmarisSceneClassLoader::create(DataSet* target) {
    return new VelmarisSceneClassLoader(target);
}

void VelmarisSceneClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandler("__root", "region", &VelmarisSceneClassLoader::openRegion);
    table.addOpenHandler("__root", "layer", &VelmarisSceneClassLoader::openLayer);
}

void VelmarisSceneClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    VelmarisSceneClass& scene = *m_typedItem;
    splitList(true, scene.layerOrder, attributes.getString("layerorder", ""));
    scene.defaultDarkenLayer = attributes.getString("defaultdarkenlayer", "");
    scene.defaultRegion = attributes.getString("defaultregion", "");
}

bool VelmarisSceneClassLoader::openLayer(const engine::Params& attributes) {
    const std::string layerName = attributes.getString("name", "");
    if (layerName.empty()) {
        return true;
    }
    VelmarisSceneClass& scene = *m_typedItem;
    const engine::Ref<VelmarisSceneLayerClass> layer(new VelmarisSceneLayerClass());
    layer->baseOffset = attributes.getVector2f("baseoffset", engine::Vector2<float>());
    layer->baseRegion = attributes.getString("baseregion", scene.defaultRegion);
    layer->followCamera = attributes.getBool("followcamera", false);
    layer->darkenLayer = attributes.getBool("darkenlayer", false);
    layer->darkenTime = attributes.getFloat("darkentime", 0.75f);
    layer->tieToRegion = attributes.getString("tietoregion", "");
    layer->darkenOpacity = attributes.getFloat("darkenopacity", 0.6f);
    layer->fullScreenOnly = attributes.getBool("fullscreenonly", false);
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
    region->position = attributes.getVector2f("pos", engine::Vector2<float>());
    m_typedItem->regions[regionName] = region;
    return true;
}

TagTable VelmarisTooltipClassLoader::s_tagTable(nullptr);

VelmarisTooltipClassLoader::VelmarisTooltipClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* VelmarisTooltipClassLoader::create(DataSet* target) {
    return new VelmarisTooltipClassLoader(target);
}

void VelmarisTooltipClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    VelmarisTooltipClass& tooltip = *m_typedItem;
    tooltip.backgroundLayoutSet.clear();
    tooltip.contentLayout.clear();
    tooltip.revealSound.clear();
    tooltip.fadeTime = 1.0f;
    tooltip.lifetime = 0.0f;
    std::string baseName;
    if (readBaseClass(attributes, baseName) == BaseClass::Missing) {
        raiseDataError("NO SUPER CLASS FOUND WITH NAME %s for Tooltip %s", baseName.c_str(), getItemName().c_str());
    }
    tooltip.name = getItemName();
    tooltip.backgroundLayoutSet = attributes.getString("backgroundlayoutset", tooltip.backgroundLayoutSet);
    tooltip.fadeTime = attributes.getFloat("fadetime", tooltip.fadeTime);
    tooltip.contentLayout = attributes.getString("contentlayout", tooltip.contentLayout);
    tooltip.revealSound = attributes.getString("revealsound", tooltip.revealSound);
    tooltip.lifetime = attributes.getFloat("lifetime", tooltip.lifetime);
    tooltip.seenNames.clear();
    splitList(true, tooltip.seenNames, attributes.getString("markseen", tooltip.name));
}

TagTable VelmarisTooltipBackgroundSetClassLoader::s_tagTable(nullptr);

VelmarisTooltipBackgroundSetClassLoader::VelmarisTooltipBackgroundSetClassLoader(DataSet* target)
    : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* VelmarisTooltipBackgroundSetClassLoader::create(DataSet* target) {
    return new VelmarisTooltipBackgroundSetClassLoader(target);
}

void VelmarisTooltipBackgroundSetClassLoader::readItemAttributes(const engine::Params& attributes) {
    DataItemLoader::readItemAttributes(attributes);
    VelmarisTooltipBackgroundSetClass& set = *m_typedItem;
    const engine::Vector2<float> origin;
    set.upperLeftLayout = attributes.getString("upperleftlayout", "");
    set.upperRightLayout = attributes.getString("upperrightlayout", "");
    set.lowerLeftLayout = attributes.getString("lowerleftlayout", "");
    set.lowerRightLayout = attributes.getString("lowerrightlayout", "");
    set.upperLeftTargetPoint = attributes.getVector2f("upperlefttargetpoint", origin);
    set.upperRightTargetPoint = attributes.getVector2f("upperrighttargetpoint", origin);
    set.lowerLeftTargetPoint = attributes.getVector2f("lowerlefttargetpoint", origin);
    set.lowerRightTargetPoint = attributes.getVector2f("lowerrighttargetpoint", origin);
}

TagTable MidasDudeClassLoader::s_tagTable(&MidasDudeClassLoader::registerTagHandlers);

MidasDudeClassLoader::MidasDudeClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* MidasDudeClassLoader::create(DataSet* target) {
    return new MidasDudeClassLoader(target);
}

void MidasDudeClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandlers("__root", {"event", "state"}, &MidasDudeClassLoader::acceptElement);
    table.addOpenHandlers("state", {"event"}, &MidasDudeClassLoader::acceptElement);
    table.addOpenHandlers("visuals", {"visual"}, &MidasDudeClassLoader::acceptElement);
    table.addOpenHandlers("quotes", {"quote"}, &MidasDudeClassLoader::acceptElement);
    table.addContainers("state", {"visuals", "quotes"});
    table.addContainers("event", {"visuals", "quotes"});
    table.addCloseHandlers({"state"}, &MidasDudeClassLoader::acceptClose);
}
