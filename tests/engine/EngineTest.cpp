// The engine's own operations: the named caches, XML with file context and loose resources.
#include "engine/AbstractDocHandler.h"
#include "engine/Exception.h"
#include "engine/Font.h"
#include "engine/Reader.h"
#include "engine/Surface.h"
#include "engine/TimingRing.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// Each test gets a fresh in-memory engine, so caches and counters start empty.
class EngineTest : public testing::Test {
protected:
    testsupport::TestEngine engine;
};

TEST_F(EngineTest, ImagesAreReadOnceAndShared) {
    engine.addImage("res/tile.png", 32, 16);
    engine::Ref<engine::Surface> first = engine.getImage("res/tile.png");
    engine::Ref<engine::Surface> second = engine.getImage("res/tile.png");
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->getWidth(), 32);
    // The second request is answered from the cache, so the image is read only once.
    EXPECT_EQ(engine.imageLoads, 1);

    // A missing image is an empty surface, cached like any other.
    engine::Ref<engine::Surface> missing = engine.getImage("res/missing.png");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->getWidth(), 0);
    EXPECT_EQ(engine.getImage("res/missing.png"), missing);
    // The second request for the missing name reuses the cached empty surface, and the load count
    // rises only to 2.
    EXPECT_EQ(engine.imageLoads, 2);

    engine::Ref<engine::Surface> other(engine.createSurface(1, 1));
    // A cached image holds its name. Registering another surface under it fails and leaves the
    // cached one in place.
    EXPECT_FALSE(engine.registerSurface(other.get(), "res/tile.png"));
    EXPECT_EQ(engine.findSurface("res/tile.png"), first);
}

TEST_F(EngineTest, RegisteringATakenNameChangesNothing) {
    engine::Ref<engine::Surface> own(engine.createSurface(4, 4));
    EXPECT_TRUE(engine.registerSurface(own.get(), "made"));
    engine::Ref<engine::Surface> other(engine.createSurface(8, 8));
    EXPECT_FALSE(engine.registerSurface(other.get(), "made"));
    EXPECT_EQ(engine.findSurface("made"), own);
    EXPECT_FALSE(engine.findSurface("unknown"));
}

// The purge removes cache entries that nothing outside the cache references.
TEST_F(EngineTest, PurgeDropsOnlyWhatTheCacheAloneHolds) {
    engine.addImage("kept", 1, 1);
    engine.addImage("dropped", 1, 1);
    engine::Ref<engine::Surface> kept = engine.getImage("kept");
    engine.getImage("dropped");
    engine.surfaceCache.purgeUnused();
    EXPECT_EQ(engine.findSurface("kept"), kept);
    EXPECT_FALSE(engine.findSurface("dropped"));
    // The count of 2 is the test's own reference plus the one the cache keeps.
    EXPECT_EQ(kept->getRefCount(), 2);
}

TEST_F(EngineTest, UnreadableFontsAreNotCached) {
    // A font that cannot be read returns null and leaves the font cache empty.
    EXPECT_FALSE(engine.getFont("fonts/none.xml"));
    EXPECT_TRUE(engine.fontCache.entries().empty());

    // Loose files must be enabled before the files added with addFile can be opened.
    engine.setLooseFiles(true);
    engine.addImage("fonts/small.png", 64, 64);
    engine.addFile("fonts/small.xml", R"(<font image="fonts/small.png" height="8"><glyph char="65" b="5"/></font>)");
    engine::Ref<engine::Font> font = engine.getFont("fonts/small.xml");
    ASSERT_TRUE(font);
    EXPECT_TRUE(font->hasGlyph('A'));
    EXPECT_EQ(engine.getFont("fonts/small.xml"), font);
    // The repeated request is served from the cache, so the font file is opened once.
    EXPECT_EQ(engine.fileOpens, 1);
}

// Throws from inside the parse, as a data loader's handler would.
class ThrowingDocHandler : public engine::AbstractDocHandler {
public:
    // The flag chooses between throwing a standard exception and the engine's own exception type.
    explicit ThrowingDocHandler(bool foreign) : m_foreign(foreign) {}
    void startElement(const std::string&, const engine::Params&) override {
        if (m_foreign) {
            throw std::runtime_error("not ours");
        }
        throw engine::Exception("bad item");
    }

private:
    bool m_foreign;
};

TEST_F(EngineTest, XmlErrorsNameTheFile) {
    engine.setLooseFiles(true);
    engine.addFile("config/a.xml", "<a/>");

    engine::AbstractDocHandler quiet;
    // A missing file returns false, and a file that parses returns true.
    EXPECT_FALSE(engine.parseXmlResource("config/missing.xml", &quiet));
    EXPECT_TRUE(engine.parseXmlResource("config/a.xml", &quiet));

    ThrowingDocHandler ours(false);
    try {
        engine.parseXmlResource("config/a.xml", &ours);
        FAIL() << "no exception";
    } catch (const engine::Exception& e) {
        const std::string message = e.what();
        // An engine exception keeps its message at the front, and the file name is appended as the
        // last line.
        EXPECT_EQ(message.rfind("bad item", 0), 0u) << message;
        EXPECT_TRUE(message.ends_with("\nXML File: config/a.xml")) << message;
    }

    // Other exceptions become engine exceptions with the place and the file.
    ThrowingDocHandler foreign(true);
    try {
        engine.parseXmlFile("config/a.xml", &foreign);
        FAIL() << "no exception";
    } catch (const engine::Exception& e) {
        // A non-engine exception is rethrown as an engine exception. Its message is followed by
        // the parse location and then the file.
        EXPECT_STREQ(e.what(), "not ours\nXML Location: near line 1, column 4\nXML File: config/a.xml");
    }
}

TEST_F(EngineTest, LooseResourceNamesStayInsideTheContentRoot) {
    engine.setLooseFiles(true);
    engine.addFile("res/Menu/Title.png", "png");
    struct Case {
        const char* name;
        bool opens;
    };
    // Names differing only in slash direction or letter case open the file. Absolute paths, drive
    // paths, empty names and any name with a parent-directory segment are refused, even one that
    // would lead back inside the root.
    const Case cases[] = {
        {"res/Menu/Title.png", true},   {"res\\menu\\title.PNG", true}, {"/res/Menu/Title.png", false},
        {"../res/Menu/Title.png", false}, {"res/../res/Menu/Title.png", false}, {"C:\\res\\title.png", false},
        {"", false},
    };
    for (const Case& c : cases) {
        engine::Ref<engine::InputStream> stream(engine.openResource(c.name));
        EXPECT_EQ(static_cast<bool>(stream), c.opens) << c.name;
        // resourceExists must agree with openResource for every name.
        EXPECT_EQ(engine.resourceExists(c.name), c.opens) << c.name;
    }
    EXPECT_NE(engine.log.find("Refused resource name \"../res/Menu/Title.png\""), std::string::npos);
}

TEST_F(EngineTest, SurfaceCacheListing) {
    engine.addImage("b", 2, 3);
    engine.addImage("a", 10, 1);
    engine.getImage("b");
    engine.getImage("a")->setPixelKind(engine::kPixelAlphaBlend, 0);
    // The log is cleared so that only the dump's output is compared.
    engine.log.clear();
    engine.dumpSurfaceCache();
    // Bytes are width × height × components. The alpha-blend surface has 4 components, so 10 × 1 ×
    // 4 = 40; the other has 3, so 2 × 3 × 3 = 18. Together they make 58.
    EXPECT_EQ(engine.log, "-------------------------\nSurface Cache debugdump:\n 2 Surfaces\n"
                          "width\theight\t#comp\tbytes\tname\n-------------------------\n"
                          "  10\t   1\t4\t     40\ta\n"
                          "   2\t   3\t3\t     18\tb\n"
                          "-------------------------\nTOTAL Bytes: 58\n-------------------------\n");
}

TEST(TimingRingTest, KeepsARunningSumOverTheNewestSamples) {
    engine::TimingRing ring;
    ring.reset(3);
    // With room for three samples, the fourth push evicts 1, leaving 2, 3 and 4. Their sum is 9
    // and their mean is 3.
    for (int64_t v : {1, 2, 3, 4}) {
        ring.push(v);
    }
    EXPECT_EQ(ring.getSum(), 9);
    EXPECT_EQ(ring.getMean(), 3);
    EXPECT_EQ(ring.getSample(0), 2); // oldest
    EXPECT_EQ(ring.getSample(2), 4); // newest
}

} // namespace
