// The composite building pictures in a temporary data folder: one PNG per key after a save and back again, the
// value rule, damaged, linked and oversized files, a folder that cannot be written, the older store in the key,
// the theme names, the folder's name, and truncation by chapter.
#include "game/progression/BuildingCompRegistry.h"

#include "dxdriver/EngineSurface.h"
#include "engine/PersistKey.h"
#include "engine/PersistSave.h"
#include "engine/Ref.h"
#include "game/progression/PictureFolder.h"
#include "plat/FileSystem.h"
#include "tests/game/progression/ProgressionTestSupport.h"
#include "tests/support/HeadlessRender.h"
#include "tests/support/game/FakeGameAppServices.h"
#include "tests/support/game/FakeGameMode.h"
#include "tools/Theme.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using engine::Ref;
using testsupport::solidPicture;

class BuildingCompRegistryTest : public testing::Test {
protected:
    // Opens the named child key under the application key, has the factory make a registry for it,
    // and restores it, so each call reads the key and folder afresh from what a save left.
    Ref<BuildingCompRegistry> restore(const std::string& keyName = "buildingcompregistry:bestbuildings") {
        const Ref<engine::PersistKey> key(m_engine.openChildPersistKey(m_app.get(), keyName));
        Ref<BuildingCompRegistry> registry(dynamic_cast<BuildingCompRegistry*>(m_factory->createInstance(key.get())));
        registry->restore(true);
        return registry;
    }

    // The test user's story-mode folder for the default key, with the colon written as #58# as
    // makeSafeName does.
    std::string folder() const {
        return m_engine.dataFolder / "users/Alice/story/buildingcompregistry#58#bestbuildings";
    }

    // Gathers the entry names into a set, so comparisons do not depend on the order the folder
    // lists them in.
    std::set<std::string> files() const {
        std::vector<plat::fs::FolderEntry> entries;
        plat::fs::listFolder(folder(), entries);
        std::set<std::string> names;
        for (const auto& entry : entries) {
            names.insert(entry.name);
        }
        return names;
    }

    // Gives the first pixel of a surface, or 0 for null, a surface of another type or one with no
    // width; every colour the tests use has full alpha, so 0 never matches a real picture.
    static uint32_t pixelOf(engine::Surface* surface) {
        auto* pixels = dynamic_cast<dxdriver::EngineSurface*>(surface);
        return pixels && pixels->getWidth() > 0 ? testsupport::pixelsOf(*pixels).front() : 0;
    }

    // The temporary stream writes the bytes in binary and closes when the statement ends, so the
    // file is complete before the next line reads it.
    static void writeFile(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // A PNG file's bytes, as the store writes them.
    std::string pngBytes(uint32_t pixel) {
        // The sample is written outside the registry folder, so making it leaves that folder's
        // listing unchanged.
        const std::string path = m_engine.dataFolder / "sample.png";
        testsupport::savePng(*solidPicture(6, 4, pixel), path);
        return testsupport::readFile(path);
    }

    progressiontest::PictureEngine m_engine;
    // Sets the current user, whose name is the users/ subfolder in every path below.
    progressiontest::CurrentUser m_user{"Alice"};
    testsupport::FakeGameAppServices m_services;
    Ref<engine::PersistKey> m_app{m_engine.openAppPersistKey()};
    Ref<BuildingCompRegistryFactory> m_factory{new BuildingCompRegistryFactory()};
};

// Keys are lowercased: A is stored as a.png and HB finds hb; a null picture writes no file, and
// the folder is made with mode 0700.
TEST_F(BuildingCompRegistryTest, PicturesRoundTripAsOnePngPerKey) {
    const Ref<BuildingCompRegistry> registry = restore();
    EXPECT_TRUE(registry->setComposite("A", solidPicture(8, 6, 0xff102030u).get(), "laurel", 12));
    EXPECT_TRUE(registry->setComposite("hb", solidPicture(5, 5, 0xff405060u).get(), "", 3));
    EXPECT_TRUE(registry->setComposite("c", nullptr, "none", 1));
    EXPECT_EQ(registry->getFolder(), folder() + "/");
    EXPECT_EQ(files(), (std::set<std::string>{"a.png", "hb.png"}));
    EXPECT_EQ(testsupport::modeOf(folder()), 0700);

    const Ref<BuildingCompRegistry> again = restore();
    std::string wreath;
    int value = 0;
    engine::Surface* const a = again->getComposite("a", wreath, value);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(pixelOf(a), 0xff102030u);
    EXPECT_EQ(a->getWidth(), 8);
    // The restored picture's origin is its centre: an 8 by 6 picture gives 4,3.
    EXPECT_EQ(a->getOrigin()[0], 4.0f);
    EXPECT_EQ(a->getOrigin()[1], 3.0f);
    EXPECT_EQ(wreath, "laurel");
    EXPECT_EQ(value, 12);
    EXPECT_EQ(pixelOf(again->getComposite("HB", wreath, value)), 0xff405060u);
    // A key without a picture keeps its text and value in the key store only.
    EXPECT_EQ(again->getComposite("c", wreath, value), nullptr);
    EXPECT_EQ(again->getValues().at("c"), 1);
    EXPECT_EQ(again->getWreaths().at("c"), "none");
    std::set<std::string> keys;
    // Only keys with a picture are listed, so c, which has only a text and a value, is left out of
    // the count of 2.
    EXPECT_EQ(again->listKeys(keys), 2);
    EXPECT_EQ(keys, (std::set<std::string>{"a", "hb"}));
}

// A value of 10 below the stored 12 returns false and keeps the old picture and text; an equal 12
// returns true and replaces both, which the fresh restore confirms from disk.
TEST_F(BuildingCompRegistryTest, ALowerValueChangesNothingAndAnEqualOneReplacesThePicture) {
    const Ref<BuildingCompRegistry> registry = restore();
    ASSERT_TRUE(registry->setComposite("a", solidPicture(4, 4, 0xff000001u).get(), "first", 12));
    EXPECT_FALSE(registry->setComposite("a", solidPicture(4, 4, 0xff000002u).get(), "lower", 10));
    std::string wreath;
    int value = 0;
    EXPECT_EQ(pixelOf(registry->getComposite("a", wreath, value)), 0xff000001u);
    EXPECT_EQ(wreath, "first");
    EXPECT_TRUE(registry->setComposite("a", solidPicture(4, 4, 0xff000003u).get(), "equal", 12));
    EXPECT_EQ(pixelOf(restore()->getComposite("a", wreath, value)), 0xff000003u);
    EXPECT_EQ(wreath, "equal");
}

TEST_F(BuildingCompRegistryTest, ASaveLeavesExactlyThePicturesOfItsKeys) {
    const Ref<BuildingCompRegistry> registry = restore();
    registry->setComposite("a", solidPicture(4, 4, 0xff000001u).get(), "", 1);
    registry->setComposite("b", solidPicture(4, 4, 0xff000002u).get(), "", 1);
    writeFile(folder() + "/stray.png", pngBytes(0xff00ff00u));
    writeFile(folder() + "/b.png.tmp", "left by a save that never committed");
    writeFile(folder() + "/.png.tmp", "a pending file without a key");
    // Truncating from b drops it, and the save then removes every file that is not a picture of a
    // remaining key: b.png, the stray picture and both pending files.
    registry->truncateFrom("b");
    registry->save();
    EXPECT_EQ(files(), (std::set<std::string>{"a.png"}));
}

// With no save pending, every pending file found at the start is a leftover, the one without a key too.
TEST_F(BuildingCompRegistryTest, PendingFilesLeftOverAreDiscardedAtTheStart) {
    restore()->setComposite("a", solidPicture(4, 4, 0xff000001u).get(), "", 1);
    writeFile(folder() + "/b.png.tmp", "left over");
    writeFile(folder() + "/.png.tmp", "left over without a key");
    writeFile(folder() + "/.png", "no picture key: left alone");
    // A second restore runs the start-up sweep that deletes pending .tmp files while leaving a
    // plain .png alone.
    restore();
    EXPECT_EQ(files(), (std::set<std::string>{"a.png", ".png"}));
}

// Inside a surrounding save (a chapter's end) the new picture waits beside the old one until that save has
// committed; only then is it put in place.
TEST_F(BuildingCompRegistryTest, PicturesOfASurroundingSaveArePutInPlaceOnlyOnceItCommits) {
    const Ref<BuildingCompRegistry> registry = restore();
    ASSERT_TRUE(registry->setComposite("a", solidPicture(4, 4, 0xff000001u).get(), "old", 1));
    {
        // The save and the install object are open together; the picture set inside goes to
        // a.png.tmp while a.png keeps the old one, and finish is handed the commit's result before
        // both leave scope.
        engine::PersistSave save(registry->getPersistKey());
        BuildingCompRegistry::InstallAfterCommit pictures;
        ASSERT_TRUE(registry->setComposite("a", solidPicture(4, 4, 0xff000002u).get(), "new", 2));
        EXPECT_EQ(files(), (std::set<std::string>{"a.png", "a.png.tmp"}));
        pictures.finish(save.commit());
    }
    EXPECT_EQ(files(), (std::set<std::string>{"a.png"}));
    std::string wreath;
    int value = 0;
    EXPECT_EQ(pixelOf(restore()->getComposite("a", wreath, value)), 0xff000002u);
    EXPECT_EQ(value, 2);
}

// The folder gets a half PNG, a non-picture, an empty file, a link to a picture outside the
// folder, a file one byte over the size limit and a picture whose name has a space.
TEST_F(BuildingCompRegistryTest, DamagedLinkedAndOversizedFilesAreSkipped) {
    const Ref<BuildingCompRegistry> registry = restore();
    registry->setComposite("good", solidPicture(4, 4, 0xff0000ffu).get(), "", 1);
    const std::string whole = pngBytes(0xffff0000u);
    writeFile(folder() + "/truncated.png", whole.substr(0, whole.size() / 2));
    writeFile(folder() + "/garbage.png", "not a picture at all");
    writeFile(folder() + "/empty.png", "");
    writeFile(m_engine.dataFolder / "outside.png", whole);
    ASSERT_EQ(symlink((m_engine.dataFolder / "outside.png").c_str(), (folder() + "/linked.png").c_str()), 0);
    writeFile(folder() + "/huge.png", "");
    std::filesystem::resize_file(folder() + "/huge.png", PictureFolder::kMaxFileBytes + 1);
    writeFile(folder() + "/bad name.png", whole);

    const Ref<BuildingCompRegistry> again = restore();
    std::set<std::string> keys;
    again->listKeys(keys);
    EXPECT_EQ(keys, (std::set<std::string>{"good"}));
    // Damaged files are put aside, never deleted; the link and its target are left alone.
    const std::set<std::string> left = files();
    for (const char* kept : {"truncated.png.bad", "garbage.png.bad", "empty.png.bad", "linked.png", "huge.png"}) {
        EXPECT_EQ(left.count(kept), 1u) << kept;
    }
    EXPECT_EQ(left.count("truncated.png"), 0u);
    // The link's target outside the folder is read back byte for byte unchanged.
    EXPECT_EQ(testsupport::readFile(m_engine.dataFolder / "outside.png"), whole);
    for (const char* line : {"truncated.png does not decode", "linked.png skipped: it is a link", "huge.png skipped",
                             "bad name.png skipped: its name is not a picture key"}) {
        EXPECT_NE(m_engine.log.find(line), std::string::npos) << line << "\n" << m_engine.log;
    }
}

TEST_F(BuildingCompRegistryTest, APictureThatCannotBeWrittenIsLoggedAndKeptInMemory) {
    const Ref<BuildingCompRegistry> registry = restore();
    ASSERT_TRUE(registry->setComposite("a", solidPicture(4, 4, 0xff000001u).get(), "", 1));
    // Something in the way of the temporary file, as a full disk or a damaged folder would be.
    ASSERT_TRUE(plat::fs::createFolders(folder() + "/a.png.tmp"));
    m_engine.log.clear();
    // The call still returns true: the new picture stays in memory and the failure is only logged.
    EXPECT_TRUE(registry->setComposite("a", solidPicture(4, 4, 0xff000002u).get(), "newer", 2));
    EXPECT_NE(m_engine.log.find("cannot be written, it stays in memory"), std::string::npos) << m_engine.log;
    std::string wreath;
    int value = 0;
    EXPECT_EQ(pixelOf(registry->getComposite("a", wreath, value)), 0xff000002u);
    // The older file stays whole, and the key store has the new value.
    const Ref<BuildingCompRegistry> again = restore();
    EXPECT_EQ(pixelOf(again->getComposite("a", wreath, value)), 0xff000001u);
    EXPECT_EQ(value, 2);
}

TEST_F(BuildingCompRegistryTest, AReadOnlyFolderIsLoggedNotFatal) {
    const Ref<BuildingCompRegistry> registry = restore();
    ASSERT_TRUE(registry->setComposite("a", solidPicture(4, 4, 0xff000001u).get(), "", 1));
    // With the folder set to read and execute only, writing a new picture must fail; a user who
    // can still write there makes the test meaningless, so the mode is put back and the test
    // skipped.
    ASSERT_EQ(chmod(folder().c_str(), 0500), 0);
    if (access(folder().c_str(), W_OK) == 0) {
        chmod(folder().c_str(), 0700);
        GTEST_SKIP() << "this user writes into read-only folders";
    }
    EXPECT_TRUE(registry->setComposite("b", solidPicture(4, 4, 0xff000002u).get(), "", 1));
    // The write mode is put back before the checks, so a failing expectation does not leave the
    // folder read-only.
    chmod(folder().c_str(), 0700);
    EXPECT_NE(m_engine.log.find("cannot be written, it stays in memory"), std::string::npos) << m_engine.log;
    std::string wreath;
    int value = 0;
    EXPECT_NE(registry->getComposite("b", wreath, value), nullptr);
    EXPECT_EQ(files(), (std::set<std::string>{"a.png"}));
}

TEST_F(BuildingCompRegistryTest, UnsafeKeysKeepTheirPictureInMemoryOnly) {
    const Ref<BuildingCompRegistry> registry = restore();
    // Both keys are refused for disk yet kept in memory; the ../up key writes nothing inside the
    // folder or one level up.
    EXPECT_TRUE(registry->setComposite("../up", solidPicture(4, 4, 0xff000001u).get(), "", 1));
    EXPECT_TRUE(registry->setComposite("a.b", solidPicture(4, 4, 0xff000001u).get(), "", 1));
    EXPECT_NE(m_engine.log.find("\"../up\" is not saved"), std::string::npos) << m_engine.log;
    EXPECT_TRUE(files().empty());
    EXPECT_FALSE(std::filesystem::exists(m_engine.dataFolder / "users/Alice/story/up.png"));
    // Letters in either case, digits, underscore and hyphen are allowed; empty keys, spaces, dots,
    // slashes and bytes above ASCII are not, and neither is a key of 201 characters.
    const struct {
        const char* key;
        bool safe;
    } keys[] = {{"a", true},    {"ha", true},     {"a_roof-2", true}, {"MiXed", true}, {"", false},
                {"a b", false}, {"a.png", false}, {"..", false},      {"a/b", false},  {"\xe9t\xe9", false}};
    for (const auto& k : keys) {
        EXPECT_EQ(PictureFolder::isSafeKey(k.key), k.safe) << k.key;
    }
    EXPECT_FALSE(PictureFolder::isSafeKey(std::string(201, 'a')));
}

TEST_F(BuildingCompRegistryTest, TheOlderStoreInTheKeyIsReadAndDroppedAtTheNextSave) {
    const Ref<engine::PersistKey> key(m_engine.openChildPersistKey(m_app.get(), "buildingcompregistry:bestbuildings"));
    // The older store keeps each picture's PNG bytes as a binary value in a ^comps child key;
    // broken holds two bytes that are not a picture.
    const Ref<engine::PersistKey> old(m_engine.openChildPersistKey(key.get(), "^comps"));
    const std::string bytes = pngBytes(0xff112233u);
    old->setBinary("ha", bytes.data(), static_cast<int>(bytes.size()));
    old->setBinary("broken", "xx", 2);
    const Ref<BuildingCompRegistry> registry = restore();
    std::string wreath;
    int value = 0;
    // The restore reads ha from the older store; the broken value does not become a picture, so
    // only ha.png appears after the save.
    EXPECT_EQ(pixelOf(registry->getComposite("ha", wreath, value)), 0xff112233u);
    registry->save();
    std::vector<std::string> subKeys;
    key->listSubKeys(subKeys);
    // The save drops the ^comps child key and writes the addsurfs integer as 0, where the default
    // of -1 would show it missing.
    EXPECT_EQ(std::count(subKeys.begin(), subKeys.end(), "^comps"), 0);
    EXPECT_EQ(files(), (std::set<std::string>{"ha.png"}));
    EXPECT_EQ(key->getInt("addsurfs", -1), 0);
}

TEST_F(BuildingCompRegistryTest, RegisteredPicturesAreNamedInTheCustomTheme) {
    const Ref<Theme> custom(new Theme());
    m_services.customTheme = custom.get();
    const Ref<BuildingCompRegistry> registry = restore();
    registry->setComposite("a", solidPicture(4, 4, 0xff000001u).get(), "", 1);
    // Pictures are named __buildingcomp_ plus the key in the custom theme only once registerImages
    // has run; after that, each new picture is named as soon as it is set.
    EXPECT_EQ(custom->getSurface("__buildingcomp_a", true), nullptr);
    registry->registerImages();
    EXPECT_EQ(pixelOf(custom->getSurface("__buildingcomp_a", true)), 0xff000001u);
    registry->setComposite("b", solidPicture(4, 4, 0xff000002u).get(), "", 1);
    EXPECT_EQ(pixelOf(custom->getSurface("__buildingcomp_b", true)), 0xff000002u);
    // A later restore keeps the registration and the names already given.
    registry->restore(true);
    EXPECT_EQ(pixelOf(custom->getSurface("__buildingcomp_b", true)), 0xff000002u);
    EXPECT_TRUE(registry->isRegistered());
}

TEST_F(BuildingCompRegistryTest, TheFolderIsNamedByUserModeAndKey) {
    // A colon and a byte above ASCII are each written as a #number#, while letters, digits and
    // spaces stay as they are.
    EXPECT_EQ(BuildingCompRegistry::makeSafeName("buildingcompregistry:local"), "buildingcompregistry#58#local");
    EXPECT_EQ(BuildingCompRegistry::makeSafeName("Zo\xeb 2"), "Zo#4294967275# 2");
    // While this fake mode with timedMode set exists, the folder lands under hero instead of
    // story, and the restore creates it.
    testsupport::FakeGameMode mode;
    mode.modeClass.timedMode = true;
    EXPECT_EQ(restore("buildingcompregistry:local")->getFolder(),
              m_engine.dataFolder / "users/Alice/hero/buildingcompregistry#58#local/");
    EXPECT_TRUE(std::filesystem::is_directory(m_engine.dataFolder / "users/Alice/hero/buildingcompregistry#58#local"));
}

TEST_F(BuildingCompRegistryTest, CopyingSharesThePictures) {
    const Ref<BuildingCompRegistry> best = restore();
    best->setComposite("a", solidPicture(4, 4, 0xff000001u).get(), "w", 5);
    const Ref<BuildingCompRegistry> local = restore("buildingcompregistry:local");
    local->setComposite("z", nullptr, "", 1);
    // Copying replaces the local contents with the best registry's, dropping z, and the picture
    // object is shared, not duplicated.
    local->copyFrom(*best);
    EXPECT_EQ(local->getImages().at("a").get(), best->getImages().at("a").get());
    EXPECT_EQ(local->getValues(), (std::map<std::string, int>{{"a", 5}}));
    EXPECT_EQ(local->getWreaths(), (std::map<std::string, std::string>{{"a", "w"}}));
}

TEST_F(BuildingCompRegistryTest, TruncatingRemovesTheChapterAndEverythingAfterIt) {
    // A single letter indexes from 0 for a, whatever its case; an h followed by a letter takes
    // that letter's index, so Hb is 1; any other key and an empty one get INT_MAX.
    EXPECT_EQ(BuildingCompRegistry::chapterIndex("C"), 2);
    EXPECT_EQ(BuildingCompRegistry::chapterIndex("Hb"), 1);
    EXPECT_EQ(BuildingCompRegistry::chapterIndex("ab"), INT_MAX);
    EXPECT_EQ(BuildingCompRegistry::chapterIndex(""), INT_MAX);
    const struct {
        std::vector<std::string> keys;
        const char* from;
        std::set<std::string> left;
    } cases[] = {
        {{"a", "b", "c", "d", "ha"}, "c", {"a", "b"}},
        {{"ha", "hb", "hc"}, "hb", {"ha"}},
        {{"a", "b", "finale", "zz"}, "", {"a", "b"}},
        {{"a", "b"}, "a", {}},
        {{"a", "b"}, "z", {"a", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        const Ref<BuildingCompRegistry> registry = restore();
        for (const std::string& key : c.keys) {
            registry->setComposite(key, nullptr, key, 1);
        }
        registry->truncateFrom(c.from);
        std::set<std::string> images;
        std::set<std::string> values;
        std::set<std::string> wreaths;
        for (const auto& [key, picture] : registry->getImages()) {
            images.insert(key);
        }
        for (const auto& [key, value] : registry->getValues()) {
            values.insert(key);
        }
        for (const auto& [key, text] : registry->getWreaths()) {
            wreaths.insert(key);
        }
        EXPECT_EQ(images, c.left);
        EXPECT_EQ(values, c.left);
        EXPECT_EQ(wreaths, c.left);
        // Every case shares one key and folder, so each ends by clearing all keys and saving,
        // leaving the next case an empty store.
        registry->truncateFrom("a");
        registry->save();
    }
}

} // namespace
