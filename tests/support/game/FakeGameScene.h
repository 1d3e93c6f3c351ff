// A game scene for the cell tests, built from a scene class made in code with the layers the cells use
// ("underfx" for overlay effects), so shake and effect placement can be read back.
#pragma once

#include "data/classes/SceneClasses.h"
#include "engine/Ref.h"
#include "tools/VelmarisScene.h"

namespace testsupport {

class FakeGameScene {
public:
    FakeGameScene() {
        m_class->name = "cellscene";
        m_class->layers["underfx"] = new VelmarisSceneLayerClass();
        m_class->layerOrder.push_back("underfx");
        scene = new VelmarisScene(m_class.get());
    }

    engine::Container* underFx() { return scene->getLayer("underfx"); }

private:
    engine::Ref<VelmarisSceneClass> m_class{new VelmarisSceneClass()};

public:
    engine::Ref<VelmarisScene> scene;
};

} // namespace testsupport
