// Game statistics in keys held in memory: the five ways of combining, the stored form in thousandths with its
// round trip and its saturation, undeclared and stale names.
#include "game/progression/GameStats.h"

#include "engine/Exception.h"
#include "engine/PersistKey.h"
#include "engine/Ref.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/TestEngine.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

using engine::Ref;

// m_class declares one statistic of each of the five kinds. After a test changes m_class, calling
// stats->restore() makes the object use the new kinds.
class GameStatsTest : public testing::Test {
protected:
    GameStatsTest() {
        m_class.name = "std";
        m_class.statKinds = {{"coins", StatKind::Accumulate},
                             {"longest", StatKind::Max},
                             {"fastest", StatKind::Min},
                             {"last", StatKind::Replace},
                             {"levels", StatKind::Increment}};
    }

    // A null key gives stats with no storage key, which the combining tests use. m_key is the
    // gamestats:global child of the app key.
    Ref<GameStats> restore(engine::PersistKey* key) {
        return Ref<GameStats>(dynamic_cast<GameStats*>(GameStats::create(m_class, key)));
    }

    // The stored form is an int map of thousandths under kValueMap.
    std::map<std::string, int> stored() {
        std::map<std::string, int> values;
        m_key->readIntMap(GameStats::kValueMap, values);
        return values;
    }

    template <typename Body>
    static std::string errorOf(Body body) {
        try {
            body();
        } catch (const engine::Exception& e) {
            return e.what();
        }
        return std::string();
    }

    testsupport::TestEngine m_engine;
    testsupport::ErrorCapture m_errors;
    GameStatsClass m_class;
    // Members are initialized in declaration order, so m_app is opened before m_key's initializer
    // uses it.
    Ref<engine::PersistKey> m_app{m_engine.openAppPersistKey()};
    Ref<engine::PersistKey> m_key{m_engine.openChildPersistKey(m_app.get(), "gamestats:global")};
};

TEST_F(GameStatsTest, EachKindCombinesTheReportedValuesItsOwnWay) {
    const Ref<GameStats> stats = restore(nullptr);
    const struct {
        const char* name;
        std::vector<float> reported;
        float expected;
    } cases[] = {
        {"coins", {}, 0.0f},
        {"coins", {3.0f, 4.5f, -1.0f}, 6.5f},
        {"longest", {5.0f, 5.0f, 2.0f, 7.0f, 6.0f}, 7.0f},
        {"fastest", {}, 100000.0f},
        {"fastest", {9.0f, 9.0f, 12.0f, 4.0f, 5.0f}, 4.0f},
        {"last", {9.0f, 2.0f}, 2.0f},
        {"levels", {0.0f, -5.0f, 100.0f}, 3.0f},
    };
    // restore() puts each statistic back at its start value before a case. The cases work out as
    // follows. coins sums 3 + 4.5 - 1 = 6.5. fastest starts at 100000. levels counts the three
    // reports and ignores their values.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stats->restore();
        for (const float value : c.reported) {
            stats->addValue(c.name, value);
        }
        EXPECT_EQ(stats->getValue(c.name), c.expected);
        EXPECT_EQ(stats->getStatValue(c.name), c.expected);
    }
    // An empty name changes nothing.
    stats->addValue("", 5.0f);
    // The five declared statistics are still the only entries.
    EXPECT_EQ(stats->getStats().size(), 5u);
}

TEST_F(GameStatsTest, UndeclaredNamesAndUnknownKindsAreFatal) {
    const Ref<GameStats> stats = restore(nullptr);
    EXPECT_EQ(errorOf([&] { stats->addValue("gems", 1.0f); }), "ERROR REQUESTED INVALID GAME STAT gems");
    EXPECT_EQ(errorOf([&] { stats->getValue("gems"); }), "ERROR REQUESTED INVALID GAME STAT gems");
    // restore accepts an out-of-range StatKind; the error comes only when a value is combined.
    m_class.statKinds["odd"] = static_cast<StatKind>(9);
    stats->restore();
    EXPECT_EQ(errorOf([&] { stats->addValue("odd", 1.0f); }), "STAT COMBINER UNRECOGNIZED");
}

TEST_F(GameStatsTest, ValuesAreStoredInThousandthsCutTowardZeroAndReadBackStably) {
    const Ref<GameStats> stats = restore(m_key.get());
    // Construction stores every statistic at its start value.
    EXPECT_EQ(stored(), (std::map<std::string, int>{
                            {"coins", 0}, {"fastest", 100000000}, {"last", 0}, {"levels", 0}, {"longest", 0}}));
    // Values are cut toward zero: 1.2345 stores 1234, -2.0009 stores -2000 rather than -2001, and
    // 0.0004 stores 0.
    stats->addValue("coins", 1.2345f);
    stats->addValue("last", -2.0009f);
    stats->addValue("longest", 0.0004f);
    stats->addValue("fastest", 1234.567f);
    stats->persist();
    EXPECT_EQ(stored(), (std::map<std::string, int>{
                            {"coins", 1234}, {"fastest", 1234567}, {"last", -2000}, {"levels", 0}, {"longest", 0}}));

    const Ref<GameStats> again = restore(m_key.get());
    EXPECT_FLOAT_EQ(again->getValue("coins"), 1.234f);
    EXPECT_FLOAT_EQ(again->getValue("last"), -2.0f);
    EXPECT_EQ(again->getValue("longest"), 0.0f);
    EXPECT_FLOAT_EQ(again->getValue("fastest"), 1234.567f);
    // Read back and stored again, every value keeps its thousandths.
    const std::map<std::string, int> first = stored();
    // Restoring from m_key three more times leaves the stored map equal to first.
    for (int round = 0; round < 3; ++round) {
        restore(m_key.get());
        EXPECT_EQ(stored(), first);
    }
    // Below 8388 a float tells every thousandth apart, and each comes back as it was; above, a value settles on the
    // thousandths its float stands for after one round.
    for (const int thousandths : {1, -1, 1234, 999999, 8388608, -8388608, 16777215, 100000008, INT_MAX, INT_MIN}) {
        EXPECT_EQ(GameStats::toThousandths(GameStats::fromThousandths(thousandths)),
                  GameStats::toThousandths(
                      GameStats::fromThousandths(GameStats::toThousandths(GameStats::fromThousandths(thousandths)))))
            << thousandths;
        if (thousandths >= -8388608 && thousandths <= 8388608) {
            EXPECT_EQ(GameStats::toThousandths(GameStats::fromThousandths(thousandths)), thousandths);
        }
    }
}

TEST_F(GameStatsTest, ThousandthsSaturateAtTheEndsOfTheIntegers) {
    const struct {
        float value;
        int stored;
    } cases[] = {
        {2000000.0f, 2000000000},
        {2147484.0f, INT_MAX},
        {-2147484.0f, INT_MIN},
        {1.0e30f, INT_MAX},
        {-std::numeric_limits<float>::infinity(), INT_MIN},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {-0.0009f, 0},
        {1.2345f, 1234},
        {100000.0f, 100000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(GameStats::toThousandths(c.value), c.stored);
    }
    const Ref<GameStats> stats = restore(m_key.get());
    // 5e9 coins is persisted as INT_MAX.
    stats->addValue("coins", 5.0e9f);
    stats->persist();
    EXPECT_EQ(stored().at("coins"), INT_MAX);
}

TEST_F(GameStatsTest, StoredNamesTheClassNoLongerDeclaresAreSkippedAndDropped) {
    // retired is not a declared statistic: restoring logs it and leaves it out of both the stats
    // and the map written back. Meanwhile coins' 3000 reads back as 3.0.
    m_key->writeIntMap(GameStats::kValueMap, {{"coins", 3000}, {"retired", 7000}});
    const Ref<GameStats> stats = restore(m_key.get());
    EXPECT_FLOAT_EQ(stats->getValue("coins"), 3.0f);
    EXPECT_EQ(stats->getStats().count("retired"), 0u);
    EXPECT_NE(m_engine.log.find("Stored statistic \"retired\" skipped"), std::string::npos) << m_engine.log;
    EXPECT_EQ(stored().count("retired"), 0u);
}

} // namespace
