// The class loaders of the scene and tooltip data classes. Each registers its class's element grammar; the
// elements whose content the class reads get their readers with the records' fields.
#pragma once

#include "data/DataItemLoader.h"
#include "data/classes/SceneClasses.h"

// "scene"
class VelmarisSceneClassLoader : public RecordLoader<VelmarisSceneClass, VelmarisSceneClassLoader> {
public:
    using RecordLoader::RecordLoader;
    static void registerTagHandlers(TagTable& table);

    // "layerorder" (lower-cased comma list), "defaultdarkenlayer", "defaultregion".
    void readItemAttributes(const engine::Params& attributes) override;

private:
    // "layer" and "region": stored under their names, replacing one of the same name; an element
    // without a name is ignored.
    bool openLayer(const engine::Params& attributes);
    bool openRegion(const engine::Params& attributes);
};

// "tooltip"
class VelmarisTooltipClassLoader : public RecordLoader<VelmarisTooltipClass, VelmarisTooltipClassLoader> {
public:
    using RecordLoader::RecordLoader;

    // Reset values, "baseclass", then the attributes over the inherited values; the seen names are
    // never inherited: "markseen", by default the tooltip's own name.
    void readItemAttributes(const engine::Params& attributes) override;
};
