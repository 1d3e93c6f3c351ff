// Reading an animation description ("template", "size", "frames", "param") and encoding its frames.
#include "devtools/assetgen/Animation.h"

#include "devtools/assetgen/Description.h"
#include "devtools/assetgen/SourceError.h"
#include "devtools/assetgen/SvgRenderer.h"
#include "devtools/support/TheoraWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <vector>

namespace assetgen {

namespace {

// One "param NAME FROM TO" statement; name is the text the template holds between braces.
struct Parameter {
    std::string name;
    double from = 0;
    double to = 1;
    bool pulse = false; // there and back once per cycle, smoothly; otherwise from..to straight
    double phase = 0;   // a part of the cycle by which this parameter runs ahead
};

// Maps the frame to a cycle position t in [0, 1), shifted by phase and wrapped. A linear parameter
// never reaches to, since the last frame has t = (frames - 1) / frames, so the cycle loops
// cleanly. A pulse follows a raised cosine: from at t = 0, to at t = 0.5. Example: 4 frames, frame
// 1, phase 0.5 give t = 0.75, so a pulse sits at mix 0.5, halfway.
double valueAt(const Parameter& p, int frame, int frames) {
    const double t = std::fmod(static_cast<double>(frame) / frames + p.phase, 1.0);
    const double mix = p.pulse ? 0.5 - 0.5 * std::cos(2 * std::numbers::pi * t) : t;
    return p.from + (p.to - p.from) * mix;
}

// The template with each "{name}" replaced by the parameter's value in the C locale.
std::string instantiate(std::string svg, const std::vector<Parameter>& parameters, int frame, int frames) {
    for (const Parameter& p : parameters) {
        // Values stay between FROM and TO, both bounded by 1e6 in size, so four fixed decimals
        // (0.5 becomes "0.5000") fit in 32 chars.
        char number[32];
        const auto end =
            std::to_chars(number, number + sizeof number, valueAt(p, frame, frames), std::chars_format::fixed, 4).ptr;
        const std::string key = "{" + p.name + "}";
        // The search resumes at the replaced text, which holds no brace, so each occurrence of the
        // key is replaced once.
        for (size_t at = svg.find(key); at != std::string::npos; at = svg.find(key, at)) {
            svg.replace(at, key.size(), number, static_cast<size_t>(end - number));
        }
    }
    return svg;
}

uint8_t clampByte(long value) {
    return static_cast<uint8_t>(std::clamp<long>(value, 0, 255));
}

// The inverse of the engine's video-range conversion, with each chroma sample the mean of its 2 x 2 pixels.
devtools::YuvFrame toYuv(const Picture& picture) {
    devtools::YuvFrame frame;
    frame.width = picture.width;
    frame.height = picture.height;
    const int w = picture.width;
    // Chroma planes are a quarter of the luma plane, so width and height must be even; the
    // multiples of 16 required in renderAnimation ensure that.
    frame.y.resize(static_cast<size_t>(w) * static_cast<size_t>(picture.height));
    frame.u.resize(frame.y.size() / 4);
    frame.v.resize(frame.y.size() / 4);
    auto channel = [&](int x, int y, int shift) {
        return static_cast<long>(
            (picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] >> shift) & 0xff);
    };
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < w; ++x) {
            const long r = channel(x, y, 16), g = channel(x, y, 8), b = channel(x, y, 0);
            // Video-range luma with 8-bit fixed-point weights and rounding: white gives ((220 *
            // 255 + 128) >> 8) + 16 = 235, black gives 16.
            frame.y[static_cast<size_t>(y * w + x)] = clampByte(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
        }
    }
    for (int y = 0; y < picture.height / 2; ++y) {
        for (int x = 0; x < w / 2; ++x) {
            long r = 0, g = 0, b = 0;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    r += channel(2 * x + dx, 2 * y + dy, 16);
                    g += channel(2 * x + dx, 2 * y + dy, 8);
                    b += channel(2 * x + dx, 2 * y + dy, 0);
                }
            }
            // Rounded mean of the four pixels, adding 2 before dividing by 4.
            r = (r + 2) / 4;
            g = (g + 2) / 4;
            b = (b + 2) / 4;
            const size_t at = static_cast<size_t>(y * (w / 2) + x);
            // The weights of each chroma row sum to 0, so a grey pixel (r = g = b) gives 128 in
            // both planes.
            frame.u[at] = clampByte(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
            frame.v[at] = clampByte(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
        }
    }
    return frame;
}

std::string alphaPng(const Picture& picture) {
    devtools::PngImage image;
    image.width = picture.width;
    image.height = picture.height;
    image.colourType = devtools::PngImage::Grey;
    for (std::uint32_t pixel : picture.pixels) {
        // Alpha is the top byte of each pixel, written as one grey sample per pixel.
        image.samples.push_back(static_cast<uint16_t>(pixel >> 24));
    }
    return devtools::writePng(image);
}

} // namespace

// Statements may repeat, and the last of each kind wins. The template is read relative to the
// description's own path, while templateName is built from shownName so SVG errors are reported
// under the name the user sees.
std::map<std::string, std::string> renderAnimation(const std::string& path, const std::string& shownName,
                                                   const std::string& name) {
    std::string templateText;
    std::string templateName;
    int width = 0;
    int height = 0;
    int frames = 0;
    std::vector<Parameter> parameters;
    for (const Statement& s : readDescription(path, shownName)) {
        const std::string& word = s.words[0];
        if (word == "template" && s.words.size() == 2) {
            const std::filesystem::path file = std::filesystem::path(path).parent_path() / s.words[1];
            templateName = (std::filesystem::path(shownName).parent_path() / s.words[1]).generic_string();
            templateText = readWholeFile(file.string(), templateName);
        } else if (word == "size") {
            width = static_cast<int>(s.wordNumber(1, 16, 1024));
            height = static_cast<int>(s.wordNumber(2, 16, 1024));
            // Both dimensions lie in 16..1024 and must be multiples of 16, which also keeps them
            // even for the 2 x 2 chroma in toYuv.
            if (width % 16 != 0 || height % 16 != 0) {
                s.fail("an animation's width and height must be multiples of 16");
            }
        } else if (word == "frames") {
            frames = static_cast<int>(s.wordNumber(1, 1, 600));
        } else if (word == "param" && s.words.size() == 4) {
            s.allowOnly({"wave", "phase"});
            // The phase option defaults to 0 and is limited to 0..1; wave must be linear or pulse.
            Parameter p{s.words[1], s.wordNumber(2, -1e6, 1e6), s.wordNumber(3, -1e6, 1e6), false,
                        s.number("phase", 0, 0, 1)};
            const std::string wave = s.text("wave", "linear");
            if (wave != "linear" && wave != "pulse") {
                s.fail("unknown wave \"" + wave + "\" (linear, pulse)");
            }
            p.pulse = wave == "pulse";
            parameters.push_back(p);
        } else {
            s.fail("unknown statement (template FILE, size W H, frames N, param NAME FROM TO)");
        }
    }
    // Only width is checked for size, since a size statement sets width and height together.
    if (templateText.empty() || width == 0 || frames == 0) {
        throw SourceError(shownName, 0, "an animation needs \"template\", \"size\" and \"frames\"");
    }
    std::map<std::string, std::string> files;
    std::vector<devtools::YuvFrame> yuv;
    // Each frame renders a fresh copy of the template, converts it to YUV and keeps its alpha as
    // its own PNG.
    for (int frame = 0; frame < frames; ++frame) {
        const Picture picture =
            renderSvg(instantiate(templateText, parameters, frame, frames), width, height, templateName);
        yuv.push_back(toYuv(picture));
        // Alpha file names carry only the frame number, not the animation's name: frame 3 is
        // "_alpha.3.png".
        files["_alpha." + std::to_string(frame) + ".png"] = alphaPng(picture);
    }
    files[name + ".theora"] = devtools::writeTheoraFile(yuv, 63);
    return files;
}

} // namespace assetgen
