// One line of text centred on the component's position, in the component's font and scale.
#pragma once

#include "engine/Component.h"

#include <string>

namespace app {

class TextLine : public engine::Component {
public:
    TextLine(engine::Font* font, std::string text);

    std::string getClassName() override { return "TextLine"; }
    void draw(engine::DrawContext* ctx) override;
    // Text takes no part in hit testing: no bounds.
    void updateBounds() override {}

private:
    std::string m_text;
};

} // namespace app
