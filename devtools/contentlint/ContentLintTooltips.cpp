// ContentLint: every tooltip the data names (a cell's, a pot's, a building part's, the coin scale's, a level's
// first gem's, a timer segment's, a meter tier's, a bonus thingy's) and every one the game asks for by name is
// defined, with the words it shows and a background set that frames them.
#include "data/classes/SceneClasses.h"
#include "devtools/contentlint/ContentLint.h"

#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace contentlint {

namespace {

// The tooltips the game's HUD asks for by name.
const char* const kAskedByTheGame[] = {"clickfrenzymetertooltip", "clickfrenzytooltip", "bonuschesttooltip",
                                       "scoremult"};

// The attributes whose value is a tooltip list: names split at commas, each with an optional "/" and corner.
bool namesTooltips(const std::string& element, const std::string& attribute) {
    return (attribute == "tooltip" && element != "tooltip") || attribute == "coinscaletooltip" ||
           attribute == "firstvorrelspawntooltip";
}

// The names of a tooltip list as the game reads them: lower case, the corner cut off, empty items dropped.
std::vector<std::string> tooltipNames(const std::string& list) {
    std::vector<std::string> names;
    for (const std::string& item : listNames(list)) {
        std::string name = item.substr(0, item.find('/'));
        if (!name.empty()) {
            names.push_back(std::move(name));
        }
    }
    return names;
}

} // namespace

void ContentLint::collectTooltipUses(const std::string& file, const XmlOutline& outline) {
    for (const XmlElement& element : outline.elements) {
        m_definesTooltips = m_definesTooltips || element.name == "tooltip";
    }
    collectNameUses(file, outline, namesTooltips, tooltipNames, m_tooltipUses);
}

void ContentLint::checkTooltips() {
    std::vector<NameUse> uses = m_tooltipUses;
    if (m_definesTooltips) {
        for (const char* name : kAskedByTheGame) {
            uses.push_back({kDataSetList, 0, name, true});
        }
    }
    std::set<std::string> checked;
    for (const NameUse& use : uses) {
        if (!checked.insert(use.name).second) {
            continue;
        }
        const VelmarisTooltipClass* const tooltip = findItem<VelmarisTooltipClass>("tooltip", use.name, false);
        const std::string what = "the tooltip \"" + use.name + "\"";
        if (!tooltip) {
            add(use.file, use.line,
                what + (use.byGame ? " is asked for by the game but" : " is named here but") +
                    " no data set defines it");
            continue;
        }
        if (tooltip->contentLayout.empty()) {
            add(use.file, use.line, what + " has no \"contentlayout\": its bubble would be empty");
        }
        if (tooltip->backgroundLayoutSet.empty()) {
            add(use.file, use.line, what + " names no \"backgroundlayoutset\" to frame it");
        } else if (!findItem<VelmarisTooltipBackgroundSetClass>("tooltipbackgroundset", tooltip->backgroundLayoutSet,
                                                                false)) {
            add(use.file, use.line,
                what + " names the background set \"" + tooltip->backgroundLayoutSet + "\", which no data set defines");
        }
    }
}

} // namespace contentlint
