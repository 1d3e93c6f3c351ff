// Theme: a store of named presentation resources (images, composites, animations, particle
// effects, sounds, music, fonts, colours, vectors), filled from theme files and looked up by
// name. A look-up that misses continues in the parent theme, so a specific theme shows its own
// resources first and inherits the rest.
#pragma once

#include "data/WeightedNameTable.h"
#include "engine/Color.h"
#include "engine/FoldedName.h"
#include "engine/Object.h"
#include "engine/Params.h"
#include "engine/Ref.h"
#include "engine/Vector2.h"

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {
class AnimatedImage;
class AnimationData;
class Font;
class Surface;
} // namespace engine

namespace simplesound {
class SoundHandle;
}

class GameMusicClip;
class ParticleSystem;
class ParticleSystemDef;
class ParticleSystemPool;
class SoundMgr;
class ThemeSurfaceComposite;

namespace simplesound {
class SoundHandle;
}

// Bounds on counts and weights that theme files give; values outside are clamped with a log line.
inline constexpr int kThemeMaxEffectCount = 64;
inline constexpr float kThemeMaxTrackWeight = 1.0e6f;
// A picture's scale along each axis, either sign: far above any real enlargement, and it keeps a scaled
// picture's rows countable even when its other axis is scaled to nothing.
inline constexpr float kThemeMaxScale = 64.0f;
// Draws of one random-music pick before the previous track is taken again.
inline constexpr int kThemeRandomTrackDraws = 11;

class Theme : public engine::Object {
public:
    class ThemeDocHandler;

    struct AnimationEntry {
        std::string animData; // names animation data of the theme chain
        std::string sequence; // may be empty: the data's default sequence
    };

    struct RandomMusicEntry {
        WeightedNameTable tracks; // track names keep their letters as written
        std::string previousPick;
    };

    // A particle effect as the theme file names it; its systems are made from the record.
    struct EffectEntry {
        std::string file;
        int count = 0;
    };

    // One named image: loaded from its file on first use unless it was registered ready-made.
    class SurfaceEntry : public engine::Object {
    public:
        SurfaceEntry(const std::string& file, engine::Alignment pivot, const engine::Vector2<float>& scale,
                     int pixelKind, bool trim, Theme* theme);
        SurfaceEntry(engine::Surface* surface, Theme* theme);
        ~SurfaceEntry() override;

        // Reads the file into a surface of its own (never the engine's cached one), then applies
        // pivot, scale, pixel kind and trim. A file that cannot be read gives an empty surface.
        void load();
        engine::Surface* getSurface() const { return m_surface.get(); }
        const std::string& getFile() const { return m_file; }

        // Set once the theme recorded the name as used, so repeated look-ups skip the used set.
        bool recordedUse = false;

    private:
        engine::Ref<engine::Surface> m_surface;
        Theme* m_theme;
        std::string m_file;
        engine::Alignment m_pivot = 1;
        engine::Vector2<float> m_scale{1.0f, 1.0f};
        int m_pixelKind = 2;
        bool m_trim = false;
    };

    Theme();
    ~Theme() override;
    Theme(const Theme&) = delete;
    Theme& operator=(const Theme&) = delete;

    // load(file, true).
    virtual void reload(const std::string& file);
    // Reads one theme file into this theme. Errors leave as engine::Exception; what the file
    // added before the error stays.
    virtual void load(const std::string& file, bool clearFirst);
    // load(file, false): each file adds to what earlier ones defined.
    virtual void loadFile(const std::string& file);
    // Like every other look-up, a name this theme lacks is asked of the parent, so that a screen built on a level's
    // own (empty) theme still gets the palette: white and (0, 0) when no theme on the chain knows the name.
    virtual engine::Color getColor(const std::string& name);
    virtual engine::Vector2<float> getVector(const std::string& name);
    // Registers a surface made at run time under name, replacing an entry of that name.
    virtual void addSurface(const std::string& name, engine::Surface* surface);
    // Empties surfaces, composites, effects and music and drops the parent.
    virtual void clear();
    virtual void addImage(const std::string& name, const std::string& file, engine::Alignment pivot,
                          const engine::Vector2<float>& scale, int pixelKind, bool trim, bool demandLoad);
    // Reads the effect file and stores its record, its definition and a pool of count ready
    // systems; count is bounded to 0..kThemeMaxEffectCount. A file that does not exist, or whose
    // streams find no images, stores nothing and logs a warning; errors in the file are raised.
    virtual void addEffect(const std::string& name, const std::string& file, int count);
    // The sound manager's result (it bounds the count).
    virtual bool addSound(const std::string& name, const std::string& file, int count, float volume, float pitch,
                          int category);
    // A new clip under name; an earlier clip of that name stays.
    virtual bool addMusic(const std::string& name, const std::string& file, float fadeInTime, float fadeOutTime,
                          float volume, int offset, bool loop);
    // The engine's font of file under name (an earlier font of the name stays); false when it
    // cannot be loaded. A font file with errors is a fatal error naming the file and the reason.
    virtual bool addFont(const std::string& name, const std::string& file);
    // The name is stored as given. A file that cannot be read is a data error naming it.
    virtual void addAnimData(const std::string& name, const std::string& file, engine::Alignment pivot, float scale,
                             int pixelKind);

    // The surface of name here, else in the parent chain. An empty name gives null. A name found
    // nowhere, or an empty surface, is the fatal error "COULDN'T LOAD SURFACE" unless optional.
    engine::Surface* getSurface(const std::string& name, bool optional);
    // A new image of the named animation (or of animation data of that name) for the caller.
    engine::AnimatedImage* createAnimatedImage(const std::string& name);
    bool findAnimation(const std::string& name, AnimationEntry& out);
    engine::AnimationData* getAnimationData(const std::string& name);
    // The effect record of name here, else in the parent chain; null when there is none.
    const EffectEntry* getEffect(const std::string& name);
    // A system of the named effect's pool (here, else in the parent chain) for the caller to
    // play; null when no theme has the effect or its pool cannot build one.
    ParticleSystem* createParticleSystem(const std::string& name);
    // The clip of name (a music name or a random-music list, resolved recursively), with the
    // music name it resolved to; null when there is none.
    GameMusicClip* getMusic(const std::string& name, std::string& resolvedName);
    // One of this theme's clips, never the one handed out last when there are two or more.
    GameMusicClip* getRandomMusic();
    bool playSound(const std::string& name, float volume, float pitch);
    // As playSound, and gives the handle that plays (it stays the sound manager's); null when nothing plays.
    simplesound::SoundHandle* playSoundHandle(const std::string& name, float volume, float pitch);
    engine::Font* getFont(const std::string& name);

    // Stores a copy of tracks under name; an empty name is the fatal error "NAMELESS RANDMUSIC!".
    void addRandomMusic(const WeightedNameTable& tracks, const std::string& name);
    // Logs every entry that was never looked up, then the sound manager's.
    void reportUsage();

    // The names this theme itself holds, per kind, in key order (the parent's are not listed);
    // what developer tools show of a theme.
    struct Contents {
        std::vector<std::string> surfaces;
        std::vector<std::string> composites;
        std::vector<std::string> animData;
        std::vector<std::string> fonts;
        std::vector<std::string> colors;
    };
    Contents listContents() const;

    void setParent(Theme* parent);
    Theme* getParent() const { return getParentRef().get(); }
    SoundMgr* getSoundMgr() const { return m_soundMgr.get(); }
    // The files read into this theme, quoted, for error messages.
    std::string describe() const;

    // Look-ups, lazy loads and builds hold it; the loading thread fills a theme while the main
    // thread reads it. Look-ups only ever go from a child to its parent, so locks never cross.
    std::recursive_mutex& getMutex() const { return m_mutex; }

    // One random-music pick: the only track, else a weighted draw repeated while it hits the
    // previous pick, kThemeRandomTrackDraws draws at most.
    static std::string pickRandomTrack(RandomMusicEntry& entry);

private:
    engine::Ref<Theme> getParentRef() const;
    // usable tells a look-up that must succeed whether the surface has a size; the caller raises
    // the error, so it names the theme first asked.
    engine::Surface* findSurface(const std::string& name, bool optional, bool& usable);
    GameMusicClip* findMusic(const std::string& key, std::string& resolvedName);
    void reportNeverLookedUp(const char* label, const std::set<std::string>& keys,
                             const std::set<std::string>& used) const;
    // The names of the slots that hold an image (or a composite), in byte order.
    std::set<std::string> slotNames(bool composites) const;

    mutable std::recursive_mutex m_mutex;

    std::set<std::string> m_usedSurfaces;
    std::set<std::string> m_usedComposites;
    std::set<std::string> m_usedAnimData;
    std::set<std::string> m_usedEffects;
    std::set<std::string> m_usedMusic;
    std::set<std::string> m_usedFonts;
    // The image and the composite of one name, either of which may be missing. One hashed table
    // for both, since every surface look-up asks for both; reports sort the keys. Keys are stored
    // lower-cased and found in any case, so a look-up builds no lowered copy.
    struct SurfaceSlot {
        engine::Ref<SurfaceEntry> image;
        engine::Ref<ThemeSurfaceComposite> composite;
    };
    std::unordered_map<std::string, SurfaceSlot, engine::FoldedNameHash, engine::FoldedNameEqual> m_surfaces;
    std::map<std::string, EffectEntry> m_effects;
    std::map<std::string, engine::Ref<ParticleSystemDef>> m_effectDefs;
    std::map<std::string, engine::Ref<ParticleSystemPool>> m_effectPools;
    std::map<std::string, engine::Ref<engine::Font>> m_fonts;
    engine::Ref<SoundMgr> m_soundMgr;
    engine::Ref<Theme> m_parent;
    std::map<std::string, engine::Ref<GameMusicClip>> m_music;
    GameMusicClip* m_lastMusic = nullptr;
    std::map<std::string, engine::Ref<engine::AnimationData>> m_animData;
    std::map<std::string, engine::Color> m_colors;
    std::map<std::string, engine::Vector2<float>> m_vectors;
    std::map<std::string, AnimationEntry> m_animations;
    std::map<std::string, RandomMusicEntry> m_randomMusic;
    std::set<std::string> m_tracksBeingResolved;
    std::vector<std::string> m_files;
};
