// A recording stand-in for the application's effect screens: it makes them as plain containers (or not at all
// for names it is told to lack). It is the global instance for its lifetime.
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

    std::vector<engine::Ref<engine::Container>> effects;
    std::vector<std::string> shownEffects;
    std::set<std::string> missingEffects;

private:
    IGameAppServices* m_previous;
};

} // namespace testsupport
