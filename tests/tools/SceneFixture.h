// The game-scene tests' fixture: an engine with real pixels, the error report captured, a scene
// class built in code (regions "sky" at (0, 0) and "land" at (0, 600)), and the fake application
// that hands out the scene made from it.
#pragma once

#include "data/classes/SceneClasses.h"
#include "engine/Ref.h"
#include "engine/UpdateContext.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/FakeVelmarisApp.h"
#include "tests/support/PixelTestEngine.h"
#include "tools/VelmarisScene.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

class RectangleItem;

namespace toolstest {

class SceneFixture : public testing::Test {
protected:
    SceneFixture();
    ~SceneFixture() override;

    // A layer record; listed in the layer order unless ordered is false.
    VelmarisSceneLayerClass& addLayer(const std::string& name, bool ordered = true);
    // A darkening layer record, listed in the layer order.
    VelmarisSceneLayerClass& addDarkenLayer(const std::string& name, float darkenTime = 0.75f, float opacity = 0.6f);
    void addRegion(const std::string& name, float x, float y);
    // The scene of the class as it stands, handed out by the fake application.
    VelmarisScene& makeScene();
    // One scene update of dt seconds.
    void step(float dt);
    // A filled rectangle in colour (0..255 channels) added to the container.
    static RectangleItem* addRect(engine::Container* container, float left, float top, float right, float bottom, int r,
                                  int g, int b);
    // The message of the engine::Exception that body raises; empty when it raises none.
    static std::string errorOf(const std::function<void()>& body);

    testsupport::PixelTestEngine m_engine;
    testsupport::ErrorCapture m_errors;
    engine::Ref<VelmarisSceneClass> m_class{new VelmarisSceneClass()};
    engine::Ref<VelmarisScene> m_scene;
    testsupport::FakeVelmarisApp m_app;
};

} // namespace toolstest
