// CellImageLayerDesc: one named image layer of a cell class or a cell reward, and CellLayerReader, which reads
// the "layers" and "layer" elements of both into their layers in drawing order.
#pragma once

#include "data/DataClassRecord.h"
#include "data/RecordFields.h"
#include "data/SortedNames.h"
#include "engine/Object.h"
#include "engine/Params.h"
#include "engine/RandomRange.h"
#include "engine/Ref.h"
#include "engine/Vector2.h"

#include <string>
#include <string_view>
#include <vector>

class CellImageLayerDesc : public engine::Object, public IRecordFields {
public:
    enum Type { Static = 0, Rotate = 1, RotateSnap = 2, Animate = 3 };

    CellImageLayerDesc() { fields().initialise(*this); }
    static const RecordTable<CellImageLayerDesc>& fields();
    std::string name;
    std::string resource;
    std::string anim;
    int animMode; // 0 once, 1 shuttle, 2 loop
    SortedNames revealSounds;
    int smooth;
    float opacity;
    float scale;
    engine::Vector2<float> offset;
    float rotationSpeed; // radians per second
    engine::RandomRange randomOffsetX;
    engine::RandomRange randomOffsetY;
    float randomScaleMult;
    bool trackPosition;
    float delay;
    float rotation;
    int type;
    SortedNames viewModes;
    SortedNames viewAntimodes;
    SortedNames viewGroups;
    SortedNames fx;
    bool overlayFx;
    float autohideTime;
    SortedNames viewGroupsOnHide;
    int viewGroupCombine; // 0 any group, 1 all groups
    float screenShakePulseMagnitude;
    float screenShakePulseFalloff;
    float scalePulseMagnitude;
    float scalePulseSpeedMultiplier;
    float scalePulseMinimumSpeed;
    float scalePulseGrowSpeed;
    float scalePulseStartScale;
    bool container;
    bool overwriteInPlace;
    std::string insertAfter;
    bool plmSpecial;

    // At least one effect, a resource, an animation, or a container: a layer that has something to show.
    bool showsSomething() const;
    void writeFields(FieldWriter& out) const override { fields().write(out, *this); }
};

// The layers of a cell class or a cell reward in drawing order, each name once: a handful, searched along for a
// name (findLayer, null for none) at less cost than a tree's nodes to build and free.
using CellLayers = std::vector<engine::Ref<CellImageLayerDesc>>;
CellImageLayerDesc* findLayer(const CellLayers& layers, std::string_view name);

// The loader state of one "layers" element and the rules that place its layers. A cell reward reads the same
// elements with two differences, which its flavour selects.
class CellLayerReader {
public:
    enum class Flavour { CellClass, CellReward };

    explicit CellLayerReader(Flavour flavour) : m_flavour(flavour) {}

    // "layers": "clearbaselayers" (cell classes only), "insertafter", "viewmodes".
    static const FieldTable& layersAttributes();
    void onLayers(const engine::Params& attributes, CellLayers& layers);
    // "layer": one description, or "repeat" of them; ownerKind and ownerName name the item in a
    // data error.
    void onLayer(const engine::Params& attributes, CellLayers& layers, const char* ownerKind,
                 const std::string& ownerName);
    // Back to the state before any "layers" element.
    void reset();

    // The description of instance index (-1 for a layer without "repeat"); null when it has no name.
    engine::Ref<CellImageLayerDesc> readLayerDesc(int index, const engine::Params& attributes) const;
    // Stores, replaces or deletes by the description's name.
    void commitLayerDesc(CellImageLayerDesc* desc, CellLayers& layers);

private:
    void placeLayer(CellImageLayerDesc* desc, CellLayers& layers);
    bool isContainerName(const std::string& name) const;

    Flavour m_flavour;
    std::string m_insertPosition;
    std::string m_defaultViewModes = "__all";
};

// The layers in drawing order, one group per layer with its description's fields.
void writeLayers(FieldWriter& out, const CellLayers& layers);
