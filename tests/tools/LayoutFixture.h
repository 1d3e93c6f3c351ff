// The layout tests' fixture: an engine with real pixels whose files live in memory, a current
// scene that gives input to everything, the error report captured, and helpers that store layout
// text as files and load it.
#pragma once

#include "engine/Ref.h"
#include "engine/Scene.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/PixelTestEngine.h"
#include "tools/ScreenLayout.h"
#include "tools/Theme.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace toolstest {

class LayoutFixture : public testing::Test {
protected:
    LayoutFixture();
    ~LayoutFixture() override;

    // A picture of one stored pixel word that layouts can name as an image file.
    void addPicture(const std::string& name, int width, int height, uint32_t pixel);
    // "<screen>" + body + "</screen>" stored as file.
    void addLayout(const std::string& file, const std::string& body);
    // A new layout loaded from body (stored as "layouts/test.xml"); loaded tells the result.
    engine::Ref<ScreenLayout> loadBody(const std::string& body, Theme* theme = nullptr, bool* loaded = nullptr);
    // Stores text as the theme file and reads it into a new theme.
    engine::Ref<Theme> themeOf(const std::string& text);

    testsupport::PixelTestEngine m_engine;
    testsupport::ErrorCapture m_errors;
    engine::Ref<engine::Scene> m_scene{new engine::Scene()};
};

} // namespace toolstest
