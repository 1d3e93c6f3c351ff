// A draw context that draws nothing and records every primitive call with the draw state and
// the clip region it was made under, for tests of the scene graph and of game drawing.
#pragma once

#include "engine/DrawContext.h"
#include "engine/Object.h"

#include <string>
#include <vector>

namespace testsupport {

class RecordingDrawContext : public engine::Object, public engine::DrawContext {
public:
    struct Call {
        // drawImage, drawRect, fillRect, drawLine, drawCircle, clear or fillAll.
        std::string op;
        engine::Surface* surface = nullptr;
        bool hasSource = false;
        engine::Rect<int> source;
        // Image position, or width and height of the size forms of drawRect and fillRect.
        float x = 0.0f;
        float y = 0.0f;
        engine::Rect<int> rect;
        engine::Vector2<float> from;
        engine::Vector2<float> to;
        float radius = 0.0f;
        engine::DrawState state;
        int colorMode = 0;
        bool restricted = false;
        // The clip queue's length and, when it is not empty, its resolved rectangles.
        int clipQueueLength = 0;
        std::vector<engine::Rect<int>> clip;
    };

    void drawImage(engine::Surface* surface, const engine::Rect<int>* source, float x, float y) override;
    void drawImage(engine::Surface* surface, float x, float y) override;
    void drawImage(engine::Surface* surface) override;
    void drawRect(const engine::Rect<int>* rect) override;
    void drawRect(float width, float height) override;
    void fillRect(const engine::Rect<int>* rect) override;
    void fillRect(float width, float height) override;
    void drawLine(const engine::Vector2<float>* from, const engine::Vector2<float>* to) override;
    void drawCircle(const engine::Vector2<float>* centre, float radius) override;
    void clear() override;
    void fillAll() override;

    // The image calls only, in order.
    std::vector<const Call*> images() const;

    std::vector<Call> calls;

private:
    Call& record(const char* op);
};

} // namespace testsupport
