// ImageButton: a button drawn from three image frames, up, over and pressed. Missing frames are the
// up image brightened, so a button made from one picture still answers the pointer.
#pragma once

#include "tools/ButtonBase.h"

namespace engine {
class Selector;
class Surface;
} // namespace engine

class ImageButton : public ButtonBase {
public:
    ImageButton();

    std::string getClassName() override { return "ImageButton"; }
    // The over and active surfaces may be null; a null up surface is refused and changes nothing.
    virtual bool setImages(engine::Surface* up, engine::Surface* over, engine::Surface* active);

    void updateLook() override;
    // The pulse switches between the up and the over frame instead of fading the button.
    void setLookOpacity(float value) override;
    void resetLookOpacity() override;

    engine::Selector* getFrames() const { return m_frames; }

private:
    engine::Selector* m_frames = nullptr;
};

// Fills frames 0 to 2 of a button's selector from up, over and active (up not null): each given
// surface gets the pivot; a missing over frame is up added with 0.3, a missing active frame is the
// over surface or, without one, up added with 0.4. Shared by image and combo buttons.
void buildButtonFrames(engine::Selector* frames, engine::Surface* up, engine::Surface* over, engine::Surface* active,
                       int pivot);
