// Reading and placing the image layers of cell classes and cell rewards.
#include "data/classes/CellImageLayerDesc.h"

#include "data/BoundedAttributes.h"
#include "data/ElementReaders.h"
#include "data/RecordTable.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

namespace {

// A repeated layer is drawn once per instance: the bound keeps content from making a cell of thousands.
constexpr int kMaxLayerRepeat = 64;
constexpr float kLayerRadiansPerDegree = 0.01745328f;

// The type numbers by their texts; any other text is Static.
int layerType(std::string_view text) {
    static constexpr std::string_view kTypes[] = {"", "rotate", "rotatesnap", "animate"};
    const auto at = std::ranges::find(kTypes, text);
    return at == std::end(kTypes) ? CellImageLayerDesc::Static : static_cast<int>(at - std::begin(kTypes));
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
int layerNumber(const int& value) {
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
        parsed<&R::animMode, &parseAnimMode, &layerNumber>("animmode", "animMode", "once"),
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
        // A factor: 1 leaves the layer's scale as it is.
        field<&R::randomScaleMult>("randscalemult", "randomScaleMult", 1.0f),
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
        parsed<&R::viewGroupCombine, &groupCombine, &layerNumber>("viewgroupcombine", "viewGroupCombine", "or"),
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

void CellLayerReader::onLayers(const engine::Params& attributes, CellLayers& layers) {
    if (m_flavour == Flavour::CellClass && attributes.getBool("clearbaselayers", false)) {
        layers.clear();
    }
    m_insertPosition = attributes.getString("insertafter", "");
    m_defaultViewModes = attributes.getString("viewmodes", "__all");
}

void CellLayerReader::onLayer(const engine::Params& attributes, CellLayers& layers, const char* ownerKind,
                              const std::string& ownerName) {
    const int repeat = readBoundedInt(attributes, "repeat", 0, 0, kMaxLayerRepeat, ownerKind, ownerName.c_str());
    // Without "repeat", the one description of index -1.
    for (int index = repeat == 0 ? -1 : 0; index < repeat; ++index) {
        commitLayerDesc(readLayerDesc(index, attributes).get(), layers);
    }
}

bool CellLayerReader::isContainerName(const std::string& name) const {
    if (name == "path" || name == "sparkle" || name == "debugtext") {
        return true;
    }
    return m_flavour == Flavour::CellClass && name == "reward";
}

engine::Ref<CellImageLayerDesc> CellLayerReader::readLayerDesc(int index, const engine::Params& attributes) const {
    // What is read here, found in one pass over the element's few attributes rather than a search each.
    static constexpr std::string_view kByCode[] = {"name", "insertafter", "onclick", "viewmodes", "smooth"};
    const std::string* byCode[std::size(kByCode)] = {};
    for (const auto& [key, value] : attributes) {
        if (const auto at = std::ranges::find(kByCode, key); at != std::end(kByCode)) {
            byCode[at - std::begin(kByCode)] = &value;
        }
    }
    const auto [name, insertAfter, onClick, viewModes, smooth] = byCode;
    if (!name || name->empty()) {
        return nullptr;
    }
    const size_t suffixLength = index > 0 ? static_cast<size_t>(index) : 0;
    engine::Ref<CellImageLayerDesc> desc(new CellImageLayerDesc());
    CellImageLayerDesc& d = *desc;
    CellImageLayerDesc::fields().read(d, attributes, {"CELL IMAGE LAYER", name});
    d.name.assign(*name).append(suffixLength, '!');
    d.container = d.container || isContainerName(d.name);
    if (index >= 0) {
        // Adding 0 turns the -0 of a negative offset at index 0 into 0.
        d.offset = {d.offset.x * static_cast<float>(index) + 0.0f, d.offset.y * static_cast<float>(index) + 0.0f};
    }
    d.insertAfter = insertAfter ? *insertAfter : m_insertPosition;
    if (index == 0 && attributes.getBool("norandonzeroth", false)) {
        d.randomOffsetX = {0.0f, 0.0f};
        d.randomOffsetY = {0.0f, 0.0f};
    }
    d.rotationSpeed = attributes.getFloat("rotspeed", d.rotationSpeed) * kLayerRadiansPerDegree;
    const char* const defaultType = d.name == "path" ? "rotatesnap" : (d.container ? "rotate" : "nothing");
    d.type = layerType(onClick ? std::string_view(*onClick) : defaultType);
    static const std::string kCodeControlled = "__codecontrolled";
    const std::string& modes = viewModes ? *viewModes : (d.container ? kCodeControlled : m_defaultViewModes);
    SortedNames unsuffixed;
    splitList(true, suffixLength == 0 ? d.viewModes : unsuffixed, modes);
    for (const std::string_view mode : unsuffixed) {
        d.viewModes.insert(std::string(mode).append(suffixLength, '!'));
    }
    if (m_flavour == Flavour::CellClass) {
        d.smooth = smooth && *smooth == "all" ? 1 : 0;
    }
    return desc;
}

void CellLayerReader::commitLayerDesc(CellImageLayerDesc* desc, CellLayers& layers) {
    if (!desc || desc->name.empty()) {
        return;
    }
    // Only a replacement in place keeps the old place; a description with nothing to show deletes.
    const auto at = std::ranges::find(layers, desc->name, &CellImageLayerDesc::name);
    const bool shows = desc->showsSomething();
    if (at != layers.end() && shows && desc->overwriteInPlace) {
        *at = desc;
        return;
    }
    if (at != layers.end()) {
        layers.erase(at);
    }
    if (shows) {
        placeLayer(desc, layers);
    }
}

void CellLayerReader::placeLayer(CellImageLayerDesc* desc, CellLayers& layers) {
    if (layers.capacity() == layers.size()) {
        // Room for a few more at once: a class grows its layers one by one.
        layers.reserve(std::max<size_t>(4, 2 * layers.size()));
    }
    auto where = layers.end();
    if (desc->insertAfter == "__bottom") {
        where = layers.begin();
    } else if (!desc->insertAfter.empty()) {
        const auto after = std::ranges::find(layers, desc->insertAfter, &CellImageLayerDesc::name);
        where = after == layers.end() ? after : std::next(after);
    }
    layers.emplace(where, desc);
    m_insertPosition = desc->name;
}

CellImageLayerDesc* findLayer(const CellLayers& layers, std::string_view name) {
    const auto found = std::ranges::find(layers, name, &CellImageLayerDesc::name);
    return found == layers.end() ? nullptr : found->get();
}

void writeLayers(FieldWriter& out, const CellLayers& layers) {
    out.beginGroup("layers");
    for (const engine::Ref<CellImageLayerDesc>& layer : layers) {
        out.beginGroup("layer " + FieldWriter::quote(layer->name));
        layer->writeFields(out);
        out.endGroup();
    }
    out.endGroup();
}
