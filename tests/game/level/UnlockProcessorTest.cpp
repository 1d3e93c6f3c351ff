// The unlock processor and its sparkles on stand-in cells in one column: when paths join one network, where
// sparkles run, the order of their notices, the reward delays along a path, the count bonus and a whole payout
// from the first path to the tally.
#include "game/level/UnlockProcessor.h"

#include "game/level/UnlockSparkle.h"
#include "tests/game/board/PathFixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace gametest {
namespace {

using Path = ICellPathSegment::SegmentList;
constexpr float kUnlockFrame = 1.0f / 60.0f;

class UnlockProcessorTest : public PathFixture {
protected:
    UnlockProcessorTest() {
        m_class->preRewardDelay = 0.0f;
        setSparkle(100.0f, 0.0f);
    }

    // One sparkle description with a fixed start speed (also its top speed) and acceleration, starting at once.
    void setSparkle(float speed, float accel) {
        engine::Ref<UnlockProcessorClass::SparkleDesc> desc(new UnlockProcessorClass::SparkleDesc());
        desc->speed = engine::RandomRange(speed, speed);
        desc->maxSpeed = engine::RandomRange(speed, speed);
        desc->accel = engine::RandomRange(accel, accel);
        desc->delay = engine::RandomRange(0.0f, 0.0f);
        m_class->sparkles = {{desc, 1.0f}};
        m_class->sparkleTotalWeight = 1.0f;
    }

    // A column of cells "A", "B", ... with a straight segment each, `spacing` scene units apart.
    void makeColumn(int count, float spacing = 40.0f) {
        makeGrid(1, count);
        for (int r = 0; r < count; ++r) {
            give(0, r, "normal", "03");
            host(0, r).cell.name = std::string(1, static_cast<char>('A' + r));
            host(0, r).cell.advancesMeter = true;
            host(0, r).cell.replaceable = true;
            host(0, r).pathLayer->setPosition(engine::Vector2<float>(0.0f, -spacing * static_cast<float>(r)));
            host(0, r).journal = &m_journal;
        }
    }
    // The segments of the named cells, in that order.
    Path path(const std::string& names) {
        Path made;
        for (char name : names) {
            made.push_back(segment(0, name - 'A'));
        }
        return made;
    }
    std::string names(const Path& p) {
        std::string out;
        for (ICellPathSegment* s : p) {
            for (const auto& h : m_hosts) {
                if (h->segment.get() == s) {
                    out += h->cell.name;
                }
            }
        }
        return out;
    }
    engine::Ref<UnlockProcessor> make() { return engine::Ref<UnlockProcessor>(new UnlockProcessor(m_class.get())); }
    static std::string stateOf(UnlockProcessor& p) { return p.getCurrentState()->getName(); }
    std::string journal() {
        std::string out;
        for (const std::string& line : m_journal) {
            out += (out.empty() ? "" : ", ") + line;
        }
        return out;
    }

    engine::Ref<UnlockProcessorClass> m_class{new UnlockProcessorClass()};
    std::vector<std::string> m_journal;
};

// Paths are handed in at the end of a frame, after the processor's update, as the level's search does.
TEST_F(UnlockProcessorTest, PathsFormOneNetworkWithinTheGraceTimeAndSparklesStartAtTheStartEndpoint) {
    const struct {
        const char* name;
        std::vector<std::pair<float, std::string>> handed;
        size_t paths;
        float lockAt;
        std::vector<std::string> sparkles;
    } cases[] = {
        {"two paths inside the grace time", {{0.0f, "ABC"}, {0.3f, "CD"}}, 2, 0.8f, {"ABC", "CD"}},
        {"a path after the lock is ignored", {{0.0f, "ABC"}, {0.6f, "CD"}}, 1, 0.5f, {"ABC"}},
        {"a reversed twin is one path and keeps the timer", {{0.0f, "ABC"}, {0.3f, "CBA"}}, 1, 0.5f, {"ABC"}},
        {"first seen orders the ends", {{0.0f, "CBA"}}, 1, 0.5f, {"CBA"}},
        {"every path from the start endpoint", {{0.0f, "ABC"}, {0.1f, "ADE"}}, 2, 0.6f, {"ABC", "ADE"}},
        // F E C reads as C E F (C was seen first); it holds cells no start path crosses.
        {"a path off the start endpoint gets its own", {{0.0f, "ABC"}, {0.1f, "FEC"}}, 2, 0.6f, {"ABC", "CEF"}},
        {"a path the start paths cover gets none",
         {{0.0f, "ABC"}, {0.0f, "ADE"}, {0.0f, "EDB"}},
         3,
         0.5f,
         {"ABC", "ADE"}},
    };
    for (const auto& c : cases) {
        makeColumn(6);
        const engine::Ref<UnlockProcessor> processor = make();
        EXPECT_EQ(stateOf(*processor), "Init") << c.name;
        size_t next = 0;
        float lockedAt = -1.0f;
        for (int frame = 0; frame < 90; ++frame) {
            const float now = static_cast<float>(frame) * kUnlockFrame;
            if (frame > 0) {
                processor->update(kUnlockFrame);
            }
            if (lockedAt < 0.0f && stateOf(*processor) == "UnlockingNetwork") {
                lockedAt = now;
            }
            for (; next < c.handed.size() && c.handed[next].first <= now + 0.0001f; ++next) {
                Path p = path(c.handed[next].second);
                processor->addCompletedPath(p);
            }
        }
        EXPECT_EQ(processor->getPathCount(), c.paths) << c.name;
        EXPECT_NEAR(lockedAt, c.lockAt, 1.5f * kUnlockFrame) << c.name;
        std::vector<std::string> launched;
        for (const Path& p : processor->getLaunchedPaths()) {
            launched.push_back(names(p));
        }
        EXPECT_EQ(launched, c.sparkles) << c.name;
    }
}

TEST_F(UnlockProcessorTest, AbortWhileCollectingEndsThePreviewsAndFinishes) {
    makeColumn(3);
    const engine::Ref<UnlockProcessor> processor = make();
    Path p = path("ABC");
    processor->addCompletedPath(p);
    EXPECT_TRUE(processor->isCollecting());
    processor->abort(&host(0, 1).cell, segment(0, 1));
    EXPECT_EQ(stateOf(*processor), "Dead");
    EXPECT_EQ(processor->getPathCount(), 0u);
    EXPECT_TRUE(processor->update(kUnlockFrame));
    EXPECT_EQ(processor->getSparklesLaunched(), 0u);
}

// Cells 40 units apart; a sparkle at 100 units a second.
TEST_F(UnlockProcessorTest, ASparkleNotifiesEverySegmentInOrderAtItsHalfwayPointsAndCentres) {
    const char* const twoCells = "entered A, crossed A, exited A, entered B, crossed B, left A, exited B, left B";
    const char* const threeCells = "entered A, crossed A, exited A, entered B, crossed B, left A, exited B, entered C, "
                                   "crossed C, left B, exited C, left C";
    const struct {
        const char* name;
        const char* path;
        float speed;
        float spacing;
        float dt;
        int passedCell;
        const char* journal;
        float finishedBy;
    } cases[] = {
        {"two segments", "AB", 100.0f, 40.0f, kUnlockFrame, -1, twoCells, 0.4f},
        {"one long frame covers three", "ABC", 100.0f, 40.0f, 1.0f, -1, threeCells, 1.0f},
        // Past the halfway point to B the sparkle runs at once onto B and on to C's centre.
        {"a cell off the meter is passed at once", "ABC", 100.0f, 40.0f, kUnlockFrame, 1, threeCells, 0.2f},
        {"a speed of 0 runs at 1 unit a second", "AB", 0.0f, 0.5f, kUnlockFrame, -1, twoCells, 0.5f},
        {"frames under a millisecond add up", "AB", 100.0f, 1.0f, 0.0005f, -1, twoCells, 0.01f},
    };
    for (const auto& c : cases) {
        makeColumn(3, c.spacing);
        m_journal.clear();
        setSparkle(c.speed, 0.0f);
        m_class->loopCompleteGraceTime = 0.0f;
        if (c.passedCell >= 0) {
            host(0, c.passedCell).cell.advancesMeter = false;
        }
        const engine::Ref<UnlockProcessor> processor = make();
        Path p = path(c.path);
        processor->addCompletedPath(p);
        processor->update(kUnlockFrame);
        ASSERT_EQ(stateOf(*processor), "UnlockingNetwork") << c.name;
        float elapsed = 0.0f;
        while (processor->getSparkleCount() > 0 && elapsed < 5.0f) {
            processor->update(c.dt);
            elapsed += c.dt;
        }
        EXPECT_EQ(journal(), c.journal) << c.name;
        EXPECT_NEAR(elapsed, c.finishedBy, std::max(c.dt, kUnlockFrame) + 0.0001f) << c.name;
    }
}

// Two sparkles leave A together: A B C D (4 segments) and A B E (3). Each cell's delay is set once, by the first
// crossing: rmin + crossed / total x (rmax - rmin) + 0.01 with the default range 0.5 to 0.9.
TEST_F(UnlockProcessorTest, RewardDelaysRiseAlongEachPathAndACellIsScheduledOnce) {
    makeColumn(5);
    const engine::Ref<UnlockProcessor> processor = make();
    Path first = path("ABCD");
    Path second = path("ABE");
    processor->addCompletedPath(first);
    processor->addCompletedPath(second);
    for (int frame = 0; frame < 200; ++frame) {
        processor->update(kUnlockFrame);
        if (processor->getSparklesLaunched() > 0 && processor->getSparkleCount() == 0) {
            break;
        }
    }
    const std::pair<char, float> expected[] = {{'A', 0.61f}, {'B', 0.71f}, {'C', 0.81f}, {'D', 0.91f}, {'E', 0.91f}};
    for (const auto& [name, delay] : expected) {
        const std::vector<float>& delays = host(0, name - 'A').cell.rewardDelays;
        ASSERT_EQ(delays.size(), 1u) << name;
        EXPECT_NEAR(delays.front(), delay, 1e-5f) << name;
    }
    std::string order;
    for (IGameCell* cell : processor->getRewardList()) {
        order += cell->getDebugName();
    }
    EXPECT_EQ(order, "ABCDE");
}

// The bonus table by number of distinct endpoints (entry min(heads, size - 1)).
TEST_F(UnlockProcessorTest, TheCountBonusFollowsTheNumberOfEndpoints) {
    const struct {
        const char* name;
        std::vector<int> table;
        std::vector<std::string> paths;
        int points;
    } cases[] = {
        {"default table", {0, 0}, {"ABC"}, 0},
        {"heads 3 of 100: one path earns it", {0, 0, 100, 100}, {"ABC"}, 100},
        {"heads 3 of 100: three ends earn it", {0, 0, 100, 100}, {"ABC", "ABD"}, 100},
        {"a table past the heads", {0, 0, 10, 30, 70}, {"ABC", "ABD", "ABE"}, 70},
        {"three ends of a longer table", {0, 0, 10, 30, 70}, {"ABC", "ABD"}, 30},
    };
    for (const auto& c : cases) {
        makeColumn(5);
        m_class->endpointBonuses = c.table;
        const engine::Ref<UnlockProcessor> processor = make();
        for (const std::string& names : c.paths) {
            Path p = path(names);
            processor->addCompletedPath(p);
        }
        for (int frame = 0; frame < 40 && stateOf(*processor) == "CollectingPaths"; ++frame) {
            processor->update(kUnlockFrame);
        }
        EXPECT_EQ(processor->getPoints(), c.points) << c.name;
    }
}

// The whole life: collect, lock, run, hurry every scheduled cell once, wait for the rewards, fire the tally at
// the centre of the path with the points, release each cell once, report finished once.
TEST_F(UnlockProcessorTest, APayoutEndsInOneTallyWithThePointsAtTheNetworkCentre) {
    makeColumn(3);
    m_class->tallySplat = "tally";
    m_class->preRewardDelay = 0.25f;
    const engine::Ref<UnlockProcessor> processor = make();
    int finished = 0;
    struct Counter : sigslot::HasSlots {
        int* count;
        void bump() { ++*count; }
    } counter;
    counter.count = &finished;
    processor->getFinishedSignal().connect(&counter, &Counter::bump);
    Path p = path("ABC");
    processor->addCompletedPath(p);
    EXPECT_EQ(processor->addPoints(5), 5);
    int frames = 0;
    while (stateOf(*processor) != "GivingRewards" && frames < 200) {
        EXPECT_FALSE(processor->update(kUnlockFrame));
        ++frames;
    }
    ASSERT_EQ(stateOf(*processor), "GivingRewards");
    for (char name : std::string("ABC")) {
        EXPECT_EQ(host(0, name - 'A').cell.hurries, 1) << name;
    }
    EXPECT_FALSE(processor->update(kUnlockFrame));
    EXPECT_TRUE(m_manager.fired.empty());
    processor->onCellRewardDone(&host(0, 0).cell);
    processor->onCellRewardDone(&host(0, 2).cell);
    EXPECT_FALSE(processor->update(kUnlockFrame));
    processor->onCellRewardDone(&host(0, 1).cell);
    processor->onCellRewardDone(&host(0, 1).cell);
    EXPECT_TRUE(processor->update(kUnlockFrame));
    ASSERT_EQ(m_manager.fired.size(), 1u);
    EXPECT_EQ(m_manager.fired[0].names, "tally");
    EXPECT_EQ(m_manager.fired[0].value, 5);
    const engine::Vector2<float> centre = host(0, 1).segment->asObject()->getSceneCenter();
    EXPECT_NEAR(m_manager.fired[0].position.x, centre.x, 0.01f);
    EXPECT_NEAR(m_manager.fired[0].position.y, centre.y, 0.01f);
    for (char name : std::string("ABC")) {
        EXPECT_EQ(host(0, name - 'A').cell.releases, 1) << name;
    }
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(stateOf(*processor), "Dead");
    EXPECT_TRUE(processor->update(kUnlockFrame));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(processor->getLengthPopSound(), "pop");
}

} // namespace
} // namespace gametest
