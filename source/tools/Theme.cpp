// Theme tables, look-ups through the parent chain, lazy loads and the never-used report.
#include "tools/Theme.h"

#include "engine/AnimatedImage.h"
#include "engine/AnimationData.h"
#include "engine/Engine.h"
#include "engine/ErrorReport.h"
#include "engine/Exception.h"
#include "engine/Font.h"
#include "engine/MasterDocHandler.h"
#include "engine/ParseXmlFile.h"
#include "engine/Random.h"
#include "engine/Surface.h"
#include "engine/Text.h"
#include "tools/GameMusicClip.h"
#include "tools/ParticleSystem.h"
#include "tools/ParticleSystemDocHandler.h"
#include "tools/SoundMgr.h"
#include "tools/ThemeDocHandler.h"
#include "tools/ThemeSurfaceComposite.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// The sounds of the theme file being read on this thread: a file is read on one thread from start to end,
// and its sounds are added together when it ends, decoded side by side.
struct SoundBatch {
    const Theme* theme = nullptr;
    std::vector<SoundMgr::Entry> entries;
};
// Nested loads on one thread chain through each scope's saved outer pointer.
thread_local SoundBatch* tSoundBatch = nullptr;

// Gathers the sounds of one file for the span of its load and adds them at its end, also when reading it
// fails: what the file added before an error stays.
class SoundBatchScope {
public:
    // Saves the batch in progress, so a theme file read while another is loading gets its own
    // batch, and the outer one resumes afterwards.
    explicit SoundBatchScope(Theme& theme) : m_outer(tSoundBatch) {
        m_batch.theme = &theme;
        // The manager reference is taken at the start and held until the batch is added.
        m_sounds = theme.getSoundMgr();
        tSoundBatch = &m_batch;
    }
    ~SoundBatchScope() {
        // The outer batch is restored before adding, so anything addSounds triggers is not
        // captured by this batch.
        tSoundBatch = m_outer;
        if (m_sounds && !m_batch.entries.empty()) {
            m_sounds->addSounds(m_batch.entries);
        }
    }
    SoundBatchScope(const SoundBatchScope&) = delete;
    SoundBatchScope& operator=(const SoundBatchScope&) = delete;

private:
    SoundBatch m_batch;
    SoundBatch* m_outer;
    engine::Ref<SoundMgr> m_sounds;
};

// Removes a name from the resolution guard however the resolution ends.
class ResolvingGuard {
public:
    ResolvingGuard(std::set<std::string>& set, std::string name) : m_set(set), m_name(std::move(name)) {
        m_set.insert(m_name);
    }
    ~ResolvingGuard() { m_set.erase(m_name); }
    ResolvingGuard(const ResolvingGuard&) = delete;
    ResolvingGuard& operator=(const ResolvingGuard&) = delete;

private:
    std::set<std::string>& m_set;
    std::string m_name;
};

// The keys of a table in byte order.
template <typename Map>
std::set<std::string> keysOf(const Map& map) {
    // A std::set gives sorted, unique keys.
    std::set<std::string> keys;
    for (const auto& entry : map) {
        keys.insert(entry.first);
    }
    return keys;
}

} // namespace

// ---- SurfaceEntry ----

Theme::SurfaceEntry::SurfaceEntry(const std::string& file, engine::Alignment pivot, const engine::Vector2<float>& scale,
                                  int pixelKind, bool trim, Theme* theme)
    : m_theme(theme), m_file(file), m_pivot(pivot), m_scale(scale), m_pixelKind(pixelKind), m_trim(trim) {}

// The surface is ready, so findSurface only calls load for this entry if the surface is null.
Theme::SurfaceEntry::SurfaceEntry(engine::Surface* surface, Theme* theme) : m_surface(surface), m_theme(theme) {}

Theme::SurfaceEntry::~SurfaceEntry() = default;

void Theme::SurfaceEntry::load() {
    engine::Ref<engine::Surface> surface(engine::gEngine->createImageSurface(m_file));
    // On failure the entry keeps no surface, and the next findSurface tries again.
    if (!surface) {
        return;
    }
    surface->setAnchor(m_pivot);
    if (m_scale.x != 1.0f || m_scale.y != 1.0f) {
        surface->scale(m_scale.x, m_scale.y);
    }
    surface->setPixelKind(m_pixelKind, 0);
    if (m_trim) {
        surface->trimToOpaque();
    }
    // Stored last, so the entry shows a surface only once it is fully prepared.
    m_surface = surface;
}

// ---- Theme ----

Theme::Theme() : m_soundMgr(new SoundMgr()) {}

Theme::~Theme() {
    m_soundMgr = nullptr;
    m_lastMusic = nullptr;
    // The qualified call runs Theme's own clear, not an override.
    Theme::clear();
}

void Theme::reload(const std::string& file) {
    load(file, true);
}

void Theme::loadFile(const std::string& file) {
    load(file, false);
}

// The caches are purged after clear, and outside the lock.
void Theme::load(const std::string& file, bool clearFirst) {
    if (clearFirst) {
        {
            const Lock lock(m_mutex);
            m_lastMusic = nullptr;
            clear();
        }
        engine::gEngine->surfaceCache.purgeUnused();
        engine::gEngine->fontCache.purgeUnused();
    }
    {
        const Lock lock(m_mutex);
        // clear does not empty m_files, so describe lists every file loaded into this theme,
        // reloads included.
        m_files.push_back(file);
    }
    {
        // The scope's end adds the file's sounds after parsing, also when an exception leaves this
        // block.
        const SoundBatchScope scope(*this);
        try {
            const engine::Ref<engine::MasterDocHandler> master(new engine::MasterDocHandler());
            master->pushHandler("theme", new ThemeDocHandler(*this, file));
            if (!engine::parseXmlFile(file, master.get())) {
                fatalErrorf("COULD NOT PARSE THEME FILE \"%s\"", file.c_str());
            }
        } catch (const engine::Exception&) {
            // Engine exceptions pass through unchanged; any other type becomes an
            // engine::Exception that names the file.
            throw;
        } catch (...) {
            throw engine::Exception(engine::formatString("Error parsing theme \"%s\"\n", file.c_str()));
        }
    }
    engine::gEngine->surfaceCache.purgeUnused();
}

engine::Color Theme::getColor(const std::string& name) {
    const std::string key = engine::toLowerCopy(name);
    const Lock lock(m_mutex);
    if (const auto found = m_colors.find(key); found != m_colors.end()) {
        return found->second;
    }
    // The parent is asked with the lowered key; without one the answer is opaque white.
    return m_parent ? m_parent->getColor(key) : engine::Color(1.0f, 1.0f, 1.0f, 1.0f);
}

engine::Vector2<float> Theme::getVector(const std::string& name) {
    const std::string key = engine::toLowerCopy(name);
    const Lock lock(m_mutex);
    if (const auto found = m_vectors.find(key); found != m_vectors.end()) {
        return found->second;
    }
    // Found nowhere: the zero vector.
    return m_parent ? m_parent->getVector(key) : engine::Vector2<float>(0.0f, 0.0f);
}

void Theme::addSurface(const std::string& name, engine::Surface* surface) {
    const Lock lock(m_mutex);
    // Replaces the slot's image and leaves any composite in the slot.
    m_surfaces[engine::toLowerCopy(name)].image = engine::Ref<SurfaceEntry>(new SurfaceEntry(surface, this));
}

void Theme::clear() {
    const Lock lock(m_mutex);
    // Colours, vectors, fonts, animation data, animations, random music lists and the used-name
    // sets are not emptied here.
    m_surfaces.clear();
    m_effects.clear();
    m_effectDefs.clear();
    m_effectPools.clear();
    m_music.clear();
    m_parent = nullptr;
}

void Theme::addImage(const std::string& name, const std::string& file, engine::Alignment pivot,
                     const engine::Vector2<float>& scale, int pixelKind, bool trim, bool demandLoad) {
    const Lock lock(m_mutex);
    try {
        const engine::Ref<SurfaceEntry> entry(new SurfaceEntry(file, pivot, scale, pixelKind, trim, this));
        // Stored before loading, so with demandLoad the first findSurface loads it. A load that
        // throws leaves the entry stored without a surface.
        m_surfaces[engine::toLowerCopy(name)].image = entry;
        if (!demandLoad) {
            entry->load();
        }
    } catch (...) {
        engine::gEngine->debugPrintf("WARNING: Theme unable to load image %s\n", file.c_str());
    }
}

void Theme::addEffect(const std::string& name, const std::string& file, int count) {
    const std::string key = engine::toLowerCopy(name);
    // Example: a count of -3 becomes 0, with a warning.
    const int bounded = std::clamp(count, 0, kThemeMaxEffectCount);
    if (bounded != count) {
        engine::gEngine->debugPrintf("WARNING: Theme effect %s: count %d clamped to %d\n", key.c_str(), count, bounded);
    }
    if (file.empty() || !engine::gEngine->resourceExists(file)) {
        engine::gEngine->debugPrintf("WARNING: Theme unable to load effect %s\n", file.c_str());
        return;
    }
    // Read and built outside the lock, so look-ups on the main thread do not wait for it.
    const engine::Ref<ParticleSystemDocHandler> handler(new ParticleSystemDocHandler());
    // The file is read and its images loaded before the lock is taken.
    engine::parseXmlFile(file, handler.get());
    const engine::Ref<ParticleSystemDef> def(handler->getSystemDef());
    if (!def || !def->loadImages()) {
        engine::gEngine->debugPrintf("WARNING: Theme unable to load effect %s\n", file.c_str());
        return;
    }
    const Lock lock(m_mutex);
    // The first definition of a name wins; the work done above for a later one is dropped.
    if (m_effects.find(key) != m_effects.end()) {
        return;
    }
    // The three tables share the lowered key.
    m_effects.emplace(key, EffectEntry{file, bounded});
    m_effectDefs.emplace(key, def);
    m_effectPools.emplace(key, engine::Ref<ParticleSystemPool>(new ParticleSystemPool(bounded, def.get())));
}

ParticleSystem* Theme::createParticleSystem(const std::string& name) {
    const std::string key = engine::toLowerCopy(name);
    engine::Ref<Theme> parent;
    {
        const Lock lock(m_mutex);
        if (const auto found = m_effectPools.find(key); found != m_effectPools.end()) {
            // A null system from the pool is returned as is and not recorded; the parent is not
            // asked once this theme has the pool.
            ParticleSystem* system = found->second->acquire();
            if (system) {
                m_usedEffects.insert(key);
                system->setName(key);
            }
            return system;
        }
        // The parent reference is copied under the lock and used after it is released, so this
        // theme's lock is not held while the parent is searched.
        parent = m_parent;
    }
    return parent ? parent->createParticleSystem(key) : nullptr;
}

bool Theme::addSound(const std::string& name, const std::string& file, int count, float volume, float pitch,
                     int category) {
    // The sound manager bounds the count.
    const Lock lock(m_mutex);
    // Inside this theme's load the sound joins the file's batch, and the answer is true: the file's end adds
    // it, with the manager's warning should it not load.
    if (tSoundBatch != nullptr && tSoundBatch->theme == this) {
        tSoundBatch->entries.push_back(
            SoundMgr::Entry{engine::toLowerCopy(name), file, count, volume, pitch, category});
        return true;
    }
    // Outside a load of this theme, the sound is added at once and the manager's answer is
    // returned.
    return m_soundMgr->addSound(engine::toLowerCopy(name), file, count, volume, pitch, category);
}

bool Theme::addMusic(const std::string& name, const std::string& file, float fadeInTime, float fadeOutTime,
                     float volume, int offset, bool loop) {
    const std::string key = engine::toLowerCopy(name);
    const Lock lock(m_mutex);
    // The first clip for a name is kept; the answer is true either way.
    if (m_music.find(key) == m_music.end()) {
        m_music[key] =
            engine::Ref<GameMusicClip>(new GameMusicClip(file, fadeInTime, fadeOutTime, volume, loop, offset));
    }
    return true;
}

bool Theme::addFont(const std::string& name, const std::string& file) {
    engine::Ref<engine::Font> font;
    try {
        // A throwing load ends in fatalErrorf. A null font makes the answer false, and an existing
        // name keeps its font because emplace does not replace it.
        font = engine::gEngine->getFont(file);
    } catch (const engine::Exception& e) {
        const std::string message = "COULD NOT LOAD FONT FILE \"" + file + "\": " + e.what();
        fatalErrorf("%s", message.c_str());
    } catch (...) {
        fatalErrorf("UNSPECIFIED ERROR TRYING TO PARSE FONT FILE\"%s\"", file.c_str());
    }
    if (!font) {
        return false;
    }
    const Lock lock(m_mutex);
    m_fonts.emplace(engine::toLowerCopy(name), font);
    return true;
}

void Theme::addAnimData(const std::string& name, const std::string& file, engine::Alignment pivot, float scale,
                        int pixelKind) {
    const engine::Ref<engine::AnimationData> data(new engine::AnimationData());
    if (!data->load(file)) {
        raiseDataError("COULD NOT LOAD ANIMDATA \"%s\" FROM \"%s\"", name.c_str(), file.c_str());
    }
    for (int i = 0; i < data->getFrameCount(); ++i) {
        engine::Surface* const frame = data->getFrame(i);
        if (!frame) {
            continue;
        }
        // Frames are prepared before storing; null frames are skipped.
        if (scale != 1.0f) {
            frame->scale(scale);
        }
        frame->setPixelKind(pixelKind, 0);
        frame->setAnchor(pivot);
    }
    const Lock lock(m_mutex);
    m_animData[name] = data;
}

engine::Surface* Theme::getSurface(const std::string& name, bool optional) {
    // An empty name gives null with no error, even when the surface is not optional.
    if (name.empty()) {
        return nullptr;
    }
    bool usable = false;
    engine::Surface* const result = findSurface(name, optional, usable);
    if (!optional && !usable) {
        const std::string key = engine::toLowerCopy(name);
        const std::string theme = describe();
        // The error names the lowered key and every file this theme was read from.
        fatalErrorf("COULDN'T LOAD SURFACE \"%s\" IN THEME %s", key.c_str(), theme.c_str());
    }
    return result;
}

engine::Surface* Theme::findSurface(const std::string& name, bool optional, bool& usable) {
    const Lock lock(m_mutex);
    engine::Surface* result = nullptr;
    engine::Ref<ThemeSurfaceComposite> composite;
    SurfaceEntry* entry = nullptr;
    // The stored key is the lowered name; a pointer to it, unlike an iterator, outlives any rehash.
    const std::string* storedKey = nullptr;
    if (const auto found = m_surfaces.find(name); found != m_surfaces.end()) {
        storedKey = &found->first;
        // A build only looks names up, so the table and this slot stay as they are meanwhile
        // (other threads wait for the lock); the composite is held all the same.
        const SurfaceSlot& slot = found->second;
        if (slot.composite) {
            composite = slot.composite;
            // A composite is built first; an image entry in the same slot replaces that result.
            result = composite->build(*this);
        }
        entry = slot.image.get();
        if (entry) {
            if (!entry->getSurface()) {
                // Loads on first look-up; a load that fails leaves null, and the parent is tried.
                entry->load();
            }
            result = entry->getSurface();
        }
    }
    // The parent is searched only when this theme produced nothing, and it records the use in its
    // own sets.
    if (!result && m_parent) {
        return m_parent->findSurface(name, optional, usable);
    }
    // Only a look-up that must succeed asks the surface its size.
    usable = !optional && result && result->getWidth() >= 1 && result->getHeight() >= 1;
    // A required surface that is null or has zero width or height is returned without recording
    // its use.
    if (!optional && !usable) {
        return result;
    }
    // True only when the slot has an image or a composite and every part present was already
    // recorded, so each name is added to the sets on its first successful look-up.
    const bool recorded =
        (!entry || entry->recordedUse) && (!composite || composite->recordedUse) && (entry || composite);
    if (!recorded) {
        const std::string key = storedKey ? *storedKey : engine::toLowerCopy(name);
        m_usedSurfaces.insert(key);
        if (composite) {
            m_usedComposites.insert(key);
            composite->recordedUse = true;
        }
        if (entry) {
            entry->recordedUse = true;
        }
    }
    return result;
}

std::string Theme::describe() const {
    const Lock lock(m_mutex);
    if (m_files.empty()) {
        return "(read from no file)";
    }
    std::string text;
    for (const std::string& file : m_files) {
        // Example: files a.xml and b.xml give "a.xml", "b.xml", each in quotes and separated by a
        // comma.
        text += text.empty() ? "\"" : ", \"";
        text += file;
        text += '"';
    }
    return text;
}

bool Theme::findAnimation(const std::string& name, AnimationEntry& out) {
    const std::string key = engine::toLowerCopy(name);
    const Lock lock(m_mutex);
    if (const auto found = m_animations.find(key); found != m_animations.end()) {
        out = found->second;
        return true;
    }
    return m_parent ? m_parent->findAnimation(key, out) : false;
}

engine::AnimationData* Theme::getAnimationData(const std::string& name) {
    const std::string key = engine::toLowerCopy(name);
    const Lock lock(m_mutex);
    if (const auto found = m_animData.find(key); found != m_animData.end()) {
        if (found->second) {
            m_usedAnimData.insert(key);
        }
        return found->second.get();
    }
    return m_parent ? m_parent->getAnimationData(key) : nullptr;
}

engine::AnimatedImage* Theme::createAnimatedImage(const std::string& name) {
    AnimationEntry entry;
    if (!findAnimation(name, entry)) {
        // No animation of that name: the name itself is taken as the animation data, with no
        // sequence.
        entry = AnimationEntry{engine::toLowerCopy(name), std::string()};
    }
    engine::AnimationData* const data = getAnimationData(entry.animData);
    if (!data) {
        fatalErrorf("COULD NOT LOAD ANIMATION DATA \"%s\" FOR ANIM \"%s\"", entry.animData.c_str(), name.c_str());
    }
    int index = -1;
    // With no sequence the image keeps the whole data and setAnimation is not called.
    if (!entry.sequence.empty()) {
        index = data->getAnimationIndex(entry.sequence);
        if (index == -1) {
            fatalErrorf("COULD NOT FIND SEQUENCE \"%s\" IN ANIMDATA \"%s\"", entry.sequence.c_str(),
                        entry.animData.c_str());
        }
    }
    // Handed out unreferenced: the caller takes the first reference.
    auto* image = new engine::AnimatedImage();
    image->setAnimationData(data);
    if (index != -1) {
        image->setAnimation(index, 0);
    }
    return image;
}

const Theme::EffectEntry* Theme::getEffect(const std::string& name) {
    const std::string key = engine::toLowerCopy(name);
    const Lock lock(m_mutex);
    if (const auto found = m_effects.find(key); found != m_effects.end()) {
        m_usedEffects.insert(key);
        // Points into m_effects; clear destroys what it points to.
        return &found->second;
    }
    return m_parent ? m_parent->getEffect(key) : nullptr;
}

GameMusicClip* Theme::getMusic(const std::string& name, std::string& resolvedName) {
    // findMusic expects a key that is already lowered.
    return findMusic(engine::toLowerCopy(name), resolvedName);
}

GameMusicClip* Theme::findMusic(const std::string& key, std::string& resolvedName) {
    const Lock lock(m_mutex);
    if (const auto found = m_music.find(key); found != m_music.end()) {
        // m_lastMusic is set even when the stored clip is null; only a real clip counts as used.
        m_lastMusic = found->second.get();
        if (m_lastMusic) {
            m_usedMusic.insert(key);
        }
        // resolvedName gets the key of the clip actually found, not the name of a random list.
        resolvedName = key;
        return m_lastMusic;
    }
    // Cycle example: list "a" holds "b" and list "b" holds "a". Resolving "a" marks "b", then "b"
    // marks "a", then "a" picks "b" again, which is already marked, and fatalErrorf reports it.
    if (const auto list = m_randomMusic.find(key); list != m_randomMusic.end()) {
        const std::string pick = pickRandomTrack(list->second);
        if (m_tracksBeingResolved.count(pick)) {
            fatalErrorf("CIRCULAR REFERENCE IN RAND MUSIC CLIPS \"%s\"", pick.c_str());
        }
        const ResolvingGuard guard(m_tracksBeingResolved, pick);
        // Picks are lowered before the look-up.
        return findMusic(engine::toLowerCopy(pick), resolvedName);
    }
    return m_parent ? m_parent->findMusic(key, resolvedName) : nullptr;
}

std::string Theme::pickRandomTrack(RandomMusicEntry& entry) {
    // A single track is returned without drawing.
    if (entry.tracks.size() == 1) {
        entry.previousPick = entry.tracks.entries().front().name;
        return entry.previousPick;
    }
    std::string pick = entry.tracks.pick();
    // Up to kThemeRandomTrackDraws draws in all try to avoid the previous pick; the last draw
    // stands even if it repeats.
    for (int draw = 1; draw < kThemeRandomTrackDraws && pick == entry.previousPick; ++draw) {
        pick = entry.tracks.pick();
    }
    entry.previousPick = pick;
    return pick;
}

GameMusicClip* Theme::getRandomMusic() {
    const Lock lock(m_mutex);
    // The parent is asked only when this theme has no clips.
    if (m_music.empty()) {
        return m_parent ? m_parent->getRandomMusic() : nullptr;
    }
    auto chosen = m_music.begin();
    if (m_music.size() > 1) {
        for (int draw = 0; draw < kThemeRandomTrackDraws; ++draw) {
            chosen = std::next(m_music.begin(), engine::rand() % static_cast<int>(m_music.size()));
            if (chosen->second.get() != m_lastMusic) {
                break;
            }
        }
        // Every draw hit the last clip: its neighbour in key order still keeps the promise that
        // two calls in a row never give the same clip.
        if (chosen->second.get() == m_lastMusic && ++chosen == m_music.end()) {
            chosen = m_music.begin();
        }
    }
    m_lastMusic = chosen->second.get();
    if (m_lastMusic) {
        m_usedMusic.insert(chosen->first);
    }
    return m_lastMusic;
}

bool Theme::playSound(const std::string& name, float volume, float pitch) {
    if (name.empty()) {
        return false;
    }
    const std::string key = engine::toLowerCopy(name);
    {
        const Lock lock(m_mutex);
        // The manager plays under the lock; the parent is asked after the lock is released.
        if (m_soundMgr->play(key, volume, pitch)) {
            return true;
        }
    }
    const engine::Ref<Theme> parent = getParentRef();
    return parent ? parent->playSound(key, volume, pitch) : false;
}

simplesound::SoundHandle* Theme::playSoundHandle(const std::string& name, float volume, float pitch) {
    if (name.empty()) {
        return nullptr;
    }
    const std::string key = engine::toLowerCopy(name);
    {
        const Lock lock(m_mutex);
        simplesound::SoundHandle* handle = nullptr;
        if (m_soundMgr->play(key, volume, pitch, &handle)) {
            return handle;
        }
    }
    const engine::Ref<Theme> parent = getParentRef();
    return parent ? parent->playSoundHandle(key, volume, pitch) : nullptr;
}

engine::Font* Theme::getFont(const std::string& name) {
    const std::string key = engine::toLowerCopy(name);
    const Lock lock(m_mutex);
    if (const auto found = m_fonts.find(key); found != m_fonts.end()) {
        if (found->second) {
            m_usedFonts.insert(key);
        }
        return found->second.get();
    }
    // The parent is asked with the lowered key; a stored null font is returned but not recorded as
    // used.
    return m_parent ? m_parent->getFont(key) : nullptr;
}

void Theme::addRandomMusic(const WeightedNameTable& tracks, const std::string& name) {
    if (name.empty()) {
        fatalErrorf("NAMELESS RANDMUSIC!");
    }
    const Lock lock(m_mutex);
    // A later list of the same name replaces the earlier one and forgets its previous pick.
    m_randomMusic[engine::toLowerCopy(name)] = RandomMusicEntry{tracks, std::string()};
}

void Theme::setParent(Theme* parent) {
    // Walks up from the new parent and refuses if it reaches this theme; a null parent simply
    // clears the link. The walk runs before this theme's lock is taken.
    for (Theme* ancestor = parent; ancestor; ancestor = ancestor->getParentRef().get()) {
        if (ancestor == this) {
            engine::gEngine->debugPrintf("WARNING: Theme refuses a parent that descends from it\n");
            return;
        }
    }
    const Lock lock(m_mutex);
    m_parent = parent;
}

engine::Ref<Theme> Theme::getParentRef() const {
    const Lock lock(m_mutex);
    return m_parent;
}

void Theme::reportNeverLookedUp(const char* label, const std::set<std::string>& keys,
                                const std::set<std::string>& used) const {
    for (const std::string& key : keys) {
        if (!used.count(key)) {
            engine::gEngine->debugPrintf("%s: %s\n", label, key.c_str());
        }
    }
}

std::set<std::string> Theme::slotNames(bool composites) const {
    std::set<std::string> names;
    for (const auto& [name, slot] : m_surfaces) {
        // A slot holding both an image and a composite is listed under both.
        if (composites ? static_cast<bool>(slot.composite) : static_cast<bool>(slot.image)) {
            names.insert(name);
        }
    }
    return names;
}

Theme::Contents Theme::listContents() const {
    const Lock lock(m_mutex);
    Contents contents;
    const auto names = [](const auto& map) {
        const std::set<std::string> keys = keysOf(map);
        return std::vector<std::string>(keys.begin(), keys.end());
    };
    const std::set<std::string> images = slotNames(false);
    const std::set<std::string> composites = slotNames(true);
    contents.surfaces.assign(images.begin(), images.end());
    contents.composites.assign(composites.begin(), composites.end());
    contents.animData = names(m_animData);
    contents.fonts = names(m_fonts);
    contents.colors = names(m_colors);
    return contents;
}

void Theme::reportUsage() {
    const Lock lock(m_mutex);
    reportNeverLookedUp("Surface", slotNames(false), m_usedSurfaces);
    reportNeverLookedUp("Surface Composite", slotNames(true), m_usedComposites);
    reportNeverLookedUp("FX Definition", keysOf(m_effects), m_usedEffects);
    // Pools are reported with the same keys and used set as the definitions, so both lines name
    // the same effects.
    reportNeverLookedUp("FX Pool", keysOf(m_effects), m_usedEffects);
    reportNeverLookedUp("Music", keysOf(m_music), m_usedMusic);
    reportNeverLookedUp("AnimData", keysOf(m_animData), m_usedAnimData);
    reportNeverLookedUp("Font", keysOf(m_fonts), m_usedFonts);
    // The sound manager prints its own report after the lists.
    m_soundMgr->dump();
}
