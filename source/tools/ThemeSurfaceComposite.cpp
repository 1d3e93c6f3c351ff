// Building a composite: a copy of the first layer, the later layers combined into it in order.
#include "tools/ThemeSurfaceComposite.h"

#include "engine/ErrorReport.h"
#include "engine/Surface.h"
#include "tools/SurfaceCombiner.h"
#include "tools/Theme.h"

#include <mutex>

ThemeSurfaceComposite::~ThemeSurfaceComposite() = default;

engine::Surface* ThemeSurfaceComposite::build(Theme& theme) {
    const std::lock_guard lock(theme.getMutex());
    if (m_surface) {
        return m_surface.get();
    }
    if (m_building) {
        fatalErrorf("CIRCULAR COMPOSITE \"%s\"", m_name.c_str());
    }
    m_building = true;
    struct BuildingFlag {
        bool& flag;
        ~BuildingFlag() { flag = false; }
    } building{m_building};

    engine::Ref<engine::Surface> result;
    for (size_t i = 0; i < m_layers.size(); ++i) {
        const Layer& layer = m_layers[i];
        // A layer without an image (no "image" attribute, or a misspelt one) is a picture that cannot be
        // found, told as a missing one is, with the composite and the layer named as well.
        if (layer.image.empty()) {
            const std::string files = theme.describe();
            fatalErrorf("COULDN'T LOAD SURFACE FOR LAYER %zu OF COMPOSITE \"%s\" IN THEME %s: THE LAYER NAMES NO IMAGE",
                        i + 1, m_name.c_str(), files.c_str());
        }
        engine::Surface* const source = theme.getSurface(layer.image, false);
        if (!result) {
            // The layer's own surface is shared with every other user: it is copied, never changed.
            result = engine::Ref<engine::Surface>(source->copy());
            continue;
        }
        const engine::Ref<SurfaceCombiner::IPixelCombiner> rule(createPixelCombiner(layer.action));
        if (!rule) {
            continue;
        }
        const engine::Ref<SurfaceCombiner> combiner(new SurfaceCombiner(source, rule.get()));
        combiner->combineInto(result.get());
    }
    if (!result) {
        return nullptr;
    }
    result->setAnchor(m_pivot);
    result->setPixelKind(m_pixelKind, 0);
    if (m_scale != 1.0f) {
        result->scale(m_scale);
    }
    if (m_trim) {
        result->trimToOpaque();
    }
    m_surface = result;
    return m_surface.get();
}
