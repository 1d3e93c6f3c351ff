// engine::AnimImage: numbered frames from the engine's resources, and the frame position stepped
// over the range with or without looping.
#include "engine/AnimImage.h"

#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "engine/UpdateContext.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace engine {

AnimImage::AnimImage() {
    select(-1, 0.0f, true);
}

AnimImage::~AnimImage() = default;

void AnimImage::update(UpdateContext* ctx) {
    // With no children, or while stopped, the position stays where it is and the selector keeps
    // the child it already shows.
    if (getChildCount() > 0 && m_playing) {
        select(advancePosition(ctx->dt), 0.0f, true);
    }
    Selector::update(ctx);
}

int AnimImage::advancePosition(float dt) {
    // The position moves by frames, not seconds: at 10 frames per second and dt 0.05 it gains 0.5.
    m_position += m_frameRate * dt;
    // A NaN position, from an infinite rate times a zero dt for instance, would never settle, so
    // it restarts at the first frame.
    if (std::isnan(m_position)) {
        m_position = static_cast<float>(m_first);
    }
    int shown = truncToInt(m_position);
    // The range's frame count; 0 or below when setRange was given its ends the wrong way round.
    const float span = static_cast<float>(int64_t{m_last} - m_first + 1);
    // Without looping the animation stops at the range's end. With looping, only a positive
    // position wraps; a position at or below 0 keeps its frame below the range.
    if (shown < m_first) {
        if (!m_looping) {
            m_playing = false;
            m_position = static_cast<float>(m_first);
            shown = m_first;
        } else if (m_position > 0.0f) {
            wrapBelow(m_position, m_first, span);
            shown = truncToInt(m_position);
        }
    }
    // Example: range 0..9 and looping, with position 12.3. wrapAbove takes one range of 10 off,
    // giving 2.3, so frame 2 is shown.
    if (shown > m_last) {
        if (!m_looping) {
            shown = m_last;
            m_playing = false;
            m_position = static_cast<float>(m_last);
        } else if (m_position > 0.0f) {
            wrapAbove(m_position, m_first, m_last, span);
            shown = truncToInt(m_position);
        }
    }
    // This can still lie outside the range when the range is inverted or the position is not
    // positive.
    return shown;
}

// Follows advancePosition's looping path, but on a caller-held position, so the caller needs no
// AnimImage instance.
int AnimImage::stepLoopedFrame(float& position, float frames, int first, int last) {
    position += frames;
    if (std::isnan(position)) {
        position = static_cast<float>(first);
    }
    int shown = truncToInt(position);
    const float span = static_cast<float>(int64_t{last} - first + 1);
    if (shown < first && position > 0.0f) {
        wrapBelow(position, first, span);
        shown = truncToInt(position);
    }
    if (shown > last && position > 0.0f) {
        wrapAbove(position, first, last, span);
        shown = truncToInt(position);
    }
    // Example: a position of -3.5 stays below the range and answers -1, meaning no frame.
    return std::max(shown, -1);
}

void AnimImage::wrapBelow(float& position, int first, float span) {
    const float distance = static_cast<float>(first) - position;
    // An inverted or NaN span leaves the position unchanged, and so does an infinite distance.
    if (!(span > 0.0f) || !std::isfinite(distance)) {
        return;
    }
    // Adding whole ranges until the position reaches the first frame, in one step.
    const float rest = std::fmod(distance, span);
    // Example: first 2, span 4, position 0.5. The distance is 1.5, so the position becomes 2 - 1.5
    // + 4 = 4.5, the same as adding one range.
    position = rest == 0.0f ? static_cast<float>(first) : static_cast<float>(first) - rest + span;
}

void AnimImage::wrapAbove(float& position, int first, int last, float span) {
    const float distance = position - static_cast<float>(last);
    if (!(span > 0.0f)) {
        return;
    }
    // An infinite overshoot cannot be reduced by whole ranges, so the position restarts at the
    // first frame.
    if (!std::isfinite(distance)) {
        position = static_cast<float>(first);
        return;
    }
    // Taking whole ranges off until the position is no longer past the last frame, in one step.
    const float rest = std::fmod(distance, span);
    // Example: last 9, span 10, position 12.3. The rest is 3.3, so the position becomes 9 + 3.3 -
    // 10 = 2.3.
    position = rest == 0.0f ? static_cast<float>(last) : static_cast<float>(last) + rest - span;
}

int AnimImage::loadFrames(const std::string& base, const char* extension, int first) {
    if (gEngine) {
        std::string ext;
        if (extension) {
            ext = extension;
        } else {
            // Only the first frame's name is probed; every later frame must use the extension
            // chosen here.
            ext = gEngine->resourceExists(formatString("%s%d%s", base.c_str(), first, ".jpg")) ? ".jpg" : ".png";
        }
        for (int n = first; n < INT_MAX; ++n) {
            const std::string name = formatString("%s%d%s", base.c_str(), n, ext.c_str());
            if (!gEngine->resourceExists(name)) {
                break;
            }
            const Ref<Surface> surface = gEngine->getImage(name);
            // A resource that exists but gives no surface, or one with no area, ends the sequence,
            // and later numbers are not loaded.
            if (!surface || surface->getWidth() <= 0 || surface->getHeight() <= 0) {
                break;
            }
            const Ref<Image> frame(new Image(surface.get()));
            frame->updateBounds();
            addChild(frame.get());
        }
    }
    // This runs even when nothing was loaded, in which case resetRange leaves the range 0 to -1.
    showFirstFrame();
    return getChildCount();
}

void AnimImage::showFirstFrame() {
    if (getChildCount() > 0) {
        select(0, 0.0f, true);
        setLocalBounds(getChild(0)->getBounds());
        setFlags(kFlagVisible | kFlagNeedsUpdate);
    }
    resetRange();
}

void AnimImage::setFramesAnchor(int anchor) {
    for (int i = 0; i < getChildCount(); ++i) {
        if (auto* frame = dynamic_cast<Image*>(getChild(i))) {
            if (Surface* surface = frame->getSurface()) {
                surface->setAnchor(anchor);
            }
            frame->updateBounds();
        }
    }
}

int AnimImage::getFrame() {
    return truncToInt(m_position);
}

void AnimImage::setFrame(int frame) {
    // A frame past the end shows the last child. With no children the position becomes -1.
    m_position = static_cast<float>(frame < getChildCount() ? frame : getChildCount() - 1);
}

int AnimImage::setRange(int first, int last) {
    const int count = getChildCount();
    // Example: 5 children and setRange(-2, 9) give the range 0..4. An inverted pair such as (4, 1)
    // is kept as given.
    m_first = std::min(std::max(first, 0), count - 1);
    m_last = std::min(std::max(last, 0), count - 1);
    return count - 1;
}

int AnimImage::resetRange() {
    m_first = 0;
    m_last = getChildCount() - 1;
    return m_last;
}

} // namespace engine
