// The theme tests' fixture: an engine with real pixels whose files live in memory, the error
// report captured, and helpers that read theme text and catch the errors it raises.
#pragma once

#include "engine/Exception.h"
#include "engine/Ref.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/PixelTestEngine.h"
#include "tools/Theme.h"

#include <gtest/gtest.h>
#include <string>

namespace toolstest {

class ThemeFixture : public testing::Test {
protected:
    ThemeFixture();
    ~ThemeFixture() override;

    // A picture of one stored pixel word under a resource name.
    void addPicture(const std::string& name, int width, int height, uint32_t pixel);
    // Stores text as the file and reads it into theme.
    void loadTheme(Theme& theme, const std::string& file, const std::string& text);
    // The message of the engine::Exception that body raises; empty when it raises none.
    template <typename Body>
    static std::string errorOf(Body body) {
        try {
            body();
        } catch (const engine::Exception& e) {
            return e.what();
        }
        return std::string();
    }
    // The first stored pixel word of a surface with pixels; 0 for anything else.
    static uint32_t firstPixel(engine::Surface* surface);
    // What reportUsage writes for theme.
    std::string usageOf(Theme& theme);

    testsupport::PixelTestEngine m_engine;
    testsupport::ErrorCapture m_errors;
    engine::Ref<Theme> m_theme{new Theme()};
};

} // namespace toolstest
