// ScreenDocHandler: the detail filter, the container stack, the shared attribute rules and the
// readers of the layout elements (the widgets' readers are in ScreenDocHandlerWidgets.cpp). An
// element it does not know is reported with the file and the line, never skipped without a word.
#include "tools/ScreenDocHandler.h"

#include "data/PrintLog.h"
#include "engine/Angles.h"
#include "engine/AnimatedImage.h"
#include "engine/AnimationData.h"
#include "engine/ClipPane.h"
#include "engine/DataWarning.h"
#include "engine/Engine.h"
#include "engine/ErrorReport.h"
#include "engine/Exception.h"
#include "engine/Image.h"
#include "engine/Modifier.h"
#include "engine/Params.h"
#include "engine/ParseXmlFile.h"
#include "engine/Random.h"
#include "engine/Selector.h"
#include "engine/Surface.h"
#include "engine/Table.h"
#include "engine/Text.h"
#include "engine/TheoraFrameReader.h"
#include "engine/WaveFx.h"
#include "tools/CompositeContainer.h"
#include "tools/DetailSelector.h"
#include "tools/ParticleSystem.h"
#include "tools/RectangleItem.h"
#include "tools/ScreenLayout.h"
#include "tools/TextItem.h"
#include "tools/Theme.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <utility>
#include <vector>

namespace {

// The readers' default colour, and also the fallback that getColor is given for a comma list.
const engine::Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// The layout elements name few of the attributes their readers ask for. An absent one, the common
// case, is answered without the getters' lower-casing of the key and their ordered look-up: while
// an element is read, its attributes are also listed flat here. Keys are given in lower case.
struct FlatAttribute {
    // Both pointers point into the element's Params. They stay valid only while a FlatScope keeps
    // that element's entries listed.
    const std::string* key;
    const std::string* value;
};

// The attributes of the elements being read, innermost last (an include reads whole files inside
// one element); the list is reused, so reading allocates nothing for it once it has grown.
thread_local std::vector<FlatAttribute> tFlat;
// The Params whose entries start at tFlatBegin. present() uses the flat list only when asked about
// that very object.
thread_local const engine::Params* tFlatOwner = nullptr;
// Index of the innermost element's first entry; the entries before it belong to enclosing
// elements.
thread_local size_t tFlatBegin = 0;

// Lists attributes flat for the reading of one element and restores the outer element's list.
class FlatScope {
public:
    explicit FlatScope(const engine::Params& attributes)
        : m_savedOwner(tFlatOwner), m_savedBegin(tFlatBegin), m_end(tFlat.size()) {
        tFlatOwner = &attributes;
        tFlatBegin = m_end;
        for (const auto& entry : attributes.entries()) {
            tFlat.push_back({&entry.first, &entry.second});
        }
    }
    ~FlatScope() {
        // Truncating to the size seen at construction drops exactly this element's entries. This
        // holds only while scopes close in reverse order of opening, as the one scope per
        // startElement does.
        tFlat.resize(m_end);
        tFlatOwner = m_savedOwner;
        tFlatBegin = m_savedBegin;
    }
    // Copying is refused because each copy's destructor would restore and truncate a second time.
    FlatScope(const FlatScope&) = delete;
    FlatScope& operator=(const FlatScope&) = delete;

private:
    const engine::Params* m_savedOwner;
    size_t m_savedBegin;
    size_t m_end;
};

// A stored key may hold a zero byte (the parser keeps whatever a name holds), so the walk stops at the
// wanted key's end as well as the stored one's.
bool sameKey(const std::string& key, const char* lowerKey) {
    size_t i = 0;
    // Compares byte for byte, with no case folding. Take a stored key "x", a zero byte, "y" and a
    // wanted "x": the walk stops at 1, where the wanted key ends, and 1 differs from the stored
    // size 3, so there is no match.
    while (i < key.size() && lowerKey[i] != '\0' && key[i] == lowerKey[i]) {
        ++i;
    }
    return i == key.size() && lowerKey[i] == '\0';
}

// The value of an attribute, or null when the element does not carry it.
const std::string* present(const engine::Params& attributes, const char* lowerKey) {
    // The fast path covers the innermost element's own attributes. Any other Params is walked
    // entry by entry. Both paths return the first matching key.
    if (tFlatOwner == &attributes) {
        for (size_t i = tFlatBegin; i < tFlat.size(); ++i) {
            if (sameKey(*tFlat[i].key, lowerKey)) {
                return tFlat[i].value;
            }
        }
        return nullptr;
    }
    for (const auto& entry : attributes.entries()) {
        if (sameKey(entry.first, lowerKey)) {
            return &entry.second;
        }
    }
    return nullptr;
}

std::string attrString(const engine::Params& attributes, const char* lowerKey, const std::string& def) {
    // Returns the stored text verbatim, with no trimming or conversion.
    const std::string* value = present(attributes, lowerKey);
    return value ? *value : def;
}

float attrFloat(const engine::Params& attributes, const char* lowerKey, float def) {
    // Only a present attribute reaches the getter's parse; an absent one returns def with no
    // further look-up.
    return present(attributes, lowerKey) ? attributes.getFloat(lowerKey, def) : def;
}

int attrInt(const engine::Params& attributes, const char* lowerKey, int def) {
    return present(attributes, lowerKey) ? attributes.getInt(lowerKey, def) : def;
}

bool attrBool(const engine::Params& attributes, const char* lowerKey, bool def) {
    return present(attributes, lowerKey) ? attributes.getBool(lowerKey, def) : def;
}

// The containers whose closing tag pops the group stack.
bool isGroupElement(const std::string& name) {
    // The names whose readers push onto the group stack. endElement pops for these names alone.
    return name == "group" || name == "selector" || name == "compositeGroup" || name == "detailSelector" ||
           name == "clipGroup";
}

// The pivot keywords, matched exactly; -1 for anything else.
int pivotKeyword(const std::string& value) {
    // The keyword's index is the anchor passed to setAnchor: upperleft 0, center 1, and so on
    // through lowerright 6. Case matters, so "Center" gives -1 and no anchor is set.
    static const char* const kKeywords[] = {"upperleft",  "center",    "bottomcenter", "topcenter",
                                            "upperright", "lowerleft", "lowerright"};
    for (int i = 0; i < 7; ++i) {
        if (value == kKeywords[i]) {
            return i;
        }
    }
    return -1;
}

// The threshold of "alphaTest": clamped before the cast, so no value can overflow it.
uint8_t alphaThreshold(const engine::Params& attributes) {
    // The default is 5. A value of 300 becomes 255, -4 becomes 0, and 12.7 truncates to 12.
    const float threshold = std::clamp(attrFloat(attributes, "alphathresh", 5.0f), 0.0f, 255.0f);
    return static_cast<uint8_t>(static_cast<int>(threshold) & 0xff);
}

// Sets the pixel kind named by "alphaType"; false (nothing set) for any other value.
template <typename SetKind>
bool applyAlphaType(const std::string& type, const engine::Params& attributes, SetKind setKind) {
    // Only alphaTest reads a threshold; the other kinds pass 0.
    if (type == "alphaTest") {
        setKind(engine::kPixelAlphaTest, alphaThreshold(attributes));
    } else if (type == "alphaBlend") {
        setKind(engine::kPixelAlphaBlend, 0);
    } else if (type == "alphaAdd") {
        setKind(engine::kPixelAlphaAdd, 0);
    } else if (type == "none") {
        setKind(engine::kPixelOpaque, 0);
    } else {
        // An empty or unknown type sets nothing, leaving the target's current kind.
        return false;
    }
    return true;
}

void setHidden(engine::Component* component, bool visible) {
    // The visible argument decides only the suppressed bit: true clears it and false sets it. The
    // component's own flags are left alone.
    if (visible) {
        component->suppressedFlags &= ~engine::kFlagVisible;
    } else {
        component->suppressedFlags |= engine::kFlagVisible;
    }
}

// A C integer as the attribute getters read one.
int cInteger(const std::string& text) {
    // A throw-away Params, so the text is parsed by exactly the rules getInt applies to
    // attributes.
    engine::Params value;
    value.set("v", text);
    return value.getInt("v", 0);
}

// The virtual-key code of an "ascii" key name: its first character in upper case, so "q" and "Q" give
// 81, "5" gives 53 and "F1" gives 70 (function keys are bound by number with another type). A byte above
// 127 would be a negative code as a signed byte, which no key sends: 0, so nothing is bound.
int asciiKeyCode(const std::string& key) {
    // key must not be empty; readKeyAction returns before reaching here when it is.
    const auto first = static_cast<unsigned char>(key[0]);
    if (first > 127) {
        return 0;
    }
    // Lower-case letters shift down by 32: 'q' is 113, and 113 - 97 + 65 gives 81.
    return first >= 'a' && first <= 'z' ? first - 'a' + 'A' : first;
}

// Include paths compare as the resource layer finds files: "\" as "/", letters in any case.
std::string comparablePath(std::string path) {
    // For example "Screens\Menu.XML" becomes "screens/menu.xml", so the cycle check treats both
    // spellings as one file.
    std::replace(path.begin(), path.end(), '\\', '/');
    return engine::asciiToLower(path);
}

} // namespace

ScreenDocHandler::ScreenDocHandler(ScreenLayout* layout, int detailLevel, Theme* theme)
    : m_layout(layout), m_theme(theme), m_detailLevel(detailLevel) {
    // The level is printed and passed through formatNumber. startElement then matches each detail
    // attribute against the characters of that text.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", detailLevel);
    engine::formatNumber(m_detailText, digits);
    // The base entry marks the top level as active. Every later entry is pushed by startElement
    // and popped by endElement.
    m_detailStack.push_back(true);
}

ScreenDocHandler::~ScreenDocHandler() = default;

void ScreenDocHandler::setFileName(const std::string& fileName) {
    // Resets the include chain to this one file, which counts as depth 0.
    m_files.assign(1, fileName);
}

engine::Container* ScreenDocHandler::currentContainer() const {
    // While the stack is empty, children go straight to the layout.
    return m_groupStack.empty() ? static_cast<engine::Container*>(m_layout) : m_groupStack.back();
}

void ScreenDocHandler::addToCurrent(engine::Component* component) {
    currentContainer()->addChild(component);
}

void ScreenDocHandler::pushGroup(engine::Container* group) {
    m_groupStack.push_back(group);
}

void ScreenDocHandler::startDocument() {
    // An included file is parsed with this same handler, so its start finds the stack filled and
    // adds no second base. This base entry is the one endElement's size check keeps in place.
    if (m_groupStack.empty()) {
        m_groupStack.push_back(m_layout);
    }
}

void ScreenDocHandler::begin(const engine::Params& attributes) {
    // Absent actions become empty strings, and an absent name becomes "[Untitled]".
    m_layout->setDefaultAction(attrString(attributes, "defaultaction", ""));
    m_layout->setCancelAction(attrString(attributes, "cancelaction", ""));
    m_layout->setName(attrString(attributes, "name", "[Untitled]"));
    const engine::Vector2<int> size = attributes.getVector2i("screenSize", engine::Vector2<int>(0, 0));
    m_layout->screenSize[0] = size.x;
    m_layout->screenSize[1] = size.y;
    const std::string themes = attrString(attributes, "defaulttheme", "");
    // Themes load only when the root names some and no theme was passed in; a theme passed in is
    // never replaced.
    if (themes.empty() || m_theme) {
        return;
    }
    m_theme = new Theme();
    size_t start = 0;
    // The list is split at commas, and each name is lower-cased and loaded in order: "Base,Extra"
    // loads "base" then "extra".
    while (start <= themes.size()) {
        size_t end = themes.find(',', start);
        if (end == std::string::npos) {
            end = themes.size();
        }
        m_theme->loadFile(engine::toLowerCopy(themes.substr(start, end - start)));
        start = end + 1;
    }
}

void ScreenDocHandler::startElement(const std::string& name, const engine::Params& attributes) {
    // Lives for the whole element, so every reader below gets the fast attribute look-up.
    const FlatScope flat(attributes);
    const std::string detail = attrString(attributes, "detail", "");
    // The element passes when it names no detail, or when its detail shares any character with the
    // level text. With a level text of "2", detail "12" passes and "3" does not.
    const bool passes = detail.empty() || detail.find_first_of(m_detailText) != std::string::npos;
    // An element under an inactive parent is inactive whatever its own detail says, so a filtered
    // group hides its whole subtree.
    const bool active = passes && (m_detailStack.empty() || m_detailStack.back());
    // Pushed even for an inactive element, so endElement pops once per element and the stack stays
    // in step with the tags.
    m_detailStack.push_back(active);
    if (!active) {
        return;
    }
    // The readers' results are discarded here. A false from any reader in this file means nothing
    // was added.
    if (name == "image") {
        readImage(attributes);
    } else if (name == "animation") {
        readAnimation(attributes);
    } else if (name == "text") {
        readText(attributes);
    } else if (name == "rect") {
        readRect(attributes);
    } else if (name == "group") {
        readGroup(attributes, false);
    } else if (name == "compositeGroup") {
        readGroup(attributes, true);
    } else if (name == "clipGroup") {
        readClipGroup(attributes);
    } else if (name == "selector") {
        readSelector(attributes);
    } else if (name == "particleSystem") {
        readParticleSystem(attributes);
    } else if (name == "textSub") {
        readTextSub(attributes);
    } else if (name == "include") {
        readInclude(attributes);
    } else if (name == "keyAction") {
        readKeyAction(attributes);
    } else if (name == "modifier") {
        readModifier(attributes);
    } else if (name == "bltFx") {
        readBltFx(attributes);
    } else if (name == "detailSelector") {
        readDetailSelector(attributes);
    } else if (name == "imageButton") {
        readImageButton(attributes);
    } else if (name == "checkBox") {
        readCheckBox(attributes);
    } else if (name == "textButton") {
        readTextButton(attributes);
    } else if (name == "comboButton") {
        readComboButton(attributes);
    } else if (name == "editBox") {
        readEditBox(attributes);
    } else if (name == "listBox") {
        readListBox(attributes);
    } else if (name == "table") {
        readTable(attributes);
    } else if (name == "column") {
        readColumn(attributes);
    } else if (name != "radioGroup" && name != "screen") {
        // An included file's root arrives here as "screen". A misspelt element would otherwise vanish
        // without a word; the place the warning names is the file and line it stands in.
        dataWarningf("UNKNOWN LAYOUT ELEMENT <%s>: ITS CHILDREN ARE READ IN PLACE", name.c_str());
    }
    // "radioGroup", "column" outside a table and unknown names: their children are read in place.
}

void ScreenDocHandler::endElement(const std::string& name) {
    // A table's end is handled only if its start was active, which is when readTable ran.
    if (name == "table" && !m_detailStack.empty() && m_detailStack.back()) {
        endTable();
    }
    // Only an active group element was pushed, so only its end pops; inactive ones never reached a
    // reader.
    if (!m_detailStack.empty() && m_detailStack.back() && isGroupElement(name)) {
        // Fewer than two entries means only the base layout remains, so a closing group tag has
        // nothing of its own to pop.
        if (m_groupStack.size() < 2) {
            throw engine::Exception("Mis-matched end group");
        }
        if (name == "compositeGroup") {
            // The composite is composed once all its children have been added, just before it
            // leaves the stack.
            if (auto* composite = dynamic_cast<CompositeContainer*>(m_groupStack.back())) {
                composite->compose();
            }
        }
        m_groupStack.pop_back();
    }
    // Popped for every element, active or not, mirroring the push in startElement.
    if (!m_detailStack.empty()) {
        m_detailStack.pop_back();
    }
}

engine::Color ScreenDocHandler::readColor(const engine::Params& attributes, const std::string& key,
                                          const engine::Color& def) {
    // key is in lower case, as the readers pass it.
    const std::string value = attrString(attributes, key.c_str(), "");
    // A comma marks a numeric colour, which getColor parses. A bare word such as "Gold" is looked
    // up in the theme as "gold". With no theme, or no value, def is returned.
    if (value.find(',') != std::string::npos) {
        return attributes.getColor(key, kWhite);
    }
    if (!value.empty() && m_theme) {
        return m_theme->getColor(engine::toLowerCopy(value));
    }
    return def;
}

engine::Ref<engine::Surface> ScreenDocHandler::openImage(const std::string& name, bool noFatalError, bool& fromTheme) {
    // Cleared first so a failed or empty look-up never reports a theme surface.
    fromTheme = false;
    if (name.empty()) {
        return nullptr;
    }
    engine::Ref<engine::Surface> surface;
    // A resource the engine finds wins over the theme. Only a surface the theme actually supplies
    // sets fromTheme.
    if (engine::gEngine && engine::gEngine->resourceExists(name)) {
        surface = engine::gEngine->getImage(name);
    } else if (m_theme) {
        surface = m_theme->getSurface(name, noFatalError);
        fromTheme = surface != nullptr;
    }
    // An image found nowhere is fatal unless the caller asked otherwise. An empty name has already
    // returned null without any error.
    if (!surface && !noFatalError) {
        fatalErrorf("COULD NOT OPEN IMAGE %s! (tried theme and file system)", name.c_str());
    }
    return surface;
}

engine::Ref<engine::Font> ScreenDocHandler::findFont(const std::string& name) {
    // The theme's font wins. Otherwise the engine loads it by name, and an empty name with no
    // theme font gives null.
    if (m_theme) {
        if (engine::Font* font = m_theme->getFont(name)) {
            return font;
        }
    }
    if (!name.empty() && engine::gEngine) {
        return engine::gEngine->getFont(name);
    }
    return nullptr;
}

void ScreenDocHandler::readCommonAttributes(const engine::Params& attributes, engine::Component* component) {
    const std::string name = attrString(attributes, "name", "");
    const float x = attrFloat(attributes, "x", 0.0f);
    const float y = attrFloat(attributes, "y", 0.0f);
    const float opacity = attrFloat(attributes, "opacity", 1.0f);
    const float scaleX = attrFloat(attributes, "scalex", 1.0f);
    const float scaleY = attrFloat(attributes, "scaley", 1.0f);
    const std::string scaleText = attrString(attributes, "scale", "");
    const float rotate = attrFloat(attributes, "rotate", 0.0f);
    const bool visible = attrBool(attributes, "visible", true);
    const std::string smooth = attrString(attributes, "smoothtype", "");
    const std::string modifier = attrString(attributes, "modifier", "");
    const std::string bltFx = attrString(attributes, "bltfx", "");
    const engine::Color color = readColor(attributes, "color", kWhite);
    const std::string colorMode = attrString(attributes, "colormode", "");
    const std::string font = attrString(attributes, "font", "");

    // The component is registered under its name even when that name is empty.
    component->setName(name);
    m_layout->registerComponent(component, name);
    // visible defaults to true, which clears the suppressed bit.
    setHidden(component, visible);
    component->setPosition(x, y);
    // Degrees are converted to radians: 90 gives about 1.5708.
    component->rotation = rotate * engine::kDegreesToRadians;
    component->setOpacity(opacity);
    // A single number scales both axes, so "2" gives 2, 2. A pair such as "2,3" is parsed as two
    // values. With no scale attribute, scalex and scaley are used.
    if (!scaleText.empty() && scaleText.find(',') == std::string::npos) {
        component->setScale(attrFloat(attributes, "scale", 1.0f));
    } else {
        const engine::Vector2<float> scale =
            scaleText.empty() ? engine::Vector2<float>(scaleX, scaleY)
                              : attributes.getVector2f("scale", engine::Vector2<float>(scaleX, scaleY));
        component->setScale(scale.x, scale.y);
    }
    // Only the exact "smoothAll" turns smoothing on; every other value, or none, sets 0.
    component->setSmoothType(smooth == "smoothAll" ? 1 : 0);
    if (!modifier.empty()) {
        // A name with no registered modifier is skipped without a message. Only modifiers and
        // effects whose elements were read earlier can be found.
        if (engine::Modifier* found = m_layout->findModifier(modifier)) {
            component->addModifier(found);
        }
    }
    if (!bltFx.empty()) {
        if (engine::BltFx* found = m_layout->findBltFx(bltFx)) {
            component->setBltFx(found);
        }
    }
    component->setColor(color);
    // add, multiply and blend map to 2, 3 and 4. Any other value leaves the component's mode
    // unchanged.
    if (colorMode == "add") {
        component->setColorMode(2);
    } else if (colorMode == "multiply") {
        component->setColorMode(3);
    } else if (colorMode == "blend") {
        component->setColorMode(4);
    }
    // The font is set every time, to null when no font is found.
    component->setFont(findFont(font).get());
}

void ScreenDocHandler::readEffectAttributes(const engine::Params& attributes, engine::Component* component) {
    // The subset of readCommonAttributes for readers that set position, scale and opacity
    // themselves.
    component->setSmoothType(attrString(attributes, "smoothtype", "") == "smoothAll" ? 1 : 0);
    const std::string modifier = attrString(attributes, "modifier", "");
    if (!modifier.empty()) {
        if (engine::Modifier* found = m_layout->findModifier(modifier)) {
            component->addModifier(found);
        }
    }
    const std::string bltFx = attrString(attributes, "bltfx", "");
    if (!bltFx.empty()) {
        if (engine::BltFx* found = m_layout->findBltFx(bltFx)) {
            component->setBltFx(found);
        }
    }
}

bool ScreenDocHandler::readImage(const engine::Params& attributes) {
    const std::string file = attrString(attributes, "file", "");
    const std::string theoraFile = attrString(attributes, "theorafile", "");
    const int theoraFrame = attrInt(attributes, "theoraframe", 0);
    const bool noFatalError = attrBool(attributes, "nofatalerror", false);
    engine::Ref<engine::Surface> surface;
    bool fromTheme = false;
    // file takes precedence over theorafile; with neither attribute, no surface is made.
    if (!file.empty()) {
        surface = openImage(file, noFatalError, fromTheme);
    } else if (!theoraFile.empty()) {
        engine::TheoraFrameReader reader;
        if (reader.open(theoraFile)) {
            surface = reader.getFrame(theoraFrame);
        }
        // Closed whether or not the open succeeded.
        reader.close();
    }
    // Without a surface, nothing is added to the layout.
    if (!surface) {
        return false;
    }
    // With clone, the anchor and pixel kind set below go to the surface copy() returns rather than
    // the opened one.
    if (attrBool(attributes, "clone", false)) {
        surface = surface->copy();
    }
    const engine::Ref<engine::Image> image(new engine::Image(surface.get()));
    readCommonAttributes(attributes, image.get());
    const std::string pivot = attrString(attributes, "pivot", "");
    // pivotpoint wins over pivot. An unknown keyword leaves the surface's anchor as it was.
    const int alignment = pivotKeyword(attrString(attributes, "pivotpoint", pivot));
    if (alignment >= 0) {
        surface->setAnchor(alignment);
    }
    // A surface from a file defaults to alpha blending. One from the theme defaults to "", which
    // applyAlphaType ignores, so it keeps its own kind unless alphatype is given.
    const std::string alphaType = attrString(attributes, "alphatype", fromTheme ? "" : "alphaBlend");
    applyAlphaType(alphaType, attributes, [&](int kind, uint8_t threshold) { surface->setPixelKind(kind, threshold); });
    // Bounds are computed only after the anchor has been set.
    image->updateBounds();
    addToCurrent(image.get());
    return true;
}

bool ScreenDocHandler::readAnimation(const engine::Params& attributes) {
    const std::string file = attrString(attributes, "file", "");
    const std::string mode = attrString(attributes, "animmode", "");
    const std::string direction = attrString(attributes, "animdir", "");
    const float speed = attrFloat(attributes, "animspeedmult", 1.0f);
    if (file.empty()) {
        return false;
    }
    engine::Ref<engine::AnimatedImage> animation;
    // A theme animation is used when the theme has one; otherwise the file is loaded as animation
    // data.
    if (m_theme) {
        animation = m_theme->createAnimatedImage(file);
    }
    if (!animation) {
        const engine::Ref<engine::AnimationData> data(new engine::AnimationData());
        data->load(file);
        animation = new engine::AnimatedImage();
        animation->setAnimationData(data.get());
    }
    readCommonAttributes(attributes, animation.get());
    // once and shuttle are matched exactly; anything else loops.
    animation->endMode = mode == "once"      ? engine::AnimatedImage::kEndOnce
                         : mode == "shuttle" ? engine::AnimatedImage::kEndShuttle
                                             : engine::AnimatedImage::kEndLoop;
    animation->speed = speed;
    addToCurrent(animation.get());
    // reverse gives -1, stop gives 0, and anything else, absence included, gives 1.
    animation->setDirection(direction == "reverse" ? -1 : direction == "stop" ? 0 : 1);
    return true;
}

bool ScreenDocHandler::readRect(const engine::Params& attributes) {
    // The integer bounds become the item's float rectangle; absent bounds give an empty one at the
    // origin.
    const engine::Rect<int> bounds = attributes.getRect("bounds", engine::Rect<int>(0, 0, 0, 0));
    const engine::Ref<RectangleItem> rect(
        new RectangleItem(static_cast<float>(bounds.left), static_cast<float>(bounds.top),
                          static_cast<float>(bounds.right), static_cast<float>(bounds.bottom)));
    readCommonAttributes(attributes, rect.get());
    addToCurrent(rect.get());
    return true;
}

engine::Ref<ParticleSystem> ScreenDocHandler::createParticleSystem(const std::string& name) {
    engine::Ref<ParticleSystem> system;
    if (m_theme) {
        // The theme is asked first. A system the theme cannot supply is loaded from the named
        // file, and a failed load is fatal.
        system = m_theme->createParticleSystem(name);
    }
    if (!system) {
        system = new ParticleSystem();
        if (!system->load(name)) {
            fatalErrorf("CAN'T LOAD PARTICLE SYSTEM \"%s\"", name.c_str());
        }
    }
    system->setName(name);
    return system;
}

bool ScreenDocHandler::readParticleSystem(const engine::Params& attributes) {
    // Unlike most readers, this one uses the getters directly rather than the flat look-up.
    const float x = attributes.getFloat("x", 0.0f);
    const float y = attributes.getFloat("y", 0.0f);
    const float opacity = attributes.getFloat("opacity", 1.0f);
    const engine::Rect<int> bounds = attributes.getRect("bounds", engine::Rect<int>(0, 0, 0, 0));
    const std::string file = attributes.getString("file", "");
    const std::string name = attributes.getString("name", file);
    const float warmUp = attributes.getFloat("warmup", 0.0f);
    // With no file, nothing is added, yet the element counts as read.
    if (file.empty()) {
        return true;
    }
    const engine::Ref<ParticleSystem> system = createParticleSystem(file);
    system->setOpacity(opacity);
    readEffectAttributes(attributes, system.get());
    // Added before it is positioned and started. The name defaults to the file, so it is non-empty
    // unless given as empty.
    addToCurrent(system.get());
    system->setPosition(x, y);
    system->play();
    if (!name.empty()) {
        system->setName(name);
    }
    system->setBounds(bounds);
    // A positive warmup advances the system by that amount at once.
    if (warmUp > 0.0f) {
        system->advance(warmUp);
    }
    m_layout->registerComponent(system.get(), name);
    return true;
}

bool ScreenDocHandler::readText(const engine::Params& attributes) {
    const std::string string = attrString(attributes, "string", "");
    const std::string font = attrString(attributes, "font", "");
    const std::string name = attrString(attributes, "name", "_Text_");
    const float x = attrFloat(attributes, "x", 0.0f);
    const float y = attrFloat(attributes, "y", 0.0f);
    const float opacity = attrFloat(attributes, "opacity", 1.0f);
    const float scaleX = attrFloat(attributes, "scalex", 1.0f);
    const float scaleY = attrFloat(attributes, "scaley", 1.0f);
    const bool visible = attrBool(attributes, "visible", true);
    const engine::Color color = readColor(attributes, "color", kWhite);
    const int wordWrap = attrInt(attributes, "wordwrap", 0);
    const float scale = attrFloat(attributes, "scale", 1.0f);
    const std::string xAlign = attrString(attributes, "xalign", "");
    const std::string yAlign = attrString(attributes, "yalign", "");
    const std::string style = attrString(attributes, "style", "");
    // name defaults to "_Text_", so this fails on a missing font, or on an explicitly empty name
    // with no string.
    if ((string.empty() && name.empty()) || font.empty()) {
        return false;
    }
    const engine::Ref<TextItem> text(new TextItem());
    setHidden(text.get(), visible);
    if (wordWrap > 0) {
        text->wrapWidth = wordWrap;
    }
    text->setFont(findFont(font).get());
    text->setString(string);
    // Only a non-white colour switches the text to mode 3 and applies the colour. Alpha is not
    // compared, so white with reduced alpha is not applied.
    if (color.r != 1.0f || color.g != 1.0f || color.b != 1.0f) {
        text->setColorMode(3);
        text->setColor(color);
    }
    // center and right give 1 and 2, and middle and bottom give 1 and 2; anything else aligns to
    // 0.
    text->setXAlign(xAlign == "center" ? 1 : xAlign == "right" ? 2 : 0);
    text->setYAlign(yAlign == "middle" ? 1 : yAlign == "bottom" ? 2 : 0);
    // Styles are found as substrings, so "underline shadow" sets both flags.
    if (style.find("underline") != std::string::npos) {
        text->style |= TextItem::kUnderline;
    }
    if (style.find("strikethrough") != std::string::npos) {
        text->style |= TextItem::kStrikethrough;
    }
    if (style.find("shadow") != std::string::npos) {
        text->style |= TextItem::kShadow;
    }
    // An absent shadowoffset gives 1, 1.
    text->shadowOffset = present(attributes, "shadowoffset")
                             ? attributes.getVector2f("shadowOffset", engine::Vector2<float>(1.0f, 1.0f))
                             : engine::Vector2<float>(1.0f, 1.0f);
    text->shadowOpacity = attrFloat(attributes, "shadowopacity", 1.0f);
    text->setPosition(x, y);
    // The uniform scale multiplies the per-axis ones: scale 2 and scalex 1.5 give 3 across.
    text->setScale(scale * scaleX, scale * scaleY);
    text->setOpacity(opacity);
    text->setName(name);
    m_layout->registerComponent(text.get(), name);
    // Only a text with its own name is registered as a text item; one with the default name is
    // registered as a component only.
    if (name != "_Text_") {
        m_layout->registerTextItem(text.get(), name);
    }
    readEffectAttributes(attributes, text.get());
    addToCurrent(text.get());
    return true;
}

bool ScreenDocHandler::readTextSub(const engine::Params& attributes) {
    const std::string name = attrString(attributes, "name", "");
    const std::string string = attrString(attributes, "string", "");
    // An unknown name is ignored silently. A component of another class is logged and left alone.
    engine::Component* component = m_layout->getComponent(name, true);
    if (!component) {
        return true;
    }
    if (auto* text = dynamic_cast<TextItem*>(component)) {
        text->setString(string);
    } else {
        printLog("textSub \"%s\": the component of that name is a %s, not a text; ignored\n", name.c_str(),
                 component->getClassName().c_str());
    }
    return true;
}

bool ScreenDocHandler::readGroup(const engine::Params& attributes, bool composite) {
    engine::Ref<engine::Container> group;
    if (composite) {
        const engine::Ref<CompositeContainer> container(new CompositeContainer());
        // An unknown alphatype leaves the composite's pixel kind unset.
        applyAlphaType(attrString(attributes, "alphatype", "alphaBlend"), attributes,
                       [&](int kind, uint8_t threshold) { container->setPixelKind(kind, threshold); });
        group = container.get();
    } else {
        group = new engine::Container();
    }
    const std::string name = attrString(attributes, "name", "");
    const float x = attrFloat(attributes, "x", 0.0f);
    const float y = attrFloat(attributes, "y", 0.0f);
    const float opacity = attrFloat(attributes, "opacity", 1.0f);
    const float scaleX = attrFloat(attributes, "scalex", 1.0f);
    const float scaleY = attrFloat(attributes, "scaley", 1.0f);
    const float width = attrFloat(attributes, "width", 0.0f);
    const float height = attrFloat(attributes, "height", 0.0f);
    const engine::Rect<int> local = attributes.getRect("localbounds", engine::Rect<int>(0, 0, 0, 0));
    group->setPosition(x, y);
    group->setScale(scaleX, scaleY);
    group->setOpacity(opacity);
    group->setName(name);
    // The area is formed in 64 bits so wide coordinates cannot overflow int; for example, 70000 by
    // 70000 is 4.9e9. A zero-area or absent localbounds falls back to 0, 0, width, height.
    if ((int64_t{local.right} - local.left) * (int64_t{local.bottom} - local.top) != 0) {
        group->setLocalBounds(static_cast<float>(local.left), static_cast<float>(local.top),
                              static_cast<float>(local.right), static_cast<float>(local.bottom));
    } else {
        group->setLocalBounds(0.0f, 0.0f, width, height);
    }
    group->updateBounds();
    readEffectAttributes(attributes, group.get());
    addToCurrent(group.get());
    m_layout->registerComponent(group.get(), name);
    m_layout->registerGroup(group.get(), name);
    // Pushed last, so the children that follow are added into this group until its end tag.
    pushGroup(group.get());
    return true;
}

bool ScreenDocHandler::readClipGroup(const engine::Params& attributes) {
    const engine::Ref<engine::ClipPane> pane(new engine::ClipPane());
    // A clip group with the default name is registered as a component but not as a group.
    const std::string name = attrString(attributes, "name", "_ClipGroup_");
    const float x = attrFloat(attributes, "x", 0.0f);
    const float y = attrFloat(attributes, "y", 0.0f);
    const engine::Rect<int> bounds = attributes.getRect("bounds", engine::Rect<int>(0, 0, 0, 0));
    pane->setPosition(x, y);
    pane->setLocalBounds(static_cast<float>(bounds.left), static_cast<float>(bounds.top),
                         static_cast<float>(bounds.right), static_cast<float>(bounds.bottom));
    pane->setName(name);
    pane->updateBounds();
    addToCurrent(pane.get());
    m_layout->registerComponent(pane.get(), name);
    if (name != "_ClipGroup_") {
        m_layout->registerGroup(pane.get(), name);
    }
    pushGroup(pane.get());
    return true;
}

bool ScreenDocHandler::readSelector(const engine::Params& attributes) {
    const engine::Ref<engine::Selector> selector(new engine::Selector());
    const std::string name = attrString(attributes, "name", "_Selector_");
    selector->setPosition(attrFloat(attributes, "x", 0.0f), attrFloat(attributes, "y", 0.0f));
    selector->setScale(attrFloat(attributes, "scalex", 1.0f), attrFloat(attributes, "scaley", 1.0f));
    selector->setOpacity(attrFloat(attributes, "opacity", 1.0f));
    selector->setName(name);
    // Unlike a group, a selector is not registered as a group.
    selector->setLocalBounds(0.0f, 0.0f, attrFloat(attributes, "width", 0.0f), attrFloat(attributes, "height", 0.0f));
    readEffectAttributes(attributes, selector.get());
    addToCurrent(selector.get());
    m_layout->registerComponent(selector.get(), name);
    pushGroup(selector.get());
    return true;
}

bool ScreenDocHandler::readDetailSelector(const engine::Params& attributes) {
    const engine::Ref<DetailSelector> selector(new DetailSelector());
    const std::string name = attrString(attributes, "name", "(DetailSelector)");
    const std::string details = attrString(attributes, "details", "");
    selector->setName(name);
    if (!details.empty()) {
        int level = 0;
        size_t start = 0;
        // Each comma-separated entry gives the child for the next level: "0,0,1" maps levels 0 and
        // 1 to child 0 and level 2 to child 1.
        while (start <= details.size()) {
            size_t end = details.find(',', start);
            if (end == std::string::npos) {
                end = details.size();
            }
            selector->setDetailChild(level++, cInteger(details.substr(start, end - start)));
            start = end + 1;
        }
    }
    readEffectAttributes(attributes, selector.get());
    addToCurrent(selector.get());
    m_layout->registerComponent(selector.get(), name);
    pushGroup(selector.get());
    return true;
}

std::string ScreenDocHandler::includeChain(const std::string& last) const {
    std::string text;
    // With open files a.xml and b.xml and a last of c.xml, this gives "a.xml" -> "b.xml" ->
    // "c.xml". An empty last ends the text in "".
    for (const std::string& file : m_files) {
        text += "\"" + file + "\" -> ";
    }
    return text + "\"" + last + "\"";
}

bool ScreenDocHandler::readInclude(const engine::Params& attributes) {
    const std::string file = attrString(attributes, "file", "");
    if (file.empty()) {
        return false;
    }
    const std::string comparable = comparablePath(file);
    // Every open file is compared, not only the last, so an indirect cycle such as a including b
    // including a is caught.
    for (const std::string& open : m_files) {
        if (comparablePath(open) == comparable) {
            raiseDataError("LAYOUT INCLUDE CYCLE: %s", includeChain(file).c_str());
        }
    }
    // The root file is depth 0; the include about to open would be one deeper than the last.
    if (m_files.size() > static_cast<size_t>(kMaxIncludeDepth)) {
        // With only the root open the size is 1, so this fires once kMaxIncludeDepth includes are
        // already open beyond the root.
        raiseDataError("LAYOUT INCLUDES NESTED MORE THAN %d DEEP: %s", kMaxIncludeDepth, includeChain(file).c_str());
    }
    struct OpenFile {
        // The file stays on the chain exactly while it is parsed, and the pop also runs if parsing
        // throws.
        OpenFile(std::vector<std::string>& files, const std::string& file) : files(files) { files.push_back(file); }
        ~OpenFile() { files.pop_back(); }
        OpenFile(const OpenFile&) = delete;
        OpenFile& operator=(const OpenFile&) = delete;
        std::vector<std::string>& files;
    } open(m_files, file);
    // The same handler reads the include, so its elements land in whatever container is current,
    // for example inside the including group.
    if (!engine::parseXmlFile(file, this)) {
        raiseDataError("LAYOUT INCLUDE \"%s\" NOT FOUND: %s", file.c_str(), includeChain("").c_str());
    }
    return true;
}

bool ScreenDocHandler::readKeyAction(const engine::Params& attributes) {
    const std::string action = attrString(attributes, "action", "");
    // type defaults to ascii; any other type reads the key as a number.
    const std::string type = attrString(attributes, "type", "ascii");
    const std::string key = attrString(attributes, "key", "");
    if (key.empty() || action.empty()) {
        return true;
    }
    int code = 0;
    if (type == "ascii") {
        code = asciiKeyCode(key);
        if (code <= 0) {
            // The current file is the last one on the include chain, or empty if none was set.
            const std::string currentFile = m_files.empty() ? std::string() : m_files.back();
            // A byte above 127 names a letter no key sends.
            printLog("LAYOUT \"%s\": KEY \"%s\" OF ACTION \"%s\" NAMES NO KEY; NOTHING BOUND\n", currentFile.c_str(),
                     key.c_str(), action.c_str());
            return true;
        }
    } else {
        code = cInteger(key);
    }
    // Codes of zero or below are never bound.
    if (code > 0) {
        m_layout->addKeyAction(code, action);
    }
    return true;
}

bool ScreenDocHandler::readModifier(const engine::Params& attributes) {
    const std::string name = attrString(attributes, "name", "WM");
    const std::string type = attrString(attributes, "type", "");
    const float xPeriod = attrFloat(attributes, "xperiod", 1.0f);
    const float xAmplitude = attrFloat(attributes, "xamplitude", 0.0f);
    const float yPeriod = attrFloat(attributes, "yperiod", 1.0f);
    const float yAmplitude = attrFloat(attributes, "yamplitude", 0.0f);
    const float minX = attrFloat(attributes, "minx", 1.0f);
    const float maxX = attrFloat(attributes, "maxx", 1.0f);
    const float minY = attrFloat(attributes, "miny", 1.0f);
    const float maxY = attrFloat(attributes, "maxy", 1.0f);
    const float rate = attrFloat(attributes, "rate", 1.0f);
    const float angle = attrFloat(attributes, "angle", 0.0f);
    // Drawn for every element, given or not, so the random sequence does not depend on the file's values.
    const float drawnPhase = static_cast<float>(engine::rand()) * (1.0f / 32767.0f) * 100.0f;
    const float phase = attrFloat(attributes, "phase", drawnPhase);
    engine::Ref<engine::Modifier> modifier;
    if (type == "wave") {
        modifier = new engine::WaveModifier(xPeriod, yPeriod, xAmplitude, yAmplitude, phase);
    } else if (type == "scale") {
        modifier = new engine::ScaleModifier(xPeriod, minX, maxX, yPeriod, minY, maxY, phase);
    } else if (type == "rotate") {
        modifier = new engine::RotateModifier(rate, angle, phase);
    } else {
        // An unknown type registers nothing, though the random draw has already been taken.
        return false;
    }
    m_layout->registerModifier(modifier.get(), name);
    return true;
}

bool ScreenDocHandler::readBltFx(const engine::Params& attributes) {
    const std::string name = attrString(attributes, "name", "BFX");
    // Only the wave type is built, and the name defaults to "BFX".
    if (attrString(attributes, "type", "") != "wave") {
        return false;
    }
    const engine::Ref<engine::WaveFx> fx(new engine::WaveFx());
    // These values use the getters directly rather than the flat look-up.
    const float period = attributes.getFloat("period", 1.0f);
    const int height = attributes.getInt("height", 10);
    const float width = attributes.getFloat("width", 5.0f);
    if (height <= 0) {
        const std::string currentFile = m_files.empty() ? std::string() : m_files.back();
        // A wave over no rows moves nothing: no effect is defined, and the components draw plainly.
        printLog("LAYOUT \"%s\": WAVE \"%s\" HAS HEIGHT %d; NO EFFECT DEFINED\n", currentFile.c_str(), name.c_str(),
                 height);
        return false;
    }
    fx->setPeriod(period);
    fx->setAmplitude(width);
    fx->buildTable();
    // The table is built again after the size is set, so the final table matches height.
    fx->setTableSize(height);
    fx->buildTable();
    // Registered under its name, where readCommonAttributes and readEffectAttributes find it for
    // later elements.
    m_layout->registerBltFx(fx.get(), name);
    return true;
}
