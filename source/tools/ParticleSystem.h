// ParticleSystem, ParticleStream and Particle: the runtime of a particle effect. A system holds
// one stream per stream definition; each stream owns a fixed pool of particles built once, so
// playing an effect allocates nothing. A particle is free while only the pool holds it.
#pragma once

#include "engine/Container.h"
#include "engine/KeyInterpolator.h"
#include "engine/RandomRange.h"
#include "engine/Rect.h"
#include "engine/Ref.h"
#include "engine/Vector2.h"
#include "tools/ParticleSystemDef.h"

#include <string>
#include <vector>

class ParticleStream;

// The most particles one stream's pool holds; larger sizes are clamped with a log line.
inline constexpr int kParticlePoolLimit = 2000;
// Probes of random pool slots for a free particle before an emission is skipped.
inline constexpr int kParticleEmitProbes = 25;

class Particle : public engine::Container {
public:
    Particle();
    ~Particle() override;

    void setPosition(float x, float y) override;
    void prepareDraw(engine::DrawContext* ctx) override;
    void update(engine::UpdateContext* ctx) override;

    ParticleStream* stream = nullptr;
    engine::Vector2<float> velocity{0.0f, 0.0f};
    float acceleration = 0.0f;
    float startScale = 1.0f;
    float endScale = 1.0f;
    float startOpacity = 1.0f;
    float endOpacity = 1.0f;
    engine::Vector2<float> externalForce{0.0f, 0.0f};
    bool blackHole = false;
    bool rotateWithVelocity = false;
    float life = 1.0f;
    float remainingLife = 1.0f;
    float rotationOffset = 0.0f; // radians
    float rotationSpeed = 0.0f;  // radians per second
    engine::Component* followComponent = nullptr;
    int offsetType = 0;
    bool hasOpacityKeys = false;
    engine::KeyInterpolator<float> opacityCurve;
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

    // Copies what a stream plays from the definition; the caller builds the particles after.
    void copyFrom(const ParticleStreamDef& def);
    // Builds the pool: sized from the longest life, the rate and the auto stop, bounded by the
    // maximum particles and by kParticlePoolLimit.
    void buildParticles(const ParticleStreamDef& def);
    void setParentName(const std::string& name) { parentName = name; }
    // Emits one free particle at (x, y); nothing when no free particle turns up.
    void emit(float x, float y);

    int getPoolSize() const { return static_cast<int>(particlePool.size()); }
    int getLiveCount() { return getChildCount(); }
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
    std::vector<engine::Ref<Particle>> particlePool;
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
    void takeOff(engine::Component* particle);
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
