// ScoreAmounts: the amounts a file pays into the score, read as the game reads them, each checked to be in tens.
#include "devtools/contentlint/ScoreAmounts.h"

#include "engine/Params.h"
#include "engine/Text.h"

#include <cmath>
#include <string>
#include <vector>

namespace contentlint {

namespace {

// The unit every paid amount must be a whole multiple of.
constexpr double kScoreStep = 10.0;
constexpr const char* kNotInTens = ", not a multiple of 10: the scoreboard would rest above the score";

// Tests for an exact zero remainder. 25 leaves 5 and 12.5 leaves 2.5, so both fail, while -20
// gives -0.0 and passes.
bool inTens(double amount) {
    return std::fmod(amount, kScoreStep) == 0.0;
}

// Uses the printf-style %g form, so 12.5 shows as "12.5" and 10 as "10" rather than with trailing
// zeros.
std::string shown(double amount) {
    return engine::formatString("%g", amount);
}

// The name of the nearest element called `tag` that holds the element at the end of `path`.
std::string enclosingName(const std::vector<const XmlElement*>& path, const std::string& tag) {
    // Searches from the innermost ancestor outwards. The path never includes the element itself,
    // and the result is empty when no such ancestor exists.
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        if ((*it)->name == tag) {
            return (*it)->get("name");
        }
    }
    return std::string();
}

// The whole-number amount `key` of the element, when it is written and not in tens.
void checkPoints(const XmlElement& element, const std::string& key, const std::string& what, const RuleReport& report) {
    // Tested by presence rather than with get, since a missing amount is left for the caller to
    // judge. checkPopCoin, for example, treats a missing amount as paying 1.
    if (!element.attributes.count(key)) {
        return;
    }
    const int amount = engine::Params::readInt(key, element.get(key));
    // The integer widens exactly to double, so -30 or 0 pass and 15 fails.
    if (!inTens(amount)) {
        report(element.line, what + " pays \"" + key + "\" " + std::to_string(amount) + kNotInTens);
    }
}

void checkPopCoin(const XmlElement& action, const std::vector<const XmlElement*>& path, const RuleReport& report) {
    const std::string what = "the popcoin action of the reward \"" + enclosingName(path, "cellreward") + "\"";
    if (!action.attributes.count("points")) {
        report(action.line, what + " gives no \"points\" and so adds 1 to its path's tally" + kNotInTens);
        return;
    }
    checkPoints(action, "points", what, report);
}

void checkScoreUnit(const XmlElement& stat, const std::vector<const XmlElement*>& path, const RuleReport& report) {
    if (!stat.attributes.count("pointsperscoreunit")) {
        return;
    }
    // Read as a float, so a fraction such as 2.5 is reported and shown as "2.5".
    const float amount = engine::Params::readFloat("pointsperscoreunit", stat.get("pointsperscoreunit"));
    if (!inTens(amount)) {
        report(stat.line, "the statistic \"" + stat.get("layoutattach") + "\" of the statistics page \"" +
                              enclosingName(path, "gamestatsscreen") + "\" pays \"pointsperscoreunit\" " +
                              shown(amount) + " for each unit it counts" + kNotInTens);
    }
}

// A level's time rate: 0, or none at all where a base gives it.
void checkTimeRate(const XmlElement& level, const RuleReport& report) {
    const std::string what = "the level \"" + level.get("name") + "\"";
    const std::string why = " for each second left, counted to the fraction of a second: its time bonus is no "
                            "multiple of 10 unless the rate is 0";
    // Any written non-zero rate is reported, including one such as 10 that is itself in tens,
    // because the seconds left are counted in fractions.
    if (level.attributes.count("pointspersecond")) {
        const float rate = engine::Params::readFloat("pointspersecond", level.get("pointspersecond"));
        if (rate != 0.0f) {
            report(level.line, what + " pays \"pointspersecond\" " + shown(rate) + why);
        }
    } else if (level.get("baseclass").empty()) {
        report(level.line, what + " gives no \"pointspersecond\" nor a base to take it from, and so pays 1" + why);
    }
}

} // namespace

void checkScoreAmounts(const XmlOutline& outline, const RuleReport& report) {
    std::vector<const XmlElement*> path;
    for (const XmlElement& element : outline.elements) {
        // An element at depth d has exactly d ancestors, so entries are popped until the path is
        // that long. For example, after a depth-2 element the path holds 3 entries, and a
        // following depth-1 element pops it back to 1.
        while (!path.empty() && static_cast<int>(path.size()) > element.depth) {
            path.pop_back();
        }
        if (element.name == "scoringevent") {
            checkPoints(element, "points", "the scoring event \"" + element.get("name") + "\"", report);
        } else if (element.name == "action" && element.get("action") == "popcoin") {
            checkPopCoin(element, path, report);
        } else if (element.name == "endpointbonus") {
            checkPoints(element, "points",
                        "the endpoint bonus for " + element.get("heads") + " heads of the unlock processor \"" +
                            enclosingName(path, "unlockprocessor") + "\"",
                        report);
        } else if (element.name == "tagevent") {
            checkPoints(element, "points",
                        "the tag event of the unlock processor \"" + enclosingName(path, "unlockprocessor") + "\"",
                        report);
        } else if (element.name == "tier") {
            checkPoints(element, "bonuspoints",
                        "the tier of the path-length meter \"" + enclosingName(path, "pathlengthmeterclass") + "\"",
                        report);
        } else if (element.name == "displaystat") {
            checkScoreUnit(element, path, report);
        } else if (element.name == "gamelevel") {
            checkTimeRate(element, report);
        }
        // Pushed after the checks, so the element's own checks see only its ancestors.
        path.push_back(&element);
    }
}

} // namespace contentlint
