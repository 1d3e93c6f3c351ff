// Persisted instances restored from a key store: key names from instance ids, the class named by the
// key or the default, and keys whose digest fails.
#include "data/AbstractClassInstance.h"
#include "data/DataAccess.h"
#include "data/InstanceFactoryRegistry.h"
#include "data/classes/ApplicationClasses.h"
#include "engine/Exception.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "tests/support/MemoryPersistKey.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// Outside any namespace: its type name is the prefix of its keys.
class PersistedThing : public engine::Object, public VelmarisPersistedClassInstance<VelmarisAppClass> {
public:
    PersistedThing(VelmarisAppClass* dataClass, engine::PersistKey* key)
        : VelmarisPersistedClassInstance(dataClass, key) {}
};

namespace {

using testsupport::MemoryPersistKey;

class PersistedInstanceTest : public testing::Test {
protected:
    PersistedInstanceTest() {
        engine.setLooseFiles(true);
        engine.addFile("config/datasets.xml", "<velmarisdata/>");
        access = DataAccess::instance();
        for (const char* name : {"std", "deluxe"}) {
            auto* const record = new VelmarisAppClass();
            record->name = name;
            classes->addItem(std::string("velmarisappclass / ") + name, record);
        }
        access->pushDataSet(classes.get(), "");
        access->setPersistRoot(DataAccess::kApplicationRoot, appKey.get());
        InstanceFactoryRegistry::instance().registerFactory(
            "velmarisappclass", [](IBaseDataClass& dataClass, engine::PersistKey* key) -> AbstractClassInstance* {
                return new PersistedThing(&dynamic_cast<VelmarisAppClass&>(dataClass), key);
            });
    }
    ~PersistedInstanceTest() override {
        InstanceFactoryRegistry::instance().registerFactory("velmarisappclass", nullptr);
        DataAccess::resetInstance();
    }

    engine::Ref<PersistedThing> restore(const std::string& id, const std::string& defaultClass = "std") {
        return engine::Ref<PersistedThing>(
            restoreInstance<PersistedThing, VelmarisAppClass>(id, defaultClass, DataAccess::kApplicationRoot));
    }
    // The stored key of that name below the application key.
    MemoryPersistKey stored(const std::string& keyName) {
        return MemoryPersistKey(engine.keyStore, "Software\\Quillamoor\\" + keyName);
    }
    static std::vector<std::string> subKeys(MemoryPersistKey key) {
        std::vector<std::string> names;
        key.listSubKeys(names);
        return names;
    }

    testsupport::TestEngine engine;
    DataAccess* access = nullptr;
    engine::Ref<DataSet> classes{new DataSet("classes", 0)};
    engine::Ref<engine::PersistKey> appKey{engine.openAppPersistKey()};
};

TEST_F(PersistedInstanceTest, ANewKeyMakesTheDefaultClassAndKeepsItsName) {
    const engine::Ref<PersistedThing> app = restore("__rootapprestore");
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->getDataClass()->name, "std");
    engine::PersistKey* const key = app->getPersistKey();
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->getName(), "persistedthing:__rootapprestore");
    EXPECT_FALSE(key->isOpen());
    // Known before anything is stored; stored with the first string write.
    EXPECT_EQ(key->getString("classname", ""), "std");
    EXPECT_EQ(stored("persistedthing:__rootapprestore").getString("classname", ""), "");
    key->setString("volume", "7");
    key->updateVerifyDigest();
    EXPECT_EQ(stored("persistedthing:__rootapprestore").getString("classname", ""), "std");
    // The stored class wins over another default.
    EXPECT_EQ(restore("__rootapprestore", "deluxe")->getDataClass()->name, "std");
}

TEST_F(PersistedInstanceTest, KeyNamesComeFromIdsAndAreNeverPaths) {
    EXPECT_EQ(restore("persistedthing:7")->getPersistKey()->getName(), "persistedthing:7");
    EXPECT_EQ(restore("7")->getPersistKey()->getName(), "persistedthing:7");
    // The prefix is compared with case.
    EXPECT_EQ(restore("PersistedThing:7")->getPersistKey()->getName(), "persistedthing:PersistedThing:7");
    // A separator in an id stays part of one key name.
    const engine::Ref<PersistedThing> odd = restore("fen\\moor%");
    odd->getPersistKey()->setString("x", "1");
    EXPECT_EQ(subKeys(stored("")), std::vector<std::string>{"persistedthing:fen%5cmoor%25"});
    // Empty ids get fresh ids, so two such restores open two keys.
    const engine::Ref<PersistedThing> first = restore("");
    const engine::Ref<PersistedThing> second = restore("");
    EXPECT_NE(first->getPersistKey()->getName(), second->getPersistKey()->getName());
    EXPECT_EQ(first->getPersistKey()->getName().rfind("persistedthing:", 0), 0u);
}

TEST_F(PersistedInstanceTest, AKeyThatFailsItsDigestIsClearedAndCounted) {
    const std::string keyName = "persistedthing:save";
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        MemoryPersistKey key = stored(keyName);
        key.setString("classname", "deluxe");
        key.setInt("coins", 500);
        key.updateVerifyDigest();
        ASSERT_EQ(restore("save")->getDataClass()->name, "deluxe");

        // Changed behind the digest's back.
        key.setInt("coins", 999999);
        engine.log.clear();
        const engine::Ref<PersistedThing> restored = restore("save");
        EXPECT_NE(engine.log.find("--------------\nHASH CHECK FAILED WHILE RESTORING \"save\"\n--------------\n"),
                  std::string::npos);
        // Made as if the key were new: its class name went with the rest.
        EXPECT_EQ(restored->getDataClass()->name, "std");
        EXPECT_EQ(key.getInt("coins", -1), -1);
        EXPECT_EQ(key.getString("__verify", "gone"), "gone");
        EXPECT_EQ(key.getInt("__hax0rz", 0), run);
    }
}

// A stored class name one byte off ("deluxf") names no class: the player's file is what is wrong, so the key is taken
// as one whose digest failed, and its object is made from the default class. Keys beside it are left alone.
TEST_F(PersistedInstanceTest, AStoredClassNameThatNamesNoClassStartsTheKeyOver) {
    MemoryPersistKey neighbour = stored("persistedthing:other");
    neighbour.setString("classname", "deluxe");
    neighbour.setInt("coins", 7);
    neighbour.updateVerifyDigest();
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        MemoryPersistKey key = stored("persistedthing:save");
        key.setString("classname", "deluxf");
        key.setInt("coins", 500);
        key.writeStringMap("visits", {{"meadowford", "3"}});
        key.updateVerifyDigest();
        engine.log.clear();

        const engine::Ref<PersistedThing> restored = restore("save");
        ASSERT_NE(restored, nullptr);
        EXPECT_EQ(restored->getDataClass()->name, "std");
        EXPECT_NE(engine.log.find("--------------\nSTORED CLASS \"velmarisappclass / deluxf\" NOT FOUND WHILE "
                                  "RESTORING \"save\"\n--------------\n"),
                  std::string::npos)
            << engine.log;
        EXPECT_EQ(key.getInt("coins", -1), -1);
        EXPECT_TRUE(subKeys(key).empty());
        EXPECT_EQ(key.getString("__verify", "gone"), "gone");
        EXPECT_EQ(key.getInt("__hax0rz", 0), run);
        // The class used is the one the key keeps from now on.
        EXPECT_EQ(restored->getPersistKey()->getString("classname", ""), "std");
    }
    EXPECT_EQ(restore("other")->getDataClass()->name, "deluxe");
    EXPECT_EQ(neighbour.getInt("coins", -1), 7);
    EXPECT_EQ(neighbour.getInt("__hax0rz", 0), 0);
}

TEST_F(PersistedInstanceTest, MissingRootsAndClassesAreFatal) {
    const auto reportOf = [](const std::string& id, const std::string& defaultClass, int root) {
        try {
            restoreInstance<PersistedThing, VelmarisAppClass>(id, defaultClass, root);
        } catch (const engine::Exception& e) {
            return e.getMessage();
        }
        return std::string();
    };
    EXPECT_EQ(reportOf("x", "std", DataAccess::kGameRoot), "NO PERSIST ROOT OF ID 503");
    EXPECT_EQ(reportOf("x", "", DataAccess::kApplicationRoot),
              "CANNOT CREATE CLASS WITH instid \"x\"! DON'T KNOW WHAT CLASS TO MAKE!");
    // A slot asked for but never filled is no root either.
    access->getPersistRootSlot(DataAccess::kUserRoot);
    EXPECT_EQ(reportOf("x", "std", DataAccess::kUserRoot), "NO PERSIST ROOT OF ID 502");

    // A default that names no class is the content's own error, on a new key as on one whose stored class is gone
    // too: nothing can be made in its place, and a stored key is left as it was found.
    const std::string notFound = "COULD NOT LOAD REQUESTED ITEM ";
    EXPECT_EQ(reportOf("fresh", "untiled", DataAccess::kApplicationRoot)
                  .rfind(notFound + "\"velmarisappclass / untiled\"", 0),
              0u);
    MemoryPersistKey key = stored("persistedthing:save");
    key.setString("classname", "deluxf");
    key.setInt("coins", 500);
    key.updateVerifyDigest();
    EXPECT_EQ(
        reportOf("save", "untiled", DataAccess::kApplicationRoot).rfind(notFound + "\"velmarisappclass / deluxf\"", 0),
        0u);
    EXPECT_EQ(key.getInt("coins", -1), 500);
    EXPECT_EQ(key.getInt("__hax0rz", 0), 0);
}

} // namespace
