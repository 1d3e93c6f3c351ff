// ParticleSystem, ParticleStream and Particle: the runtime of a particle effect. A system holds
// one stream per stream definition; each stream keeps a fixed pool of particles as plain values,
// built once, and draws them itself, so playing an effect allocates nothing and a frame walks
// flat arrays instead of a tree of components.
#pragma once

#include "engine/Container.h"
#include "engine/EaseCurve.h"
#include "engine/RandomRange.h"
#include "engine/Rect.h"
#include "engine/Ref.h"
#include "engine/Surface.h"
#include "engine/Vector2.h"
#include "tools/ParticleSystemDef.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
struct DrawState;
}

// The most particles one stream's pool holds; larger sizes are clamped with a log line.
inline constexpr int kParticlePoolLimit = 2000;
// Probes of random pool slots for a free particle before an emission is skipped.
inline constexpr int kParticleEmitProbes = 25;

// What a pool slot carries from one of its particles to the next besides the turn: its jitter
// wave and its animation frame stay with the slot, as they did when each slot was a component.
struct ParticleCarry {
    float framePosition = 0.0f;
    bool jitters = false;
    float jitterXPeriod = 1.0f;
    float jitterYPeriod = 1.0f;
    float jitterXAmplitude = 0.0f;
    float jitterYAmplitude = 0.0f;
    float jitterTime = 0.0f;
    float jitterLastX = 0.0f;
    float jitterLastY = 0.0f;
};

// One live particle, kept by value in its stream in emission order.
struct Particle {
    const engine::Vector2<float>& getPosition() const { return position; }
    engine::Vector2<float> getScale() const { return {scale, scale}; }
    float getOpacity() const { return opacity; }

    engine::Vector2<float> position{0.0f, 0.0f};
    engine::Vector2<float> velocity{0.0f, 0.0f};
    engine::Vector2<float> externalForce{0.0f, 0.0f};
    float acceleration = 0.0f;
    float startScale = 1.0f;
    float endScale = 1.0f;
    float startOpacity = 1.0f;
    float endOpacity = 1.0f;
    float life = 1.0f;
    float remainingLife = 1.0f;
    float rotation = 0.0f;       // radians; carried over from the slot's last particle
    float rotationOffset = 0.0f; // radians
    float rotationSpeed = 0.0f;  // radians per second
    float scale = 1.0f;
    float opacity = 1.0f;
    engine::Surface* image = nullptr; // the slot's picture outside the animation mode; the stream holds it
    engine::Component* followComponent = nullptr;
    int slot = 0;
    int offsetType = 0;
    // Position on the opacity keys, as the particle's key cursor left it; -1 before the first.
    int keyCursor = -1;
    int frame = 0; // the animation frame shown, -1 for none
    bool blackHole = false;
    bool rotateWithVelocity = false;
    bool hasOpacityKeys = false;
    ParticleCarry carry;
};

class ParticleStream : public engine::Container {
public:
    ParticleStream();
    ~ParticleStream() override;

    void play() override;
    void reset() override;
    void stop() override;
    bool isFinished() override;
    bool isPlaying() override;
    std::string getClassName() override { return "ParticleStream"; }
    void update(engine::UpdateContext* ctx) override;
    void updateBounds() override;
    // Every live particle in emission order, through the context's image draw.
    void draw(engine::DrawContext* ctx) override;

    // Copies what a stream plays from the definition; the caller builds the particles after.
    void copyFrom(const ParticleStreamDef& def);
    // Builds the pool: sized from the longest life, the rate and the auto stop, bounded by the
    // maximum particles and by kParticlePoolLimit.
    void buildParticles(const ParticleStreamDef& def);
    void setParentName(const std::string& name) { parentName = name; }
    // Emits one free particle at (x, y); nothing when no free particle turns up.
    void emit(float x, float y);

    int getPoolSize() const { return static_cast<int>(m_slots.size()); }
    int getLiveCount() const { return static_cast<int>(m_live.size()); }
    // The live particle at index, in emission order; deaths of earlier ones move it down.
    Particle* getParticle(int index) { return &m_live[static_cast<size_t>(index)]; }
    float getAccumulator() const { return emissionAccumulator; }
    bool isEmitting() const { return emitting; }

    float emissionRate = 0.0f;
    int maxParticles = 0;
    engine::RandomRange startVelocityX, startVelocityY, acceleration, startPositionX, startPositionY;
    engine::RandomRange startScale, endScale, directionAngle;
    engine::RandomRange jitterXPeriod, jitterXAmplitude, jitterYPeriod, jitterYAmplitude;
    bool scaleConstant = false;
    bool opacityConstant = true;
    bool blackHole = false;
    float blackHoleAcceleration = 0.0f;
    bool rotateWithVelocity = false;
    engine::RandomRange rotationOffset, rotationSpeed;
    engine::Vector2<float> blackHolePosition{0.0f, 0.0f};
    engine::RandomRange lifeTime;
    engine::Rect<int> killRect;
    engine::RandomRange startOpacity, endOpacity;
    engine::Vector2<float> externalForce{0.0f, 0.0f};
    std::string imageRoot;
    engine::Alignment pivot = 1;
    bool absolutePivotSet = false;
    engine::Vector2<float> absolutePivot{0.0f, 0.0f};
    int smoothing = 0;
    float emissionAccumulator = 1.0f;
    bool emitting = false;
    int offsetType = 0;
    int imageSequenceMode = 0;
    float autoStop = -1.0f;
    float stopCountdown = 0.0f;
    float startDelay = -1.0f;
    float delayCountdown = 0.0f;
    std::string parentName;
    // Stays null: no registry of named components is filled in this game, so "parent" is unused.
    engine::Component* followComponent = nullptr;
    std::vector<ParticleOpacityKey> opacityKeys;

private:
    // One opacity key segment's start and the ease from it to the next key.
    struct OpacityKey {
        float time;
        float value;
        engine::EaseCurve curve; // towards the next key; unused on the last
    };

    void buildOpacityKeys();
    float opacityKeyValue(Particle& p, float t) const;
    void stepParticle(Particle& p, float dt, const engine::Vector2<float>& blackHoleTarget) const;
    static engine::Vector2<float> place(const engine::DrawState& base, const Particle& p);
    static engine::Vector2<float> placeTurned(engine::DrawContext* ctx, const engine::DrawState& base,
                                              const Particle& p);
    static engine::Vector2<float> followOf(const Particle& p);
    void killAll();
    void showLive(bool live);

    // A pool slot: free or lent to a live particle, and what it carries between its particles.
    struct Slot {
        bool live = false;
        float rotation = 0.0f;
        ParticleCarry carry;
    };
    void retire(const Particle& p);

    std::vector<Slot> m_slots;
    // The live particles in emission order, never more than the pool, so never reallocated.
    std::vector<Particle> m_live;
    std::vector<engine::Ref<engine::Surface>> m_images;
    std::vector<engine::Ref<engine::Surface>> m_frames;
    float m_animationRate = 15.0f;
    std::vector<OpacityKey> m_opacityKeys;
    // The key a particle's cursor starts at: the last one added, as adding keys leaves it there.
    int m_firstCursor = -1;
};

class ParticleSystem : public engine::Container {
public:
    ParticleSystem();
    ~ParticleSystem() override;

    // Reads the file and builds the system from it; false when the file cannot be read.
    bool load(const std::string& file);
    // Replaces the streams with those of def; null builds nothing and answers false.
    bool init(ParticleSystemDef* def);
    bool addStream(ParticleStreamDef* def);

    void play() override;
    void reset() override;
    void stop() override;
    bool isStopped() override { return isFinished(); }
    bool isFinished() override;
    bool isPlaying() override;
    // One update of the streams over the whole time, without subdividing it; the system's own
    // auto stop does not run.
    void advance(float seconds) override;
    std::string getClassName() override { return "ParticleSystem"; }
    void update(engine::UpdateContext* ctx) override;
    void updateBounds() override;

    // The kill rectangle of every stream, relative to the stream.
    void setBounds(const engine::Rect<int>& rect);
    ParticleStream* getStream(int index);
    bool isPlayingFlag() const { return playing; }

    bool playing = false;
    float autoStop = -1.0f;
    float stopCountdown = 0.0f;
    float warmUp = 0.0f;
};

// Ready systems of one effect, built in advance where the theme reads its effects.
class ParticleSystemPool : public engine::Object {
public:
    ParticleSystemPool(int count, ParticleSystemDef* def);
    ~ParticleSystemPool() override;

    // A free system (recycling those that only the pool still holds), or a new one; null when a
    // new one cannot be built. The pool keeps its reference.
    ParticleSystem* acquire();

    int getFreeCount() const { return static_cast<int>(m_free.size()); }
    int getInUseCount() const { return static_cast<int>(m_inUse.size()); }

private:
    engine::Ref<ParticleSystemDef> m_def;
    std::vector<engine::Ref<ParticleSystem>> m_free;
    std::vector<engine::Ref<ParticleSystem>> m_inUse;
};
