// Splat: a short-lived picture or text that moves, scales, fades and vanishes where a scoring
// event pays. A SplatFactory creates, updates and removes them.
#pragma once

#include "engine/Color.h"
#include "engine/Container.h"
#include "engine/KeyInterpolator.h"
#include "engine/Path.h"
#include "engine/Ref.h"
#include "engine/TimeDriver.h"
#include "engine/Vector2.h"
#include "engine/sigslot.h"

#include <functional>
#include <string>

class TextItem;

class Splat : public engine::Container {
public:
    using Callback = std::function<void(int value)>;

    Splat();
    ~Splat() override;

    void stop() override { remainingLife = -1.0f; }
    bool isFinished() override { return remainingLife < 0.0f; }
    std::string getClassName() override { return "Splat"; }
    void update(engine::UpdateContext* ctx) override;
    // The container's bounds, then the splat moved back inside the screen horizontally.
    void updateBounds() override;

    // A centred text item with the splat's font, colour and shadow as its only child.
    TextItem* createTextItem();
    // Travels to (x, y) over a life set by the distance and the speed; a destination equal to the
    // start finishes the splat at once.
    void setDestination(float x, float y);
    void setPath(float travelTime, int travelType, engine::Path* path);
    // The checked format with value filled in (see SplatFactory::checkFormat), its digits grouped as the desktop
    // groups them.
    std::string formatValue(int value) const;

    sigslot::signal1<int> finished;
    engine::Vector2<float> velocity{0.0f, 0.0f};
    float acceleration = 0.0f;
    float startScale = 1.0f;
    float endScale = 1.0f;
    float scaleStartTime = 0.0f;
    float scaleEndTime = 0.0f;
    float startOpacity = 1.0f;
    float endOpacity = 1.0f;
    engine::Vector2<float> externalForce{0.0f, 0.0f};
    engine::Vector2<float> startPosition{0.0f, 0.0f};
    engine::Vector2<float> destination{0.0f, 0.0f};
    engine::Color color{1.0f, 1.0f, 1.0f, 1.0f};
    float life = 1.0f;
    float remainingLife = 1.0f;
    bool destinationMode = false;
    bool pathMode = false;
    Callback callback;
    int value = 0;
    bool textShadow = false;
    float textShadowOpacity = 0.0f;
    engine::Vector2<float> textShadowOffset{0.0f, 0.0f};
    std::string format;
    engine::KeyInterpolator<float> destinationCurve;
    engine::KeyInterpolator<float> pathCurve;
    engine::TimeDriver travelClock;
    engine::Ref<engine::Path> path;
};
