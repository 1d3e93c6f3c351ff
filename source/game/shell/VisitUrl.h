// The title's "moregames" address: which addresses may open in the browser, and the opener that starts it.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Starts the browser with the argument vector (the program, then the address); true when it started.
using UrlOpener = std::function<bool(const std::vector<std::string>& argv)>;

enum class VisitUrlOutcome {
    // Too short to be an address (the default option is empty): nothing happens.
    Nothing,
    // Refused: the player is told "Bad URL".
    BadUrl,
    // Handed to the opener.
    Opened,
};

// Longer addresses are refused: no real page needs one, and the browser's command line should not carry it.
inline constexpr std::size_t kMaxVisitUrlLength = 2048;

// An http or https address (scheme in any letter case) with a host, no blank or control character, at most
// kMaxVisitUrlLength characters.
bool isVisitableUrl(const std::string& url);
// What "moregames" does with the address: shorter than seven characters nothing; not visitable "Bad URL";
// otherwise leaveFullScreen runs first and then the opener gets {"xdg-open", url}.
VisitUrlOutcome visitUrl(const std::string& url, const UrlOpener& opener, const std::function<void()>& leaveFullScreen);
// The desktop's browser start.
UrlOpener systemUrlOpener();
