// A recording stand-in for the application's services to game objects: effect screens it makes as plain
// containers (or not at all for names it is told to lack), an "underfx" scene layer, the scene's shake, the
// sounds played, the tooltips it queues, the pause and the debug keys. It is the global instance for its lifetime.
#pragma once

#include "engine/Container.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "game/IGameAppServices.h"
#include "game/ITooltipFocus.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// A tooltip attached to its focus; show() and dismiss() tell the focus as the real one does.
class FakeTooltip : public engine::Object, public VelmarisTooltip {
public:
    explicit FakeTooltip(ITooltipFocus* focus) : focus(focus) {}
    void show() { focus->onTooltipShown(this); }
    void dismiss() override {
        ++dismissals;
        if (ITooltipFocus* const attached = std::exchange(focus, nullptr)) {
            attached->onTooltipHidden(this);
        }
    }

    ITooltipFocus* focus;
    int dismissals = 0;
};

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
    bool triggerTooltipsFor(const std::string& list, ITooltipFocus* focus) override {
        tooltipRequests.push_back(list);
        if (!tooltipsAllowed || list.empty()) {
            return false;
        }
        tooltips.emplace_back(new FakeTooltip(focus));
        focus->setTooltip(tooltips.back().get());
        return true;
    }
    bool isGamePaused() override { return paused; }
    bool isDebugMode() override { return debugMode; }
    bool isCtrlHeld() override { return ctrl; }
    bool isShiftHeld() override { return shift; }
    std::string getNextDebugCellClass(int& index) override {
        if (debugCellClasses.empty()) {
            return std::string();
        }
        if (index < 0 || index >= static_cast<int>(debugCellClasses.size())) {
            index = 0;
        }
        const std::string name = debugCellClasses[static_cast<size_t>(index)];
        index = (index + 1) % static_cast<int>(debugCellClasses.size());
        return name;
    }

    engine::Ref<engine::Container> underFx{new engine::Container("underfx")};
    std::vector<engine::Ref<engine::Container>> effects;
    std::vector<std::string> shownEffects;
    std::set<std::string> missingEffects;
    float shakeMagnitude = 0.0f;
    float shakeDecay = 0.0f;
    std::vector<Sound> sounds;
    bool tooltipsAllowed = true;
    std::vector<std::string> tooltipRequests;
    std::vector<engine::Ref<FakeTooltip>> tooltips;
    bool paused = false;
    bool debugMode = false;
    bool ctrl = false;
    bool shift = false;
    std::vector<std::string> debugCellClasses;

private:
    IGameAppServices* m_previous;
};

} // namespace testsupport
