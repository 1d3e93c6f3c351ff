// ImageButton: the frames and the look of each state.
#include "tools/ImageButton.h"

#include "engine/Image.h"
#include "engine/Ref.h"
#include "engine/Selector.h"
#include "engine/Surface.h"

namespace {

constexpr int kColorModeAdd = 2;

engine::Image* plainImage(engine::Surface* surface, int pivot) {
    // The pivot is set on the surface itself, before the image is made from it.
    surface->setAnchor(pivot);
    return new engine::Image(surface);
}

engine::Image* brightenedImage(engine::Surface* surface, float amount) {
    auto* image = new engine::Image(surface);
    // The image uses the additive mode with a grey of the given amount, which gives the brightened
    // look.
    image->setColorMode(kColorModeAdd);
    image->setColor(engine::Color(amount, amount, amount, 1.0f));
    return image;
}

void addButtonFrame(engine::Selector* frames, engine::Image* image) {
    // hold keeps a reference to the new image while addChild runs.
    const engine::Ref<engine::Image> hold(image);
    frames->addChild(image);
}

} // namespace

void buildButtonFrames(engine::Selector* frames, engine::Surface* up, engine::Surface* over, engine::Surface* active,
                       int pivot) {
    addButtonFrame(frames, plainImage(up, pivot));
    // up was already given the pivot by frame 0, so the brightened copies need no pivot of their
    // own.
    addButtonFrame(frames, over ? plainImage(over, pivot) : brightenedImage(up, 0.3f));
    if (active) {
        addButtonFrame(frames, plainImage(active, pivot));
    } else if (over) {
        // The over surface was given the pivot when frame 1 was built.
        addButtonFrame(frames, new engine::Image(over));
    } else {
        addButtonFrame(frames, brightenedImage(up, 0.4f));
    }
}

ImageButton::ImageButton() {
    setFlags(engine::kFlagVisible);
}

bool ImageButton::setImages(engine::Surface* up, engine::Surface* over, engine::Surface* active) {
    if (!up) {
        return false;
    }
    // A second call reuses the selector and replaces its frames.
    if (m_frames) {
        m_frames->removeAllChildren();
    } else {
        const engine::Ref<engine::Selector> frames(new engine::Selector());
        m_frames = frames.get();
        addChild(m_frames);
    }
    buildButtonFrames(m_frames, up, over, active, getPivot());
    setFlags(engine::kFlagInteractive);
    // The up frame is shown at once.
    m_frames->select(0, 0.0f, true);
    return true;
}

void ImageButton::updateLook() {
    if (!m_frames) {
        return;
    }
    switch (getState()) {
    case kStateOver:
        m_frames->select(1, 0.0f, true);
        break;
    case kStatePressed:
        m_frames->select(2, 0.0f, true);
        break;
    default:
        m_frames->select(0, 0.0f, true);
        break;
    }
}

void ImageButton::setLookOpacity(float value) {
    if (!m_frames) {
        return;
    }
    // Values strictly between 0 and 1 leave the current frame as it is.
    if (value <= 0.0f) {
        m_frames->select(1, 0.2f, true);
    } else if (value >= 1.0f) {
        m_frames->select(0, 0.2f, false);
    }
}

void ImageButton::resetLookOpacity() {
    updateLook();
}
