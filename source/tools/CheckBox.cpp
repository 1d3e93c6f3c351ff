// CheckBox: the four frames and the toggle.
#include "tools/CheckBox.h"

#include "engine/Image.h"
#include "engine/Ref.h"
#include "engine/Selector.h"
#include "engine/Surface.h"

namespace {

void addFrame(engine::Selector* frames, engine::Surface* surface, int pivot, bool setPivot) {
    // The anchor is set only for a surface given for this frame. A plain surface reused as its own
    // over frame keeps the anchor its first frame gave it.
    if (setPivot) {
        surface->setAnchor(pivot);
    }
    const engine::Ref<engine::Image> image(new engine::Image(surface));
    frames->addChild(image.get());
}

} // namespace

bool CheckBox::setImages(engine::Surface* unchecked, engine::Surface* uncheckedOver, engine::Surface* checked,
                         engine::Surface* checkedOver) {
    // A missing required surface returns false before anything is changed.
    if (!unchecked || !checked) {
        return false;
    }
    setFlags(engine::kFlagVisible);
    const engine::Ref<engine::Selector> frames(new engine::Selector());
    m_frames = frames.get();
    addChild(m_frames);
    const int pivot = getPivot();
    addFrame(m_frames, unchecked, pivot, true);
    // The frames are added in the order of the kFrame constants, so the frame indices match them.
    addFrame(m_frames, uncheckedOver ? uncheckedOver : unchecked, pivot, uncheckedOver != nullptr);
    addFrame(m_frames, checked, pivot, true);
    addFrame(m_frames, checkedOver ? checkedOver : checked, pivot, checkedOver != nullptr);
    setFlags(engine::kFlagInteractive);
    m_frames->updateBounds();
    updateBounds();
    m_frames->select(0, 0.0f, true);
    // This shows the unchecked frame that fits the current hover state.
    setChecked(false);
    return true;
}

void CheckBox::setChecked(bool checked) {
    m_checked = checked;
    updateCheckLook();
}

void CheckBox::updateCheckLook() {
    if (!m_frames) {
        return;
    }
    // Pressed counts as hovered; pressed-outside does not.
    const bool hovered = getState() == kStateOver || getState() == kStatePressed;
    const int frame =
        m_checked ? (hovered ? kFrameCheckedOver : kFrameChecked) : (hovered ? kFrameUncheckedOver : kFrameUnchecked);
    m_frames->select(frame, 0.0f, true);
}

void CheckBox::click() {
    // The override does not call ButtonBase::click, so it makes the same counted hold itself.
    const engine::Ref<CheckBox> hold(getRefCount() > 0 ? this : nullptr);
    m_checked = !m_checked;
    updateCheckLook();
    clickedSignal.emit(this);
}
