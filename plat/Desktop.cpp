// Message boxes and the clipboard through SDL, the browser through xdg-open started with posix_spawn.
#include "plat/Desktop.h"

#include "plat/Cp1252.h"
#include "plat/FileSystem.h"
#include "plat/HttpGet.h"

#include <SDL.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace plat {

namespace {

bool isHeadlessDriver(const char* driver) {
    return driver != nullptr && (SDL_strcasecmp(driver, "dummy") == 0 || SDL_strcasecmp(driver, "offscreen") == 0);
}

// A box nobody can see would block the program for good, so headless runs and machines without a display
// never try one. SDL's boxes without a parent go to X11 or Wayland whatever video driver is chosen.
bool canShowBox() {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        return !isHeadlessDriver(SDL_GetCurrentVideoDriver());
    }
    if (isHeadlessDriver(SDL_getenv("SDL_VIDEODRIVER"))) {
        return false;
    }
    const auto isSet = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && value[0] != '\0';
    };
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
}

void setError(std::string* error, std::string text) {
    if (error != nullptr) {
        *error = std::move(text);
    }
}

} // namespace

bool messageBox(std::string_view caption, std::string_view text, SDL_Window* parent) {
    const std::string utf8Caption = utf8FromCp1252(caption);
    const std::string utf8Text = utf8FromCp1252(text);
    // Standard error has the words whether or not a box shows them, so that whoever started the program from
    // a terminal can keep them; written first, as a box waits for its button.
    std::fprintf(stderr, "%s: %s\n", utf8Caption.c_str(), utf8Text.c_str());
    std::fflush(stderr);
    return canShowBox() &&
           SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, utf8Caption.c_str(), utf8Text.c_str(), parent) == 0;
}

std::string clipboardText() {
    if (SDL_HasClipboardText() != SDL_TRUE) {
        return {};
    }
    char* text = SDL_GetClipboardText();
    if (text == nullptr) {
        return {};
    }
    std::string result = cp1252FromUtf8(text);
    SDL_free(text);
    return result;
}

bool setClipboardText(std::string_view text) {
    return SDL_SetClipboardText(utf8FromCp1252(text).c_str()) == 0;
}

bool openUrl(std::string_view url, std::string* error) {
    // The check also refuses control characters, so no NUL cuts the argument short to another address.
    if (!HttpGet::isAllowedUrl(url)) {
        setError(error, "only http and https addresses are opened");
        return false;
    }
    std::string program = "xdg-open";
    std::string argument(url);
    char* argv[] = {program.data(), argument.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The browser gets no input from the game and none of its descriptors (the lock, the log, the display
    // connection), whether or not they were opened close-on-exec.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    pid_t pid = 0;
    const int result = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        setError(error, "cannot start xdg-open: " + fs::errorText(result));
        return false;
    }
    // xdg-open may wait for the browser; a thread of its own reaps it so no zombie is left and the game
    // never waits.
    std::thread([pid] {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

} // namespace plat
