// A recording stand-in for the application's services to game objects: effect screens it makes as plain
// containers (or not at all for names it is told to lack), an "underfx" scene layer, the scene's shake and the
// sounds played. It is the global instance for its lifetime.
#pragma once

#include "engine/Container.h"
#include "engine/Ref.h"
#include "game/IGameAppServices.h"

#include <set>
#include <string>
#include <vector>

namespace testsupport {

class FakeGameAppServices : public IGameAppServices {
public:
    struct Sound {
        std::string name;
        float volume;
        float pitch;
    };

    FakeGameAppServices() : m_previous(IGameAppServices::getInstance()) { IGameAppServices::setInstance(this); }
    ~FakeGameAppServices() { IGameAppServices::setInstance(m_previous); }
    FakeGameAppServices(const FakeGameAppServices&) = delete;
    FakeGameAppServices& operator=(const FakeGameAppServices&) = delete;

    engine::Component* showFxScreen(const std::string& name, engine::Container* container) override {
        shownEffects.push_back(name);
        if (missingEffects.count(name)) {
            return nullptr;
        }
        engine::Ref<engine::Container> effect(new engine::Container(name));
        effects.push_back(effect);
        if (container) {
            container->addChild(effect.get());
        }
        return effect.get();
    }
    engine::Container* getSceneLayer(const std::string& name) override {
        return name == "underfx" ? underFx.get() : nullptr;
    }
    float getShakeMagnitude() override { return shakeMagnitude; }
    float getShakeDecay() override { return shakeDecay; }
    void setShake(float magnitude, float decay) override {
        shakeMagnitude = magnitude;
        shakeDecay = decay;
    }
    void playSound(const std::string& name, float volume, float pitch) override {
        sounds.push_back({name, volume, pitch});
    }

    engine::Ref<engine::Container> underFx{new engine::Container("underfx")};
    std::vector<engine::Ref<engine::Container>> effects;
    std::vector<std::string> shownEffects;
    std::set<std::string> missingEffects;
    float shakeMagnitude = 0.0f;
    float shakeDecay = 0.0f;
    std::vector<Sound> sounds;

private:
    IGameAppServices* m_previous;
};

} // namespace testsupport
