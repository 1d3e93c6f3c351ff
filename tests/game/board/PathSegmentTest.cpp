// Path segments on stand-in cells: when two segments link, that linking stays a mutual relation through any
// sequence of changes, energy colours and ranks, walks, popping, and the factory's kinds.
#include "data/classes/BoardClasses.h"
#include "engine/Random.h"
#include "game/board/CBasePath.h"
#include "game/board/PathEndpointImage.h"
#include "game/board/PathKinds.h"
#include "game/board/PathWalk.h"
#include "tests/game/board/PathFixture.h"
#include "tests/support/game/FakeUnlockProcessor.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

using gametest::PathFixture;

// Every test starts from PathFixture's data and theme, and each case calls makeGrid, which clears
// the hosts, so segments from an earlier case never carry over.
class PathSegmentTest : public PathFixture {};

TEST_F(PathSegmentTest, TheFactoryMakesTheKindItsTypeNames) {
    // The Ref array holds these segments itself, because none of them is carried by a host.
    const engine::Ref<ICellPathSegment> made[] = {instantiate<ICellPathSegment, PathClass>("normal", nullptr),
                                                  instantiate<ICellPathSegment, PathClass>("energizer", nullptr),
                                                  instantiate<ICellPathSegment, PathClass>("combo", nullptr)};
    EXPECT_NE(dynamic_cast<CNormalPath*>(made[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<CEnergizingPath*>(made[1].get()), nullptr);
    EXPECT_NE(dynamic_cast<CComboPath*>(made[2].get()), nullptr);
    // The type string must match exactly: "Normal", differing only in case from the type of the
    // 'normal' class, is expected to make no segment at all.
    engine::Ref<PathClass> capital(new PathClass());
    capital->type = "Normal";
    EXPECT_EQ(createPath(*capital, nullptr), nullptr);
}

// Two cells one above the other: the lower one's side 0 faces the upper one's side 3.
TEST_F(PathSegmentTest, SegmentsLinkOnlyWhenBothJoinTheSideOpenAndActive) {
    // oneWay is the lower segment's own view of the link, with no check back; mutual also needs
    // the upper segment to link back through its side 3.
    const struct {
        const char* name;
        const char* lower;
        const char* upper;
        bool upperActive;
        bool closeLower;
        bool oneWay;
        bool mutual;
    } cases[] = {
        {"both join", "03", "03", true, false, true, true},
        {"upper lacks the side", "03", "0", true, false, true, false},
        {"upper inactive", "03", "03", false, false, false, false},
        {"lower side closed", "03", "03", true, true, false, false},
        {"lower lacks the side", "3", "03", true, false, false, false},
    };
    // makeGrid(1, 2) gives (0,0) below (0,1), so lower's side 0 faces upper's side 3.
    for (const auto& c : cases) {
        makeGrid(1, 2);
        ICellPathSegment* const lower = give(0, 0, "normal", c.lower);
        ICellPathSegment* const upper = give(0, 1, "normal", c.upper, c.upperActive);
        if (c.closeLower) {
            // Only the lower segment's side 0 is closed; its shape digits are left as they were.
            lower->setSideOpen(Direction::fromIndex(0), false);
        }
        const Direction up = Direction::fromIndex(0);
        // With false only the lower segment's side is consulted, so "upper lacks the side" still
        // counts one way but not mutually.
        EXPECT_EQ(lower->getLinkedSegment(up, false) == upper, c.oneWay) << c.name;
        EXPECT_EQ(lower->getLinkedSegment(up, true) == upper, c.mutual) << c.name;
        EXPECT_EQ(upper->getLinkedSegment(up.opposite(), true) == lower, c.mutual) << c.name;
        // A closed side keeps its digit and its picture.
        EXPECT_EQ(lower->getEndpoint(up) != nullptr, std::string(c.lower).find('0') != std::string::npos) << c.name;
        // Endpoint partners are checked only after one frame of every segment has run.
        updateAll();
        PathEndpointImage* const top = lower->getEndpoint(up);
        EXPECT_EQ(top && top->getPartner() && top->getPartner() == upper->getEndpoint(up.opposite()), c.mutual)
            << c.name;
    }
}

// Random changes of activity, shape and closed sides on a 4 x 4 grid: at every step the linked-segment relation
// is symmetric, and every pair of linked endpoint images faces each other across a mutual link.
TEST_F(PathSegmentTest, LinkingStaysMutualThroughRandomChanges) {
    // A fixed seed gives the same 400 changes on every run, so a failing step number can be
    // replayed.
    makeGrid(4, 4);
    engine::srand(20240611u);
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            // Every segment starts with all six sides; sides at the grid's edge have no neighbour
            // host.
            give(c, r, "normal", "012345");
        }
    }
    // Each of the six mask bits adds its digit, so mask 5 (bits 0 and 2) gives "02" and mask 0
    // gives an empty shape.
    const auto randomShape = [] {
        std::string digits;
        const int mask = engine::rand() % 64;
        for (int d = 0; d < 6; ++d) {
            if (mask & (1 << d)) {
                digits += static_cast<char>('0' + d);
            }
        }
        return digits;
    };
    for (int step = 0; step < 400; ++step) {
        // The rand calls run in a fixed order: column, row, side, then the kind of change; one
        // more call anywhere shifts every later step.
        ICellPathSegment* const s = segment(engine::rand() % 4, engine::rand() % 4);
        const Direction side = Direction::fromIndex(engine::rand() % 6);
        // Four kinds of change with equal share; the side drawn above is used only by case 2.
        switch (engine::rand() % 4) {
        case 0:
            s->setActive(!s->isActive());
            break;
        case 1:
            s->setPathId(PathId(randomShape()));
            break;
        case 2:
            s->setSideOpen(side, engine::rand() % 2 == 0);
            break;
        default:
            s->reapplyPathId();
            break;
        }
        // Checks run after a frame, and against every host, not only the one changed.
        updateAll();
        for (const auto& h : m_hosts) {
            ICellPathSegment* const a = h->segment.get();
            for (int d = 0; d < 6; ++d) {
                const Direction dir = Direction::fromIndex(d);
                // Symmetry: if a links to b on a side, b links back to a on the opposite side.
                if (ICellPathSegment* const b = a->getLinkedSegment(dir, true)) {
                    ASSERT_EQ(b->getLinkedSegment(dir.opposite(), true), a) << "step " << step;
                }
                PathEndpointImage* const image = a->getEndpoint(dir);
                PathEndpointImage* const partner = image ? image->getPartner() : nullptr;
                // A partner must point back, face the opposite direction, and belong to the
                // segment a links to mutually.
                if (partner) {
                    ASSERT_EQ(partner->getPartner(), image) << "step " << step;
                    ASSERT_EQ(partner->getDirection(), dir.opposite()) << "step " << step;
                    ASSERT_EQ(a->getLinkedSegment(dir, true), partner->getOwner()) << "step " << step;
                }
            }
        }
    }
}

// In each order the endpoint on side 3 gets its class second, and the expected tag follows that
// class's colour; the rank is 2 both ways, the higher of 1 and 2.
TEST_F(PathSegmentTest, TheLaterEnergizedEndpointGivesTheColourAndTheHigherRankWins) {
    const struct {
        const char* first;
        const char* second;
        const char* tag;
    } cases[] = {{"preview", "preview2", "blue"}, {"preview2", "preview", "red"}};
    for (const auto& c : cases) {
        makeGrid(1, 1);
        ICellPathSegment* const s = give(0, 0, "normal", "03");
        s->getEndpoint(Direction::fromIndex(0))->addImageClass(c.first);
        s->getEndpoint(Direction::fromIndex(3))->addImageClass(c.second);
        // relink is called after each change of endpoint classes, and the tag and rank are read
        // only after it.
        s->relink();
        EXPECT_EQ(host(0, 0).pathTag, c.tag);
        EXPECT_EQ(s->getEnergizeRank(), 2);
        EXPECT_TRUE(s->isEnergized());
        // With both classes removed, the tag is expected to be empty and the rank back to 0.
        s->getEndpoint(Direction::fromIndex(0))->removeImageClass(c.first);
        s->getEndpoint(Direction::fromIndex(3))->removeImageClass(c.second);
        s->relink();
        EXPECT_EQ(host(0, 0).pathTag, "");
        EXPECT_EQ(s->getEnergizeRank(), 0);
    }
}

// Returns true for every segment except the one passed as value.
bool stopAtFiltered(ICellPathSegment* segment, const ICellPathSegment::SegmentList&, void* value) {
    return segment != value;
}

// A column of four straight segments walked from the bottom.
TEST_F(PathSegmentTest, WalksReachTheStableLinkedNetwork) {
    // unstable and filtered are row indexes, -1 meaning none; entered is the expected size of the
    // walk's entered list.
    const struct {
        const char* name;
        int unstable;
        int filtered;
        size_t entered;
    } cases[] = {{"all stable", -1, -1, 4}, {"third unstable", 2, -1, 2}, {"second filtered", -1, 1, 2}};
    for (const auto& c : cases) {
        makeGrid(1, 4);
        for (int r = 0; r < 4; ++r) {
            give(0, r, "normal", "03");
        }
        if (c.unstable >= 0) {
            host(0, c.unstable).cell.stable = false;
        }
        PathWalk w;
        // A limit of 1000 keeps rank out of play, so only stability and the filter decide how far
        // the walk goes.
        w.rankLimit = 1000;
        if (c.filtered >= 0) {
            w.filters.emplace_back(&stopAtFiltered, segment(0, c.filtered));
        }
        // In every case the walk returns false and leaves currentPath empty.
        EXPECT_FALSE(segment(0, 0)->walk(w)) << c.name;
        EXPECT_EQ(w.entered.size(), c.entered) << c.name;
        EXPECT_TRUE(w.currentPath.empty()) << c.name;
    }
}

// The activation walk tells every host it reaches which segment became active.
TEST_F(PathSegmentTest, ABecomingActiveSegmentTellsTheHostsItReaches) {
    // (0,0) starts inactive with only side 0, facing (0,1); (0,2) is of the 'ranked' class, rank
    // 2.
    makeGrid(1, 3);
    give(0, 0, "normal", "0", false);
    give(0, 1, "normal", "03");
    give(0, 2, "ranked", "03");
    updateAll();
    // Reports from the setup frame are dropped so only the activation's own remain.
    for (const auto& h : m_hosts) {
        h->energizedBy.clear();
    }
    segment(0, 0)->setActive(true);
    updateAll();
    // The activated host records one entry, and so does the middle host, naming (0,0) as the
    // source with 2 as the second value.
    ASSERT_EQ(host(0, 0).energizedBy.size(), 1u);
    ASSERT_EQ(host(0, 1).energizedBy.size(), 1u);
    EXPECT_EQ(host(0, 1).energizedBy[0].first, &host(0, 0));
    EXPECT_EQ(host(0, 1).energizedBy[0].second, 2u);
    // A segment of a rank above 0 is not entered by the walk.
    EXPECT_TRUE(host(0, 2).energizedBy.empty());
}

// Under the developer's overlay a change of activity shows in the endpoints' opacity, half for an inactive segment;
// without the overlay the opacity is left as it stands.
TEST_F(PathSegmentTest, TheDebugOverlayFadesTheEndpointsOfAnInactiveSegment) {
    makeGrid(1, 1);
    auto* const made = dynamic_cast<CBasePath*>(give(0, 0, "normal", "03", false));
    ASSERT_NE(made, nullptr);
    // Opacity changes only when setActive runs under the overlay: step five turns the segment
    // active with the overlay off and the opacity stays 0.5 from step four.
    const struct {
        bool overlay;
        bool active;
        float opacity;
    } steps[] = {
        {false, true, 1.0f}, {false, false, 1.0f}, {true, true, 1.0f}, {true, false, 0.5f},
        {false, true, 0.5f}, {true, false, 0.5f},  {true, true, 1.0f},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.overlay ? "overlay, " : "no overlay, ") + (step.active ? "active" : "inactive"));
        m_engine.setDebugDraw(step.overlay);
        made->setActive(step.active);
        EXPECT_EQ(made->getEndpointContainer()->getOpacity(), step.opacity);
    }
    // The overlay is switched off again before the fixture is torn down.
    m_engine.setDebugDraw(false);
}

// The middle cell of three, owned by a processor that owns the lower neighbour only.
TEST_F(PathSegmentTest, PoppingRemovesOrClosesTheSidesThatLeadOutOfTheNetwork) {
    // Expected: popping unused sides drops digit 0 (toward the upper cell, outside the processor)
    // and keeps 3; an indestructible cell keeps its digits and closes the side instead; popping
    // all drops every digit or closes both sides.
    const struct {
        bool indestructible;
        bool all;
        const char* digits;
        bool upperClosed;
        bool lowerClosed;
    } cases[] = {{false, false, "3", false, false},
                 {true, false, "03", true, false},
                 {false, true, "", false, false},
                 {true, true, "03", true, true}};
    for (const auto& c : cases) {
        makeGrid(1, 3);
        give(0, 0, "normal", "03");
        ICellPathSegment* const middle = give(0, 1, "normal", "03");
        give(0, 2, "normal", "03");
        // The processor owns the lower and middle hosts; the upper host has no owner.
        testsupport::FakeUnlockProcessor processor;
        host(0, 0).cell.owner = &processor;
        host(0, 1).cell.owner = &processor;
        host(0, 1).cell.indestructible = c.indestructible;
        if (c.all) {
            middle->popAllEndpoints();
        } else {
            middle->popUnusedEndpoints();
        }
        EXPECT_EQ(middle->getPathId().getDigits(), c.digits);
        auto* const base = dynamic_cast<CBasePath*>(middle);
        EXPECT_EQ(base->isSideClosed(Direction::fromIndex(0)), c.upperClosed);
        EXPECT_EQ(base->isSideClosed(Direction::fromIndex(3)), c.lowerClosed);
        // In every case side 0 no longer links to the upper segment.
        EXPECT_EQ(middle->getLinkedSegment(Direction::fromIndex(0), true), nullptr);
    }
}

// Two energizers at the ends of a column and a combo junction between them:
//   (0,0) E1 "0" - (0,1) N1 "03" - (0,2) combo "03" - (0,3) N2 "03" - (0,4) E2 "3".
struct EnergyCase {
    // reachedByE1 and reachedByE2 are the rows in each energizer's energized set; comboPasses is
    // whether the combo at row 2 accepts links.
    const char* name;
    const char* e2Class;
    const char* n1Class;
    std::set<int> reachedByE1;
    std::set<int> reachedByE2;
    bool comboPasses;
};

class EnergizingTest : public PathFixture {
protected:
    // The energizers sit at rows 0 and 4; the cast gives null if those rows hold another kind.
    CEnergizingPath* energizer(int r) { return dynamic_cast<CEnergizingPath*>(segment(0, r)); }
    // The level's energy refresh over the two energizers.
    void refreshEnergy() {
        // Four phases, each run over both energizers before the next starts, and the same shared
        // set is passed to the releasing, collecting and propagating phases.
        CEnergizingPath* const both[] = {energizer(0), energizer(4)};
        std::set<ICellPathSegment*> shared;
        for (auto* e : both) {
            e->releaseEnergized(shared);
        }
        for (auto* e : both) {
            e->swapAndPropagate();
        }
        for (auto* e : both) {
            e->collectEnergized(shared);
        }
        for (auto* e : both) {
            e->propagateTo(shared);
        }
    }
    // Maps energized segments to rows by scanning the five rows of a 1 x 5 grid.
    std::set<int> rowsOf(CEnergizingPath* e) {
        std::set<int> rows;
        for (const auto& s : e->getEnergizedSet()) {
            for (int r = 0; r < 5; ++r) {
                if (segment(0, r) == s.get()) {
                    rows.insert(r);
                }
            }
        }
        return rows;
    }
    // False when the segment has no endpoint on that side.
    bool endpointHas(int r, int side, const char* cls) {
        PathEndpointImage* const image = segment(0, r)->getEndpoint(Direction::fromIndex(side));
        return image && image->hasImageClass(cls);
    }
};

TEST_F(EnergizingTest, EnergySpreadsUpToTheRanksAndThroughCompleteCombos) {
    // With a 'strong' (rank 2) upper energizer the combo is expected not to pass; with a 'ranked'
    // N1 (rank 2) the rank-1 lower energizer reaches only its own row.
    const EnergyCase cases[] = {
        {"equal ranks complete the combo", "energizer", "normal", {0, 1, 2}, {0, 1, 2, 3, 4}, true},
        {"a stronger energizer leaves the combo incomplete", "strong", "normal", {0, 1, 2}, {2, 3, 4}, false},
        {"a segment ranked above the energizer stops it", "energizer", "ranked", {0}, {2, 3, 4}, false},
    };
    for (const auto& c : cases) {
        makeGrid(1, 5);
        give(0, 0, "energizer", "0");
        give(0, 1, c.n1Class, "03");
        give(0, 2, "combo", "03");
        give(0, 3, "normal", "03");
        give(0, 4, c.e2Class, "3");
        // Twice: the second pass starts from what the first left, as every later frame does.
        for (int pass = 0; pass < 2; ++pass) {
            refreshEnergy();
            EXPECT_EQ(rowsOf(energizer(0)), c.reachedByE1) << c.name << " pass " << pass;
            EXPECT_EQ(rowsOf(energizer(4)), c.reachedByE2) << c.name << " pass " << pass;
            EXPECT_EQ(segment(0, 2)->acceptsLinks(), c.comboPasses) << c.name << " pass " << pass;
        }
        // What a pass reaches keeps the class, whichever energizer reached it.
        EXPECT_EQ(endpointHas(2, 3, "preview"), c.reachedByE1.count(2) != 0) << c.name;
        EXPECT_EQ(endpointHas(1, 0, "preview"), c.reachedByE1.count(1) != 0) << c.name;
        // Row 3 is expected to carry one of the two preview classes in every case.
        EXPECT_EQ(endpointHas(3, 0, "preview") || endpointHas(3, 0, "preview2"), true) << c.name;
        // An energizer whose class is a preview shows it on its own ends too.
        EXPECT_TRUE(endpointHas(0, 0, "preview")) << c.name;
    }
}

// The same column with two rank-1 energizers, the case where the combo is complete.
TEST_F(EnergizingTest, ACompleteComboAnnouncesItsSidesAndLosesThemWhenTheEnergyGoes) {
    makeGrid(1, 5);
    give(0, 0, "energizer", "0");
    give(0, 1, "normal", "03");
    give(0, 2, "combo", "03");
    give(0, 3, "normal", "03");
    give(0, 4, "energizer", "3");
    refreshEnergy();
    // Changes from the refresh are cleared so the last check sees only what deactivation causes.
    m_level.boardChanges.clear();
    // No sound after 0.05 s; after a further 0.06 s the combo has played its connect sound once.
    updateAll(0.05f);
    EXPECT_TRUE(host(0, 2).cell.sounds.empty());
    updateAll(0.06f);
    EXPECT_EQ(host(0, 2).cell.sounds, std::vector<std::string>{"comboconnect2"});
    // The lower energizer goes: its class leaves every segment only it reached, and the combo is open again.
    segment(0, 0)->setActive(false);
    refreshEnergy();
    EXPECT_FALSE(segment(0, 2)->acceptsLinks());
    EXPECT_FALSE(endpointHas(1, 0, "preview"));
    EXPECT_FALSE(m_level.boardChanges.empty());
}

} // namespace
