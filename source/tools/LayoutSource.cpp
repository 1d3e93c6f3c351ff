// LayoutSource: the report on a screen whose layout did not load.
#include "tools/LayoutSource.h"

#include "data/PrintLog.h"
#include "engine/ErrorReport.h"
#include "tools/ScreenLayout.h"

namespace {

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

} // namespace

LayoutSource LayoutSource::key(const std::string& kind, const std::string& item, const std::string& key) {
    return LayoutSource(kind + " " + quoted(item) + ", KEY " + quoted(key), false);
}

LayoutSource LayoutSource::screen(const std::string& kind, const std::string& item, const std::string& screen) {
    return LayoutSource(kind + " " + quoted(item) + ", SCREEN " + quoted(screen), false);
}

LayoutSource LayoutSource::optional() const {
    return LayoutSource(m_text, true);
}

bool checkLayout(const ScreenLayout& screen, const LayoutSource& source, const std::string& file) {
    if (!screen.hasLoadFailed()) {
        return true;
    }
    if (source.isOptional()) {
        printLog("%s: the layout \"%s\" could not be loaded; the screen is left out\n", source.describe().c_str(),
                 file.c_str());
        return false;
    }
    // A layout that did not parse has had its own report, with its file and place: this one says whose it was.
    fatalErrorf("%s: COULD NOT LOAD THE LAYOUT \"%s\"", source.describe().c_str(), file.c_str());
}
