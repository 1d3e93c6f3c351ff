// Particle systems: emission, the particle step, the pools of ready systems.
#include "tools/ParticleSystem.h"

#include "engine/AnimImage.h"
#include "engine/DrawContext.h"
#include "engine/Engine.h"
#include "engine/ErrorReport.h"
#include "engine/Image.h"
#include "engine/Modifier.h"
#include "engine/ParseXmlFile.h"
#include "engine/Random.h"
#include "engine/UpdateContext.h"
#include "tools/ParticleSystemDocHandler.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDegreesToRadians = 0.01745328f;

float lengthOf(const engine::Vector2<float>& v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

engine::Vector2<float> scaled(const engine::Vector2<float>& v, float s) {
    return {v.x * s, v.y * s};
}

// v divided by its length; v itself when the length is 0.
engine::Vector2<float> unitOr(const engine::Vector2<float>& v) {
    const float length = lengthOf(v);
    return length > 0.0f ? engine::Vector2<float>{v.x / length, v.y / length} : v;
}

} // namespace

// ---- Particle ----

Particle::Particle() {
    rotation = rotationOffset;
    setFlags(engine::kFlagNeedsUpdate | engine::kFlagUpdateTransparent);
    suppressedFlags |= engine::kFlagBoundsDirty;
}

Particle::~Particle() = default;

void Particle::setPosition(float x, float y) {
    // Particles suppress their bounds-dirty bit, so the base setter's marking costs at most once.
    engine::Container::setPosition(x, y);
}

void Particle::prepareDraw(engine::DrawContext* ctx) {
    engine::Component::prepareDraw(ctx);
    if (offsetType != 0) {
        return;
    }
    const engine::Vector2<float> t = ctx->getState().translation;
    const engine::Vector2<float> follow =
        followComponent ? followComponent->getAbsolutePosition() : engine::Vector2<float>{0.0f, 0.0f};
    const engine::Vector2<float>& p = getPosition();
    ctx->translate(p.x - t.x + follow.x, p.y - t.y + follow.y);
}

void Particle::update(engine::UpdateContext* ctx) {
    const float dt = ctx->dt;
    remainingLife -= dt;
    const engine::Vector2<float> direction = unitOr(velocity);
    velocity = velocity + scaled(direction, acceleration * dt) + scaled(externalForce, dt);
    const engine::Vector2<float> start = getPosition();
    if (blackHole && stream) {
        engine::Vector2<float> target = stream->blackHolePosition;
        if (offsetType == 0) {
            target = target + stream->getAbsolutePosition();
        }
        velocity = velocity + scaled(unitOr(target - start), stream->blackHoleAcceleration * dt);
    }
    const engine::Vector2<float> moved = start + scaled(velocity, dt);
    setPosition(moved.x, moved.y);
    if (rotateWithVelocity) {
        // atan2 keeps a vertical velocity (x = 0) from dividing by zero.
        if (lengthOf(velocity) > 0.1f) {
            rotation = std::atan2(velocity.y, velocity.x) + rotationOffset;
        }
    } else {
        rotation += rotationSpeed * dt;
    }
    // A life of 0 or less counts as over, never as 0/0.
    const float t = life > 0.0f ? (life - remainingLife) / life : 1.0f;
    float scale = startScale + t * (endScale - startScale);
    if (!(scale > 0.0f)) {
        scale = 0.0f;
    }
    float opacity = startOpacity + t * (endOpacity - startOpacity);
    if (hasOpacityKeys) {
        opacity *= opacityCurve.getValue(t);
    }
    opacity = std::isnan(opacity) ? 0.0f : std::clamp(opacity, 0.0f, 1.0f);
    setScale(scale, scale);
    setOpacity(opacity);
    engine::Container::update(ctx);
}

// ---- ParticleStream ----

ParticleStream::ParticleStream() {
    setFlags(engine::kFlagNeedsUpdate);
    suppressedFlags |= engine::kFlagBoundsDirty;
}

ParticleStream::~ParticleStream() {
    removeAllChildren();
}

void ParticleStream::copyFrom(const ParticleStreamDef& def) {
    emissionRate = def.emissionRate;
    maxParticles = def.maxParticles;
    startVelocityX = def.startVelocityX;
    startVelocityY = def.startVelocityY;
    acceleration = def.acceleration;
    startPositionX = def.startPositionX;
    startPositionY = def.startPositionY;
    startScale = def.startScale;
    endScale = def.endScale;
    directionAngle = def.directionAngle;
    jitterXPeriod = def.jitterXPeriod;
    jitterXAmplitude = def.jitterXAmplitude;
    jitterYPeriod = def.jitterYPeriod;
    jitterYAmplitude = def.jitterYAmplitude;
    scaleConstant = def.scaleConstant;
    opacityConstant = def.opacityConstant;
    blackHole = def.blackHole;
    blackHoleAcceleration = def.blackHoleAcceleration;
    rotateWithVelocity = def.rotateWithVelocity;
    rotationOffset = def.rotationOffset;
    rotationSpeed = def.rotationSpeed;
    blackHolePosition = def.blackHolePosition;
    lifeTime = def.lifeTime;
    killRect = def.killRect;
    startOpacity = def.startOpacity;
    endOpacity = def.endOpacity;
    externalForce = def.externalForce;
    imageRoot = def.imageRoot;
    pivot = def.pivot;
    absolutePivotSet = def.absolutePivotSet;
    absolutePivot = def.absolutePivot;
    smoothing = def.smoothing;
    offsetType = def.offsetType;
    imageSequenceMode = def.imageSequenceMode;
    autoStop = def.autoStop;
    startDelay = def.startDelay;
    opacityKeys = def.opacityKeys;
}

void ParticleStream::buildParticles(const ParticleStreamDef& def) {
    const float f = (def.autoStop > 0.0f && def.autoStop < 1.5f) ? def.autoStop : 1.5f;
    // In double, so that a huge rate or life saturates instead of overflowing.
    const double wanted =
        static_cast<double>(def.lifeTime.max) * static_cast<double>(def.emissionRate) * static_cast<double>(f) + 1.0;
    if (!std::isfinite(wanted)) {
        raiseDataError("particle stream \"%s\": pool size is not a finite number", def.imageRoot.c_str());
    }
    int count = static_cast<int>(std::clamp(std::trunc(wanted), 0.0, static_cast<double>(kParticlePoolLimit) + 1.0));
    if (count > kParticlePoolLimit) {
        if (engine::gEngine) {
            engine::gEngine->logPrintf("WARNING: particle stream \"%s\": %.9g particles clamped to %d\n",
                                       def.imageRoot.c_str(), wanted, kParticlePoolLimit);
        }
        count = kParticlePoolLimit;
    }
    if (def.maxParticles > 0 && def.maxParticles < count) {
        count = def.maxParticles;
    }
    const int n = static_cast<int>(def.images.size());
    const bool animation = def.imageSequenceMode == ParticleStreamDef::kSequenceAnimation;
    if (n == 0 && !animation) {
        fatalErrorf("ParticleStream can't load any specified images or images not specified. (root: \"%s\")",
                    def.imageRoot.c_str());
    }
    int i = 0;
    particlePool.reserve(static_cast<size_t>(count));
    while (static_cast<int>(particlePool.size()) < count) {
        engine::Ref<Particle> particle(new Particle());
        engine::Ref<engine::Component> image;
        if (animation) {
            engine::Ref<engine::AnimImage> anim(new engine::AnimImage());
            if (anim->loadFrames(def.imageRoot, nullptr, 0) == 0) {
                fatalErrorf("ParticleStream Animation could not find images with root \"%s\"", def.imageRoot.c_str());
            }
            anim->setLooping(true);
            anim->setFrameRate(def.animationRate);
            anim->play();
            image = anim;
        } else {
            image = engine::Ref<engine::Component>(new engine::Image(def.images[static_cast<size_t>(i)].get()));
        }
        particle->addChild(image.get());
        particle->setSmoothType(smoothing);
        particle->suppressedFlags |= engine::kFlagVisible;
        particlePool.push_back(particle);
        // Animation mode may have no numbered images: there is no image index to step.
        if (n > 0) {
            i = (i + 1) % n;
        }
    }
    if (def.colorMode != 0) {
        setColorMode(def.colorMode);
    }
}

void ParticleStream::play() {
    if (autoStop > 0.0f) {
        stopCountdown = autoStop;
    }
    if (startDelay > 0.0f) {
        delayCountdown = startDelay;
    } else {
        emitting = true;
    }
    // No registry of named components is filled, so a parent name finds nothing.
    followComponent = nullptr;
}

void ParticleStream::stop() {
    emitting = false;
}

void ParticleStream::takeOff(engine::Component* particle) {
    removeChild(particle);
}

void ParticleStream::reset() {
    while (getChildCount() > 0) {
        takeOff(getChild(0));
    }
    for (const auto& particle : particlePool) {
        particle->suppressedFlags |= engine::kFlagVisible;
    }
    emissionAccumulator = 1.0f;
}

bool ParticleStream::isFinished() {
    return !emitting && delayCountdown <= 0.0f && getChildCount() == 0;
}

bool ParticleStream::isPlaying() {
    return emitting || delayCountdown > 0.0f;
}

void ParticleStream::updateBounds() {
    m_bounds = engine::Rect<float>(0.0f, 0.0f, 0.0f, 0.0f);
    refreshFlags(engine::kFlagBoundsDirty);
}

void ParticleStream::update(engine::UpdateContext* ctx) {
    const float dt = ctx->dt;
    // Deaths, compared in float so that a position that is not finite is never cast.
    const bool validRect = killRect.left < killRect.right && killRect.top < killRect.bottom;
    const engine::Vector2<float> own = getPosition();
    int index = 0;
    while (index < getChildCount()) {
        auto* particle = static_cast<Particle*>(getChild(index));
        bool dies = false;
        if (validRect) {
            const float dx = std::trunc(particle->getPosition().x - own.x);
            const float dy = std::trunc(particle->getPosition().y - own.y);
            dies = !(dx >= static_cast<float>(killRect.left) && dx < static_cast<float>(killRect.right) &&
                     dy >= static_cast<float>(killRect.top) && dy < static_cast<float>(killRect.bottom));
        }
        if (!dies) {
            dies = particle->remainingLife < 0.0f;
        }
        if (dies) {
            takeOff(particle);
        } else {
            ++index;
        }
    }
    if (startDelay > 0.0f && delayCountdown > 0.0f) {
        delayCountdown -= dt;
        if (delayCountdown < 0.0f) {
            emitting = true;
        }
    }
    if (emitting) {
        if (autoStop > 0.0f) {
            stopCountdown -= dt;
            if (stopCountdown <= 0.0f) {
                stop();
            }
        }
        const engine::Vector2<float> point = offsetType == 0 ? own + ctx->offset : engine::Vector2<float>{0.0f, 0.0f};
        emissionAccumulator += emissionRate * dt;
        // One update emits at most a pool's worth; what is owed beyond that is dropped, so no
        // rate or warm-up can make this loop long.
        int budget = getPoolSize();
        while (emissionAccumulator >= 1.0f) {
            if (maxParticles != 0 && getChildCount() >= maxParticles) {
                break;
            }
            if (budget <= 0) {
                emissionAccumulator = 0.0f;
                break;
            }
            emit(point.x, point.y);
            emissionAccumulator -= 1.0f;
            --budget;
        }
        if (!std::isfinite(emissionAccumulator)) {
            emissionAccumulator = 0.0f;
        }
    }
    // The container's update without its per-child references: the pool keeps every particle
    // alive, a particle's update never changes this list, and particles are always updated
    // (own flags 0x04 and 0x400) and never marked for removal.
    engine::Component::update(ctx);
    ctx->offset += own;
    const int live = getChildCount();
    for (int i = 0; i < live; ++i) {
        getChild(i)->update(ctx);
    }
    ctx->offset -= own;
}

void ParticleStream::emit(float x, float y) {
    Particle* particle = nullptr;
    for (int probe = 0; probe < kParticleEmitProbes && !particlePool.empty(); ++probe) {
        const size_t slot = static_cast<size_t>(engine::rand()) % particlePool.size();
        if (particlePool[slot]->getRefCount() == 1) {
            particle = particlePool[slot].get();
            break;
        }
    }
    if (!particle) {
        return;
    }
    Particle& p = *particle;
    p.stream = this;
    p.blackHole = blackHole;
    p.acceleration = acceleration.getRandom();
    const float px = startPositionX.getRandom();
    const float py = startPositionY.getRandom();
    engine::Vector2<float> position{px, py};
    if (offsetType == 0) {
        position = {x + px, y + py};
        if (followComponent) {
            position = position - followComponent->getAbsolutePosition();
            p.followComponent = followComponent;
        }
    }
    p.offsetType = offsetType;
    p.setPosition(position.x, position.y);
    p.startScale = startScale.getRandom();
    p.endScale = scaleConstant ? p.startScale : endScale.getRandom();
    p.life = lifeTime.getRandom();
    p.remainingLife = p.life;
    const float vx = startVelocityX.getRandom();
    const float vy = startVelocityY.getRandom();
    const float a = directionAngle.getRandom();
    p.velocity = {vx * std::cos(a) - vy * std::sin(a), vy * std::cos(a) + vx * std::sin(a)};
    p.startOpacity = startOpacity.getRandom();
    p.endOpacity = opacityConstant ? p.startOpacity : endOpacity.getRandom();
    p.rotateWithVelocity = rotateWithVelocity;
    p.rotationOffset = rotationOffset.getRandom() * kDegreesToRadians;
    p.rotationSpeed = rotationSpeed.getRandom() * kDegreesToRadians;
    p.opacityCurve.clearKeys();
    for (const ParticleOpacityKey& key : opacityKeys) {
        p.opacityCurve.addKey(key.time, {key.value, key.inDuration, key.inSpeed, key.outDuration, key.outSpeed});
    }
    p.hasOpacityKeys = !opacityKeys.empty();
    const float ax = jitterXAmplitude.getRandom();
    const float ay = jitterYAmplitude.getRandom();
    if (ax != 0.0f || ay != 0.0f) {
        p.removeAllModifiers();
        const float yp = jitterYPeriod.getRandom();
        const float xp = jitterXPeriod.getRandom();
        p.addModifier(new engine::WaveModifier(xp, yp, ax, ay, 0.0f));
    }
    p.externalForce = externalForce;
    // A life of 0 or less ends at emission: the particle is drawn from the pool but never shown.
    if (!(p.life > 0.0f)) {
        p.remainingLife = -1.0f;
        return;
    }
    p.suppressedFlags &= ~engine::kFlagVisible;
    addChild(particle);
}

// ---- ParticleSystem ----

ParticleSystem::ParticleSystem() {
    suppressedFlags |= engine::kFlagBoundsDirty;
}

ParticleSystem::~ParticleSystem() {
    removeAllChildren();
}

bool ParticleSystem::load(const std::string& file) {
    setName(file);
    const engine::Ref<ParticleSystemDocHandler> handler(new ParticleSystemDocHandler());
    if (!engine::parseXmlFile(file, handler.get())) {
        return false;
    }
    ParticleSystemDef* def = handler->getSystemDef();
    if (!def) {
        return false;
    }
    def->loadImages();
    return init(def);
}

bool ParticleSystem::init(ParticleSystemDef* def) {
    removeAllChildren();
    if (!def) {
        return false;
    }
    autoStop = def->autoStop;
    warmUp = def->warmUp;
    for (const auto& stream : def->streams) {
        if (!addStream(stream.get())) {
            return false;
        }
    }
    return true;
}

bool ParticleSystem::addStream(ParticleStreamDef* def) {
    engine::Ref<ParticleStream> stream(new ParticleStream());
    addChild(stream.get());
    stream->setParentName(def->parentName);
    stream->copyFrom(*def);
    stream->buildParticles(*def);
    return true;
}

ParticleStream* ParticleSystem::getStream(int index) {
    return static_cast<ParticleStream*>(getChild(index));
}

void ParticleSystem::play() {
    if (!playing) {
        reset();
    }
    for (int i = 0; i < getChildCount(); ++i) {
        getStream(i)->play();
    }
    if (autoStop > 0.0f) {
        stopCountdown = autoStop;
    }
    if (warmUp > 0.0f) {
        advance(warmUp);
    }
    playing = true;
}

void ParticleSystem::stop() {
    for (int i = 0; i < getChildCount(); ++i) {
        getStream(i)->stop();
    }
    playing = false;
}

void ParticleSystem::reset() {
    m_ownFlags &= ~engine::kFlagRemovePending;
    refreshFlags(engine::kFlagRemovePending);
    for (int i = 0; i < getChildCount(); ++i) {
        getStream(i)->reset();
    }
}

bool ParticleSystem::isFinished() {
    for (int i = 0; i < getChildCount(); ++i) {
        if (!getStream(i)->isFinished()) {
            return false;
        }
    }
    return true;
}

bool ParticleSystem::isPlaying() {
    for (int i = 0; i < getChildCount(); ++i) {
        if (getStream(i)->isPlaying()) {
            return true;
        }
    }
    return false;
}

void ParticleSystem::advance(float seconds) {
    engine::UpdateContext ctx;
    ctx.dt = seconds;
    engine::Container::update(&ctx);
}

void ParticleSystem::update(engine::UpdateContext* ctx) {
    if (playing && autoStop > 0.0f) {
        stopCountdown -= ctx->dt;
        if (stopCountdown < 0.0f) {
            stop();
        }
    }
    engine::Container::update(ctx);
}

void ParticleSystem::updateBounds() {
    m_bounds = engine::Rect<float>(0.0f, 0.0f, 0.0f, 0.0f);
    refreshFlags(engine::kFlagBoundsDirty);
}

void ParticleSystem::setBounds(const engine::Rect<int>& rect) {
    for (int i = 0; i < getChildCount(); ++i) {
        getStream(i)->killRect = rect;
    }
}

// ---- ParticleSystemPool ----

ParticleSystemPool::ParticleSystemPool(int count, ParticleSystemDef* def) : m_def(def) {
    for (int i = 0; i < count; ++i) {
        engine::Ref<ParticleSystem> system(new ParticleSystem());
        if (system->init(m_def.get())) {
            m_free.push_back(system);
        }
    }
}

ParticleSystemPool::~ParticleSystemPool() = default;

ParticleSystem* ParticleSystemPool::acquire() {
    if (m_free.empty()) {
        std::vector<engine::Ref<ParticleSystem>> stillUsed;
        for (auto& system : m_inUse) {
            if (system->getRefCount() == 1) {
                system->stop();
                system->reset();
                for (int i = 0; i < system->getChildCount(); ++i) {
                    system->getStream(i)->followComponent = nullptr;
                }
                m_free.push_back(system);
            } else {
                stillUsed.push_back(system);
            }
        }
        m_inUse.swap(stillUsed);
    }
    if (!m_free.empty()) {
        engine::Ref<ParticleSystem> system = m_free.front();
        m_free.erase(m_free.begin());
        m_inUse.push_back(system);
        return system.get();
    }
    engine::Ref<ParticleSystem> system(new ParticleSystem());
    if (!system->init(m_def.get())) {
        return nullptr;
    }
    m_inUse.push_back(system);
    return system.get();
}
