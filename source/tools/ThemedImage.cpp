// ThemedImage: the surface comes from the application's current theme.
#include "tools/ThemedImage.h"

#include "engine/Component.h"
#include "engine/ErrorReport.h"
#include "engine/Surface.h"
#include "tools/IVelmarisApp.h"
#include "tools/Theme.h"

ThemedImage::ThemedImage(const std::string& name) {
    lookUp(name, false);
}

ThemedImage::ThemedImage(const std::string& name, bool centred) {
    lookUp(name, centred);
}

ThemedImage::~ThemedImage() = default;

void ThemedImage::lookUp(const std::string& name, bool centred) {
    // An empty name skips the application and theme lookups, so a hidden image needs no theme at
    // all.
    IVelmarisApp* const app = name.empty() ? nullptr : IVelmarisApp::getInstance();
    Theme* const theme = app ? app->getTheme() : nullptr;
    if (!name.empty() && !theme) {
        fatalErrorf("COULDN'T LOAD SURFACE \"%s\": THERE IS NO THEME", name.c_str());
    }
    engine::Surface* const surface = theme ? theme->getSurface(name, false) : nullptr;
    // Without a surface the image is hidden through suppressedFlags rather than shown empty.
    if (!surface) {
        suppressedFlags |= engine::kFlagVisible;
        return;
    }
    if (centred) {
        // Anchor 1 centres the surface, and the change is made on the shared surface itself.
        surface->setAnchor(1);
    }
    setSurface(surface);
}
