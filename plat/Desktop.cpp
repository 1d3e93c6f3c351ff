// Message boxes and the clipboard through SDL, the browser through xdg-open started with posix_spawn.
#include "plat/Desktop.h"

#include "plat/Cp1252.h"
#include "plat/FileSystem.h"
#include "plat/HttpGet.h"

#include <SDL.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace plat {

namespace {

bool isHeadlessDriver(const char* driver) {
    return driver != nullptr && (SDL_strcasecmp(driver, "dummy") == 0 || SDL_strcasecmp(driver, "offscreen") == 0);
}

// A box nobody can see would block the program for good, so headless runs and machines without a display
// never try one, nor runs whose starter says nobody is there to click (QUILLAMOOR_NO_MESSAGE_BOXES, which the
// tests set: a display under Xvfb has nobody in front of it). SDL's boxes without a parent go to X11 or Wayland
// whatever video driver is chosen.
bool canShowBox() {
    if (const char* noBoxes = std::getenv("QUILLAMOOR_NO_MESSAGE_BOXES"); noBoxes != nullptr && noBoxes[0] != '\0') {
        return false;
    }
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

// SDL shows an X11 box from a child process that it forks and waits for. That child must not outlive the program
// (a box left behind by a killed game would hold its single-instance lock and its store, and the next start would
// end at once as a second copy), so while a box shows, a forked child is killed with its parent and closes, as an
// exec would, every descriptor marked close-on-exec: the lock's and the store's among them.
std::atomic<pid_t> gBoxParent{0};

void endChildWithBoxParent() {
    const pid_t parent = gBoxParent.load();
    if (parent == 0) {
        return;
    }
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) {
        ::_exit(1);
    }
    // Descriptors are handed out lowest first; the program holds far fewer than this.
    for (int fd = 3; fd < 4096; ++fd) {
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags != -1 && (flags & FD_CLOEXEC) != 0) {
            ::close(fd);
        }
    }
}

// While a box waits for its button the main loop cannot see a termination request, so the signals that ask the
// program to end take their default action and end it, box and all.
class BoxShowing {
public:
    BoxShowing() {
        static const bool registered = ::pthread_atfork(nullptr, nullptr, endChildWithBoxParent) == 0;
        (void)registered;
        gBoxParent.store(::getpid());
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        sigemptyset(&byDefault.sa_mask);
        for (int i = 0; i < kSignals; ++i) {
            ::sigaction(kEnding[i], &byDefault, &m_previous[i]);
        }
    }
    ~BoxShowing() {
        for (int i = 0; i < kSignals; ++i) {
            ::sigaction(kEnding[i], &m_previous[i], nullptr);
        }
        gBoxParent.store(0);
    }
    BoxShowing(const BoxShowing&) = delete;
    BoxShowing& operator=(const BoxShowing&) = delete;

private:
    static constexpr int kSignals = 3;
    static constexpr int kEnding[kSignals] = {SIGTERM, SIGINT, SIGHUP};
    struct sigaction m_previous[kSignals] {};
};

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
    if (!canShowBox()) {
        return false;
    }
    // SDL's X11 box never wraps its lines, so a notice naming a long folder would run off the screen.
    const std::string wrapped = wrapBoxText(utf8Text);
    const BoxShowing showing;
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, utf8Caption.c_str(), wrapped.c_str(), parent) == 0;
}

std::string wrapBoxText(std::string_view text, std::size_t columns) {
    columns = std::max<std::size_t>(columns, 1);
    std::string out;
    std::size_t lineLength = 0;
    const auto breakLine = [&] {
        out += '\n';
        lineLength = 0;
    };
    while (!text.empty()) {
        if (text.front() == '\n') {
            breakLine();
            text.remove_prefix(1);
            continue;
        }
        const std::size_t wordEnd = std::min(text.find_first_of(" \n"), text.size());
        std::string_view word = text.substr(0, wordEnd);
        text.remove_prefix(wordEnd);
        const bool blankFollows = !text.empty() && text.front() == ' ';
        if (blankFollows) {
            text.remove_prefix(1);
        }
        if (lineLength > 0 && lineLength + 1 + word.size() > columns) {
            breakLine();
        } else if (lineLength > 0) {
            out += ' ';
            ++lineLength;
        }
        // A word longer than a line (a folder's path) is cut after a "/" where it can be, else at the width.
        while (word.size() > columns - lineLength) {
            const std::size_t room = columns - lineLength;
            std::size_t cut = word.substr(0, room).rfind('/');
            cut = (cut == std::string_view::npos || cut == 0) ? room : cut + 1;
            out += word.substr(0, cut);
            word.remove_prefix(cut);
            breakLine();
        }
        out += word;
        lineLength += word.size();
    }
    return out;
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
