// Theme::ThemeDocHandler: reads one theme file (root "theme") into a theme, turning each element
// into one of the theme's add operations. Only open composites and random-music lists carry
// state from one element to the next.
#pragma once

#include "data/WeightedNameTable.h"
#include "engine/Ref.h"
#include "engine/SubDocHandler.h"
#include "tools/Theme.h"
#include "tools/ThemeSurfaceComposite.h"

#include <string>

namespace engine {
class Params;
}

class Theme::ThemeDocHandler : public engine::SubDocHandler {
public:
    // file names the theme file in clamp messages.
    ThemeDocHandler(Theme& theme, const std::string& file);
    ~ThemeDocHandler() override;

    // The root element's attributes: the file's own base path.
    void begin(const engine::Params& attributes) override;
    void startElement(const std::string& name, const engine::Params& attributes) override;
    void endElement(const std::string& name) override;

    // basePath and file joined with one "/" (file alone when there is no base path).
    static std::string joinPath(const std::string& basePath, const std::string& file);
    // "file" under the base path, else "fullPath" as written.
    static std::string resolvePath(const std::string& basePath, const engine::Params& attributes);
    // "alphatype": "mask" 4, "add" 3, "none" 0, anything else (or nothing) 2.
    static int parsePixelKind(const engine::Params& attributes);

private:
    void readImage(const engine::Params& attributes);
    void readSurface(const engine::Params& attributes);
    // scale of the named item within +-kThemeMaxScale, a warning naming the file when it was beyond.
    float boundScale(float scale, const std::string& item) const;
    void endComposite();
    void endRandomMusic();

    std::string m_compositeName;
    engine::Ref<ThemeSurfaceComposite> m_composite;
    bool m_lazy = false;
    Theme* m_theme;
    std::string m_basePath;
    std::string m_randomMusicName;
    bool m_inRandomMusic = false;
    WeightedNameTable m_tracks;
    std::string m_file;
};
