// The high-score screen on a key store in memory: the class's defaults, equal scores newest first across
// a save and a load, a full table, counts the user edited in the store, a row the layout lacks, a missing layout,
// and the screen drawn and compared with its golden picture.
#include "tools/HighScoreScreen.h"

#include "data/InstanceFactoryRegistry.h"
#include "dxdriver/DXDrawContext.h"
#include "dxdriver/EngineSurface.h"
#include "engine/Exception.h"
#include "engine/UpdateContext.h"
#include "tests/support/FakeVelmarisApp.h"
#include "tests/support/HeadlessRender.h"
#include "tests/support/MemoryPersistKey.h"
#include "tests/tools/LayoutFixture.h"
#include "tests/tools/PixelFont.h"
#include "tools/TextItem.h"

#include <climits>
#include <gmock/gmock.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace toolstest {
namespace {

using engine::Ref;
using testsupport::MemoryKeyNode;
using testsupport::MemoryPersistKey;

using Rows = std::vector<std::pair<int, std::string>>;

// Three rows: a highlight bar under a name on the left and a score on the right.
std::string rowsLayout(int rows, bool withLastName = true) {
    std::string body = R"(<rect bounds="0,0,120,40" color="20,20,60"/>)";
    for (int r = 1; r <= rows; ++r) {
        const std::string n = std::to_string(r);
        // Row r starts at y = 4 + 12(r - 1) and its bar ends at 4 + 12r - 2, so rows 1 to 3 cover
        // 4–14, 16–26 and 28–38, with 2 pixels between bars.
        const std::string y = std::to_string(4 + 12 * (r - 1));
        body += R"(<rect name="RowHilight)" + n + R"(" bounds="2,)" + y + ",118," + std::to_string(4 + 12 * r - 2) +
                R"(" color="160,120,0"/>)";
        // Passing false leaves out only the last row's Name element, which gives a layout that has
        // no "name3".
        if (withLastName || r < rows) {
            body += R"(<text name="Name)" + n + R"(" font="pixel" x="6" y=")" + y + R"(" string="-"/>)";
        }
        body += R"(<text name="Score)" + n + R"(" font="pixel" x="114" y=")" + y +
                R"(" xAlign="right" string="-" color="0,255,255"/>)";
    }
    return body;
}

class HighScoreScreenTest : public LayoutFixture {
protected:
    HighScoreScreenTest() {
        // The font is cached under "pixel" before any screen loads the layout that names it.
        m_engine.fontCache.insert("pixel", m_font.get());
        addLayout("layouts/scores.xml", rowsLayout(3));
        m_class.layout = "layouts/scores.xml";
        m_class.maxEntries = 3;
        // The defaults hold four names, with two of them sharing 200, so a limit of 3 rows drops
        // the 100 entry.
        m_class.defaultEntries = {{300, {"ann"}}, {200, {"bob", "cy"}}, {100, {"dee"}}};
    }

    Ref<HighScoreScreen> makeScreen() {
        // Every key made here reads the shared m_store with an empty prefix, so a later screen
        // loads what an earlier one stored.
        const Ref<engine::PersistKey> key(new MemoryPersistKey(m_store, ""));
        return Ref<HighScoreScreen>(new HighScoreScreen(&m_class, key.get()));
    }

    static Rows tableOf(const HighScoreScreen& screen) {
        Rows rows;
        // Flattens the table into one row per user, in the table's own order and in each score's
        // user order.
        for (const auto& [score, users] : screen.getTable()) {
            for (const std::string& user : users) {
                rows.emplace_back(score, user);
            }
        }
        return rows;
    }

    // What the key store holds, in index order, up to the count it gives.
    Rows storedRows() {
        MemoryPersistKey key(m_store, "");
        Rows rows;
        // A count of -1 when nothing is stored makes the loop run zero times; -1 and "?" below
        // mark indices that are absent.
        const int count = key.getInt("count", -1);
        for (int i = 0; i < count; ++i) {
            const std::string index = std::to_string(i);
            rows.emplace_back(key.getInt("score:" + index, -1), key.getString("user:" + index, "?"));
        }
        return rows;
    }

    static std::string textOf(HighScoreScreen& screen, const std::string& name) {
        TextItem* const item = screen.getTextItem(name, true);
        // "(none)" keeps a missing item apart from one whose string is empty.
        return item ? item->getString() : "(none)";
    }

    static std::vector<bool> highlighted(HighScoreScreen& screen) {
        std::vector<bool> shown;
        for (int r = 1; r <= 3; ++r) {
            // The layout names the bars "RowHilight1" to "RowHilight3", and this lookup in lower
            // case is expected to find them.
            engine::Component* const bar = screen.getComponent("rowhilight" + std::to_string(r), true);
            // A bar counts as shown only when it exists and its visible flag is not suppressed.
            shown.push_back(bar && (bar->suppressedFlags & engine::kFlagVisible) == 0);
        }
        return shown;
    }

    testsupport::FakeVelmarisApp m_app;
    Ref<engine::Font> m_font = pixelFont(m_engine, pixelGlyphs("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789,-"), 64, true);
    std::shared_ptr<MemoryKeyNode> m_store = std::make_shared<MemoryKeyNode>();
    HighScoreScreenClass m_class;
};

TEST_F(HighScoreScreenTest, ANewKeyTakesTheDefaultsCutToTheRowCountAndStoresThem) {
    const Ref<HighScoreScreen> screen = makeScreen();
    const Rows expected = {{300, "ann"}, {200, "bob"}, {200, "cy"}};
    EXPECT_EQ(storedRows(), expected);
    // The call's result is ignored: asking about a score of 0 is only a way to make the trim
    // happen.
    screen->isHighScore(0); // the first trim drops what lies past the rows
    EXPECT_EQ(tableOf(*screen), expected);
    // The read defaults to 1, so the check only passes if the screen wrote "new" as 0 after it
    // stored the defaults.
    EXPECT_EQ(MemoryPersistKey(m_store, "").getInt("new", 1), 0);
    EXPECT_EQ(textOf(*screen, "name1"), "ann");
    EXPECT_EQ(textOf(*screen, "score3"), "200");
    EXPECT_EQ(highlighted(*screen), std::vector<bool>({false, false, false}));
}

TEST_F(HighScoreScreenTest, EqualScoresListTheNewestFirstAcrossASaveAndALoad) {
    {
        const Ref<HighScoreScreen> screen = makeScreen();
        // A score equal to the lowest entry qualifies, and one point below it does not.
        EXPECT_TRUE(screen->isHighScore(200));
        EXPECT_FALSE(screen->isHighScore(199));
        // Eve goes above bob among the 200s, cy falls off the end, and only row 2 is highlighted.
        screen->addScore(200, "eve");
        EXPECT_EQ(tableOf(*screen), Rows({{300, "ann"}, {200, "eve"}, {200, "bob"}}));
        EXPECT_EQ(highlighted(*screen), std::vector<bool>({false, true, false}));
        EXPECT_EQ(textOf(*screen, "name2"), "eve");
    }
    // The first screen is gone by now, so this table comes only from the store.
    const Ref<HighScoreScreen> reloaded = makeScreen();
    EXPECT_EQ(tableOf(*reloaded), Rows({{300, "ann"}, {200, "eve"}, {200, "bob"}}));
    EXPECT_EQ(storedRows(), tableOf(*reloaded));
}

TEST_F(HighScoreScreenTest, AScoreBelowAFullTableChangesNothing) {
    const Ref<HighScoreScreen> screen = makeScreen();
    // The rejected score below leaves the table unchanged, yet the store matches the table again,
    // so score:0 must have been written back as 300.
    MemoryPersistKey(m_store, "").setInt("score:0", 999); // proves the key is written again
    screen->addScore(150, "low");
    EXPECT_EQ(tableOf(*screen), Rows({{300, "ann"}, {200, "bob"}, {200, "cy"}}));
    EXPECT_EQ(storedRows(), tableOf(*screen));
    EXPECT_EQ(highlighted(*screen), std::vector<bool>({false, false, false}));
}

struct StoredCount {
    int count;
    Rows expected;
};

TEST_F(HighScoreScreenTest, TheStoredCountIsBoundedByTheRows) {
    // Counts of zero or below give an empty table, 1 gives one row, and 1000 is cut to the 3 rows.
    const StoredCount cases[] = {
        {INT_MIN, {}}, // 2^31 as the store's 32 bits
        {-5, {}},           {0, {}},
        {1, {{70, "zed"}}}, {1000, {{70, "zed"}, {40, "yan"}, {0, ""}}}, // the missing index reads as 0 and no name
    };
    for (const StoredCount& c : cases) {
        SCOPED_TRACE(c.count);
        // Each case gets a fresh store, because makeScreen reads m_store.
        m_store = std::make_shared<MemoryKeyNode>();
        MemoryPersistKey key(m_store, "");
        // Setting "new" to 0 keeps the defaults out, so only the stored rows are loaded.
        key.setInt("new", 0);
        key.setInt("count", c.count);
        key.setInt("score:0", 70);
        key.setString("user:0", "zed");
        key.setInt("score:1", 40);
        key.setString("user:1", "yan");
        const Ref<HighScoreScreen> screen = makeScreen();
        EXPECT_EQ(tableOf(*screen), c.expected);
        // A score of -1 is a high score only when the table is empty.
        EXPECT_EQ(screen->isHighScore(-1), c.expected.empty());
        // Every case, the empty ones included, stores the count back as 3.
        EXPECT_EQ(MemoryPersistKey(m_store, "").getInt("count", -1), 3);
    }
}

TEST_F(HighScoreScreenTest, StoredNamesAndRowCountsAreBounded) {
    MemoryPersistKey key(m_store, "");
    key.setInt("new", 0);
    key.setInt("count", 1);
    key.setInt("score:0", 5);
    key.setString("user:0", std::string(5000, 'n'));
    // A 5000-character name is cut to kMaxNameLength.
    EXPECT_EQ(tableOf(*makeScreen()).at(0).second.size(), HighScoreScreen::kMaxNameLength);
    // Asking for 0 or -3 rows gives 1 row, and asking for 1000 gives 100.
    for (const auto& [asked, rows] : {std::pair{0, 1}, std::pair{-3, 1}, std::pair{1000, 100}}) {
        m_class.maxEntries = asked;
        EXPECT_EQ(makeScreen()->getRowCount(), rows) << asked;
    }
}

TEST_F(HighScoreScreenTest, ARowTheLayoutLacksIsSkippedWithALogLine) {
    // The same file name is stored again, so this body without "name3" is the one the screen
    // loads.
    addLayout("layouts/scores.xml", rowsLayout(3, false));
    const Ref<HighScoreScreen> screen = makeScreen();
    EXPECT_EQ(textOf(*screen, "score3"), "200");
    // The screen still fills "score3" and logs a line for the missing name.
    EXPECT_THAT(m_engine.log, testing::HasSubstr("\"layouts/scores.xml\" has no \"name3\""));
}

TEST_F(HighScoreScreenTest, NoKeyIsFatal) {
    try {
        // A null key throws an engine::Exception while the screen is being constructed.
        const Ref<HighScoreScreen> screen(new HighScoreScreen(&m_class, nullptr));
        FAIL() << "no error";
    } catch (const engine::Exception& e) {
        EXPECT_THAT(e.what(), testing::HasSubstr("NO PERSIST FOR HIGHSCORES!"));
    }
}

// The table is a page of the journal the title and the game's end open; without its layout that page would be blank.
TEST_F(HighScoreScreenTest, AMissingLayoutIsFatalNamingTheTable) {
    // The table name set here appears in the message checked below.
    m_class.name = "untimed";
    m_class.layout = "layouts/gone.xml";
    try {
        makeScreen();
        FAIL() << "no error";
    } catch (const engine::Exception& e) {
        EXPECT_THAT(e.what(), testing::HasSubstr(R"(HIGH SCORE TABLE "untimed", KEY "layout": COULD NOT LOAD THE )"
                                                 R"(LAYOUT "layouts/gone.xml")"));
    }
}

TEST_F(HighScoreScreenTest, TheRecordMakesAScreenThroughTheRegistry) {
    // The factory has to be registered before the registry can build a "highscorescreenclass"
    // instance.
    HighScoreScreen::registerFactory();
    const Ref<engine::PersistKey> key(new MemoryPersistKey(m_store, ""));
    const Ref<AbstractClassInstance> made(
        InstanceFactoryRegistry::instance().createInstance("highscorescreenclass", "scores", m_class, key.get()));
    ASSERT_TRUE(dynamic_cast<HighScoreScreen*>(made.get()));
}

TEST_F(HighScoreScreenTest, AScreenFilledFromTheKeyMatchesTheGoldenPicture) {
    MemoryPersistKey key(m_store, "");
    key.setInt("new", 0);
    key.setInt("count", 2);
    key.setInt("score:0", 12500);
    key.setString("user:0", "Ada");
    key.setInt("score:1", 900);
    key.setString("user:1", "Bo");
    const Ref<HighScoreScreen> screen = makeScreen();
    // 900 ties with Bo, and the newer Cyd is listed above Bo in the third row.
    screen->addScore(900, "Cyd");
    engine::UpdateContext update;
    // The screen is updated once before it is drawn, as a scene would do.
    screen->update(&update);
    const Ref<dxdriver::EngineSurface> frame = testsupport::blankSurface(120, 40, engine::Color(0, 0, 0, 1));
    const Ref<dxdriver::DXDrawContext> ctx(new dxdriver::DXDrawContext(frame.get()));
    // The push and pop leave the context's state as it was before the screen drew.
    ctx->pushState();
    screen->prepareDraw(ctx.get());
    screen->draw(ctx.get());
    ctx->popState();
    const testsupport::GoldenResult result =
        testsupport::compareWithGolden(*frame, QUILLAMOOR_FIXTURES "/screens/high_scores.png", ".", "high_scores");
    EXPECT_TRUE(result.same) << result.message;
}

} // namespace
} // namespace toolstest
