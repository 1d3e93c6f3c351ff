// The desktop's small services: message boxes, the clipboard's text and opening a web address in the
// user's browser. Texts are CP1252 on this side; the desktop gets and gives UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct SDL_Window;

namespace plat {

// A modal box with an OK button, over parent when one is given; no box is tried where none can be shown,
// because there is no display, the run is headless (SDL_VIDEODRIVER dummy or offscreen) or
// QUILLAMOOR_NO_MESSAGE_BOXES is set (nobody is there to click). The caption and text go to standard error
// either way. True when a box was shown. Call it on the main thread. While the box shows, SIGTERM, SIGINT and
// SIGHUP end the program, and the box ends with it.
bool messageBox(std::string_view caption, std::string_view text, SDL_Window* parent = nullptr);

// text with its lines broken at blanks so that none is longer than columns; a longer word (a folder's path) is
// cut after a "/" where it can be, else at the width. The line breaks of text stay.
std::string wrapBoxText(std::string_view text, std::size_t columns = 72);

// The clipboard's text with the characters CP1252 cannot show dropped; empty when it holds no text.
// Clipboard calls need a live SdlWindow (SDL's video).
std::string clipboardText();
// False when the clipboard could not be set.
bool setClipboardText(std::string_view text);

// Opens an http or https address (HttpGet::isAllowedUrl) in the user's browser through xdg-open, started
// directly with the address as its one argument: no shell ever reads it. Any other address starts nothing.
// False, with the reason in error, when the address is refused or xdg-open could not be started; whether
// the browser then finds the page is not known here.
bool openUrl(std::string_view url, std::string* error = nullptr);

} // namespace plat
