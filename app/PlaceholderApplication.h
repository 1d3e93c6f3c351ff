// The stand-in for the game until its application shell exists: the engine's window with an animated scene
// drawn in code, saying that the game is not assembled yet. Escape or the close box ends it.
#pragma once

#include "engine/Application.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/sigslot.h"

namespace app {

class PlaceholderApplication : public engine::Application, public sigslot::HasSlots {
public:
    void describe(engine::AppDescriptor& descriptor) override;
    // There are no options, migrations or settings to configure yet.
    void createOptions(engine::AppDescriptor&) override {}
    void registerMigrations(engine::Engine*) override {}
    void configure(engine::InstanceHandle, engine::WindowHandle) override {}
    void init(engine::Engine* engine) override;
    // The same screen serves as the screen saver.
    void runScreenSaver(engine::Engine* engine) override { init(engine); }
    void shutdown() override;

private:
    void buildScene();
    void onKeyDown(int key);

    engine::Engine* m_engine = nullptr;
    engine::Ref<engine::Scene> m_scene;
};

} // namespace app
