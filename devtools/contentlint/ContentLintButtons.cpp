// ContentLint: every label of a button with a picture fits on the button's face, so no word runs over its rim.
#include "devtools/contentlint/ContentLint.h"
#include "engine/Font.h"
#include "engine/Image.h"
#include "engine/Selector.h"
#include "engine/Surface.h"
#include "tools/ComboButton.h"
#include "tools/ScreenLayout.h"
#include "tools/TextItem.h"

#include <string>
#include <vector>

namespace contentlint {

namespace {

// The line of the button element of that name in the layout's outline; 0 when it is not found.
int buttonLine(const XmlOutline& outline, const std::string& name) {
    for (const XmlElement& element : outline.elements) {
        if (lower(element.name) == "combobutton" && element.get("name") == name) {
            return element.line;
        }
    }
    return 0;
}

// The up picture of a button, null for a button drawn as text alone.
engine::Surface* upPicture(ComboButton& button) {
    engine::Selector* const frames = button.getFrames();
    if (!button.hasImages() || !frames || frames->getChildCount() == 0) {
        return nullptr;
    }
    auto* const up = dynamic_cast<engine::Image*>(frames->getChild(0));
    return up ? up->getSurface() : nullptr;
}

void collectButtons(engine::Component* component, std::vector<ComboButton*>& buttons) {
    if (auto* const button = dynamic_cast<ComboButton*>(component)) {
        buttons.push_back(button);
        return;
    }
    if (auto* const container = dynamic_cast<engine::Container*>(component)) {
        for (int i = 0; i < container->getChildCount(); ++i) {
            collectButtons(container->getChild(i), buttons);
        }
    }
}

// A face's ends are rounded with half its height each: a label reaches as far as its straight part.
int labelRoom(const engine::Surface& face) {
    return face.getWidth() - face.getHeight();
}

} // namespace

void ContentLint::checkButtonLabels(const std::string& file, ScreenLayout& layout) {
    if (!m_labelsChecked.insert(file).second) {
        return;
    }
    std::vector<ComboButton*> buttons;
    collectButtons(&layout, buttons);
    const XmlOutline outline = readOutline(file);
    for (ComboButton* const button : buttons) {
        engine::Surface* const picture = upPicture(*button);
        TextItem* const text = button->getTextItem();
        engine::Font* const font = text ? text->getFont() : nullptr;
        if (!picture || !font) {
            continue;
        }
        const int room = labelRoom(*picture);
        for (const std::string& line : text->getLines()) {
            const int width = font->getTextWidth(line.c_str());
            if (width > room) {
                add(file, buttonLine(outline, button->getName()),
                    "the label \"" + line + "\" of the button \"" + button->getName() + "\" is " +
                        std::to_string(width) + " pixels wide, but its face holds " + std::to_string(room));
            }
        }
    }
}

} // namespace contentlint
