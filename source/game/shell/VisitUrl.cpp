// The address check and the browser start of the title's "moregames".
#include "game/shell/VisitUrl.h"

#include "plat/Desktop.h"

#include <algorithm>
#include <cctype>

namespace {

std::string lowerAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool isBlankOrControl(char c) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes 0x00 through 0x20, 0x7f and 0xa0 all count as blank or control.
    return u <= 0x20 || u == 0x7f || u == 0xa0;
}

} // namespace

bool isVisitableUrl(const std::string& url) {
    if (url.size() > kMaxVisitUrlLength || std::any_of(url.begin(), url.end(), isBlankOrControl)) {
        return false;
    }
    const std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos) {
        return false;
    }
    const std::string scheme = lowerAscii(url.substr(0, schemeEnd));
    if (scheme != "http" && scheme != "https") {
        return false;
    }
    // The host runs to the first path, query or fragment mark; user information and a port do not count.
    const std::size_t hostStart = schemeEnd + 3;
    std::string authority = url.substr(hostStart, url.find_first_of("/?#", hostStart) - hostStart);
    if (const std::size_t at = authority.rfind('@'); at != std::string::npos) {
        authority.erase(0, at + 1);
    }
    // A colon is cut as a port only when the authority does not end in ']', so "[::1]" keeps its
    // colons.
    if (const std::size_t colon = authority.rfind(':'); colon != std::string::npos && authority.back() != ']') {
        authority.erase(colon);
    }
    return !authority.empty();
}

VisitUrlOutcome visitUrl(const std::string& url, const UrlOpener& opener,
                         const std::function<void()>& leaveFullScreen) {
    if (url.size() < 7) {
        return VisitUrlOutcome::Nothing;
    }
    if (!isVisitableUrl(url)) {
        return VisitUrlOutcome::BadUrl;
    }
    if (leaveFullScreen) {
        leaveFullScreen();
    }
    if (opener) {
        // The opener's result is not checked; the outcome is Opened either way.
        opener({"xdg-open", url});
    }
    return VisitUrlOutcome::Opened;
}

UrlOpener systemUrlOpener() {
    // argv[0] is not used. Only a vector of exactly two elements opens argv[1], and the result is
    // whether plat::openUrl succeeded.
    return [](const std::vector<std::string>& argv) { return argv.size() == 2 && plat::openUrl(argv[1]); };
}
