// ThemeSurfaceComposite: an image a theme builds from other images of its chain, a base layer
// and further layers each combined in by its action; built once, on first need.
#pragma once

#include "engine/Object.h"
#include "engine/Params.h"
#include "engine/Ref.h"

#include <string>
#include <vector>

namespace engine {
class Surface;
}

class Theme;

class ThemeSurfaceComposite : public engine::Object {
public:
    struct Layer {
        std::string image;  // a surface name of the theme chain
        std::string action; // empty for the first layer
    };

    explicit ThemeSurfaceComposite(const std::string& name = std::string()) : m_name(name) {}
    ~ThemeSurfaceComposite() override;

    // The first call builds the surface from the layers looked up in theme (as required
    // surfaces); every call returns it. Null while there are no layers. A composite whose layers
    // lead back to itself is the fatal error "CIRCULAR COMPOSITE \"<name>\"".
    engine::Surface* build(Theme& theme);
    engine::Surface* getSurface() const { return m_surface.get(); }

    void addLayer(const std::string& image, const std::string& action) { m_layers.push_back(Layer{image, action}); }
    const std::vector<Layer>& getLayers() const { return m_layers; }
    void setName(const std::string& name) { m_name = name; }
    const std::string& getName() const { return m_name; }
    void setScale(float scale) { m_scale = scale; }
    float getScale() const { return m_scale; }
    void setPixelKind(int kind) { m_pixelKind = kind; }
    int getPixelKind() const { return m_pixelKind; }
    void setTrim(bool trim) { m_trim = trim; }
    bool getTrim() const { return m_trim; }

    // Set once the theme recorded the name as a used composite (under the theme's lock).
    bool recordedUse = false;

private:
    engine::Ref<engine::Surface> m_surface;
    float m_scale = 1.0f;
    int m_pixelKind = 0;
    engine::Alignment m_pivot = 1;
    bool m_trim = false;
    std::vector<Layer> m_layers;
    std::string m_name;
    bool m_building = false;
};
