// The layout tests' fixture.
#include "tests/tools/LayoutFixture.h"

#include "tests/support/HeadlessRender.h"

namespace toolstest {

LayoutFixture::LayoutFixture() {
    // Loose files are turned on before any test stores or loads layout, picture or theme files
    // through m_engine.
    m_engine.setLooseFiles(true);
    m_scene->setFreeInput(true);
}

LayoutFixture::~LayoutFixture() = default;

// The name is registered twice: as a file entry and as the pixel image that layouts load under
// that name.
void LayoutFixture::addPicture(const std::string& name, int width, int height, uint32_t pixel) {
    m_engine.addFile(name, "png");
    m_engine.addPixelImage(name, testsupport::solidPicture(width, height, pixel).get());
}

void LayoutFixture::addLayout(const std::string& file, const std::string& body) {
    m_engine.addFile(file, "<screen>" + body + "</screen>");
}

// Each call overwrites "layouts/test.xml", so it replaces the previous body; the layout is
// returned even when loading fails.
engine::Ref<ScreenLayout> LayoutFixture::loadBody(const std::string& body, Theme* theme, bool* loaded) {
    addLayout("layouts/test.xml", body);
    engine::Ref<ScreenLayout> layout(new ScreenLayout());
    const bool ok = layout->loadLayout("layouts/test.xml", theme);
    if (loaded) {
        *loaded = ok;
    }
    return layout;
}

// Each call likewise overwrites "themes/test.xml", and the result of loadFile is not checked.
engine::Ref<Theme> LayoutFixture::themeOf(const std::string& text) {
    m_engine.addFile("themes/test.xml", text);
    engine::Ref<Theme> theme(new Theme());
    theme->loadFile("themes/test.xml");
    return theme;
}

} // namespace toolstest
