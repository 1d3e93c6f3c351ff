// The tables of the scene and tooltip records, and the scene layer's darkening and clipping.
#include "data/classes/SceneClasses.h"

#include "data/RecordTable.h"

float VelmarisSceneLayerClass::getDarkenStep(float dt) const {
    // Also keeps a tiny darken time from dividing into infinity.
    if (darkenTime <= 0.0f || dt >= darkenTime) {
        return 1.0f;
    }
    // With a dt of 0.25 and a darken time of 0.75, the step is 0.25 / 0.75, about 0.333; a dt of 0
    // or less gives no step.
    return dt > 0.0f ? dt / darkenTime : 0.0f;
}

bool VelmarisSceneLayerClass::isClipping() const {
    // For 0, 0, 100, 50 the area is 50 × 100 = 5000, so the layer clips; a rect flipped on both
    // axes also gives a positive product and counts as clipping.
    return (clip.bottom - clip.top) * (clip.right - clip.left) > 0.0f;
}

// Each field maps an attribute to a member under a second name, with the defaults given here:
// darken time 0.75 and darken opacity 0.6. The known entries are accepted without being read into
// a member; the loader's openLayer handles name, clip and default.
const RecordTable<VelmarisSceneLayerClass>& VelmarisSceneLayerClass::fields() {
    using R = VelmarisSceneLayerClass;
    static const RecordTable<R> table{
        known("name"),
        field<&R::baseOffset>("baseoffset", "baseOffset"),
        // By default the scene's default region.
        field<&R::baseRegion>("baseregion", "baseRegion").readByCode(),
        field<&R::followCamera>("followcamera", "followCamera"),
        field<&R::darkenLayer>("darkenlayer", "darkenLayer"),
        field<&R::darkenTime>("darkentime", "darkenTime", 0.75f),
        field<&R::tieToRegion>("tietoregion", "tieToRegion"),
        field<&R::darkenOpacity>("darkenopacity", "darkenOpacity", 0.6f),
        field<&R::fullScreenOnly>("fullscreenonly", "fullScreenOnly"),
        // Whole numbers, kept as floats.
        known("clip"),
        listed<&R::clip>("clip"),
        // Makes the layer the scene's default darken layer.
        known("default"),
    };
    return table;
}

const RecordTable<VelmarisSceneRegionClass>& VelmarisSceneRegionClass::fields() {
    // A region has one read attribute, "pos", into its position; its name is the key in the
    // scene's region map.
    static const RecordTable<VelmarisSceneRegionClass> table{
        known("name"),
        field<&VelmarisSceneRegionClass::position>("pos", "position"),
    };
    return table;
}

namespace {

// Writes one "regions" group with each region's quoted name as the key and its position as the
// value, in the map's name order.
void writeRegions(FieldWriter& out, const VelmarisSceneClass& scene) {
    out.beginGroup("regions");
    for (const auto& [regionName, region] : scene.regions) {
        out.field(FieldWriter::quote(regionName).c_str(), region->position);
    }
    out.endGroup();
}

} // namespace

const RecordTable<VelmarisSceneClass>& VelmarisSceneClass::fields() {
    using R = VelmarisSceneClass;
    // Layers are written as a group. Regions go through writeRegions because they are held as
    // references keyed by name, and only their positions are written.
    static const RecordTable<R> table{
        group<&R::layers>("layers"),
        field<&R::layerOrder>("layerorder", "layerOrder"),
        custom<&writeRegions>(),
        field<&R::defaultRegion>("defaultregion", "defaultRegion"),
        field<&R::defaultDarkenLayer>("defaultdarkenlayer", "defaultDarkenLayer"),
    };
    return table;
}

const RecordTable<VelmarisTooltipClass>& VelmarisTooltipClass::fields() {
    using R = VelmarisTooltipClass;
    // The fade time defaults to 1. The "baseclass" attribute is only marked known here, because
    // the tooltip loader resolves it with readBaseClass before these fields are read.
    static const RecordTable<R> table{
        field<&R::backgroundLayoutSet>("backgroundlayoutset", "backgroundLayoutSet"),
        listed<&R::name>("name"),
        field<&R::fadeTime>("fadetime", "fadeTime", 1.0f),
        field<&R::contentLayout>("contentlayout", "contentLayout"),
        field<&R::revealSound>("revealsound", "revealSound"),
        field<&R::lifetime>("lifetime", "lifetime"),
        // Never inherited; by default the tooltip's own name.
        field<&R::seenNames>("markseen", "seenNames").readByCode(),
        known("baseclass"),
    };
    return table;
}

const RecordTable<VelmarisTooltipBackgroundSetClass>& VelmarisTooltipBackgroundSetClass::fields() {
    using R = VelmarisTooltipBackgroundSetClass;
    // The four corner layouts and their four target points are read with no defaults given here.
    static const RecordTable<R> table{
        field<&R::upperLeftLayout>("upperleftlayout", "upperLeftLayout"),
        field<&R::upperRightLayout>("upperrightlayout", "upperRightLayout"),
        field<&R::lowerRightLayout>("lowerrightlayout", "lowerRightLayout"),
        field<&R::lowerLeftLayout>("lowerleftlayout", "lowerLeftLayout"),
        field<&R::upperLeftTargetPoint>("upperlefttargetpoint", "upperLeftTargetPoint"),
        field<&R::upperRightTargetPoint>("upperrighttargetpoint", "upperRightTargetPoint"),
        field<&R::lowerRightTargetPoint>("lowerrighttargetpoint", "lowerRightTargetPoint"),
        field<&R::lowerLeftTargetPoint>("lowerlefttargetpoint", "lowerLeftTargetPoint"),
    };
    return table;
}
