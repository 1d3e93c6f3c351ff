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

// ---- ParticleStream ----

ParticleStream::ParticleStream() {
    setFlags(engine::kFlagNeedsUpdate);
    suppressedFlags |= engine::kFlagBoundsDirty;
}

ParticleStream::~ParticleStream() = default;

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
    buildOpacityKeys();
}

void ParticleStream::buildOpacityKeys() {
    // As a key interpolator holds them: by time, the first of equal times kept, no time that is
    // not a number.
    struct Key {
        float time;
        ParticleOpacityKey key;
    };
    std::vector<Key> keys;
    float lastTime = 0.0f;
    bool anyAdded = false;
    for (const ParticleOpacityKey& key : opacityKeys) {
        if (std::isnan(key.time)) {
            continue;
        }
        lastTime = key.time;
        anyAdded = true;
        const bool known = std::any_of(keys.begin(), keys.end(), [&](const Key& k) { return k.time == key.time; });
        if (!known) {
            keys.push_back({key.time, key});
        }
    }
    std::stable_sort(keys.begin(), keys.end(), [](const Key& x, const Key& y) { return x.time < y.time; });
    m_opacityKeys.clear();
    m_firstCursor = -1;
    for (size_t i = 0; i < keys.size(); ++i) {
        OpacityKey k{keys[i].time, keys[i].key.value, engine::EaseCurve()};
        if (i + 1 < keys.size()) {
            const ParticleOpacityKey& start = keys[i].key;
            const ParticleOpacityKey& end = keys[i + 1].key;
            const float length = keys[i + 1].time - keys[i].time;
            const float t1 = std::clamp(start.outDuration / length, 0.0f, 1.0f);
            const float t2 = std::clamp(1.0f - end.inDuration / length, t1, 1.0f);
            k.curve.init(start.outSpeed, end.inSpeed, t1, t2);
        }
        if (anyAdded && keys[i].time == lastTime) {
            m_firstCursor = static_cast<int>(i);
        }
        m_opacityKeys.push_back(k);
    }
}

// The value of the keys at t, moving the particle's cursor as a key interpolator moves its own:
// forward over keys before t, back over keys after it.
float ParticleStream::opacityKeyValue(Particle& p, float t) const {
    const int n = static_cast<int>(m_opacityKeys.size());
    if (n == 0) {
        return 0.0f;
    }
    int c = p.keyCursor < 0 ? 0 : p.keyCursor;
    while (c + 1 < n && m_opacityKeys[static_cast<size_t>(c + 1)].time < t) {
        ++c;
    }
    while (c > 0 && t < m_opacityKeys[static_cast<size_t>(c)].time) {
        --c;
    }
    p.keyCursor = c;
    const OpacityKey& key = m_opacityKeys[static_cast<size_t>(c)];
    if (c + 1 == n || t < key.time) {
        return key.value;
    }
    const OpacityKey& next = m_opacityKeys[static_cast<size_t>(c + 1)];
    const float f = key.curve.evaluate((t - key.time) / (next.time - key.time));
    return key.value + f * (next.value - key.value);
}

void ParticleStream::buildParticles(const ParticleStreamDef& def) {
    const float f = (def.autoStop > 0.0f && def.autoStop < 1.5f) ? def.autoStop : 1.5f;
    // In float, as the members are: in double, life 5 x rate 1 x 1.4 comes out a hair under 7 and the stream
    // would get a slot fewer. A product past the float range is infinite, and saturates below as a huge one
    // does; only a product that is no number at all is refused, before anything converts it.
    const float wanted = def.lifeTime.max * def.emissionRate * f + 1.0f;
    if (std::isnan(wanted)) {
        raiseDataError("particle stream \"%s\": pool size is not a finite number", def.imageRoot.c_str());
    }
    int count = static_cast<int>(std::clamp(std::trunc(wanted), 0.0f, static_cast<float>(kParticlePoolLimit) + 1.0f));
    if (count > kParticlePoolLimit) {
        if (engine::gEngine) {
            engine::gEngine->logPrintf("WARNING: particle stream \"%s\": %.9g particles clamped to %d\n",
                                       def.imageRoot.c_str(), static_cast<double>(wanted), kParticlePoolLimit);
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
    m_images = def.images;
    m_animationRate = def.animationRate;
    if (animation && count > 0) {
        // Every particle shows the same frames: they are loaded once, the way an animated image
        // loads them.
        const engine::Ref<engine::AnimImage> anim(new engine::AnimImage());
        if (anim->loadFrames(def.imageRoot, nullptr, 0) == 0) {
            fatalErrorf("ParticleStream Animation could not find images with root \"%s\"", def.imageRoot.c_str());
        }
        for (int i = 0; i < anim->getChildCount(); ++i) {
            m_frames.emplace_back(static_cast<engine::Image*>(anim->getChild(i))->getSurface());
        }
    }
    m_slots.assign(static_cast<size_t>(count), Slot());
    m_live.reserve(static_cast<size_t>(count));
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

// The stream is visible while it has live particles, as it was when they were its children.
void ParticleStream::showLive(bool live) {
    if (live) {
        setFlags(engine::kFlagVisible);
    } else if (m_ownFlags & engine::kFlagVisible) {
        m_ownFlags &= ~engine::kFlagVisible;
        refreshFlags(engine::kFlagVisible);
    }
}

void ParticleStream::retire(const Particle& p) {
    Slot& slot = m_slots[static_cast<size_t>(p.slot)];
    slot.live = false;
    slot.rotation = p.rotation;
    slot.carry = p.carry;
}

void ParticleStream::killAll() {
    for (const Particle& p : m_live) {
        retire(p);
    }
    m_live.clear();
    showLive(false);
}

void ParticleStream::reset() {
    killAll();
    emissionAccumulator = 1.0f;
}

bool ParticleStream::isFinished() {
    return !emitting && delayCountdown <= 0.0f && m_live.empty();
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
    // Whether a black hole pulls an independent particle, learnt on the way through the pool.
    const auto pulled = [](const Particle& p) { return p.blackHole && p.offsetType == 0; };
    bool anyPulled = false;
    size_t kept = 0;
    for (size_t i = 0; i < m_live.size(); ++i) {
        const Particle& p = m_live[i];
        bool dies = false;
        if (validRect) {
            const float dx = std::trunc(p.position.x - own.x);
            const float dy = std::trunc(p.position.y - own.y);
            dies = !(dx >= static_cast<float>(killRect.left) && dx < static_cast<float>(killRect.right) &&
                     dy >= static_cast<float>(killRect.top) && dy < static_cast<float>(killRect.bottom));
        }
        if (!dies) {
            dies = p.remainingLife < 0.0f;
        }
        if (dies) {
            retire(p);
        } else {
            anyPulled = anyPulled || pulled(p);
            if (kept != i) {
                m_live[kept] = p;
            }
            ++kept;
        }
    }
    m_live.resize(kept);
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
            if (maxParticles != 0 && getLiveCount() >= maxParticles) {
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
    showLive(!m_live.empty());
    engine::Component::update(ctx);
    // Where a black hole pulls independent particles: the stream does not move while they step.
    engine::Vector2<float> blackHoleTarget = blackHolePosition;
    // Only the particles emitted since the deaths are left to look at.
    const auto fresh = static_cast<std::ptrdiff_t>(std::min(kept, m_live.size()));
    if (anyPulled || std::any_of(m_live.begin() + fresh, m_live.end(), pulled)) {
        blackHoleTarget = blackHoleTarget + getAbsolutePosition();
    }
    // The offset goes in and out of each particle's place, as it did through each particle's
    // own container update: the rounding that leaves behind reaches later emissions, and seeded
    // runs stay the same picture for picture.
    ctx->offset += own;
    engine::Vector2<float> offset = ctx->offset;
    for (Particle& p : m_live) {
        stepParticle(p, dt, blackHoleTarget);
        offset += p.position;
        offset -= p.position;
    }
    ctx->offset = offset;
    ctx->offset -= own;
}

void ParticleStream::stepParticle(Particle& p, float dt, const engine::Vector2<float>& blackHoleTarget) const {
    p.remainingLife -= dt;
    const engine::Vector2<float> direction = unitOr(p.velocity);
    p.velocity = p.velocity + scaled(direction, p.acceleration * dt) + scaled(p.externalForce, dt);
    const engine::Vector2<float> start = p.position;
    if (p.blackHole) {
        const engine::Vector2<float> target = p.offsetType == 0 ? blackHoleTarget : blackHolePosition;
        p.velocity = p.velocity + scaled(unitOr(target - start), blackHoleAcceleration * dt);
    }
    p.position = start + scaled(p.velocity, dt);
    if (p.rotateWithVelocity) {
        // atan2 keeps a vertical velocity (x = 0) from dividing by zero.
        if (lengthOf(p.velocity) > 0.1f) {
            p.rotation = std::atan2(p.velocity.y, p.velocity.x) + p.rotationOffset;
        }
    } else {
        p.rotation += p.rotationSpeed * dt;
    }
    // A life of 0 or less counts as over, never as 0/0.
    const float t = p.life > 0.0f ? (p.life - p.remainingLife) / p.life : 1.0f;
    float scale = p.startScale + t * (p.endScale - p.startScale);
    if (!(scale > 0.0f)) {
        scale = 0.0f;
    }
    float opacity = p.startOpacity + t * (p.endOpacity - p.startOpacity);
    if (p.hasOpacityKeys) {
        opacity *= opacityKeyValue(p, t);
    }
    p.opacity = std::isnan(opacity) ? 0.0f : std::clamp(opacity, 0.0f, 1.0f);
    p.scale = scale;
    if (p.carry.jitters) {
        p.carry.jitterTime += dt;
        const float ox = engine::waveSwing(p.carry.jitterTime, p.carry.jitterXPeriod) * p.carry.jitterXAmplitude;
        const float oy = engine::waveSwing(p.carry.jitterTime, p.carry.jitterYPeriod) * p.carry.jitterYAmplitude;
        p.position = {p.position.x + ox - p.carry.jitterLastX, p.position.y + oy - p.carry.jitterLastY};
        p.carry.jitterLastX = ox;
        p.carry.jitterLastY = oy;
    }
    if (!m_frames.empty()) {
        p.frame = engine::AnimImage::stepLoopedFrame(p.carry.framePosition, m_animationRate * dt, 0,
                                                      static_cast<int>(m_frames.size()) - 1);
    }
}

void ParticleStream::draw(engine::DrawContext* ctx) {
    // Images draw nothing in restricted mode unless they carry the capture flag, which a
    // particle's picture never does.
    if (m_live.empty() || ctx->isRestrictedMode()) {
        return;
    }
    ctx->pushState();
    if (smoothing != 0) {
        ctx->getState().setSmoothing((smoothing & 1) != 0);
    }
    // Every particle shares this state but for its place, size, turn and strength, so the
    // particles go to the context in batches.
    const engine::DrawState base = ctx->getState();
    const int frameCount = static_cast<int>(m_frames.size());
    const bool turned = ctx->getRotateFlag();
    constexpr int kBatch = 64;
    engine::ImageDraw batch[kBatch];
    int queued = 0;
    for (const Particle& p : m_live) {
        if (!(p.opacity > 0.0f)) {
            continue;
        }
        engine::Surface* surface = p.image;
        if (frameCount > 0) {
            surface = p.frame >= 0 ? m_frames[static_cast<size_t>(std::min(p.frame, frameCount - 1))].get() : nullptr;
        }
        if (!surface) {
            continue;
        }
        engine::ImageDraw& d = batch[queued];
        d.surface = surface;
        d.scale = {base.scale.x * p.scale, base.scale.y * p.scale};
        d.rotation = base.rotation + p.rotation;
        d.opacity = base.opacity * std::clamp(p.opacity, 0.0f, 1.0f);
        d.translation = turned ? placeTurned(ctx, base, p) : place(base, p);
        if (++queued == kBatch) {
            ctx->drawImages(batch, queued);
            queued = 0;
        }
    }
    if (queued > 0) {
        ctx->drawImages(batch, queued);
    }
    ctx->popState();
}

// Where the particle's origin lands: its position scaled and moved by the base state, or, for an
// independent particle, its scene position (plus the followed component's).
engine::Vector2<float> ParticleStream::place(const engine::DrawState& base, const Particle& p) {
    engine::Vector2<float> t{base.translation.x + base.scale.x * p.position.x,
                             base.translation.y + base.scale.y * p.position.y};
    if (p.offsetType == 0) {
        const engine::Vector2<float> follow = followOf(p);
        t.x += p.position.x - t.x + follow.x;
        t.y += p.position.y - t.y + follow.y;
    }
    return t;
}

// The same with the context's rotate flag on: each move is turned by the state's rotation, the
// base one first and the particle's after.
engine::Vector2<float> ParticleStream::placeTurned(engine::DrawContext* ctx, const engine::DrawState& base,
                                                   const Particle& p) {
    engine::DrawState& state = ctx->getState();
    state.translation = base.translation;
    state.rotation = base.rotation;
    ctx->translate(base.scale.x * p.position.x, base.scale.y * p.position.y);
    state.rotation += p.rotation;
    if (p.offsetType == 0) {
        const engine::Vector2<float> t = state.translation;
        const engine::Vector2<float> follow = followOf(p);
        ctx->translate(p.position.x - t.x + follow.x, p.position.y - t.y + follow.y);
    }
    const engine::Vector2<float> placed = state.translation;
    state.translation = base.translation;
    state.rotation = base.rotation;
    return placed;
}

engine::Vector2<float> ParticleStream::followOf(const Particle& p) {
    return p.followComponent ? p.followComponent->getAbsolutePosition() : engine::Vector2<float>{0.0f, 0.0f};
}

void ParticleStream::emit(float x, float y) {
    Slot* slot = nullptr;
    for (int probe = 0; probe < kParticleEmitProbes && !m_slots.empty(); ++probe) {
        const size_t index = static_cast<size_t>(engine::rand()) % m_slots.size();
        if (!m_slots[index].live) {
            slot = &m_slots[index];
            break;
        }
    }
    if (!slot) {
        return;
    }
    Particle p;
    p.slot = static_cast<int>(slot - m_slots.data());
    p.rotation = slot->rotation;
    p.carry = slot->carry;
    // Animation mode may have no numbered images: there is no image index to step.
    if (!m_images.empty()) {
        p.image = m_images[static_cast<size_t>(p.slot) % m_images.size()].get();
    }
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
    p.position = position;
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
    p.keyCursor = m_firstCursor;
    p.hasOpacityKeys = !opacityKeys.empty();
    const float ax = jitterXAmplitude.getRandom();
    const float ay = jitterYAmplitude.getRandom();
    if (ax != 0.0f || ay != 0.0f) {
        // A wave of its own from time 0; without amplitudes the slot keeps the wave it had.
        const float yp = jitterYPeriod.getRandom();
        const float xp = jitterXPeriod.getRandom();
        p.carry.jitters = true;
        p.carry.jitterXPeriod = xp == 0.0f ? 1.0f : xp;
        p.carry.jitterYPeriod = yp == 0.0f ? 1.0f : yp;
        p.carry.jitterXAmplitude = ax;
        p.carry.jitterYAmplitude = ay;
        p.carry.jitterTime = 0.0f;
        p.carry.jitterLastX = 0.0f;
        p.carry.jitterLastY = 0.0f;
    }
    p.externalForce = externalForce;
    // A life of 0 or less ends at emission: the particle is drawn from the pool but never shown.
    if (!(p.life > 0.0f)) {
        retire(p);
        return;
    }
    slot->live = true;
    m_live.push_back(p);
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
