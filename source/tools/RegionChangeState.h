// RegionChangeState: a static state that slides the game scene's camera to a UI region and hears
// once when the slide has ended.
#pragma once

#include "engine/sigslot.h"
#include "tools/IVelmarisApp.h"
#include "tools/VelmarisScene.h"

#include <string>

template <typename S>
class RegionChangeState : public S, public sigslot::HasSlots {
public:
    static constexpr float kSlideTime = 1.0f;

    using S::S;

    virtual void onRegionChanged() = 0;

    void changeRegion(const std::string& name) {
        VelmarisScene* scene = IVelmarisApp::getInstance() ? IVelmarisApp::getInstance()->getScene() : nullptr;
        if (!scene) {
            return;
        }
        // Never two connections, however often a state asks.
        scene->regionChanged.disconnect(this);
        scene->regionChanged.connect(static_cast<RegionChangeState*>(this), &RegionChangeState::onSlideEnded);
        scene->slideToRegion(kSlideTime, name);
    }

    void onSlideEnded(const std::string& /*region*/, const std::string& /*previous*/) {
        if (VelmarisScene* scene = IVelmarisApp::getInstance() ? IVelmarisApp::getInstance()->getScene() : nullptr) {
            scene->regionChanged.disconnect(this);
        }
        onRegionChanged();
    }
};
