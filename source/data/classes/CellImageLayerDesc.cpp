// Reading and placing the image layers of cell classes and cell rewards.
#include "data/classes/CellImageLayerDesc.h"

#include "data/BoundedAttributes.h"
#include "data/ElementReaders.h"

#include <algorithm>
#include <utility>

namespace {

// A repeated layer is drawn once per instance: the bound keeps content from making a cell of thousands.
constexpr int kMaxLayerRepeat = 64;
constexpr float kRadiansPerDegree = 0.01745328f;

int layerType(const std::string& text) {
    if (text == "rotate") {
        return CellImageLayerDesc::Rotate;
    }
    if (text == "rotatesnap") {
        return CellImageLayerDesc::RotateSnap;
    }
    if (text == "animate") {
        return CellImageLayerDesc::Animate;
    }
    return CellImageLayerDesc::Static;
}

int animMode(const std::string& text) {
    if (text == "loop") {
        return 2;
    }
    return text == "shuttle" ? 1 : 0;
}

} // namespace

bool CellImageLayerDesc::showsSomething() const {
    return !fx.empty() || !resource.empty() || !anim.empty() || container;
}

void CellImageLayerDesc::writeFields(FieldWriter& out) const {
    out.field("name", name);
    out.field("resource", resource);
    out.field("anim", anim);
    out.field("animMode", animMode);
    out.field("revealSounds", revealSounds);
    out.field("smooth", smooth);
    out.field("opacity", opacity);
    out.field("scale", scale);
    out.field("offset", offset);
    out.field("rotationSpeed", rotationSpeed);
    out.field("randomOffsetX", randomOffsetX);
    out.field("randomOffsetY", randomOffsetY);
    out.field("trackPosition", trackPosition);
    out.field("delay", delay);
    out.field("rotation", rotation);
    out.field("type", type);
    out.field("viewModes", viewModes);
    out.field("viewAntimodes", viewAntimodes);
    out.field("viewGroups", viewGroups);
    out.field("fx", fx);
    out.field("overlayFx", overlayFx);
    out.field("autohideTime", autohideTime);
    out.field("viewGroupsOnHide", viewGroupsOnHide);
    out.field("viewGroupCombine", viewGroupCombine);
    out.field("screenShakePulseMagnitude", screenShakePulseMagnitude);
    out.field("screenShakePulseFalloff", screenShakePulseFalloff);
    out.field("scalePulseMagnitude", scalePulseMagnitude);
    out.field("scalePulseSpeedMultiplier", scalePulseSpeedMultiplier);
    out.field("scalePulseMinimumSpeed", scalePulseMinimumSpeed);
    out.field("scalePulseGrowSpeed", scalePulseGrowSpeed);
    out.field("scalePulseStartScale", scalePulseStartScale);
    out.field("container", container);
    out.field("overwriteInPlace", overwriteInPlace);
    out.field("insertAfter", insertAfter);
    out.field("plmSpecial", plmSpecial);
}

void CellLayerReader::reset() {
    m_insertPosition.clear();
    m_defaultViewModes = "__all";
}

void CellLayerReader::onLayers(const engine::Params& attributes, CellLayerOrder& order, CellLayerDescs& descs) {
    if (m_flavour == Flavour::CellClass && attributes.getBool("clearbaselayers", false)) {
        order.clear();
        descs.clear();
    }
    m_insertPosition = attributes.getString("insertafter", "");
    m_defaultViewModes = attributes.getString("viewmodes", "__all");
}

void CellLayerReader::onLayer(const engine::Params& attributes, CellLayerOrder& order, CellLayerDescs& descs,
                              const char* ownerKind, const std::string& ownerName) {
    const int repeat = readBoundedInt(attributes, "repeat", 0, 0, kMaxLayerRepeat, ownerKind, ownerName.c_str());
    if (repeat == 0) {
        commitLayerDesc(readLayerDesc(-1, attributes).get(), order, descs);
        return;
    }
    for (int index = 0; index < repeat; ++index) {
        commitLayerDesc(readLayerDesc(index, attributes).get(), order, descs);
    }
}

bool CellLayerReader::isContainerName(const std::string& name) const {
    if (name == "path" || name == "sparkle" || name == "debugtext") {
        return true;
    }
    return m_flavour == Flavour::CellClass && name == "reward";
}

engine::Ref<CellImageLayerDesc> CellLayerReader::readLayerDesc(int index, const engine::Params& attributes) const {
    std::string name = attributes.getString("name", "");
    if (name.empty()) {
        return nullptr;
    }
    const std::string suffix(index > 0 ? static_cast<size_t>(index) : 0, '!');
    engine::Ref<CellImageLayerDesc> desc(new CellImageLayerDesc());
    CellImageLayerDesc& d = *desc;
    d.name = std::move(name);
    d.name += suffix;
    d.resource = attributes.getString("resource", "");
    d.anim = attributes.getString("anim", "");
    d.animMode = animMode(attributes.getString("animmode", "once"));
    d.autohideTime = attributes.getFloat("autohidetime", 0.0f);
    splitList(true, d.viewGroupsOnHide, attributes.getString("viewgroupsonhide", ""));
    splitList(true, d.fx, attributes.getString("fx", ""));
    d.overlayFx = attributes.getBool("overlayfx", true);
    d.container = attributes.getBool("container", false) || isContainerName(d.name);
    d.opacity = attributes.getFloat("opacity", 1.0f);
    d.scale = attributes.getFloat("scale", 1.0f);
    d.offset = attributes.getVector2f("offset", {0.0f, 0.0f});
    if (index >= 0) {
        // Adding 0 turns the -0 of a negative offset at index 0 into 0.
        d.offset = {d.offset.x * static_cast<float>(index) + 0.0f, d.offset.y * static_cast<float>(index) + 0.0f};
    }
    d.rotation = attributes.getFloat("rotation", 0.0f);
    d.delay = attributes.getFloat("delay", -1.0f);
    d.overwriteInPlace = attributes.getBool("overwriteinplace", false);
    d.insertAfter = attributes.getString("insertafter", m_insertPosition);
    splitList(true, d.revealSounds, attributes.getString("revealsounds", ""));
    d.randomOffsetX = attributes.getRange("randoffsetx", {0.0f, 0.0f});
    d.randomOffsetY = attributes.getRange("randoffsety", {0.0f, 0.0f});
    if (index == 0 && attributes.getBool("norandonzeroth", false)) {
        d.randomOffsetX = {0.0f, 0.0f};
        d.randomOffsetY = {0.0f, 0.0f};
    }
    d.trackPosition = attributes.getBool("trackpos", false);
    d.rotationSpeed = attributes.getFloat("rotspeed", 0.0f) * kRadiansPerDegree;
    d.screenShakePulseMagnitude = attributes.getFloat("screenshakepulsemag", 0.0f);
    d.screenShakePulseFalloff = attributes.getFloat("screenshakepulsefalloff", 100000.0f);
    d.scalePulseGrowSpeed = attributes.getFloat("scalepulsegrowspeed", 10000.0f);
    d.scalePulseMagnitude = attributes.getFloat("scalepulsemag", d.scale);
    d.scalePulseSpeedMultiplier = attributes.getFloat("scalepulsespeedmult", 10000.0f);
    d.scalePulseMinimumSpeed = attributes.getFloat("scalepulseminspeed", 10000.0f);
    d.scalePulseStartScale = attributes.getFloat("scalepulsestartscale", d.scale);
    d.plmSpecial = attributes.getBool("plmspecial", false);
    splitList(true, d.viewGroups, attributes.getString("viewgroups", ""));
    d.viewGroupCombine = attributes.getString("viewgroupcombine", "or") == "and" ? 1 : 0;
    const char* const defaultType = d.name == "path" ? "rotatesnap" : (d.container ? "rotate" : "nothing");
    d.type = layerType(attributes.getString("onclick", defaultType));
    std::set<std::string> modes;
    splitList(true, modes, attributes.getString("viewmodes", d.container ? "__codecontrolled" : m_defaultViewModes));
    for (const std::string& mode : modes) {
        d.viewModes.insert(mode + suffix);
    }
    splitList(true, d.viewAntimodes, attributes.getString("viewantimodes", ""));
    if (m_flavour == Flavour::CellClass) {
        d.smooth = attributes.getString("smooth", "none") == "all" ? 1 : 0;
    }
    return desc;
}

void CellLayerReader::commitLayerDesc(CellImageLayerDesc* desc, CellLayerOrder& order, CellLayerDescs& descs) {
    if (!desc || desc->name.empty()) {
        return;
    }
    const auto existing = descs.find(desc->name);
    if (existing == descs.end()) {
        if (desc->showsSomething()) {
            insertLayerDesc(desc, order, descs);
        }
        return;
    }
    if (!desc->showsSomething()) {
        order.remove(desc->name);
        descs.erase(existing);
        return;
    }
    if (desc->overwriteInPlace) {
        existing->second = desc;
        return;
    }
    order.remove(desc->name);
    insertLayerDesc(desc, order, descs);
}

void CellLayerReader::insertLayerDesc(CellImageLayerDesc* desc, CellLayerOrder& order, CellLayerDescs& descs) {
    descs[desc->name] = desc;
    if (desc->insertAfter == "__bottom") {
        order.push_front(desc->name);
    } else if (desc->insertAfter.empty()) {
        order.push_back(desc->name);
    } else {
        auto after = std::find(order.begin(), order.end(), desc->insertAfter);
        order.insert(after == order.end() ? after : std::next(after), desc->name);
    }
    m_insertPosition = desc->name;
}

void writeLayers(FieldWriter& out, const CellLayerOrder& order, const CellLayerDescs& descs) {
    out.beginGroup("layers");
    for (const std::string& name : order) {
        const auto found = descs.find(name);
        out.beginGroup("layer " + FieldWriter::quote(name));
        if (found != descs.end() && found->second) {
            found->second->writeFields(out);
        }
        out.endGroup();
    }
    out.endGroup();
}
