// The recording draw context: one entry per primitive, with a copy of the state.
#include "tests/support/RecordingDrawContext.h"

namespace testsupport {

// Snapshots the state, colour mode and restricted flag at call time. The clip is resolved on the
// live context only when its queue is non-empty; otherwise the recorded clip stays empty. The
// returned reference lives only until the next recording, because emplace_back may reallocate
// calls.
RecordingDrawContext::Call& RecordingDrawContext::record(const char* op) {
    Call& call = calls.emplace_back();
    call.op = op;
    call.state = getState();
    call.colorMode = getColorMode();
    call.restricted = isRestrictedMode();
    engine::RectList& clip = getClipRegion();
    call.clipQueueLength = clip.getQueueLength();
    if (call.clipQueueLength > 0) {
        clip.resolve();
        call.clip = clip.getResolved();
    }
    return call;
}

// A null source leaves hasSource false and source at its default.
void RecordingDrawContext::drawImage(engine::Surface* surface, const engine::Rect<int>* source, float x, float y) {
    Call& call = record("drawImage");
    call.surface = surface;
    call.hasSource = source != nullptr;
    if (source) {
        call.source = *source;
    }
    call.x = x;
    call.y = y;
}

// hasSource stays false, telling this form apart from the source form with the same op name.
void RecordingDrawContext::drawImage(engine::Surface* surface, float x, float y) {
    Call& call = record("drawImage");
    call.surface = surface;
    call.x = x;
    call.y = y;
}

// No position is given, so x and y stay 0.
void RecordingDrawContext::drawImage(engine::Surface* surface) {
    record("drawImage").surface = surface;
}

// rect is dereferenced and must not be null.
void RecordingDrawContext::drawRect(const engine::Rect<int>* rect) {
    record("drawRect").rect = *rect;
}

// The size lands in x and y, so tests read this form from there rather than from rect.
void RecordingDrawContext::drawRect(float width, float height) {
    Call& call = record("drawRect");
    call.x = width;
    call.y = height;
}

void RecordingDrawContext::fillRect(const engine::Rect<int>* rect) {
    record("fillRect").rect = *rect;
}

void RecordingDrawContext::fillRect(float width, float height) {
    Call& call = record("fillRect");
    call.x = width;
    call.y = height;
}

void RecordingDrawContext::drawLine(const engine::Vector2<float>* from, const engine::Vector2<float>* to) {
    Call& call = record("drawLine");
    call.from = *from;
    call.to = *to;
}

// The centre is stored in from; to stays at its default.
void RecordingDrawContext::drawCircle(const engine::Vector2<float>* centre, float radius) {
    Call& call = record("drawCircle");
    call.from = *centre;
    call.radius = radius;
}

void RecordingDrawContext::clear() {
    record("clear");
}

void RecordingDrawContext::fillAll() {
    record("fillAll");
}

// The pointers address elements of calls and go stale once another call is recorded.
std::vector<const RecordingDrawContext::Call*> RecordingDrawContext::images() const {
    std::vector<const Call*> out;
    for (const Call& call : calls) {
        if (call.op == "drawImage") {
            out.push_back(&call);
        }
    }
    return out;
}

} // namespace testsupport
