// themeview: reads a theme file under a content root as the game reads it and draws every image,
// composite, first animation frame, font sample and colour of the theme on one contact sheet,
// through the software renderer. An author checks new art with it before the game runs.
#include "devtools/support/PictureEngine.h"
#include "dxdriver/EngineSurface.h"
#include "engine/AnimationData.h"
#include "engine/Component.h"
#include "engine/Container.h"
#include "engine/DrawContext.h"
#include "engine/Exception.h"
#include "engine/Font.h"
#include "engine/Image.h"
#include "engine/Ref.h"
#include "tests/support/HeadlessRender.h"
#include "tools/Theme.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: themeview [--root DIR] [--archive FILE.saf]... [--log] THEME.xml --out SHEET.png\n"
    "\n"
    "Reads the theme file THEME.xml (a resource name under the content root) and writes a contact\n"
    "sheet: one cell per image, composite, animation (its first frame), font (a sample line) and\n"
    "colour (a filled square), in that order and in name order within each kind. Pictures larger\n"
    "than a cell are scaled down to fit. Standard output lists the cells: number, kind, name.\n"
    "\n"
    "  --root DIR     the content root (default: the current folder)\n"
    "  --archive FILE mount a SAF archive (relative to the root) and read resources from it only\n"
    "  --log          write the engine's log to standard error\n"
    "  --out FILE     the PNG file to write (a file system path)\n"
    "\n"
    "Exit status: 0 when the sheet was written; 1 with the error text on standard error when the\n"
    "theme cannot be read or the sheet cannot be written; 2 on a usage error or when the root or an\n"
    "archive cannot be opened.\n";

constexpr int kCell = 112;
constexpr int kColumns = 8;

// One line of text in a font, drawn from the component's position.
class FontSample : public engine::Component {
public:
    void draw(engine::DrawContext* ctx) override { ctx->drawText("AaBbQq 0123", 0.0f, 0.0f); }
    void updateBounds() override {}
};

struct Sheet {
    engine::Ref<engine::Container> root{new engine::Container()};
    int cells = 0;

    // The next cell's upper-left corner; prints its line of the legend.
    engine::Vector2<float> next(const char* kind, const std::string& name) {
        const int index = cells++;
        std::printf("%d\t%s\t%s\n", index, kind, name.c_str());
        return engine::Vector2<float>(static_cast<float>(index % kColumns * kCell),
                                      static_cast<float>(index / kColumns * kCell));
    }

    void addPicture(const char* kind, const std::string& name, engine::Surface* surface) {
        const engine::Vector2<float> corner = next(kind, name);
        if (!surface || surface->getWidth() < 1 || surface->getHeight() < 1) {
            return;
        }
        const int inner = kCell - 8;
        const float scale = std::min(1.0f, static_cast<float>(inner) /
                                               static_cast<float>(std::max(surface->getWidth(), surface->getHeight())));
        engine::Ref<engine::Image> image(new engine::Image(surface));
        // The picture's origin lands on the position: move it so the picture sits centred.
        const float* origin = surface->getOrigin();
        image->setPosition(corner.x + kCell / 2.0f + (origin[0] - surface->getWidth() / 2.0f) * scale,
                           corner.y + kCell / 2.0f + (origin[1] - surface->getHeight() / 2.0f) * scale);
        image->setScale(scale);
        root->addChild(image.get());
    }

    void addFont(const std::string& name, engine::Font* font) {
        const engine::Vector2<float> corner = next("font", name);
        engine::Ref<FontSample> sample(new FontSample());
        sample->setFont(font);
        sample->setPosition(corner.x + 4.0f, corner.y + kCell / 2.0f);
        root->addChild(sample.get());
    }

    void addColour(const std::string& name, const engine::Color& colour) {
        const engine::Vector2<float> corner = next("color", name);
        engine::Ref<dxdriver::EngineSurface> swatch = testsupport::blankSurface(kCell - 16, kCell - 16, colour);
        swatch->setPixelKind(engine::kPixelAlphaBlend, 0);
        engine::Ref<engine::Image> image(new engine::Image(swatch.get()));
        image->setPosition(corner.x + 8.0f, corner.y + 8.0f);
        root->addChild(image.get());
    }
};

} // namespace

int main(int argc, char** argv) {
    devtools::ContentOptions options;
    std::string themeFile;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options.take(argc, argv, i)) {
            continue;
        }
        if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (!arg.empty() && arg[0] != '-' && themeFile.empty()) {
            themeFile = arg;
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (themeFile.empty() || out.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // The output path is taken before the tool moves into the content root.
    out = std::filesystem::absolute(out).string();

    devtools::PictureEngine engineObject;
    if (!engineObject.openContent("themeview", options)) {
        return 2;
    }
    try {
        const engine::Ref<Theme> theme(new Theme());
        theme->loadFile(themeFile);
        const Theme::Contents contents = theme->listContents();
        Sheet sheet;
        for (const std::string& name : contents.surfaces) {
            sheet.addPicture("image", name, theme->getSurface(name, true));
        }
        for (const std::string& name : contents.composites) {
            sheet.addPicture("composite", name, theme->getSurface(name, true));
        }
        for (const std::string& name : contents.animData) {
            engine::AnimationData* const data = theme->getAnimationData(name);
            sheet.addPicture("animation", name, data && data->getFrameCount() > 0 ? data->getFrame(0) : nullptr);
        }
        for (const std::string& name : contents.fonts) {
            sheet.addFont(name, theme->getFont(name));
        }
        for (const std::string& name : contents.colors) {
            sheet.addColour(name, theme->getColor(name));
        }
        const int rows = std::max(1, (sheet.cells + kColumns - 1) / kColumns);
        const engine::Ref<dxdriver::EngineSurface> picture = testsupport::renderTree(
            sheet.root.get(), kColumns * kCell, rows * kCell, engine::Color(0.2f, 0.2f, 0.2f, 1.0f));
        if (!testsupport::savePng(*picture, out)) {
            std::fprintf(stderr, "themeview: cannot write %s\n", out.c_str());
            return 1;
        }
    } catch (const engine::Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
