// ThemedImage: an image component whose surface is looked up by name in the current theme, so
// the same code shows whatever picture the theme files give that name.
#pragma once

#include "engine/Image.h"

#include <string>

class ThemedImage : public engine::Image {
public:
    // An empty name gives a hidden image without a surface; a name no theme of the chain knows is
    // the theme's fatal error.
    explicit ThemedImage(const std::string& name);
    // The same, and a surface that comes back is centred on the position. Surfaces are shared, so
    // the centring reaches every user of the surface.
    ThemedImage(const std::string& name, bool centred);
    ~ThemedImage() override;

private:
    void lookUp(const std::string& name, bool centred);
};
