// ParticleSystemDef and ParticleStreamDef: what a particle-effect file describes, shared by the
// theme that read it, its pools and every system built from it.
#pragma once

#include "engine/Object.h"
#include "engine/Params.h"
#include "engine/RandomRange.h"
#include "engine/Rect.h"
#include "engine/Ref.h"
#include "engine/Surface.h"
#include "engine/Vector2.h"

#include <string>
#include <vector>

// One point of a particle's opacity multiplier curve, in the key form of engine::KeyInterpolator.
struct ParticleOpacityKey {
    float time = 0.0f; // fraction of the particle's life
    float value = 1.0f;
    float inDuration = 0.0f;
    float inSpeed = 1.0f;
    float outDuration = 0.0f;
    float outSpeed = 1.0f;
};

class ParticleStreamDef : public engine::Object {
public:
    static constexpr int kSequenceRandom = 0;
    static constexpr int kSequenceSequential = 1;
    static constexpr int kSequenceAnimation = 2;

    // Fills images with the numbered pictures under the image root: root0.png (or .jpg), root1...,
    // up to the first index with neither. Each is a private copy, so the pivot and pixel kind set
    // here never reach another user of the same file. True when at least one was found.
    bool loadImages();

    engine::Vector2<float> offset{0.0f, 0.0f};
    float emissionRate = 0.0f;
    int maxParticles = 0;
    int imageSequenceMode = kSequenceRandom;
    float animationRate = 15.0f;
    engine::RandomRange startVelocityX{0.0f, 0.0f};
    engine::RandomRange startVelocityY{0.0f, 0.0f};
    engine::RandomRange acceleration{0.0f, 0.0f};
    engine::RandomRange startPositionX{0.0f, 0.0f};
    engine::RandomRange startPositionY{0.0f, 0.0f};
    engine::RandomRange startScale{1.0f, 1.0f};
    engine::RandomRange endScale{1.0f, 1.0f};
    engine::RandomRange directionAngle{0.0f, 0.0f};
    engine::RandomRange jitterXPeriod{1.0f, 1.0f};
    engine::RandomRange jitterXAmplitude{0.0f, 0.0f};
    engine::RandomRange jitterYPeriod{1.0f, 1.0f};
    engine::RandomRange jitterYAmplitude{0.0f, 0.0f};
    bool scaleConstant = false;
    bool opacityConstant = true;
    bool blackHole = false;
    float blackHoleAcceleration = 0.0f;
    bool rotateWithVelocity = false;
    engine::RandomRange rotationOffset{0.0f, 0.0f}; // degrees
    engine::RandomRange rotationSpeed{0.0f, 0.0f};  // degrees per second
    engine::Vector2<float> blackHolePosition{0.0f, 0.0f};
    engine::RandomRange lifeTime{1.0f, 1.0f};
    engine::Rect<int> killRect;
    engine::RandomRange startOpacity{1.0f, 1.0f};
    engine::RandomRange endOpacity{1.0f, 1.0f};
    engine::Vector2<float> externalForce{0.0f, 0.0f};
    std::string imageRoot;
    std::string parentName;
    int smoothing = 0;
    int colorMode = 0;
    int pixelKind = engine::kPixelAlphaBlend;
    engine::Alignment pivot = 1;
    bool absolutePivotSet = false;
    engine::Vector2<float> absolutePivot{0.0f, 0.0f};
    int offsetType = 0;
    float autoStop = -1.0f;
    float startDelay = 0.0f;
    std::vector<ParticleOpacityKey> opacityKeys;
    std::vector<engine::Ref<engine::Surface>> images;
};

class ParticleSystemDef : public engine::Object {
public:
    void addStream(ParticleStreamDef* stream) { streams.emplace_back(stream); }
    // Every stream's images, in order; false at the first stream that finds none.
    bool loadImages();

    float autoStop = -1.0f;
    float warmUp = 0.0f;
    std::vector<engine::Ref<ParticleStreamDef>> streams;
};
