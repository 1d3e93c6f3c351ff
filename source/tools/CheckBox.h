// CheckBox: a button that toggles a checked flag on every click and shows one of four frames:
// unchecked, unchecked while hovered, checked, checked while hovered.
#pragma once

#include "tools/ButtonBase.h"

namespace engine {
class Selector;
class Surface;
} // namespace engine

class CheckBox : public ButtonBase {
public:
    // Frame indices.
    static constexpr int kFrameUnchecked = 0;
    static constexpr int kFrameUncheckedOver = 1;
    static constexpr int kFrameChecked = 2;
    static constexpr int kFrameCheckedOver = 3;

    std::string getClassName() override { return "Checkbox"; }
    void updateLook() override { updateCheckLook(); }
    // Toggles, shows the new look, then tells the listeners, who read the new value.
    void click() override;

    // The over surfaces may be null (the plain frame is shown hovered too); the other two may not.
    virtual bool setImages(engine::Surface* unchecked, engine::Surface* uncheckedOver, engine::Surface* checked,
                           engine::Surface* checkedOver);
    virtual bool isChecked() { return m_checked; }
    // Never emits the clicked signal.
    virtual void setChecked(bool checked);
    virtual void updateCheckLook();

    engine::Selector* getFrames() const { return m_frames; }

private:
    bool m_checked = false;
    engine::Selector* m_frames = nullptr;
};
