// VelmarisTheme: the theme every data set carries, loadable as one of the set's loading jobs.
#pragma once

#include "data/IDataSetTheme.h"
#include "tools/Theme.h"

#include <string>

class VelmarisTheme : public Theme, public IDataSetTheme {
public:
    VelmarisTheme();
    ~VelmarisTheme() override;

    using Theme::load;
    // One theme file added to the theme (Theme::loadFile).
    void load(const std::string& file) override;
    // The parent set's theme becomes this theme's parent; a theme of another kind, or none,
    // clears it.
    void setParentTheme(IDataSetTheme* parent) override;
    void reportUsage() override { Theme::reportUsage(); }

    // The Theme behind a data set's theme; null for none.
    static Theme* fromDataSetTheme(IDataSetTheme* theme);
    // Makes every data set created from now on carry a VelmarisTheme.
    static void registerThemeFactory();
};
