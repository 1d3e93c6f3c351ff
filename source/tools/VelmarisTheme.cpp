// VelmarisTheme: a data set's theme.
#include "tools/VelmarisTheme.h"

#include "data/DataSet.h"
#include "engine/Engine.h"
#include "engine/Surface.h"

VelmarisTheme::VelmarisTheme() = default;

VelmarisTheme::~VelmarisTheme() {
    // When a global engine exists, its surface cache drops the surfaces no longer in use once this
    // theme goes; without an engine this is skipped.
    if (engine::gEngine) {
        engine::gEngine->surfaceCache.purgeUnused();
    }
}

void VelmarisTheme::load(const std::string& file) {
    loadFile(file);
}

void VelmarisTheme::setParentTheme(IDataSetTheme* parent) {
    setParent(fromDataSetTheme(parent));
}

Theme* VelmarisTheme::fromDataSetTheme(IDataSetTheme* theme) {
    // A null theme, or one that is not a VelmarisTheme, casts to null.
    return dynamic_cast<VelmarisTheme*>(theme);
}

void VelmarisTheme::registerThemeFactory() {
    DataSet::setThemeFactory([]() -> IDataSetTheme* { return new VelmarisTheme(); });
}
