// ComboButton: the frames, the text look and the hit rectangle.
#include "tools/ComboButton.h"

#include "engine/DrawContext.h"
#include "engine/Selector.h"
#include "engine/Surface.h"
#include "tools/ImageButton.h"
#include "tools/TextButton.h"
#include "tools/TextItem.h"

ComboButton::ComboButton() = default;

ComboButton::~ComboButton() {
    m_upFont = nullptr;
    m_overFont = nullptr;
    m_activeFont = nullptr;
}

void ComboButton::clearContents() {
    // The selector and text item are reused when they already exist, so repeat calls add no
    // children. Both looks stay off until fonts or images are set again.
    if (m_frames) {
        m_frames->removeAllChildren();
    } else {
        const engine::Ref<engine::Selector> frames(new engine::Selector());
        m_frames = frames.get();
        addChild(m_frames);
    }
    if (m_textItem) {
        m_textItem->setString("");
    } else {
        const engine::Ref<TextItem> item(new TextItem());
        m_textItem = item.get();
        addChild(m_textItem);
    }
    m_hasImages = m_hasFonts = false;
}

void ComboButton::setFonts(engine::Font* up, engine::Font* over, engine::Font* active) {
    // The fonts are stored even when up is null. A null up turns off the text look, and updateLook
    // then leaves the text item's font and colour alone.
    m_upFont = up;
    m_overFont = over;
    m_activeFont = active;
    if (!up) {
        m_hasFonts = false;
        return;
    }
    m_hasFonts = true;
    if (m_textItem) {
        m_textItem->setFont(up);
        m_textItem->setColorMode(engine::kColorModeMultiply);
    }
    // The text item starts in the up font and up colour.
    setFlags(engine::kFlagNeedsUpdate);
    updateBounds();
    setLayoutUnitColor(m_upColor);
    setLayoutUnitColor(m_overColor);
    setLayoutUnitColor(m_activeColor);
    if (m_textItem) {
        m_textItem->setColor(m_upColor);
    }
}

void ComboButton::setImages(engine::Surface* up, engine::Surface* over, engine::Surface* active) {
    // This does nothing before clearContents. A null up surface keeps the old frames but selects
    // index -1 and turns the image look off.
    if (!m_frames) {
        return;
    }
    if (!up) {
        m_hasImages = false;
        m_frames->select(-1, 0.0f, true);
        return;
    }
    m_frames->removeAllChildren();
    m_hasImages = true;
    buildButtonFrames(m_frames, up, over, active, getPivot());
    m_frames->select(0, 0.0f, true);
}

void ComboButton::setString(const std::string& text) {
    if (m_textItem) {
        m_textItem->setString(text);
    }
}

std::string ComboButton::getString() {
    return m_textItem ? m_textItem->getString() : std::string();
}

void ComboButton::setXAlign(int alignment) {
    // The alignment is set only when it differs from the current one.
    if (m_textItem && m_textItem->getXAlign() != alignment) {
        m_textItem->setXAlign(alignment);
    }
}

void ComboButton::setYAlign(int alignment) {
    if (m_textItem && m_textItem->getYAlign() != alignment) {
        m_textItem->setYAlign(alignment);
    }
}

void ComboButton::addStyle(int flags) {
    if (m_textItem) {
        m_textItem->style |= flags;
    }
}

void ComboButton::setTextOffset(const engine::Vector2<float>& offset) {
    if (m_textItem) {
        m_textItem->setPosition(offset);
    }
}

void ComboButton::setImageOffset(const engine::Vector2<float>& offset) {
    if (m_frames) {
        m_frames->setPosition(offset);
    }
}

void ComboButton::setColors(const engine::Color& up, const engine::Color& over, const engine::Color& active) {
    m_upColor = up;
    m_overColor = over;
    m_activeColor = active;
    updateLook();
}

void ComboButton::updateLook() {
    // Over maps to frame 1, Pressed to frame 2, and Up and pressed-outside to frame 0, with the
    // font and colour of the same state. Each look is applied only if its flag is set.
    int frame = 0;
    engine::Font* font = m_upFont.get();
    const engine::Color* color = &m_upColor;
    if (getState() == kStateOver) {
        frame = 1;
        font = m_overFont.get();
        color = &m_overColor;
    } else if (getState() == kStatePressed) {
        frame = 2;
        font = m_activeFont.get();
        color = &m_activeColor;
    }
    if (m_hasFonts && m_textItem) {
        m_textItem->setFont(font);
        m_textItem->setColor(*color);
    }
    if (m_hasImages && m_frames) {
        m_frames->select(frame, 0.0f, true);
    }
}

engine::Component* ComboButton::hitTest(uint32_t flags, engine::Vector2<float>& point) {
    // A flag counts only if it was asked for, is present in the subtree and is not suppressed.
    const uint32_t present = flags & m_subtreeFlags & ~suppressedFlags;
    if (present == 0) {
        return nullptr;
    }
    // Any one flag answers, but a hidden button must not take the click meant for what lies under it (a locked
    // button over its unlocked twin): hidden, it answers only a search for what is hit while invisible.
    if ((suppressedFlags & engine::kFlagVisible) != 0 && (present & engine::kFlagHitInvisible) == 0) {
        return nullptr;
    }
    const engine::Rect<float>& local = m_localBounds;
    const engine::Rect<float>& area =
        (local.bottom - local.top) * (local.right - local.left) > 0.0f ? local : getBounds();
    return area.contains(point.x, point.y) ? this : nullptr;
}
