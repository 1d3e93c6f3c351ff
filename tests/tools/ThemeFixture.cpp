// The theme tests' fixture.
#include "tests/tools/ThemeFixture.h"

#include "dxdriver/EngineSurface.h"
#include "tests/support/HeadlessRender.h"

namespace toolstest {

ThemeFixture::ThemeFixture() {
    // Set once in the constructor, before any test body stores files or loads a theme.
    m_engine.setLooseFiles(true);
}
ThemeFixture::~ThemeFixture() = default;

void ThemeFixture::addPicture(const std::string& name, int width, int height, uint32_t pixel) {
    // The Ref returned by solidPicture ends with this statement.
    m_engine.addPixelImage(name, testsupport::solidPicture(width, height, pixel).get());
}

void ThemeFixture::loadTheme(Theme& theme, const std::string& file, const std::string& text) {
    // The file is stored before loadFile runs, so the theme reads exactly this text.
    m_engine.addFile(file, text);
    theme.loadFile(file);
}

uint32_t ThemeFixture::firstPixel(engine::Surface* surface) {
    // A null surface, one without stored pixels, or one with zero width or height gives 0. The
    // look-up tests read 0 as "no surface".
    auto* pixels = dynamic_cast<dxdriver::EngineSurface*>(surface);
    if (!pixels || pixels->getWidth() < 1 || pixels->getHeight() < 1) {
        return 0;
    }
    return testsupport::pixelsOf(*pixels).front();
}

std::string ThemeFixture::usageOf(Theme& theme) {
    // The log is cleared first, so the result holds only this report and none of the earlier
    // warnings.
    m_engine.log.clear();
    theme.reportUsage();
    return m_engine.log;
}

} // namespace toolstest
