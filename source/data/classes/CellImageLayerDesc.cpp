// Reading and placing the image layers of cell classes and cell rewards.
#include "data/classes/CellImageLayerDesc.h"

#include "data/BoundedAttributes.h"
#include "data/ElementReaders.h"
#include "data/RecordTable.h"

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

int parseAnimMode(const std::string& text) {
    if (text == "loop") {
        return 2;
    }
    return text == "shuttle" ? 1 : 0;
}

int groupCombine(const std::string& text) {
    return text == "and" ? 1 : 0;
}

// The dump lists these as their numbers.
int number(const int& value) {
    return value;
}

} // namespace

const RecordTable<CellImageLayerDesc>& CellImageLayerDesc::fields() {
    using R = CellImageLayerDesc;
    static const RecordTable<R> table{
        // Instances of a repeated layer add one "!" per index after the first.
        field<&R::name>("name", "name").readByCode(),
        field<&R::resource>("resource", "resource"),
        field<&R::anim>("anim", "anim"),
        parsed<&R::animMode, &parseAnimMode, &number>("animmode", "animMode", "once"),
        field<&R::revealSounds>("revealsounds", "revealSounds"),
        // Cell classes only: "all" smooths, anything else does not.
        field<&R::smooth>("smooth", "smooth").readByCode(),
        field<&R::opacity>("opacity", "opacity", 1.0f),
        field<&R::scale>("scale", "scale", 1.0f),
        // Times the instance's index in a repeated layer.
        field<&R::offset>("offset", "offset"),
        // Degrees per second, kept in radians.
        field<&R::rotationSpeed>("rotspeed", "rotationSpeed").readByCode(),
        field<&R::randomOffsetX>("randoffsetx", "randomOffsetX"),
        field<&R::randomOffsetY>("randoffsety", "randomOffsetY"),
        field<&R::trackPosition>("trackpos", "trackPosition"),
        field<&R::delay>("delay", "delay", -1.0f),
        field<&R::rotation>("rotation", "rotation"),
        // By default "rotatesnap" for "path", "rotate" for a container, else nothing.
        field<&R::type>("onclick", "type").readByCode(),
        // By default "__codecontrolled" for a container, else the "layers" element's; repeated instances
        // add their suffix.
        field<&R::viewModes>("viewmodes", "viewModes").readByCode(),
        field<&R::viewAntimodes>("viewantimodes", "viewAntimodes"),
        field<&R::viewGroups>("viewgroups", "viewGroups"),
        field<&R::fx>("fx", "fx"),
        field<&R::overlayFx>("overlayfx", "overlayFx", true),
        field<&R::autohideTime>("autohidetime", "autohideTime"),
        field<&R::viewGroupsOnHide>("viewgroupsonhide", "viewGroupsOnHide"),
        parsed<&R::viewGroupCombine, &groupCombine, &number>("viewgroupcombine", "viewGroupCombine", "or"),
        field<&R::screenShakePulseMagnitude>("screenshakepulsemag", "screenShakePulseMagnitude"),
        field<&R::screenShakePulseFalloff>("screenshakepulsefalloff", "screenShakePulseFalloff", 100000.0f),
        field<&R::scalePulseMagnitude>("scalepulsemag", "scalePulseMagnitude", 1.0f).follows("scale"),
        field<&R::scalePulseSpeedMultiplier>("scalepulsespeedmult", "scalePulseSpeedMultiplier", 10000.0f),
        field<&R::scalePulseMinimumSpeed>("scalepulseminspeed", "scalePulseMinimumSpeed", 10000.0f),
        field<&R::scalePulseGrowSpeed>("scalepulsegrowspeed", "scalePulseGrowSpeed", 10000.0f),
        field<&R::scalePulseStartScale>("scalepulsestartscale", "scalePulseStartScale", 1.0f).follows("scale"),
        // Also every layer named "path", "sparkle", "debugtext", and "reward" in a cell class.
        field<&R::container>("container", "container"),
        field<&R::overwriteInPlace>("overwriteinplace", "overwriteInPlace"),
        // By default after the layer placed last.
        field<&R::insertAfter>("insertafter", "insertAfter").readByCode(),
        field<&R::plmSpecial>("plmspecial", "plmSpecial"),
        // 1 to 64 instances of the layer.
        known("repeat"),
        // The first instance of a repeated layer takes no random offset.
        known("norandonzeroth"),
    };
    return table;
}

bool CellImageLayerDesc::showsSomething() const {
    return !fx.empty() || !resource.empty() || !anim.empty() || container;
}

const FieldTable& CellLayerReader::layersAttributes() {
    static const FieldTable table{known("clearbaselayers insertafter viewmodes")};
    return table;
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
    CellImageLayerDesc::fields().read(d, attributes, {"CELL IMAGE LAYER", &name});
    d.name = std::move(name);
    d.name += suffix;
    d.container = d.container || isContainerName(d.name);
    if (index >= 0) {
        // Adding 0 turns the -0 of a negative offset at index 0 into 0.
        d.offset = {d.offset.x * static_cast<float>(index) + 0.0f, d.offset.y * static_cast<float>(index) + 0.0f};
    }
    d.insertAfter = attributes.getString("insertafter", m_insertPosition);
    if (index == 0 && attributes.getBool("norandonzeroth", false)) {
        d.randomOffsetX = {0.0f, 0.0f};
        d.randomOffsetY = {0.0f, 0.0f};
    }
    d.rotationSpeed = attributes.getFloat("rotspeed", d.rotationSpeed) * kRadiansPerDegree;
    const char* const defaultType = d.name == "path" ? "rotatesnap" : (d.container ? "rotate" : "nothing");
    d.type = layerType(attributes.getString("onclick", defaultType));
    const std::string modes = attributes.getString("viewmodes", d.container ? "__codecontrolled" : m_defaultViewModes);
    if (suffix.empty()) {
        splitList(true, d.viewModes, modes);
    } else {
        std::set<std::string> unsuffixed;
        splitList(true, unsuffixed, modes);
        for (const std::string& mode : unsuffixed) {
            d.viewModes.insert(mode + suffix);
        }
    }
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
