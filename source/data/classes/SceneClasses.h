// The records of the scene and tooltip data classes.
#pragma once

#include "data/DataClassRecord.h"
#include "data/IBaseDataItem.h"
#include "data/RecordFields.h"
#include "engine/Object.h"
#include "engine/Rect.h"
#include "engine/Ref.h"
#include "engine/Vector2.h"

#include <map>
#include <set>
#include <string>
#include <vector>

// One layer of the scene.
class VelmarisSceneLayerClass : public engine::Object {
public:
    VelmarisSceneLayerClass() { fields().initialise(*this); }
    static const RecordTable<VelmarisSceneLayerClass>& fields();
    engine::Vector2<float> baseOffset;
    // When it names a region of the scene, that region's position is added to the base offset.
    std::string baseRegion;
    bool followCamera;
    // A darkening overlay over the 800 by 600 screen.
    bool darkenLayer;
    // Seconds of a full darkening; 0 or less darkens at once.
    float darkenTime;
    std::string tieToRegion;
    float darkenOpacity;
    bool fullScreenOnly;
    // Left, top, right, bottom; a clipping pane only when it has an area.
    engine::Rect<float> clip;

    // The share of a full darkening that dt seconds make, at most 1: the overlay's opacity moves
    // at 1 / darken time, and a darken time of 0 or less (no usable rate) means at once.
    float getDarkenStep(float dt) const;
    // (bottom - top) x (right - left) > 0.
    bool isClipping() const;
};

// One UI region the camera can rest on.
class VelmarisSceneRegionClass : public engine::Object {
public:
    VelmarisSceneRegionClass() { fields().initialise(*this); }
    static const RecordTable<VelmarisSceneRegionClass>& fields();
    engine::Vector2<float> position;
};

// "scene": the layers with their order and the UI regions of the game's one scene.
class VelmarisSceneClass : public DataClassRecord {
public:
    VelmarisSceneClass() { fields().initialise(*this); }
    static const RecordTable<VelmarisSceneClass>& fields();

    // By name as written; the layer order is lower-cased, so a name with capitals is never built.
    std::map<std::string, engine::Ref<VelmarisSceneLayerClass>> layers;
    std::vector<std::string> layerOrder;
    std::map<std::string, engine::Ref<VelmarisSceneRegionClass>> regions;
    std::string defaultRegion;
    std::string defaultDarkenLayer;

    void writeFields(FieldWriter& out) const override { fields().write(out, *this); }
};

// "tooltip": a popup that explains a game element the first time the player meets it.
class VelmarisTooltipClass : public DataClassRecord {
public:
    VelmarisTooltipClass() { fields().initialise(*this); }
    static const RecordTable<VelmarisTooltipClass>& fields();

    // The VelmarisTooltipBackgroundSetClass item that frames the popup.
    std::string backgroundLayoutSet;
    float fadeTime;
    // Placed into the background layout's "clientareaattach" component.
    std::string contentLayout;
    std::string revealSound;
    // Greater than 0: the tooltip closes by itself after lifetime + fade time.
    float lifetime;
    // Lower case; recorded as seen when the tooltip has been shown. Never inherited.
    std::set<std::string> seenNames;

    void writeFields(FieldWriter& out) const override { fields().write(out, *this); }
};

// "tooltipbackgroundset": the popup layouts for the four corners a tooltip can hang from, each with
// the point placed on the anchor. Pure data: it makes nothing.
class VelmarisTooltipBackgroundSetClass : public engine::Object, public IBaseDataItem, public IRecordFields {
public:
    static const RecordTable<VelmarisTooltipBackgroundSetClass>& fields();
    std::string upperLeftLayout;
    std::string upperRightLayout;
    std::string lowerRightLayout;
    std::string lowerLeftLayout;
    engine::Vector2<float> upperLeftTargetPoint;
    engine::Vector2<float> upperRightTargetPoint;
    engine::Vector2<float> lowerRightTargetPoint;
    engine::Vector2<float> lowerLeftTargetPoint;

    void writeFields(FieldWriter& out) const override { fields().write(out, *this); }
};
