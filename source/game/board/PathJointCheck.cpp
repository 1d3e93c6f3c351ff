// PathJointCheck: the arms of every pot's track and the pictures each pair of joined arms shows.
#include "game/board/PathJointCheck.h"

#include "data/classes/BoardClasses.h"
#include "engine/Component.h"
#include "game/board/Gameboard.h"
#include "game/board/ICellPathSegment.h"
#include "game/board/IGameCell.h"
#include "game/board/IPathHost.h"
#include "game/board/IPot.h"
#include "game/board/PathEndpointImage.h"
#include "tools/ThemedImage.h"

namespace {

// Follows pot, contents, game cell and path host down to the segment; any missing step gives null,
// and the caller then skips the pot.
ICellPathSegment* segmentOf(IPot* pot) {
    IPotContents* const contents = pot->getContents();
    IGameCell* const cell = contents ? contents->asGameCell() : nullptr;
    IPathHost* const host = cell ? cell->asPathHost() : nullptr;
    return host ? host->getSegment() : nullptr;
}

// Walks back from the arm to the pot holding its cell to label it by grid position, for example
// "3,5 side 2"; the place is "?" when any step of that walk is missing.
std::string armName(const PathEndpointImage& arm) {
    ICellPathSegment* const segment = arm.getOwner();
    IPathHost* const host = segment ? segment->getHost() : nullptr;
    IGameCell* const cell = host ? host->asGameCell() : nullptr;
    IPotContents* const contents = cell ? cell->asPotContents() : nullptr;
    IPot* const pot = contents ? contents->getHost() : nullptr;
    std::string place = "?";
    if (pot) {
        const engine::Vector2<int>& grid = *pot->getGridPosition();
        place = std::to_string(grid.x) + "," + std::to_string(grid.y);
    }
    return place + " side " + std::to_string(arm.getDirection().index());
}

// The last layer is the top one, so its name is quoted; an arm with no layers reads "no class".
std::string topName(const PathEndpointImage& arm) {
    return arm.getLayers().empty() ? std::string("no class") : "\"" + arm.getLayers().back()->name + "\"";
}

// What the arm draws now, in words.
std::string shown(const PathEndpointImage& arm) {
    engine::Component* const picture = arm.getShownPicture();
    if (!picture) {
        return "nothing";
    }
    const auto& layers = arm.getLayers();
    // The top layer is tried before the rest, so a match further down means the arm draws a
    // covered layer instead of its top.
    if (!layers.empty() && picture == layers.back()->picture.get()) {
        return "its own picture";
    }
    for (const auto& layer : layers) {
        if (picture == layer->picture.get()) {
            return "the picture of its lower layer \"" + layer->name + "\"";
        }
    }
    // A picture held by no layer is called a connection only when the arm itself reports showing
    // one.
    return arm.isShowingConnection() ? "a connection" : "a picture that no layer holds";
}

// The class whose connection the arm chooses with its partner: its own top class when the two top classes are
// compatible, else the first compatible pair from the top layers down; null when the two share none.
PathImageClass* chosenClass(const PathEndpointImage& arm, const PathEndpointImage& partner) {
    PathImageClass* const own = arm.getTopClass();
    PathImageClass* const other = partner.getTopClass();
    if (own && other && own->isCompatibleWith(*other)) {
        return own;
    }
    const auto& mine = arm.getLayers();
    const auto& theirs = partner.getLayers();
    // Own layers lead the outer loop, so a higher own layer wins over a lower one: with own [A, B]
    // and partner [C, D], tops last, the pairs run B-D, B-C, A-D, A-C.
    for (auto a = mine.rbegin(); a != mine.rend(); ++a) {
        for (auto b = theirs.rbegin(); b != theirs.rend(); ++b) {
            if ((*a)->imageClass->isCompatibleWith(*(*b)->imageClass)) {
                return (*a)->imageClass.get();
            }
        }
    }
    return nullptr;
}

// A null class means the arms share none, so nothing joins; otherwise a non-empty connection
// picture for either arm's side is enough.
bool hasConnection(const PathImageClass* imageClass, const PathEndpointImage& arm, const PathEndpointImage& partner) {
    if (!imageClass) {
        return false;
    }
    for (const Direction& side : {arm.getDirection(), partner.getDirection()}) {
        const auto found = imageClass->connectionImages.find(side);
        if (found != imageClass->connectionImages.end() && !found->second.empty()) {
            return true;
        }
    }
    return false;
}

// Either arm's refresh may have been the last, so the pair is joined when either arm's choice has a picture.
void checkPair(const PathEndpointImage& arm, const PathEndpointImage& partner, std::vector<std::string>& faults) {
    const bool joined = hasConnection(chosenClass(arm, partner), arm, partner) ||
                        hasConnection(chosenClass(partner, arm), partner, arm);
    const std::string armShows = shown(arm);
    const std::string partnerShows = shown(partner);
    // The verdicts compare the exact phrases that shown() returns, so rewording one there silently
    // changes these checks.
    const bool right = joined ? (armShows == "a connection" && partnerShows == "nothing") ||
                                    (armShows == "nothing" && partnerShows == "a connection")
                              : armShows == "its own picture" && partnerShows == "its own picture";
    if (!right) {
        faults.push_back(armName(arm) + " joined to " + armName(partner) + ": the arms, topped by " + topName(arm) +
                         " and " + topName(partner) + ", show " + armShows + " and " + partnerShows + ", where " +
                         (joined ? "one connection should show" : "each should show its own picture"));
    }
}

} // namespace

// Every pot whose contents host a segment is walked side by side; each arm is tested for layers,
// then for its link: open, joined one way only, or joined both ways.
std::vector<std::string> findPathJointFaults(const Gameboard& board) {
    std::vector<std::string> faults;
    for (IPot* pot : board.getPots()) {
        ICellPathSegment* const segment = segmentOf(pot);
        if (!segment) {
            continue;
        }
        for (int side = 0; side < Direction::kCount; ++side) {
            const PathEndpointImage* const arm = segment->getEndpoint(Direction::fromIndex(side));
            if (!arm) {
                continue;
            }
            // Runs whatever the arm's link, so a joined arm with no layer can also draw a pair
            // fault below.
            if (arm->getLayers().empty() && segment->isActive()) {
                faults.push_back(armName(*arm) + ": an arm of an active track with no layer shows " + shown(*arm));
            }
            const PathEndpointImage* const partner = arm->getPartner();
            if (!partner) {
                // An open arm with no layers is left to the test above, which faults it only when
                // the track is active.
                if (!arm->getLayers().empty() && shown(*arm) != "its own picture") {
                    faults.push_back(armName(*arm) + ": an open arm topped by " + topName(*arm) + " shows " +
                                     shown(*arm));
                }
            } else if (partner->getPartner() != arm) {
                // Reported from the pointing arm; no pair check runs for a one-way link.
                faults.push_back(armName(*arm) + ": joined to " + armName(*partner) + ", which is not joined back");
            } else if (side < Direction::kCount / 2) {
                // Each pair once, from the arm on sides 0 to 2.
                checkPair(*arm, *partner, faults);
            }
        }
    }
    return faults;
}
