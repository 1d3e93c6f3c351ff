// layoutview: loads a screen-layout file under a content root as the game loads it, runs the
// requested seconds of frame updates and draws the screen at 800 x 600 through the software
// renderer into a PNG file. An author checks a new screen with it before the game runs.
#include "devtools/support/PictureEngine.h"
#include "dxdriver/EngineSurface.h"
#include "engine/DrawContext.h"
#include "engine/Engine.h"
#include "engine/Exception.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/UpdateContext.h"
#include "tests/support/HeadlessRender.h"
#include "tools/ScreenLayout.h"
#include "tools/Theme.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Printed to standard output with exit 0 for --help, and to standard error with exit 2 for any
// argument main cannot take.
constexpr const char* kUsage =
    "usage: layoutview [--root DIR] [--archive FILE.saf]... [--log] LAYOUT.xml [--theme NAME]\n"
    "                  [--detail N] [--time S] [--events FILE] --out SHOT.png\n"
    "\n"
    "Loads the screen layout LAYOUT.xml (a resource name under the content root), runs S seconds of\n"
    "frame updates (30 a second) and draws the screen at 800 x 600 on black into SHOT.png.\n"
    "\n"
    "  --root DIR     the content root (default: the current folder)\n"
    "  --archive FILE mount a SAF archive (relative to the root) and read resources from it only\n"
    "  --log          write the engine's log to standard error\n"
    "  --theme NAME   a theme file (resource name) whose images, fonts and colours the layout uses\n"
    "  --detail N     the detail level the layout is built and drawn for (default 0)\n"
    "  --time S       seconds of updates before the picture (default 0)\n"
    "  --events FILE  timed input (a file system path), one event a line: SECONDS move X Y, SECONDS\n"
    "                 down X Y, SECONDS up X Y (the left button), SECONDS key CODE (a virtual-key\n"
    "                 code, pressed and released) or SECONDS char C (one character typed, the word\n"
    "                 space for a space); '#' starts a comment. The layout sits in a scene that\n"
    "                 routes the events as the game does;\n"
    "                 every action it fires is printed as SECONDS action NAME. The run lasts until\n"
    "                 the later of --time and the last event.\n"
    "  --out FILE     the PNG file to write (a file system path)\n"
    "\n"
    "Exit status: 0 when the picture was written; 1 with the error text on standard error when the\n"
    "layout or theme cannot be read or the picture cannot be written; 2 on a usage error, an event\n"
    "file that cannot be read or holds a line it does not understand (named with its line number), or\n"
    "when the root or an archive cannot be opened.\n";

constexpr int kWidth = 800;
constexpr int kHeight = 600;
// One update step: 1/30 s, matching the "30 a second" in the usage text.
constexpr float kFrame = 1.0f / 30.0f;
// More would only make an author wait; a layout settles within seconds.
constexpr float kMaxTime = 600.0f;

// The drawing tool engine with a detail level and a screen size of its own.
class ViewEngine : public devtools::PictureEngine {
public:
    // The layout reads its detail level and screen size through these overrides, so it is built
    // for the same 800 x 600 surface the picture is drawn on.
    void setDetailLevel(int level) override { m_detail = level; }
    int getDetailLevel() override { return m_detail; }
    int getScreenWidth() override { return kWidth; }
    int getScreenHeight() override { return kHeight; }

private:
    int m_detail = 0;
};

// For move, down and up, a and b are the x and y of the point. For key, a is the virtual-key code;
// for char, a is the character code. In both of those cases b stays 0.
struct InputEvent {
    float time = 0.0f;
    std::string kind;
    int a = 0;
    int b = 0;
};

// Reads the event file; false with the reason in error. Events are kept in file order, which must
// not go back in time.
bool readEvents(const std::string& path, std::vector<InputEvent>& events, std::string& error) {
    // Everything from '#' on is cut off, and lines that are then blank are skipped. The line
    // counter still counts every line, so errors name the file's own line number.
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    int number = 0;
    float last = 0.0f;
    while (std::getline(in, line)) {
        ++number;
        const size_t hash = line.find('#');
        const std::string text = line.substr(0, hash);
        std::istringstream words(text);
        // The classic locale makes "0.5" parse with a decimal point whatever the user's locale is.
        words.imbue(std::locale::classic());
        InputEvent event;
        // A line with text but no leading number, such as "move 1 2", is rejected here. A blank or
        // comment-only line is skipped instead.
        if (!(words >> event.time)) {
            if (text.find_first_not_of(" \t\r") == std::string::npos) {
                continue;
            }
            error = path + ":" + std::to_string(number) + ": no time";
            return false;
        }
        // Times must be finite, between 0 and kMaxTime, and not earlier than the previous event.
        // Equal times are allowed and keep their file order.
        bool ok = std::isfinite(event.time) && event.time >= 0.0f && event.time <= kMaxTime && event.time >= last &&
                  static_cast<bool>(words >> event.kind);
        if (ok && (event.kind == "move" || event.kind == "down" || event.kind == "up")) {
            ok = static_cast<bool>(words >> event.a >> event.b);
        } else if (ok && event.kind == "key") {
            ok = static_cast<bool>(words >> event.a) && event.a > 0 && event.a < 256;
        } else if (ok && event.kind == "char") {
            std::string c;
            ok = static_cast<bool>(words >> c) && (c.size() == 1 || c == "space");
            // "space" gives 32. A single byte at or above 0x80 goes through unsigned char, so it
            // becomes 128 to 255, never a negative value. Example: "2 char space" gives time 2,
            // kind char, a 32.
            event.a = !ok ? 0 : c == "space" ? ' ' : static_cast<unsigned char>(c[0]);
        } else {
            ok = false;
        }
        std::string rest;
        // A word left over after a complete event, as in "1 key 13 extra", makes the line invalid.
        if (!ok || (words >> rest)) {
            error = path + ":" + std::to_string(number) + ": not an event: " + line;
            return false;
        }
        last = event.time;
        events.push_back(event);
    }
    return true;
}

// Emits on the engine's global input signals. A key event emits down and then up in one call, so
// both arrive before the next update. Any kind not listed ("char" is the only other kind
// readEvents accepts) goes to charSignal.
void sendEvent(const InputEvent& event) {
    engine::Engine& e = *engine::gEngine;
    const engine::Vector2<int> point(event.a, event.b);
    if (event.kind == "move") {
        e.mouseMoveSignal.emit(point);
    } else if (event.kind == "down") {
        e.leftDownSignal.emit(point);
    } else if (event.kind == "up") {
        e.leftUpSignal.emit(point);
    } else if (event.kind == "key") {
        e.keyDownSignal.emit(event.a);
        e.keyUpSignal.emit(event.a);
    } else {
        e.charSignal.emit(static_cast<char>(event.a));
    }
}

// Prints the actions a layout fires, with the time they fired at.
struct ActionPrinter : sigslot::HasSlots {
    // An action fired while an event is being handled prints that event's time. One fired during
    // an update prints the time reached by that update, to three decimals.
    void onAction(const std::string& action) {
        std::printf("%.3f action %s\n", static_cast<double>(now), action.c_str());
    }
    float now = 0.0f;
};

// Succeeds only when the whole text is a number. For float, from_chars also accepts "inf" and
// "nan", which is why --time checks isfinite as well.
template <typename T>
bool parseNumber(const std::string& text, T& value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

} // namespace

int main(int argc, char** argv) {
    devtools::ContentOptions options;
    std::string layoutFile;
    std::string themeFile;
    std::string out;
    std::string eventFile;
    int detail = 0;
    float seconds = 0.0f;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options.take(argc, argv, i)) {
            continue;
        }
        // An option given as the last argument, with nothing after it, reaches the positional
        // check and fails as a usage error because it starts with '-'.
        if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (arg == "--events" && i + 1 < argc) {
            eventFile = argv[++i];
        } else if (arg == "--theme" && i + 1 < argc) {
            themeFile = argv[++i];
        } else if (arg == "--detail" && i + 1 < argc) {
            if (!parseNumber(argv[++i], detail) || detail < 0) {
                std::fputs(kUsage, stderr);
                return 2;
            }
        } else if (arg == "--time" && i + 1 < argc) {
            if (!parseNumber(argv[++i], seconds) || !std::isfinite(seconds) || seconds < 0.0f || seconds > kMaxTime) {
                std::fputs(kUsage, stderr);
                return 2;
            }
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (!arg.empty() && arg[0] != '-' && layoutFile.empty()) {
            layoutFile = arg;
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    // Both a layout and --out are required; --time, --detail, --theme and --events are optional.
    if (layoutFile.empty() || out.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // The output path is taken before the tool moves into the content root.
    out = std::filesystem::absolute(out).string();
    std::vector<InputEvent> events;
    if (!eventFile.empty()) {
        std::string error;
        if (!readEvents(eventFile, events, error)) {
            std::fprintf(stderr, "layoutview: %s\n", error.c_str());
            return 2;
        }
        // The run is lengthened to the last event's time so that every event is sent. Example:
        // --time 1 with a last event at 2.5 runs 2.5 s.
        if (!events.empty() && events.back().time > seconds) {
            seconds = events.back().time;
        }
    }

    ViewEngine engineObject;
    if (!engineObject.openContent("layoutview", options)) {
        return 2;
    }
    // Set after openContent, so the engine the layout consults reports the chosen detail level.
    engineObject.setDetailLevel(detail);
    try {
        engine::Ref<Theme> theme;
        if (!themeFile.empty()) {
            theme = new Theme();
            theme->loadFile(themeFile);
        }
        const engine::Ref<ScreenLayout> layout(new ScreenLayout());
        // Load errors are reported in order of precedence: the loader's own text first, then a
        // missing resource, then a bare failure. All of them exit 1.
        if (!layout->loadLayout(layoutFile, theme.get())) {
            const std::string& error = layout->getLoadError();
            if (!error.empty()) {
                std::fprintf(stderr, "layoutview: the layout %s could not be loaded:\n%s\n", layoutFile.c_str(),
                             error.c_str());
            } else if (!engineObject.resourceExists(layoutFile)) {
                std::fprintf(stderr, "layoutview: the layout %s could not be loaded: there is no such file\n",
                             layoutFile.c_str());
            } else {
                std::fprintf(stderr, "layoutview: the layout %s could not be loaded\n", layoutFile.c_str());
            }
            return 1;
        }
        // With events the layout sits in a scene that routes them, as the game's screens do.
        engine::Ref<engine::Scene> scene;
        ActionPrinter printer;
        // Only a run with events puts the layout in a scene, makes it interactive and prints its
        // actions; without events nothing fires actions to print.
        if (!eventFile.empty()) {
            scene = new engine::Scene();
            scene->setFreeInput(true);
            scene->setInteractive(true);
            scene->addChild(layout.get());
            layout->setInteractive(true);
            layout->actionSignal.connect(&printer, &ActionPrinter::onAction);
            scene->updateBounds();
        }
        size_t nextEvent = 0;
        float now = 0.0f;
        // Sends every event whose time has been reached, before the next update. It sets
        // printer.now to each event's time so that actions are stamped with it.
        const auto sendDue = [&] {
            while (nextEvent < events.size() && events[nextEvent].time <= now) {
                printer.now = events[nextEvent].time;
                sendEvent(events[nextEvent++]);
            }
        };
        engine::UpdateContext ctx;
        ctx.detailLevel = detail;
        // Whole frames, then the rest, so that a time of 0.25 s is exactly that; at least one
        // update, which places clip panes, as the game's first frame does.
        float left = seconds;
        // Example: 0.05 s gives one update of 1/30 s and then one of about 0.0167 s. A time of 0
        // still runs one update with dt 0.
        do {
            sendDue();
            ctx.dt = left < kFrame ? left : kFrame;
            left -= ctx.dt;
            now += ctx.dt;
            printer.now = now;
            layout->update(&ctx);
            layout->updateBounds();
            ++ctx.frameNumber;
        } while (left > 0.0f);
        // now builds up in float steps and may end slightly short of seconds. Setting it exactly
        // sends the remaining events, such as one timed at the very end, before drawing.
        now = seconds;
        sendDue();
        // Drawn while the layout still takes input, as the game shows it (an edit box shows its caret).
        const engine::Ref<dxdriver::EngineSurface> target =
            testsupport::blankSurface(kWidth, kHeight, engine::Color(0.0f, 0.0f, 0.0f, 1.0f));
        const engine::Ref<engine::DrawContext> draw(engineObject.createDrawContext(target.get()));
        draw->setDetailLevel(detail);
        // pushState and popState bracket prepareDraw and draw, so the draw context's state is
        // restored after the layout has drawn.
        draw->pushState();
        layout->prepareDraw(draw.get());
        layout->draw(draw.get());
        draw->popState();
        // The event set-up is undone in reverse order after drawing and before the picture is
        // saved.
        if (scene) {
            layout->actionSignal.disconnect(&printer);
            layout->setInteractive(false);
            scene->removeChild(layout.get());
        }
        // Writes to the absolute path fixed before the content root was opened. A failed write
        // exits 1.
        if (!testsupport::savePng(*target, out)) {
            std::fprintf(stderr, "layoutview: cannot write %s\n", out.c_str());
            return 1;
        }
    } catch (const engine::Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
