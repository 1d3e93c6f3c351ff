// The theme file format: one element per resource, recognised by its name wherever it stands.
#include "tools/ThemeDocHandler.h"

#include "engine/Engine.h"
#include "engine/ErrorReport.h"
#include "engine/Exception.h"
#include "engine/Params.h"
#include "engine/Surface.h"
#include "engine/Text.h"
#include "tools/BassMusicPlayer.h"

#include <cmath>
#include <mutex>

// The handler holds the theme by pointer and fills it element by element; the file name is kept
// only to label the clamp warnings that track weights and scales produce.
Theme::ThemeDocHandler::ThemeDocHandler(Theme& theme, const std::string& file) : m_theme(&theme), m_file(file) {}

Theme::ThemeDocHandler::~ThemeDocHandler() = default;

// An empty base path leaves the file unchanged; otherwise the two are joined with a slash, so base
// "themes/a" and file "b.png" give "themes/a/b.png".
std::string Theme::ThemeDocHandler::joinPath(const std::string& basePath, const std::string& file) {
    return basePath.empty() ? file : basePath + "/" + file;
}

// A non-empty "file" attribute is taken relative to the base path and wins. Only when it is
// missing or empty is "fullPath" used, and that value is not joined to the base. With neither
// attribute the result is an empty string.
std::string Theme::ThemeDocHandler::resolvePath(const std::string& basePath, const engine::Params& attributes) {
    const std::string file = attributes.getString("file", "");
    if (!file.empty()) {
        return joinPath(basePath, file);
    }
    return attributes.getString("fullPath", "");
}

// The comparisons are exact, so "Mask", an absent attribute or any unknown word all fall through
// to alpha blending.
int Theme::ThemeDocHandler::parsePixelKind(const engine::Params& attributes) {
    const std::string kind = attributes.getString("alphatype", "");
    if (kind == "mask") {
        return engine::kPixelAlphaIntersect;
    }
    if (kind == "add") {
        return engine::kPixelAlphaAdd;
    }
    if (kind == "none") {
        return engine::kPixelOpaque;
    }
    return engine::kPixelAlphaBlend;
}

// The base path comes from the document's opening attributes, so it must be read before any
// element that resolves a path.
void Theme::ThemeDocHandler::begin(const engine::Params& attributes) {
    m_basePath = attributes.getString("basePath", "");
}

// Elements are dispatched by name alone, wherever they stand. Names not listed here are ignored.
void Theme::ThemeDocHandler::startElement(const std::string& name, const engine::Params& attributes) {
    if (name == "randmusic") {
        m_inRandomMusic = true;
        m_randomMusicName = attributes.getString("name", "");
    } else if (name == "track") {
        // A track is only meaningful between a randmusic start and its end, which is when m_tracks
        // collects entries.
        if (!m_inRandomMusic) {
            fatalErrorf("misplaced \"track\" tag!");
        }
        const std::string track = attributes.getString("name", "");
        float weight = attributes.getFloat("weight", 1.0f);
        // The negated comparison also rejects a NaN weight. Zero, negative and NaN weights, and
        // tracks without a name, are skipped without a message.
        if (track.empty() || !(weight > 0.0f)) {
            return;
        }
        // For example, a weight of 2e6 is stored as 1e6 and a warning is logged.
        if (weight > kThemeMaxTrackWeight) {
            engine::gEngine->debugPrintf("WARNING: %s: track %s weight %g clamped to %g\n", m_file.c_str(),
                                         track.c_str(), static_cast<double>(weight),
                                         static_cast<double>(kThemeMaxTrackWeight));
            weight = kThemeMaxTrackWeight;
        }
        m_tracks.add(track, weight);
    } else if (name == "image") {
        readImage(attributes);
    } else if (name == "particleEffect") {
        // The count defaults to 0 here; addEffect bounds it to 0..kThemeMaxEffectCount.
        const std::string effect = attributes.getString("name", "");
        if (effect.empty()) {
            throw engine::Exception("No friendly name for theme particleEffect entry");
        }
        m_theme->addEffect(effect, resolvePath(m_basePath, attributes), attributes.getInt("count", 0));
    } else if (name == "sound") {
        const std::string sound = attributes.getString("name", "");
        const std::string path = resolvePath(m_basePath, attributes);
        // "volume" takes precedence over the older "vol", and both default to 1. The sound's name
        // is not checked here.
        const float volume = attributes.getFloat("volume", attributes.getFloat("vol", 1.0f));
        m_theme->addSound(sound, path, attributes.getInt("count", 1), volume, attributes.getFloat("pitch", 1.0f),
                          attributes.getInt("category", 0));
    } else if (name == "mod") {
        // Module music is the music player's, opened as the theme is read.
        const std::string module = attributes.getString("name", "");
        BassMusicPlayer::getInstance()->loadMusic(module, resolvePath(m_basePath, attributes));
    } else if (name == "music") {
        const std::string music = attributes.getString("name", "");
        const std::string path = resolvePath(m_basePath, attributes);
        const float volume = attributes.getFloat("volume", attributes.getFloat("vol", 1.0f));
        // Unless the element says otherwise, fades last 0.1, the offset is 0 and the clip loops.
        m_theme->addMusic(music, path, attributes.getFloat("fadeInTime", 0.1f),
                          attributes.getFloat("fadeOutTime", 0.1f), volume, attributes.getInt("offset", 0),
                          attributes.getBool("loop", true));
    } else if (name == "font") {
        const std::string font = attributes.getString("name", "");
        m_theme->addFont(font, resolvePath(m_basePath, attributes));
    } else if (name == "color") {
        const std::string color = attributes.getString("name", "");
        if (!color.empty()) {
            // Colour names are stored lower-cased, and emplace keeps the first value, so a later
            // colour of the same name in this theme is ignored. The mutex is held because the main
            // thread may be reading the theme while it is filled.
            const engine::Color value = attributes.getColor("value", engine::Color(1.0f, 1.0f, 1.0f, 1.0f));
            const std::lock_guard lock(m_theme->m_mutex);
            m_theme->m_colors.emplace(engine::toLowerCopy(color), value);
        }
    } else if (name == "vector") {
        const std::string vector = attributes.getString("name", "");
        if (!vector.empty()) {
            // As with colours, the first vector stored under a name is the one kept.
            const engine::Vector2<float> value = attributes.getVector2f("vector", engine::Vector2<float>(0.0f, 0.0f));
            const std::lock_guard lock(m_theme->m_mutex);
            m_theme->m_vectors.emplace(engine::toLowerCopy(vector), value);
        }
    } else if (name == "composite") {
        // A composite still open is dropped unstored.
        m_compositeName = attributes.getString("name", "");
        // The composite is created empty. Its layers come from the surface elements that follow,
        // and it is stored when the closing tag arrives.
        m_composite = engine::Ref<ThemeSurfaceComposite>(new ThemeSurfaceComposite());
        m_lazy = attributes.getBool("lazy", false);
        m_composite->setTrim(attributes.getBool("trim", false));
    } else if (name == "animdata") {
        const std::string data = attributes.getString("name", "");
        if (data.empty()) {
            throw engine::Exception("No friendly name for theme anim entry");
        }
        const engine::Alignment pivot = attributes.getAlignment("pivot", 1);
        const int kind = parsePixelKind(attributes);
        const float scale = boundScale(attributes.getFloat("scale", 1.0f), data);
        // The name is lower-cased here because addAnimData stores it exactly as given.
        m_theme->addAnimData(engine::toLowerCopy(data), resolvePath(m_basePath, attributes), pivot, scale, kind);
    } else if (name == "animation") {
        const std::string animation = attributes.getString("name", "");
        const std::string data = attributes.getString("animdata", "");
        const std::string sequence = attributes.getString("sequence", "");
        // The animdata attribute is checked before the name, so an entry lacking both reports the
        // missing animdata.
        if (data.empty()) {
            raiseDataError("ANIMATION ENTRY HAS NO animdata TAG");
        }
        if (animation.empty()) {
            raiseDataError("ANIMATION ENTRY HAS NO name TAG");
        }
        const std::lock_guard lock(m_theme->m_mutex);
        // Unlike colours, assignment through operator[] lets a later animation of the same name
        // replace the earlier one.
        m_theme->m_animations[engine::toLowerCopy(animation)] = AnimationEntry{data, sequence};
    } else if (name == "surface") {
        readSurface(attributes);
    }
}

void Theme::ThemeDocHandler::readImage(const engine::Params& attributes) {
    const std::string image = attributes.getString("name", "");
    if (image.empty()) {
        throw engine::Exception("No friendly name for theme image entry");
    }
    const engine::Alignment pivot = attributes.getAlignment("pivot", 1);
    const int kind = parsePixelKind(attributes);
    const float scale = attributes.getFloat("scale", 1.0f);
    // Bounded as a product: two factors each in range can still overflow together.
    const float scaleX = boundScale(attributes.getFloat("scaleX", 1.0f) * scale, image);
    // For example, scale 10 with scaleX 8 gives 80, which is bounded to 64 with a warning.
    const float scaleY = boundScale(attributes.getFloat("scaleY", 1.0f) * scale, image);
    const std::string path = resolvePath(m_basePath, attributes);
    // Images load on first use unless the element sets demandload to false.
    const bool demandLoad = attributes.getBool("demandload", true);
    const bool trim = attributes.getBool("trim", false);
    m_theme->addImage(engine::toLowerCopy(image), path, pivot, engine::Vector2<float>(scaleX, scaleY), kind, trim,
                      demandLoad);
}

// A value within ±kThemeMaxScale is returned unchanged. Anything larger keeps its sign at
// magnitude 64, so -100 becomes -64. A NaN fails the test and also comes out as ±64.
float Theme::ThemeDocHandler::boundScale(float scale, const std::string& item) const {
    if (std::fabs(scale) <= kThemeMaxScale) {
        return scale;
    }
    const float bounded = std::copysign(kThemeMaxScale, scale);
    engine::gEngine->debugPrintf("WARNING: %s: %s scale %g clamped to %g\n", m_file.c_str(), item.c_str(),
                                 static_cast<double>(scale), static_cast<double>(bounded));
    return bounded;
}

// A surface element outside a composite is ignored.
void Theme::ThemeDocHandler::readSurface(const engine::Params& attributes) {
    if (!m_composite) {
        return;
    }
    const std::string image = attributes.getString("image", "");
    // Only the first layer sets the composite's pixel kind and scale, and it gets no action. Later
    // layers default to "overwrite", and their alphatype and scale are not read.
    if (m_composite->getLayers().empty()) {
        m_composite->setPixelKind(parsePixelKind(attributes));
        m_composite->setScale(boundScale(attributes.getFloat("scale", 1.0f), m_compositeName));
        m_composite->addLayer(image, "");
    } else {
        m_composite->addLayer(image, attributes.getString("action", "overwrite"));
    }
}

// Only composite and randmusic carry state that has to be closed at their end tag.
void Theme::ThemeDocHandler::endElement(const std::string& name) {
    if (name == "composite") {
        endComposite();
    } else if (name == "randmusic") {
        endRandomMusic();
    }
}

void Theme::ThemeDocHandler::endComposite() {
    if (!m_composite) {
        return;
    }
    // A composite with an empty name is reported as a data error.
    if (m_compositeName.empty()) {
        raiseDataError("COMPOSITE WITH NO NAME!");
    }
    const std::string key = engine::toLowerCopy(m_compositeName);
    const engine::Ref<ThemeSurfaceComposite> composite = m_composite;
    composite->setName(key);
    // The handler's composite state is reset before the build, so a build that raises leaves
    // nothing open and nothing stored.
    m_compositeName.clear();
    m_composite = nullptr;
    const bool lazy = m_lazy;
    m_lazy = false;
    if (!lazy) {
        // A lazy composite is stored unbuilt. A non-lazy one is built against this theme now,
        // outside the lock, so the lock is held only for the store.
        composite->build(*m_theme);
    }
    const std::lock_guard lock(m_theme->m_mutex);
    // The composite replaces any composite of the same name, and the slot keeps its image.
    m_theme->m_surfaces[key].composite = composite;
}

void Theme::ThemeDocHandler::endRandomMusic() {
    m_inRandomMusic = false;
    // The list and its name are copied and the handler is reset before the store, so the next
    // randmusic starts empty even if addRandomMusic raises on a missing name.
    const WeightedNameTable tracks = m_tracks;
    const std::string listName = m_randomMusicName;
    m_randomMusicName.clear();
    m_tracks.clear();
    m_theme->addRandomMusic(tracks, listName);
}
