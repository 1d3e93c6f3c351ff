// ComboButton: a button with an image look (three frames, as an image button) and a text look (a
// text item in a font and colour per state, as a text button), either or both.
#pragma once

#include "engine/Color.h"
#include "engine/Font.h"
#include "engine/Ref.h"
#include "engine/Vector2.h"
#include "tools/ButtonBase.h"

#include <string>

namespace engine {
class Selector;
class Surface;
} // namespace engine

class TextItem;

class ComboButton : public ButtonBase {
public:
    ComboButton();
    ~ComboButton() override;

    std::string getClassName() override { return "ComboButton"; }
    // The button answers for itself, never for its children: any one of the flags suffices, and the
    // point must lie in the hit rectangle (the local bounds when they have an area, else the bounds).
    engine::Component* hitTest(uint32_t flags, engine::Vector2<float>& point) override;
    void updateLook() override;

    // Call first: makes (or empties) the frames and the text item; the others use them.
    virtual void clearContents();
    virtual void setFonts(engine::Font* up, engine::Font* over, engine::Font* active);
    // A null up surface leaves the button without an image look.
    virtual void setImages(engine::Surface* up, engine::Surface* over, engine::Surface* active);
    virtual void setString(const std::string& text);
    virtual void setXAlign(int alignment);
    virtual void setYAlign(int alignment);
    virtual void addStyle(int flags);
    virtual std::string getString();
    virtual void setTextOffset(const engine::Vector2<float>& offset);
    virtual void setImageOffset(const engine::Vector2<float>& offset);
    virtual void setColors(const engine::Color& up, const engine::Color& over, const engine::Color& active);

    bool hasImages() const { return m_hasImages; }
    bool hasFonts() const { return m_hasFonts; }
    TextItem* getTextItem() const { return m_textItem; }
    engine::Selector* getFrames() const { return m_frames; }

private:
    engine::Ref<engine::Font> m_upFont;
    engine::Ref<engine::Font> m_overFont;
    engine::Ref<engine::Font> m_activeFont;
    TextItem* m_textItem = nullptr;
    engine::Selector* m_frames = nullptr;
    engine::Color m_upColor{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Color m_overColor{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Color m_activeColor{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_hasImages = false;
    bool m_hasFonts = false;
};
