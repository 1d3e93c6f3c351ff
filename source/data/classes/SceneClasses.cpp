// The scene layer's darkening and clipping, and the field listings of the scene and tooltip records.
#include "data/classes/SceneClasses.h"

float VelmarisSceneLayerClass::getDarkenStep(float dt) const {
    // Also keeps a tiny darken time from dividing into infinity.
    if (darkenTime <= 0.0f || dt >= darkenTime) {
        return 1.0f;
    }
    return dt > 0.0f ? dt / darkenTime : 0.0f;
}

bool VelmarisSceneLayerClass::isClipping() const {
    return (clip.bottom - clip.top) * (clip.right - clip.left) > 0.0f;
}

void VelmarisSceneClass::writeFields(FieldWriter& out) const {
    out.beginGroup("layers");
    for (const auto& [layerName, layer] : layers) {
        out.beginGroup(FieldWriter::quote(layerName));
        out.field("baseOffset", layer->baseOffset);
        out.field("baseRegion", layer->baseRegion);
        out.field("followCamera", layer->followCamera);
        out.field("darkenLayer", layer->darkenLayer);
        out.field("darkenTime", layer->darkenTime);
        out.field("tieToRegion", layer->tieToRegion);
        out.field("darkenOpacity", layer->darkenOpacity);
        out.field("fullScreenOnly", layer->fullScreenOnly);
        out.field("clip", layer->clip);
        out.endGroup();
    }
    out.endGroup();
    out.field("layerOrder", layerOrder);
    out.beginGroup("regions");
    for (const auto& [regionName, region] : regions) {
        out.field(FieldWriter::quote(regionName).c_str(), region->position);
    }
    out.endGroup();
    out.field("defaultRegion", defaultRegion);
    out.field("defaultDarkenLayer", defaultDarkenLayer);
}

void VelmarisTooltipClass::writeFields(FieldWriter& out) const {
    out.field("backgroundLayoutSet", backgroundLayoutSet);
    out.field("name", name);
    out.field("fadeTime", fadeTime);
    out.field("contentLayout", contentLayout);
    out.field("revealSound", revealSound);
    out.field("lifetime", lifetime);
    out.field("seenNames", seenNames);
}

void VelmarisTooltipBackgroundSetClass::writeFields(FieldWriter& out) const {
    out.field("upperLeftLayout", upperLeftLayout);
    out.field("upperRightLayout", upperRightLayout);
    out.field("lowerRightLayout", lowerRightLayout);
    out.field("lowerLeftLayout", lowerLeftLayout);
    out.field("upperLeftTargetPoint", upperLeftTargetPoint);
    out.field("upperRightTargetPoint", upperRightTargetPoint);
    out.field("lowerRightTargetPoint", lowerRightTargetPoint);
    out.field("lowerLeftTargetPoint", lowerLeftTargetPoint);
}
