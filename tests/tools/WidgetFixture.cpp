// The widget tests' fixture.
#include "tests/tools/WidgetFixture.h"

#include "engine/Engine.h"
#include "engine/UpdateContext.h"
#include "engine/sigslot.h"

namespace toolstest {

// Appends "over" or "out" to the fixture's log for each hover signal. It holds the log by
// reference, so the log must outlive it.
struct WidgetFixture::Listener : sigslot::HasSlots {
    explicit Listener(std::vector<std::string>& log) : log(log) {}
    void onOver(engine::Component*) { log.push_back("over"); }
    void onOut(engine::Component*) { log.push_back("out"); }
    std::vector<std::string>& log;
};

// The listener writes into m_buttonSignals. The scene is made interactive so the placed widgets
// can receive mouse input.
WidgetFixture::WidgetFixture() : m_listener(new Listener(m_buttonSignals)) {
    m_scene->setInteractive(true);
    m_engine.buttonOverSignal.connect(m_listener, &Listener::onOver);
    m_engine.buttonOutSignal.connect(m_listener, &Listener::onOut);
}

// Empties the scene before deleting the listener that the constructor allocated.
WidgetFixture::~WidgetFixture() {
    m_scene->removeAllChildren();
    delete m_listener;
}

// Updates the bounds right after adding, so hit tests during the following mouse calls see the new
// component.
void WidgetFixture::place(engine::Component* component) {
    m_scene->addChild(component);
    m_scene->updateBounds();
}

void WidgetFixture::moveTo(int x, int y) {
    m_engine.mouseMoveSignal.emit(engine::Vector2<int>(x, y));
}

void WidgetFixture::press(int x, int y) {
    m_engine.leftDownSignal.emit(engine::Vector2<int>(x, y));
}

void WidgetFixture::release(int x, int y) {
    m_engine.leftUpSignal.emit(engine::Vector2<int>(x, y));
}

// Sends key-down then key-up, so one call is one full key press.
void WidgetFixture::key(int code) {
    m_engine.keyDownSignal.emit(code);
    m_engine.keyUpSignal.emit(code);
}

void WidgetFixture::keyRepeat(int code, int count) {
    m_engine.keyRepeatSignal.emit(code, count);
}

void WidgetFixture::typeChar(char c) {
    m_engine.charSignal.emit(c);
}

// Emits the engine's update signal with a context whose only set field is dt.
void WidgetFixture::frame(float dt) {
    engine::UpdateContext ctx;
    ctx.dt = dt;
    m_engine.updateSignal.emit(&ctx);
}

// Registers the picture with the fixture, then returns the engine's surface loaded by that name.
engine::Ref<engine::Surface> WidgetFixture::picture(const std::string& name, int width, int height, uint32_t pixel) {
    addPicture(name, width, height, pixel);
    return m_engine.getImage(name);
}

} // namespace toolstest
