// engine::ListBox: rows under the pointer, selection and activation, and the drawing of the rows.
#include "engine/ListBox.h"

#include "engine/DrawContext.h"
#include "engine/Engine.h"
#include "engine/MouseEvent.h"
#include "simplesound/SoundHandle.h"

#include <algorithm>

namespace engine {

namespace {

// draw never lays out more rows than this, whatever the box's height.
constexpr int kMaxRows = 4096;

} // namespace

ListBox::ListBox() {
    setFlags(kFlagVisible | kFlagInteractive);
}

ListBox::~ListBox() {
    // The box holds one reference to each handle, taken when the handle was made and dropped here
    // or when it is replaced.
    if (m_overSound) {
        m_overSound->release();
    }
    if (m_activeSound) {
        m_activeSound->release();
    }
    m_model = nullptr;
}

void ListBox::setModel(ListModel* model) {
    // The old model is disconnected first, so its changes stop dirtying this box.
    if (m_model) {
        m_model->changedSignal.disconnect(this);
    }
    m_model = model;
    if (m_model) {
        m_model->changedSignal.connect(this, &ListBox::onModelChanged);
    }
    markBoundsDirty();
}

void ListBox::onModelChanged() {
    markBoundsDirty();
}

void ListBox::setSoundNames(const std::string& overName, const std::string& activeName) {
    if (!gEngine) {
        return;
    }
    // An empty name leaves the handle unchanged. The old handle is released only once a new one
    // exists, so a failed creation keeps the previous sound.
    const auto load = [](const std::string& name, simplesound::SoundHandle*& handle) {
        if (name.empty()) {
            return;
        }
        gEngine->loadSound(name, name);
        if (simplesound::SoundHandle* made = gEngine->createSoundHandle(name, 1, 0)) {
            if (handle) {
                handle->release();
            }
            handle = made;
        }
    };
    load(overName, m_overSound);
    load(activeName, m_activeSound);
}

int ListBox::rowHeight() {
    Font* font = getFont();
    // The height is at least 1, so rowAt never divides by zero.
    return font ? std::max(1, font->height) : 1;
}

int ListBox::rowAt(const Vector2<float>& point) {
    const float dy = point.y - getPosition().y;
    // The test is negated so that a dy that is not a number also misses.
    if (!(dy >= 0.0f && dy < m_bounds.bottom - m_bounds.top)) {
        return -1;
    }
    // For example, with a font height of 20, a dy of 45 gives row 2.
    const int row = static_cast<int>(dy / static_cast<float>(rowHeight()));
    const int count = m_model ? m_model->getCount() : 0;
    return row < count ? row : -1;
}

void ListBox::restart(simplesound::SoundHandle* handle) {
    if (!handle) {
        return;
    }
    // A handle that is still playing is stopped before play, so each call starts the sound anew.
    if (handle->isPlaying()) {
        handle->stop();
    }
    handle->play();
}

void ListBox::onMouseMove(const MouseEvent& event) {
    const int row = rowAt(event.localPosition);
    // The sound plays only on entering a different row, not on moving within one.
    const bool changed = row != hoverRow;
    hoverRow = row;
    if (changed && row >= 0) {
        restart(m_overSound);
    }
}

void ListBox::onMouseLeave(const MouseEvent&) {
    hoverRow = -1;
}

void ListBox::onMouseDown(const MouseEvent& event) {
    // A listener may let go of the box while it is told.
    const Ref<ListBox> hold(getRefCount() > 0 ? this : nullptr);
    const int row = rowAt(event.localPosition);
    // A click on the selected row activates it only if the previous click was within 1.5 seconds.
    if (row == selectedRow) {
        if (gEngine) {
            const int64_t now = gEngine->getTicks();
            // For example, at 1000 ticks per second the window is 1500 ticks.
            const auto window = static_cast<int64_t>(static_cast<double>(gEngine->getTicksPerSecond()) * 1.5);
            if (lastClick > now - window) {
                activatedSignal.emit(selectedRow);
            }
        }
    } else if (row >= 0) {
        selectedRow = row;
        selectedSignal.emit(row);
        restart(m_activeSound);
    }
    if (gEngine) {
        // This runs after the checks, so the next click compares against this one, whichever row
        // it hit.
        lastClick = gEngine->getTicks();
    }
}

void ListBox::updateBounds() {
    const Vector2<float>& at = getPosition();
    // The extent comes from width and height alone, not from the number of rows.
    m_bounds = Rect<float>(at.x, at.y, at.x + width, at.y + height);
    refreshFlags(kFlagBoundsDirty);
}

void ListBox::draw(DrawContext* ctx) {
    DrawState& state = ctx->getState();
    state.color = backgroundColor;
    const int boxWidth = static_cast<int>(m_bounds.right - m_bounds.left);
    const int boxHeight = static_cast<int>(m_bounds.bottom - m_bounds.top);
    const Rect<int> whole(0, 0, boxWidth, boxHeight);
    ctx->fillRect(&whole);
    const float step = state.font ? static_cast<float>(state.font->height) : 0.0f;
    float y = 0.0f;
    // Bounded, so that a box of absurd height cannot stall the frame.
    const float fit = std::clamp(height / static_cast<float>(rowHeight()), 0.0f, static_cast<float>(kMaxRows));
    const int visible = static_cast<int>(fit);
    // Without a model, every fitting row shows placeholder text.
    const int rows = m_model ? std::min(m_model->getCount(), visible) : visible;
    for (int row = 0; row < rows; ++row) {
        const Color* text = row == hoverRow ? &highlightColor : &textColor;
        if (row == selectedRow) {
            ctx->getState().color = selectionColor;
            // The band is filled with mode bits 0, while the text afterwards uses multiply.
            ctx->getState().setColorModeBits(0);
            const Rect<int> band(0, static_cast<int>(y), boxWidth, static_cast<int>(y + step));
            ctx->fillRect(&band);
            text = row == hoverRow ? &selectionHighlightColor : &selectionTextColor;
        }
        const std::string itemText = m_model ? m_model->getItemText(row) : std::string("Sample");
        DrawState& current = ctx->getState();
        current.color = *text;
        current.setColorModeBits(kColorModeMultiply);
        current.setHAlign(alignment);
        // Alignment 0 puts text at indent from the left, 1 centres it, and any other value puts it
        // indent from the right. For example, width 200 with indent 8 gives x 192.
        const float x = alignment == 0   ? static_cast<float>(indent)
                        : alignment == 1 ? width * 0.5f
                                         : width - static_cast<float>(indent);
        ctx->drawText(itemText.c_str(), x, y);
        y += step;
    }
}

} // namespace engine
