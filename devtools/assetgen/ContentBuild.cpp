// Finds the sources of each kind in a fixed order and writes what they give; files whose bytes have not
// changed are left alone, so their times tell the truth.
#include "devtools/assetgen/ContentBuild.h"

#include "devtools/assetgen/Animation.h"
#include "devtools/assetgen/AudioScores.h"
#include "devtools/assetgen/Description.h"
#include "devtools/assetgen/FontBuilder.h"
#include "devtools/assetgen/ModuleScore.h"
#include "devtools/assetgen/SourceError.h"
#include "devtools/assetgen/SvgRenderer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace assetgen {

namespace {

// Reads the existing file whole and returns without writing when its bytes equal the new ones, so
// the file's time stays as it was. Otherwise it creates the parent folders, truncates the file and
// writes it, and throws std::runtime_error naming the path when the flush fails.
void writeIfChanged(const fs::path& path, const std::string& bytes) {
    {
        // The inner block closes this reading stream before the same file is opened for writing
        // below; when no file exists, in is false and control falls through to the write.
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::ostringstream old;
            old << in.rdbuf();
            if (old.str() == bytes) {
                return;
            }
        }
    }
    // A new output under a folder not yet in the content root, such as res/images/ui/button.png,
    // needs its folders made first.
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
        throw std::runtime_error(path.string() + ": cannot be written");
    }
}

// The files under folder whose names end in suffix, sorted, so every run visits them alike.
std::vector<fs::path> filesEndingIn(const fs::path& folder, const std::string& suffix) {
    std::vector<fs::path> files;
    // A missing folder gives an empty list, so a source tree without this kind of content simply
    // builds nothing for it.
    if (!fs::is_directory(folder)) {
        return files;
    }
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // The name must be strictly longer than the suffix, so a file named just ".svg" is
        // skipped; "a.svg" against ".svg" has size 5 > 4, and the compare at offset 1 matches.
        if (entry.is_regular_file() && name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            files.push_back(entry.path());
        }
    }
    // The directory iterator promises no order; sorting fixes the order of writes and which bad
    // file is reported first.
    std::sort(files.begin(), files.end());
    return files;
}

// A path a description names: relative, with no ".." and no backslash, so nothing is written outside.
void checkRelative(const Statement& s, const std::string& path) {
    const fs::path p(path);
    bool climbs = false;
    // Iterating a path yields its elements, so "a/../b" holds ".." as one element and is refused,
    // while a name such as "a..b" is not.
    for (const auto& part : p) {
        climbs = climbs || part == "..";
    }
    // An empty path is refused too, since joining it to a folder would name the folder itself.
    if (path.empty() || p.is_absolute() || climbs || path.find('\\') != std::string::npos) {
        s.fail("\"" + path + "\" must be a relative path without \"..\"");
    }
}

// Keeps the option paths as fs::path values and runs one step per kind of content. Each step reads
// its own folder under m_sources and writes under m_root; the steps share only writeIfChanged and
// shown.
class Builder {
public:
    explicit Builder(const ContentBuildOptions& options)
        : m_sources(options.sources), m_root(options.root), m_faces(options.fontFaces),
          m_desktopIcons(options.desktopIcons), m_iconName(options.iconName) {}

    // Each step throws on its first bad statement, so this order decides which error is reported
    // and which later kinds go unbuilt after a failure.
    void run() {
        buildArt();
        buildIcon();
        buildFonts();
        buildAnimations();
        buildSounds();
        buildMusic();
    }

private:
    // The name that messages use: the path relative to the sources folder, with forward slashes,
    // under "content/". For example, <sources>/art/ui/x.svg becomes content/art/ui/x.svg.
    std::string shown(const fs::path& source) const {
        return "content/" + source.lexically_relative(m_sources).generic_string();
    }

    // Every SVG under art is rendered at its own size (0, 0) to res/images, keeping its relative
    // path with a .png extension. The optional sizes.txt then asks for further renderings at
    // chosen sizes and output paths.
    void buildArt() {
        const fs::path art = m_sources / "art";
        for (const fs::path& svg : filesEndingIn(art, ".svg")) {
            const fs::path relative = svg.lexically_relative(art);
            const Picture picture = renderSvg(readWholeFile(svg.string(), shown(svg)), 0, 0, shown(svg));
            writeIfChanged(m_root / "res/images" / fs::path(relative).replace_extension(".png"), pictureToPng(picture));
        }
        const fs::path sizes = art / "sizes.txt";
        if (!fs::exists(sizes)) {
            return;
        }
        for (const Statement& s : readDescription(sizes.string(), shown(sizes))) {
            if (s.words.size() != 3) {
                s.fail("write: SVG-PATH WIDTHxHEIGHT OUTPUT-PNG-PATH");
            }
            checkRelative(s, s.words[0]);
            checkRelative(s, s.words[2]);
            // "64x32" splits at the first 'x' into 64 and 32. parseNumber rejects an empty side or
            // trailing text, and the cast truncates a fraction such as 64.5 to 64 before the range
            // check.
            const size_t x = s.words[1].find('x');
            if (x == std::string::npos) {
                s.fail("\"" + s.words[1] + "\" is not WIDTHxHEIGHT");
            }
            const int width = static_cast<int>(parseNumber(s, s.words[1].substr(0, x)));
            const int height = static_cast<int>(parseNumber(s, s.words[1].substr(x + 1)));
            if (width < 1 || height < 1 || width > 4096 || height > 4096) {
                s.fail("the size must be 1 to 4096 pixels each way");
            }
            if (s.words[2].size() < 4 || s.words[2].substr(s.words[2].size() - 4) != ".png") {
                s.fail("the output must be a .png file");
            }
            // The SVG path is taken relative to the art folder, while the output path is relative
            // to the content root.
            const fs::path svg = art / s.words[0];
            const Picture picture = renderSvg(readWholeFile(svg.string(), shown(svg)), width, height, shown(svg));
            writeIfChanged(m_root / s.words[2], pictureToPng(picture));
        }
    }

    // The icon is always written as res/icon.png at its own size. When desktopIcons is set, it is
    // also rendered at each theme size, and the SVG text is copied as the scalable icon.
    void buildIcon() {
        const fs::path icon = m_sources / "icon/icon.svg";
        if (!fs::exists(icon)) {
            return;
        }
        const std::string svg = readWholeFile(icon.string(), shown(icon));
        const Picture picture = renderSvg(svg, 0, 0, shown(icon));
        writeIfChanged(m_root / "res/icon.png", pictureToPng(picture));
        if (m_desktopIcons.empty()) {
            return;
        }
        // The sizes menus, docks, task switchers and software centres ask the theme for.
        const fs::path theme = m_desktopIcons / "hicolor";
        // Every size is rendered from the same SVG text; for example, 48 writes
        // hicolor/48x48/apps/<iconName>.png.
        for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
            const std::string folder = std::to_string(size) + "x" + std::to_string(size);
            writeIfChanged(theme / folder / "apps" / (m_iconName + ".png"),
                           pictureToPng(renderSvg(svg, size, size, shown(icon))));
        }
        // The scalable entry holds the source bytes unchanged.
        writeIfChanged(theme / "scalable/apps" / (m_iconName + ".svg"), svg);
    }

    // fonts.txt: NAME FACE-FILE PIXEL-SIZE [outline=N] [shadow=N]
    void buildFonts() {
        const fs::path list = m_sources / "fonts/fonts.txt";
        if (!fs::exists(list)) {
            return;
        }
        for (const Statement& s : readDescription(list.string(), shown(list))) {
            if (s.words.size() != 3) {
                s.fail("write: NAME FACE-FILE PIXEL-SIZE [outline=N] [shadow=N]");
            }
            // Only outline and shadow may appear, so a misspelt option fails the line instead of
            // being ignored.
            s.allowOnly({"outline", "shadow"});
            FontRequest request;
            request.name = s.words[0];
            // The name becomes part of output file names, so it gets the same relative-path check
            // as the face file.
            checkRelative(s, request.name);
            checkRelative(s, s.words[1]);
            request.faceFile = (m_faces / s.words[1]).string();
            // The pixel size must lie from 6 to 128; outline and shadow default to 0 and may be 0
            // to 6.
            request.pixelSize = static_cast<int>(s.wordNumber(2, 6, 128));
            request.outline = static_cast<int>(s.number("outline", 0, 0, 6));
            request.shadow = static_cast<int>(s.number("shadow", 0, 0, 6));
            if (!fs::exists(request.faceFile)) {
                s.fail("the face " + request.faceFile + " does not exist");
            }
            FontFiles files;
            // Errors from buildFont carry no line, so they are rethrown through s.fail to name the
            // fonts.txt line that asked for the font.
            try {
                // The image name written into the XML is the resource path of the PNG written just
                // below, so the description points at its own image.
                files = buildFont(request, "res/fonts/" + request.name + ".png");
            } catch (const std::runtime_error& e) {
                s.fail(e.what());
            }
            writeIfChanged(m_root / "res/fonts" / (request.name + ".xml"), files.xml);
            writeIfChanged(m_root / "res/fonts" / (request.name + ".png"), files.png);
        }
    }

    void buildAnimations() {
        for (const fs::path& source : filesEndingIn(m_sources / "anims", ".txt")) {
            // The file's stem names both the animation and its output folder; for example,
            // anims/walk.txt writes into res/anims/walk/.
            const std::string name = source.stem().string();
            for (const auto& [file, bytes] : renderAnimation(source.string(), shown(source), name)) {
                writeIfChanged(m_root / "res/anims" / name / file, bytes);
            }
        }
    }

    void buildSounds() {
        for (const fs::path& source : filesEndingIn(m_sources / "audio/sounds", ".txt")) {
            // Sub-folders carry over: audio/sounds/ui/click.txt becomes res/sounds/ui/click.ogg.
            const fs::path relative = source.lexically_relative(m_sources / "audio/sounds");
            writeIfChanged(m_root / "res/sounds" / fs::path(relative).replace_extension(".ogg"),
                           renderSound(source.string(), shown(source)));
        }
    }

    // NAME.txt is a score rendered to NAME.ogg; NAME.mod.txt a module description written as NAME.mod.
    void buildMusic() {
        for (const fs::path& source : filesEndingIn(m_sources / "audio/music", ".txt")) {
            // replace_extension() with no argument drops only ".txt", so an inner extension shows:
            // "theme.mod.txt" becomes "theme.mod" and "theme.txt" becomes "theme".
            const fs::path relative =
                fs::path(source.lexically_relative(m_sources / "audio/music")).replace_extension();
            if (relative.extension() == ".mod") {
                const std::vector<std::uint8_t> module = renderModule(source.string(), shown(source));
                // The module's bytes are copied into a std::string only because writeIfChanged
                // takes its bytes that way.
                writeIfChanged(m_root / "res/music" / relative, std::string(module.begin(), module.end()));
            } else {
                // A score without ".mod" gets ".ogg", so "theme" is written as
                // res/music/theme.ogg.
                writeIfChanged(m_root / "res/music" / fs::path(relative).replace_extension(".ogg"),
                               renderMusic(source.string(), shown(source)));
            }
        }
    }

    fs::path m_sources;
    fs::path m_root;
    fs::path m_faces;
    fs::path m_desktopIcons;
    std::string m_iconName;
};

} // namespace

// The Builder lives for this one call; any error a step throws passes unchanged to the caller.
void buildContent(const ContentBuildOptions& options) {
    Builder(options).run();
}

} // namespace assetgen
