// Splat factory: splat files, creation by name, the update that retires finished splats.
#include "tools/SplatFactory.h"

#include "engine/Engine.h"
#include "engine/ErrorReport.h"
#include "engine/Exception.h"
#include "engine/Image.h"
#include "engine/MasterDocHandler.h"
#include "engine/Modifier.h"
#include "engine/Params.h"
#include "engine/ParseXmlFile.h"
#include "engine/PathDocHandler.h"
#include "engine/SplinePath.h"
#include "engine/Text.h"
#include "engine/UpdateContext.h"
#include "tools/TextItem.h"

#include <cmath>
#include <set>

namespace {

// These are default ranges whose two bounds are equal.
constexpr engine::RandomRange kZeroRange{0.0f, 0.0f};
constexpr engine::RandomRange kOneRange{1.0f, 1.0f};

} // namespace

SplatFactory::SplatFactory() {
    suppressedFlags |= engine::kFlagBoundsDirty;
}

SplatFactory::~SplatFactory() {
    removeAllChildren();
}

// The result is true when no child is still running, including when there are no children. Splats
// still pending are not children until the next update, so they do not count.
bool SplatFactory::isFinished() {
    for (int i = 0; i < getChildCount(); ++i) {
        if (!getChild(i)->isFinished()) {
            return false;
        }
    }
    return true;
}

// The factory's own bounds are always an empty rectangle, whatever its splats cover.
void SplatFactory::updateBounds() {
    m_bounds = engine::Rect<float>(0.0f, 0.0f, 0.0f, 0.0f);
    refreshFlags(engine::kFlagBoundsDirty);
}

bool SplatFactory::load(const std::string& file) {
    const engine::Ref<engine::MasterDocHandler> master(new engine::MasterDocHandler());
    // The factory handler is registered for the "splats" root element. The result is the parser's.
    master->pushHandler("splats", new SplatFactoryDocHandler(this));
    return engine::parseXmlFile(file, master.get());
}

// A format is kept only with at most one %d or %i conversion, flags from "-+ #0" and a width of up
// to 3 digits; "%%" pairs are allowed. Anything else, such as %s, a precision, a length modifier,
// a trailing '%' or a second conversion, turns the whole string literal by doubling every '%'.
std::string SplatFactory::checkFormat(const std::string& format) {
    int conversions = 0;
    bool safe = true;
    for (size_t i = 0; i < format.size() && safe; ++i) {
        if (format[i] != '%') {
            continue;
        }
        size_t j = i + 1;
        if (j < format.size() && format[j] == '%') {
            i = j;
            continue;
        }
        while (j < format.size() && std::string("-+ #0").find(format[j]) != std::string::npos) {
            ++j;
        }
        size_t digits = 0;
        while (j < format.size() && format[j] >= '0' && format[j] <= '9') {
            ++j;
            ++digits;
        }
        // Example: "+%05d pts" passes. "%1234d" has four digits, and "%d/%d" has a second
        // conversion; both fail. The counter is advanced only when the earlier tests pass.
        if (digits > 3 || j >= format.size() || (format[j] != 'd' && format[j] != 'i') || ++conversions > 1) {
            safe = false;
        }
        i = j;
    }
    if (safe) {
        return format;
    }
    std::string literal;
    // Example: "%s" becomes "%%s", which printf shows as "%s".
    for (char c : format) {
        literal += c;
        if (c == '%') {
            literal += '%';
        }
    }
    return literal;
}

// Names are lower-cased here and in addDefinition, so look-ups ignore case. A later definition
// under the same name replaces the earlier one.
SplatFactory::SplatDefinition* SplatFactory::findDefinition(const std::string& name) {
    const auto found = m_definitions.find(engine::toLowerCopy(name));
    return found == m_definitions.end() ? nullptr : found->second.get();
}

void SplatFactory::addDefinition(SplatDefinition* def, const std::string& name) {
    m_definitions[engine::toLowerCopy(name)] = def;
}

void SplatFactory::addSplat(Splat* splat) {
    // The splat is only queued. update makes it a child, so the child list changes only inside
    // update.
    m_pending.emplace_back(splat);
    setFlags(engine::kFlagNeedsUpdate);
}

// The comma-separated theme list loads once into one Theme, skipping empty names: "a,,b" loads a
// then b. Any exception drops the theme and reports a fatal error.
void SplatFactory::loadDefaultTheme() {
    if (theme || m_defaultThemes.empty()) {
        return;
    }
    theme = new Theme();
    try {
        size_t start = 0;
        while (start <= m_defaultThemes.size()) {
            // The last name has no comma after it. Its end is the string's size, and the next
            // start passes the size and ends the loop.
            const size_t comma = std::min(m_defaultThemes.find(',', start), m_defaultThemes.size());
            const std::string name = m_defaultThemes.substr(start, comma - start);
            if (!name.empty()) {
                theme->loadFile(name);
            }
            start = comma + 1;
        }
    } catch (...) {
        theme = nullptr;
        fatalErrorf("ERROR PARSING DEFAULT SPLAT THEME \"%s\"", m_defaultThemes.c_str());
    }
}

Splat* SplatFactory::createSplat(const std::string& name, float x, float y, Splat::Callback callback, int value) {
    const std::string key = engine::toLowerCopy(name);
    // The key is already lower-case; findDefinition lower-cases it again.
    SplatDefinition* def = findDefinition(key);
    if (!def) {
        if (!quietMissing) {
            engine::gEngine->debugPrintf("Error: Cannot find splat definition. \"%s\"\n", key.c_str());
        }
        return nullptr;
    }
    engine::Ref<Splat> splat(new Splat());
    splat->setName(key);
    if (def->image) {
        splat->addChild(engine::Ref<engine::Image>(new engine::Image(def->image.get())).get());
        // Bounds are refreshed after each child is added, so the clamp below measures the final
        // width.
        splat->updateBounds();
    } else if (!def->themedImageName.empty()) {
        loadDefaultTheme();
        if (theme) {
            engine::Surface* surface = theme->getSurface(def->themedImageName, false);
            surface->setAnchor(def->themedImageCentred ? 1 : 0);
            splat->addChild(engine::Ref<engine::Image>(new engine::Image(surface)).get());
            splat->updateBounds();
        } else {
            // The themed image is the name an author looks for, as the surface look-up above names it.
            engine::gEngine->logPrintf("WARNING: USING THEMED SPLAT RESOURC WITH NO THEME! \"%s\"\n",
                                       def->themedImageName.c_str());
        }
    }
    if (def->font) {
        splat->setFont(def->font.get());
        splat->color = def->color;
        splat->textShadow = def->textShadow;
        splat->textShadowOpacity = def->textShadowOpacity;
        splat->textShadowOffset = def->textShadowOffset;
        if (!def->text.empty()) {
            splat->createTextItem()->setString(def->text);
            splat->updateBounds();
        }
    }
    splat->format = def->format;
    splat->updateBounds();
    // The clamp works in screen terms, adding the parent's absolute x. Example: screen 800, px
    // 100, x 680 and w 50 reach 830, so x becomes 650.
    const float w = (splat->getBounds().right - splat->getBounds().left) / 2.0f;
    const float px = getParent() ? getParent()->getAbsolutePosition().x : 0.0f;
    const float screen = static_cast<float>(engine::gEngine->getScreenWidth());
    if (px + x - w < 0.0f) {
        x = w - px;
    } else if (px + x + w > screen) {
        x -= px + x + w - screen;
    }
    splat->acceleration = def->acceleration.getRandom();
    const float vy = def->startVelocityY.getRandom();
    const float vx = def->startVelocityX.getRandom();
    const float a = def->directionAngle.getRandom();
    // (vx, vy) is rotated by a.
    splat->velocity = {vx * std::cos(a) - vy * std::sin(a), vx * std::sin(a) + vy * std::cos(a)};
    splat->externalForce = def->externalForce;
    splat->startScale = def->startScale.getRandom();
    splat->endScale = def->endScale.getRandom();
    splat->scaleStartTime = def->scaleStartTime;
    splat->scaleEndTime = def->scaleEndTime;
    splat->setScale(splat->startScale, splat->startScale);
    splat->startOpacity = def->startOpacity;
    splat->endOpacity = def->endOpacity;
    splat->setOpacity(def->startOpacity);
    // startPosition must be set before setDestination, which measures the distance from it.
    splat->startPosition = {x, y};
    splat->setPosition(x, y);
    // The drawn life can be replaced by setDestination's distance-over-speed life.
    splat->life = def->lifeTime.getRandom();
    splat->remainingLife = splat->life;
    // Destination mode is chosen only when both coordinates are nonzero. Otherwise the path is
    // used, if there is one.
    if (def->destination.x != 0.0f && def->destination.y != 0.0f) {
        splat->setDestination(def->destination.x, def->destination.y);
    } else if (def->path) {
        splat->setPath(def->travelTime, def->travelType, def->path.get());
    }
    // A life of 0 or less is over before its first step.
    if (!(splat->life > 0.0f)) {
        splat->remainingLife = -1.0f;
    }
    splat->callback = std::move(callback);
    splat->value = value;
    const float xp = def->jitterXPeriod.getRandom();
    const float yp = def->jitterYPeriod.getRandom();
    // Jitter is added only when either period is nonzero, and it replaces any earlier modifiers.
    if (xp != 0.0f || yp != 0.0f) {
        splat->removeAllModifiers();
        const float ay = def->jitterYAmplitude.getRandom();
        const float ax = def->jitterXAmplitude.getRandom();
        splat->addModifier(new engine::WaveModifier(xp, yp, ax, ay, 0.0f));
    }
    addSplat(splat.get());
    return splat.get();
}

void SplatFactory::update(engine::UpdateContext* ctx) {
    std::vector<engine::Ref<Splat>> pending;
    // Splats queued since the last update join first, so they are stepped in this same pass.
    pending.swap(m_pending);
    for (const auto& splat : pending) {
        addChild(splat.get());
    }
    // The needs-update flag is cleared on the factory itself, then recomputed from the state of
    // its children.
    m_ownFlags &= ~engine::kFlagNeedsUpdate;
    refreshFlags(engine::kFlagNeedsUpdate);
    int i = 0;
    // i advances only past a kept splat. A removal shifts the next child into slot i.
    while (i < getChildCount()) {
        // The Ref keeps the splat alive through its callback and signal until removeChild.
        const engine::Ref<Splat> splat(static_cast<Splat*>(getChild(i)));
        if (splat->remainingLife >= 0.0f) {
            splat->update(ctx);
            ++i;
            continue;
        }
        // Order on retirement: the callback, then the finished signal, both with the splat's
        // value, then removal.
        if (splat->callback) {
            splat->callback(splat->value);
        }
        splat->finished.emit(splat->value);
        removeChild(splat.get());
    }
}

// ---- SplatFactoryDocHandler ----

SplatFactoryDocHandler::SplatFactoryDocHandler(SplatFactory* factory) : m_factory(factory) {}

SplatFactoryDocHandler::~SplatFactoryDocHandler() = default;

// The current default-theme list and this file's defaultTheme attribute are merged, with empty
// names dropped. The result is sorted and free of duplicates, as the set orders it. Example: "b,a"
// plus "a,c" becomes "a,b,c".
void SplatFactoryDocHandler::begin(const engine::Params& attributes) {
    std::set<std::string> names;
    for (const std::string* list : {&m_factory->m_defaultThemes}) {
        size_t start = 0;
        const std::string text = *list + "," + attributes.getString("defaultTheme", "");
        while (start <= text.size()) {
            const size_t comma = std::min(text.find(',', start), text.size());
            if (comma > start) {
                names.insert(text.substr(start, comma - start));
            }
            start = comma + 1;
        }
    }
    std::string joined;
    for (const std::string& name : names) {
        joined += (joined.empty() ? "" : ",") + name;
    }
    m_factory->m_defaultThemes = joined;
}

void SplatFactoryDocHandler::startElement(const std::string& name, const engine::Params& attributes) {
    if (name == "splat") {
        startSplat(name, attributes);
        return;
    }
    // These two elements are valid only inside a splat. Other unknown elements outside a splat are
    // ignored.
    if (name == "splinePath" || name == "pathParams") {
        if (!m_def) {
            raiseDataError("\"%s\" outside \"splat\"", name.c_str());
        }
        if (name == "splinePath") {
            engine::Ref<engine::SplinePath> spline(new engine::SplinePath());
            m_splinePath = spline;
            // The spline reader is pushed on the master handler to read the nested element. The
            // path is attached at the splat's end.
            m_splineReader = new engine::SplinePathDocHandler(spline.get());
            getMaster()->pushHandlerAndStart("splinePath", m_splineReader.get(), attributes);
        } else {
            m_def->travelTime = attributes.getFloat("travelTime", 1.0f);
            const std::string type = attributes.getString("travelType", "constant");
            // Unknown travel types become 0, a linear curve.
            m_def->travelType = type == "easeIn" ? 1 : type == "easeOut" ? 2 : type == "easeInOut" ? 3 : 0;
        }
        return;
    }
    if (m_def) {
        readProperty(name, attributes);
    }
}

// Only the end of a splat element stores a definition. A splat with no name is stored under the
// empty name.
void SplatFactoryDocHandler::endElement(const std::string& name) {
    if (name != "splat" || !m_def) {
        return;
    }
    if (m_splineReader) {
        // The spline is recomputed after all its points have been read, before the definition
        // takes it.
        m_splinePath->recompute();
        m_def->path = m_splinePath;
    }
    m_factory->addDefinition(m_def.get(), m_name);
    m_def = nullptr;
    m_splineReader = nullptr;
    m_splinePath = nullptr;
}

void SplatFactoryDocHandler::startSplat(std::string, engine::Params attributes) {
    // Each splat starts a fresh definition and clears any spline state left from the previous one.
    m_def = new SplatFactory::SplatDefinition();
    m_splineReader = nullptr;
    m_splinePath = nullptr;
    // Without lifeTime, the life is 1.
    m_def->lifeTime = attributes.getRange("lifeTime", kOneRange);
    m_name = engine::toLowerCopy(attributes.getString("name", ""));
    m_def->startPosition = attributes.getVector2f("startPos", {0.0f, 0.0f});
}

// A repeated element overwrites the earlier one's values. Unknown names are ignored.
void SplatFactoryDocHandler::readProperty(const std::string& name, const engine::Params& a) {
    SplatFactory::SplatDefinition& d = *m_def;
    if (name == "velocity") {
        // Velocity ranges default to 0..10 on each axis.
        d.startVelocityX = a.getRange("startX", {0.0f, 10.0f});
        d.startVelocityY = a.getRange("startY", {0.0f, 10.0f});
    } else if (name == "acceleration") {
        d.acceleration = a.getRange("rate", kZeroRange);
    } else if (name == "extForce") {
        d.externalForce = a.getVector2f("force", {0.0f, 0.0f});
    } else if (name == "scale") {
        // The scale window is a fraction of life, compared with t in Splat::update.
        d.scaleStartTime = a.getFloat("startAlpha", 0.0f);
        d.scaleEndTime = a.getFloat("endAlpha", 1.0f);
        d.startScale = a.getRange("startScale", kOneRange);
        d.endScale = a.getRange("endScale", kOneRange);
    } else if (name == "rotation") {
        d.directionAngle = a.getRange("degrees", kZeroRange);
    } else if (name == "opacity") {
        d.startOpacity = a.getFloat("startOp", 1.0f);
        d.endOpacity = a.getFloat("endOp", 1.0f);
    } else if (name == "resource") {
        const std::string type = a.getString("type", "");
        if (type == "themedimage") {
            d.themedImageName = a.getString("name", "");
            d.themedImageCentred = a.getString("pivot", "center") == "center";
        } else if (type == "image") {
            const std::string path = a.getString("path", "INVALID_RES_PATH");
            d.image = engine::gEngine->getImage(path);
            // A path that gives no image leaves the definition without one.
            if (d.image) {
                d.image->setPixelKind(2, 0);
                d.image->setAnchor(a.getString("pivot", "center") == "center" ? 1 : 0);
            }
        } else if (type == "text") {
            d.font = engine::gEngine->getFont(a.getString("font", "INVALID_FONT_PATH"));
            d.text = a.getString("text", "");
            // A format from data never reaches printf unchecked.
            d.format = SplatFactory::checkFormat(a.getString("fmt", ""));
            d.color = a.getColor("color", {1.0f, 1.0f, 1.0f, 1.0f});
            const std::string style = a.getString("textStyle", "");
            // Any textStyle containing "shadow" turns the shadow on. Its offset and opacity are
            // read only then.
            d.textShadow = style.find("shadow") != std::string::npos;
            if (d.textShadow) {
                d.textShadowOffset = a.getVector2f("textShadowOffset", {1.0f, 1.0f});
                d.textShadowOpacity = a.getFloat("textShadowOpacity", 1.0f);
            }
        }
    } else if (name == "destination") {
        d.destination = a.getVector2f("pos", {0.0f, 0.0f});
    } else if (name == "jitter") {
        const std::string axis = a.getString("axis", "");
        // The axis must be exactly "X" or "Y"; anything else adds no jitter.
        if (axis == "X") {
            d.jitterXPeriod = a.getRange("period", kOneRange);
            d.jitterXAmplitude = a.getRange("amplitude", kZeroRange);
        } else if (axis == "Y") {
            d.jitterYPeriod = a.getRange("period", kOneRange);
            d.jitterYAmplitude = a.getRange("amplitude", kZeroRange);
        }
    }
}
