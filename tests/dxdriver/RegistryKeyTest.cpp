// Tests of the persisted key on a key store in a temporary folder: lazy creation, typed values, hidden names,
// lists, maps, transient strings, the "__verify" digest, delete rules, saves and threads.
#include "dxdriver/RegistryKey.h"

#include "engine/PersistSave.h"
#include "engine/Ref.h"
#include "tests/support/TestEngine.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using dxdriver::RegistryKey;
using plat::KeyStore;
using KeyRef = engine::Ref<RegistryKey>;
using Bytes = std::vector<uint8_t>;

// A small MD5 written from RFC 1321 with a loop and computed constants, to check the engine's unrolled
// rounds from a second, independent side.
std::array<uint8_t, 16> referenceMd5(const std::array<uint32_t, 4>& start, std::string message) {
    // Rotation amounts, one row per group of sixteen steps, cycled by i % 4 within the row.
    static const int shifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
    uint32_t sines[64];
    for (int i = 0; i < 64; ++i) {
        // Each step's additive constant is the integer part of |sin(i + 1)| times 2^32, computed
        // here instead of being listed.
        sines[i] = static_cast<uint32_t>(std::floor(std::fabs(std::sin(i + 1.0)) * 4294967296.0));
    }
    // The length in bits is taken before padding changes the size.
    const uint64_t bits = static_cast<uint64_t>(message.size()) * 8;
    message += '\x80';
    // Appends 0x80, then zeros until the size is 8 short of a multiple of 64. For "abc" (3 bytes)
    // that is 4 bytes after 0x80 plus 52 zeros, reaching 56.
    while (message.size() % 64 != 56) {
        message += '\0';
    }
    // The bit length is appended low byte first, completing the last 64-byte block. For "abc" that
    // is 24 followed by seven zero bytes.
    for (int i = 0; i < 8; ++i) {
        message += static_cast<char>(bits >> (8 * i));
    }
    std::array<uint32_t, 4> h = start;
    for (size_t block = 0; block < message.size(); block += 64) {
        uint32_t w[16];
        for (int i = 0; i < 16; ++i) {
            w[i] = 0;
            // j runs from 3 down to 0, so the byte at the lowest offset ends up in the word's low
            // bits: words are little-endian.
            for (int j = 3; j >= 0; --j) {
                w[i] = (w[i] << 8) | static_cast<uint8_t>(message[block + 4 * i + j]);
            }
        }
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3];
        for (int i = 0; i < 64; ++i) {
            uint32_t f;
            int g;
            // Four groups of sixteen steps, each with its own mixing function f and word order g.
            // For example, step 16 uses word (5 * 16 + 1) % 16 = 1.
            if (i < 16) {
                f = (b & c) | (~b & d);
                g = i;
            } else if (i < 32) {
                f = (d & b) | (~d & c);
                g = (5 * i + 1) % 16;
            } else if (i < 48) {
                f = b ^ c ^ d;
                g = (3 * i + 5) % 16;
            } else {
                f = c ^ (b | ~d);
                g = (7 * i) % 16;
            }
            // The sum is rotated by the step's amount and added to b, while a, b, c and d shift
            // one place. After 64 steps every register has been rewritten.
            const uint32_t rotated = std::rotl(a + f + sines[i] + w[g], shifts[i / 16][i % 4]);
            a = d;
            d = c;
            c = b;
            b += rotated;
        }
        // The block's result is added onto the running state, so each block builds on the previous
        // one.
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
    }
    std::array<uint8_t, 16> digest;
    for (int i = 0; i < 16; ++i) {
        // The digest is the four state words, each written out low byte first.
        digest[i] = static_cast<uint8_t>(h[i / 4] >> (8 * (i % 4)));
    }
    return digest;
}

// The standard start words, used only to check referenceMd5 against the published vectors below.
constexpr std::array<uint32_t, 4> kRfcWords = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};
// The program's own start words, written out here so that a change to them, which would make every stored
// digest wrong, fails this test.
constexpr std::array<uint32_t, 4> kProgramWords = {0x6c697551u, 0x6f6d616cu, 0x6944726fu, 0x74736567u};

std::string hex(const std::array<uint8_t, 16>& digest) {
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (uint8_t b : digest) {
        // Two lower-case hex digits per byte, high nibble first, matching the form of the expected
        // strings.
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// Four bytes, low byte first. This matches the Int32 encoding the tests read back, so digest
// inputs can be built from integers.
std::string le32(uint32_t value) {
    return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
            static_cast<char>(value >> 24)};
}

TEST(RegistryDigestReference, MatchesRfc1321) {
    struct Vector {
        std::string input;
        const char* expected;
    };
    for (const Vector& v :
         {Vector{"", "d41d8cd98f00b204e9800998ecf8427e"}, Vector{"abc", "900150983cd24fb0d6963f7d28e17f72"},
          Vector{"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
          Vector{"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
                 "57edf4a22be3c955ac49da2e2107b67a"}}) {
        // Checks the reference itself before the later tests use it to judge the program's
        // digests.
        EXPECT_EQ(hex(referenceMd5(kRfcWords, v.input)), v.expected) << v.input;
    }
}

class RegistryKeyTest : public testing::Test {
protected:
    RegistryKeyTest() {
        const char* base = std::getenv("TMPDIR");
        // A relative or unset TMPDIR falls back to /tmp. mkdtemp overwrites the X's in place,
        // which is why the string's own buffer is passed.
        std::string pattern = std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/regkey-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        m_folder = pattern;
        // Every test starts from an empty store in its own new folder.
        m_store = openStore();
    }
    ~RegistryKeyTest() override {
        // The store is released before the folder is removed, so its files are closed first.
        // Removal errors are ignored so the destructor never throws.
        m_store.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    std::shared_ptr<KeyStore> openStore() {
        // Opening the same path again later must see what earlier keys wrote; the persistence
        // tests rely on this.
        KeyStore::OpenResult opened = KeyStore::open(m_folder + "/registry.sqlite3");
        if (!opened.store) {
            throw std::runtime_error(opened.error);
        }
        return opened.store;
    }

    // The application's key, as the engine opens it.
    KeyRef appKey() {
        KeyRef key(new RegistryKey(m_store));
        // The EXPECT records a failure but the key is still returned, so the test goes on.
        EXPECT_TRUE(key->open(1, "Velmaris\\Quillamoor"));
        return key;
    }

    KeyRef child(RegistryKey& parent, const std::string& name) {
        // Made without a store. Tests then find the child's values in m_store, so the child writes
        // through its parent's store.
        KeyRef key(new RegistryKey());
        EXPECT_TRUE(key->openChild(&parent, name));
        return key;
    }

    // The store's key below HKEY_CURRENT_USER\Software\Velmaris\Quillamoor, or kNoKey.
    KeyStore::KeyId stored(const std::string& path = "") {
        KeyStore::KeyId key = KeyStore::kNoKey;
        // Looks up the raw store key, bypassing RegistryKey, so tests see exactly what was
        // written. The status is not checked; callers compare the result with kNoKey.
        m_store->openKey(m_store->hive(KeyStore::Hive::CurrentUser),
                         "Software\\Velmaris\\Quillamoor" + (path.empty() ? "" : "\\" + path), key);
        return key;
    }

    // A stored value's type and bytes.
    KeyStore::Value storedValue(const std::string& name, const std::string& path = "") {
        KeyStore::Value value;
        // A missing value fails with its name as the message, and the unfilled value is still
        // returned.
        EXPECT_EQ(m_store->queryValue(stored(path), name, value), KeyStore::Status::Ok) << name;
        return value;
    }

    std::string storedDigest(const std::string& path = "") {
        const KeyStore::Value value = storedValue(RegistryKey::kVerifyName, path);
        EXPECT_EQ(value.type, KeyStore::ValueType::Binary);
        std::array<uint8_t, 16> digest{};
        // Only a value of exactly 16 bytes is copied into the digest.
        if (value.data.size() == digest.size()) {
            std::memcpy(digest.data(), value.data.data(), digest.size());
        }
        return hex(digest);
    }

    static std::vector<std::string> listed(RegistryKey& key) {
        std::vector<std::string> names;
        // Lists through RegistryKey, so hidden names are left out, unlike m_store->listValues.
        EXPECT_TRUE(key.listValues(names));
        return names;
    }

    // The test engine whose log several tests search for the messages RegistryKey reports.
    testsupport::TestEngine m_engine;
    std::string m_folder;
    std::shared_ptr<KeyStore> m_store;
};

TEST_F(RegistryKeyTest, AMissingKeyReadsDefaultsAndIsCreatedAtTheFirstWrite) {
    KeyRef app = appKey();
    // Opening a key that does not exist still succeeds, but the key is not open, and every read
    // gives its default.
    EXPECT_FALSE(app->isOpen());
    EXPECT_EQ(app->getName(), "Quillamoor");
    EXPECT_EQ(app->getInt("a", 7), 7);
    EXPECT_EQ(app->getString("s", "dflt"), "dflt");
    EXPECT_EQ(app->getFloat("f", 2.5f), 2.5f);
    EXPECT_EQ(app->getBinary("b", nullptr, 0), 0);
    std::vector<std::string> items;
    EXPECT_FALSE(app->getStringVector("v", items));
    std::map<std::string, int> map;
    EXPECT_FALSE(app->readIntMap("m", map));
    EXPECT_TRUE(listed(*app).empty());
    KeyStore::KeyId software = KeyStore::kNoKey;
    // Reads must not create even the first component of the path.
    EXPECT_EQ(m_store->openKey(m_store->hive(KeyStore::Hive::CurrentUser), "Software", software),
              KeyStore::Status::NotFound)
        << "reading left a trace";

    // The first write creates the whole path and opens the key.
    EXPECT_TRUE(app->setInt("a", 1));
    EXPECT_TRUE(app->isOpen());
    EXPECT_NE(stored(), KeyStore::kNoKey);
    EXPECT_EQ(app->getInt("a", 7), 1);

    // A child of a missing parent creates the parent, as it must exist to hold the child.
    KeyRef other(new RegistryKey(m_store));
    ASSERT_TRUE(other->open(1, "Velmaris\\Other"));
    // Two levels in one name. The handle's name is the last component.
    KeyRef users = child(*other, "users\\Alice");
    EXPECT_EQ(users->getName(), "Alice");
    // Opening the child made the parent exist but not the child itself.
    EXPECT_FALSE(users->isOpen());
    EXPECT_TRUE(other->isOpen());

    // Asked to, a missing key is made without a value; one that exists stays as it is.
    EXPECT_EQ(stored("empty"), KeyStore::kNoKey);
    KeyRef empty = child(*app, "empty");
    EXPECT_TRUE(empty->createIfMissing());
    EXPECT_TRUE(empty->isOpen());
    EXPECT_NE(stored("empty"), KeyStore::kNoKey);
    EXPECT_TRUE(listed(*empty).empty());
    EXPECT_TRUE(app->createIfMissing());
    EXPECT_EQ(app->getInt("a", 7), 1);

    // Only the two roots exist; a key never opened writes nowhere.
    EXPECT_FALSE(KeyRef(new RegistryKey(m_store))->open(2, "Velmaris\\Quillamoor"));
    KeyRef unopened(new RegistryKey(m_store));
    // A key given a store but never opened reports itself open, yet its writes and createIfMissing
    // fail.
    EXPECT_TRUE(unopened->isOpen());
    EXPECT_FALSE(unopened->setInt("a", 1));
    EXPECT_FALSE(unopened->createIfMissing());
}

TEST_F(RegistryKeyTest, ValuesKeepTheirTypeAndSurviveReopeningTheStore) {
    const std::vector<std::string> strings = {"", "plain", "caf\xE9 \x80"};
    const std::vector<int> ints = {INT_MIN, -1, 0, 1, INT_MAX};
    // Edge cases for the text encoding: the smallest denormal (1e-45), FLT_MAX and FLT_MIN, 2^24 -
    // 1, negative zero and both infinities.
    const std::vector<float> floats = {0.1f,   1.0f / 3.0f, -2.5e-7f, FLT_MAX,  FLT_MIN,
                                       1e-45f, 16777215.0f, -0.0f,    INFINITY, -INFINITY};
    const Bytes binary = {0, 1, 0, 0xff, 0x80};
    {
        KeyRef app = appKey();
        for (size_t i = 0; i < strings.size(); ++i) {
            EXPECT_TRUE(app->setString("s" + std::to_string(i), strings[i]));
        }
        for (size_t i = 0; i < ints.size(); ++i) {
            EXPECT_TRUE(app->setInt("i" + std::to_string(i), ints[i]));
        }
        for (size_t i = 0; i < floats.size(); ++i) {
            EXPECT_TRUE(app->setFloat("f" + std::to_string(i), floats[i]));
        }
        EXPECT_TRUE(app->setBinary("b", binary.data(), static_cast<int>(binary.size())));
        EXPECT_TRUE(app->setBinary("empty", nullptr, 0));
        // A negative size is refused outright.
        EXPECT_FALSE(app->setBinary("negative", binary.data(), -1));
    }
    // The encodings are the registry's: text with its zero, 4 little-endian bytes, the bytes as given.
    const KeyStore::Value text = storedValue("s2");
    EXPECT_EQ(text.type, KeyStore::ValueType::String);
    EXPECT_EQ(text.data, Bytes({'c', 'a', 'f', 0xE9, ' ', 0x80, 0}));
    EXPECT_EQ(storedValue("i1").data, Bytes({0xff, 0xff, 0xff, 0xff}));
    EXPECT_EQ(storedValue("i1").type, KeyStore::ValueType::Int32);
    // Floats are stored as text with a closing zero: 0.1f becomes "0.1". The bitwise checks below
    // prove each text reads back to the same float.
    EXPECT_EQ(storedValue("f0").data, Bytes({'0', '.', '1', 0}));

    // Reopening the store makes the reads below come from the file, not from the old store object.
    m_store = openStore();
    KeyRef app = appKey();
    for (size_t i = 0; i < strings.size(); ++i) {
        EXPECT_EQ(app->getString("s" + std::to_string(i), "dflt"), strings[i]);
    }
    for (size_t i = 0; i < ints.size(); ++i) {
        EXPECT_EQ(app->getInt("i" + std::to_string(i), 42), ints[i]);
    }
    for (size_t i = 0; i < floats.size(); ++i) {
        const float read = app->getFloat("f" + std::to_string(i), 42.0f);
        // Compares bits so that -0.0 and 0.0 are told apart; == would treat them as equal.
        EXPECT_EQ(std::bit_cast<uint32_t>(read), std::bit_cast<uint32_t>(floats[i])) << floats[i] << " read " << read;
    }

    // Sizes first, then reads into buffers large enough or not.
    EXPECT_EQ(app->getBinary("b", nullptr, 0), 5);
    uint8_t buffer[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(app->getBinary("b", buffer, 0), 5);
    EXPECT_EQ(app->getBinary("b", buffer, 4), 0);
    EXPECT_EQ(buffer[0], 9) << "a refused read wrote into the buffer";
    EXPECT_EQ(app->getBinary("b", buffer, 8), 5);
    EXPECT_EQ(Bytes(buffer, buffer + 5), binary);
    EXPECT_EQ(app->getBinary("empty", buffer, 8), 0);

    // A value of another type than asked reads as the default.
    EXPECT_EQ(app->getInt("s1", 42), 42);
    EXPECT_EQ(app->getString("i1", "dflt"), "dflt");
    EXPECT_EQ(app->getBinary("s1", buffer, 8), 0);
    EXPECT_EQ(app->getFloat("i1", 4.5f), 4.5f);
    EXPECT_TRUE(app->setString("word", "abc"));
    // A String that is not a number reads as 0, not as the default. By contrast, an Int32 read by
    // getFloat gave 4.5.
    EXPECT_EQ(app->getFloat("word", 4.5f), 0.0f);

    // Text stored by another hand: no bytes at all, no closing zero, or an early one.
    const struct {
        const char* name;
        Bytes bytes;
        const char* read;
    } foreign[] = {{"none", {}, ""}, {"open", {'a', 'b'}, "ab"}, {"early", {'a', 0, 'b', 0}, "a"}};
    for (const auto& f : foreign) {
        // Raw bytes written straight into the store. Reading must cope with no bytes (""), no
        // terminator ("ab"), and text that ends at its first zero ("a").
        ASSERT_EQ(m_store->setValue(stored(), f.name, KeyStore::ValueType::String, f.bytes.data(), f.bytes.size()),
                  KeyStore::Status::Ok);
        EXPECT_EQ(app->getString(f.name, "dflt"), f.read) << f.name;
    }
}

TEST_F(RegistryKeyTest, NamesMatchInAnyLetterCase) {
    KeyRef app = appKey();
    EXPECT_TRUE(app->setInt("HighScore", 1));
    // The second write, in another case, replaces the first value and keeps the original spelling.
    EXPECT_TRUE(app->setInt("HIGHSCORE", 2));
    EXPECT_EQ(listed(*app), std::vector<std::string>{"HighScore"});
    EXPECT_TRUE(app->writeIntMap("Totals", {{"Gold", 3}}));

    KeyRef again(new RegistryKey(m_store));
    // Key paths match in any letter case, as value names do.
    ASSERT_TRUE(again->open(1, "VELMARIS\\quillamoor"));
    EXPECT_TRUE(again->isOpen());
    EXPECT_EQ(again->getInt("highscore", 0), 2);
    std::map<std::string, int> totals;
    EXPECT_TRUE(again->readIntMap("TOTALS", totals));
    EXPECT_EQ(totals, (std::map<std::string, int>{{"Gold", 3}}));
    EXPECT_TRUE(again->deleteValue("highSCORE"));
    // A delete through the second handle is seen through the first.
    EXPECT_TRUE(listed(*app).empty());
}

TEST_F(RegistryKeyTest, HiddenNamesAreNotListedAndSurviveClear) {
    KeyRef app = appKey();
    // Three characters or more that begin with "__" are hidden; one "_" hides nothing, and shorter names never are.
    for (const char* name : {"a_b", "_xy", "__verify", "_b", "ab", "__"}) {
        EXPECT_TRUE(app->setInt(name, 1));
    }
    EXPECT_TRUE(app->setInt("__hax0rz", 2));
    EXPECT_TRUE(child(*app, "level\\deep")->setInt("n", 1));
    // A sub-key and a map add child keys, which clear removes along with the listed values.
    EXPECT_TRUE(app->writeStringMap("names", {{"k", "v"}}));
    EXPECT_EQ(listed(*app), (std::vector<std::string>{"a_b", "_xy", "_b", "ab", "__"}));

    app->clear();
    std::vector<std::string> left;
    ASSERT_EQ(m_store->listValues(stored(), left), KeyStore::Status::Ok);
    // Only the hidden values remain after clear, in the order they were written.
    EXPECT_EQ(left, (std::vector<std::string>{"__verify", "__hax0rz"}));
    std::vector<std::string> subKeys;
    EXPECT_TRUE(app->listSubKeys(subKeys));
    EXPECT_TRUE(subKeys.empty());
    EXPECT_EQ(app->getInt("__hax0rz", 0), 2);
}

TEST_F(RegistryKeyTest, ListsJoinWithCommasAndSplitLowerCased) {
    KeyRef app = appKey();
    EXPECT_TRUE(app->setStringVector("v", {"", "A", "", "b"}));
    // The stored text is "A,,b": the leading empty item is gone but the inner one stays. Reading
    // drops empty items, lower-cases the rest, and appends them after what the vector already
    // held.
    EXPECT_EQ(app->getString("v", ""), "A,,b");
    std::vector<std::string> vector = {"kept"};
    EXPECT_TRUE(app->getStringVector("v", vector));
    EXPECT_EQ(vector, (std::vector<std::string>{"kept", "a", "b"}));

    EXPECT_TRUE(app->setStringSet("s", {"Beta", "alpha", "ALPHA"}));
    // Stored sorted in byte order, so upper case comes first, and all three items are kept. On
    // reading, "alpha" and "ALPHA" merge into one lower-cased item.
    EXPECT_EQ(app->getString("s", ""), "ALPHA,Beta,alpha");
    std::set<std::string> set;
    EXPECT_TRUE(app->getStringSet("s", set));
    EXPECT_EQ(set, (std::set<std::string>{"alpha", "beta"}));

    // Items are not escaped: a comma inside one splits it; only empty items give an empty, "absent" list.
    EXPECT_TRUE(app->setStringVector("c", {"x,y", "z"}));
    vector.clear();
    EXPECT_TRUE(app->getStringVector("c", vector));
    EXPECT_EQ(vector, (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_TRUE(app->setStringVector("e", {"", ""}));
    // The empty items leave nothing to read, so the set read reports the value as absent.
    EXPECT_FALSE(app->getStringSet("e", set));
}

TEST_F(RegistryKeyTest, TransientStringsWaitForTheNextStringWrite) {
    {
        KeyRef app = appKey();
        EXPECT_TRUE(app->setTransientString("classname", "OptionsScreen"));
        EXPECT_EQ(app->getString("classname", ""), "OptionsScreen");
        // A transient string is readable at once, yet creates no key.
        EXPECT_EQ(stored(), KeyStore::kNoKey) << "a transient string was written";
        EXPECT_TRUE(app->setInt("volume", 80));
        KeyStore::Value value;
        // A write of another type does not carry the transient string along.
        EXPECT_EQ(m_store->queryValue(stored(), "classname", value), KeyStore::Status::NotFound);
        EXPECT_TRUE(app->setString("other", "x"));
        // The next setString stores it too, with its closing zero.
        EXPECT_EQ(storedValue("classname").data,
                  Bytes({'O', 'p', 't', 'i', 'o', 'n', 's', 'S', 'c', 'r', 'e', 'e', 'n', 0}));
        // One never written is lost with its key object.
        EXPECT_TRUE(app->setTransientString("lost", "gone"));
    }
    KeyRef app = appKey();
    // A new handle on the same key finds no trace of the lost string.
    EXPECT_EQ(app->getString("lost", "dflt"), "dflt");
}

TEST_F(RegistryKeyTest, MapsAreMarkedSubKeysThatAWriteReplaces) {
    KeyRef app = appKey();
    EXPECT_TRUE(app->writeIntMap("scores", {{"old", 5}, {"x", 9}}));
    EXPECT_TRUE(app->writeIntMap("scores", {{"x", 1}}));
    std::vector<std::string> entries;
    // The map lives in a sub-key named with a "^" before the map name. The second write left only
    // "x", so "old" is gone.
    ASSERT_EQ(m_store->listValues(stored("^scores"), entries), KeyStore::Status::Ok);
    EXPECT_EQ(entries, std::vector<std::string>{"x"});
    EXPECT_EQ(storedValue("x", "^scores").type, KeyStore::ValueType::Int32);
    std::map<std::string, int> ints = {{"untouched", 0}};
    // Reading adds the stored entries to the given map and keeps entries that are not stored.
    EXPECT_TRUE(app->readIntMap("scores", ints));
    EXPECT_EQ(ints, (std::map<std::string, int>{{"untouched", 0}, {"x", 1}}));

    const std::map<std::string, std::string> names = {{"first", "Ann"}, {"second", "J\xF6rg"}, {"third", ""}};
    EXPECT_TRUE(app->writeStringMap("names", names));
    std::map<std::string, std::string> read;
    EXPECT_TRUE(app->readStringMap("names", read));
    EXPECT_EQ(read, names);
    // An empty map leaves no sub-key, so it reads as absent.
    EXPECT_TRUE(app->writeStringMap("names", {}));
    read.clear();
    EXPECT_FALSE(app->readStringMap("names", read));
    EXPECT_FALSE(app->readStringMap("never", read));

    // A map whose sub-key cannot be made (its name would be too long) reports the failure.
    EXPECT_FALSE(app->writeIntMap(std::string(KeyStore::kMaxKeyNameLength, 'n'), {{"x", 1}}));
    EXPECT_NE(m_engine.log.find("Not a valid key name."), std::string::npos) << m_engine.log;
}

TEST_F(RegistryKeyTest, DigestCoversTheListedValuesInOrderAndEachMap) {
    KeyRef app = appKey();
    EXPECT_TRUE(app->setString("s", "abc"));
    EXPECT_TRUE(app->setInt("n", 5));
    const uint8_t bytes[3] = {1, 2, 3};
    EXPECT_TRUE(app->setBinary("b", bytes, 3));
    EXPECT_TRUE(app->setInt("_h", 6));    // two characters: listed
    EXPECT_TRUE(app->setInt("a_b", 7));   // one "_": listed
    EXPECT_TRUE(app->setInt("__hid", 8)); // hidden
    EXPECT_TRUE(app->writeIntMap("m", {{"x", 1}}));
    EXPECT_TRUE(app->setTransientString("classname", "Game"));
    app->updateVerifyDigest();

    const std::string expected =
        le32(6) + std::string("abc\0", 4) + le32(5) + "\1\2\3" + le32(6) + le32(7) + "Game" + '\0';
    EXPECT_EQ(storedDigest(), hex(referenceMd5(kProgramWords, expected)));
    // The map's sub-key has its own digest: a count of 1, then the value 1.
    EXPECT_EQ(storedDigest("^m"), hex(referenceMd5(kProgramWords, le32(1) + le32(1))));

    // A value too large to read for the digest still counts in the number of names.
    KeyRef big = child(*app, "big");
    // One byte over the limit, so its bytes are skipped, but the count of 1 is still hashed.
    EXPECT_TRUE(big->setBinary("blob", std::string(RegistryKey::kDigestValueLimit + 1, 'x').data(),
                               static_cast<int>(RegistryKey::kDigestValueLimit + 1)));
    big->updateVerifyDigest();
    EXPECT_EQ(storedDigest("big"), hex(referenceMd5(kProgramWords, le32(1))));

    // Only hidden names: nothing to guard, nothing stored.
    KeyRef hidden = child(*app, "hidden");
    EXPECT_TRUE(hidden->setInt("__hax0rz", 1));
    hidden->updateVerifyDigest();
    // Nothing was stored under the verify name, so its size reads as 0.
    EXPECT_EQ(hidden->getBinary(RegistryKey::kVerifyName, nullptr, 0), 0);
}

TEST_F(RegistryKeyTest, AnExemptKeyKeepsItsDigestAndSoDoItsMaps) {
    KeyRef app = appKey();
    EXPECT_TRUE(app->setInt("n", 1));
    EXPECT_TRUE(app->writeIntMap("m", {{"x", 1}}));
    app->updateVerifyDigest();
    const std::string mapDigest = storedDigest("^m");

    // A verify value that starts with the exempt marker's 6 bytes, padded with zeros to 16.
    const std::string marker = std::string(RegistryKey::kExemptMarker, 6) + std::string(10, '\0');
    EXPECT_TRUE(app->setBinary(RegistryKey::kVerifyName, marker.data(), 16));
    EXPECT_TRUE(app->setInt("n", 2));
    EXPECT_TRUE(child(*app, "^m")->setInt("x", 2));
    // Once marked exempt, an update changes neither the key's value nor the map's digest, although
    // values in both changed.
    app->updateVerifyDigest();
    EXPECT_EQ(storedValue(RegistryKey::kVerifyName).data, Bytes(marker.begin(), marker.end()));
    EXPECT_EQ(storedDigest("^m"), mapDigest);
}

TEST_F(RegistryKeyTest, SubKeysAreDeletedOnlyWhenEmptyUnlessRecursive) {
    KeyRef app = appKey();
    EXPECT_TRUE(child(*app, "users\\Ann\\progress")->setInt("level", 3));

    // A non-recursive delete is refused while a sub-key exists; the refusal is logged and the
    // subtree stays.
    EXPECT_FALSE(app->deleteSubKey("users", false));
    EXPECT_NE(m_engine.log.find("Failed to delete subkey users.  The key has sub-keys.\n"), std::string::npos)
        << m_engine.log;
    EXPECT_NE(stored("users\\Ann\\progress"), KeyStore::kNoKey);
    // The empty name would be the key itself.
    EXPECT_FALSE(app->deleteSubKey("", true));
    EXPECT_NE(stored("users"), KeyStore::kNoKey);

    // The sub-key name matches in any letter case, and the recursive delete removes the whole
    // subtree.
    EXPECT_TRUE(app->deleteSubKey("USERS", true));
    EXPECT_EQ(stored("users"), KeyStore::kNoKey);
    EXPECT_TRUE(app->deleteSubKey("users", true)) << "a sub-key that does not exist is no failure";

    m_engine.log.clear();
    EXPECT_FALSE(app->deleteValue("never"));
    // A missing value fails, with exactly this log line.
    EXPECT_EQ(m_engine.log, "Failed to delete registry value never.  No such key or value.\n");

    // A key that does not exist has nothing to delete.
    KeyRef missing(new RegistryKey(m_store));
    ASSERT_TRUE(missing->open(1, "Velmaris\\Missing"));
    // On a key not yet created, both kinds of delete fail.
    EXPECT_FALSE(missing->deleteSubKey("x", true));
    EXPECT_FALSE(missing->deleteValue("x"));
}

TEST_F(RegistryKeyTest, ASaveStoresItsValuesAndDigestTogetherOrNothing) {
    struct Case {
        const char* name;
        bool innerCommits;
        bool outerCommits;
        bool stored;
    };
    const Case cases[] = {
        {"both commit", true, true, true},
        {"outer abandoned", true, false, false},
        {"inner abandoned dooms the outer", false, true, false},
    };
    // Each case uses its own sub-key name, so a key stored by one case cannot satisfy the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string("options ") + c.name;
        {
            KeyRef app = appKey();
            KeyRef options = child(*app, name);
            engine::PersistSave save(options.get());
            EXPECT_TRUE(options->setInt("volume", 80));
            {
                engine::PersistSave inner(options.get());
                EXPECT_TRUE(options->setString("language", "en"));
                EXPECT_TRUE(options->writeIntMap("keys", {{"left", 37}}));
                if (c.innerCommits) {
                    // The inner commit does not store anything by itself. If the inner save is
                    // skipped, the outer commit returns false and nothing is stored.
                    EXPECT_TRUE(inner.commit()); // hands its writes on to the outermost save
                }
            }
            options->updateVerifyDigest();
            if (c.outerCommits) {
                EXPECT_EQ(save.commit(), c.stored);
            }
        }
        // A fresh store object, so the checks see only what reached the file.
        m_store = openStore();
        const KeyStore::KeyId options = stored(name);
        if (!c.stored) {
            EXPECT_EQ(options, KeyStore::kNoKey);
            continue;
        }
        ASSERT_NE(options, KeyStore::kNoKey);
        const auto expected = RegistryKey::computeVerifyDigest(*m_store, options);
        ASSERT_TRUE(expected);
        EXPECT_EQ(storedDigest(name), hex(*expected));
        // The count is 2 (volume and language), then 80, then "en" with its zero. The map "keys"
        // is a sub-key and does not count.
        EXPECT_EQ(storedDigest(name), hex(referenceMd5(kProgramWords, le32(2) + le32(80) + std::string("en\0", 3))));
    }
}

// A key made inside a save that is not stored goes with it; the key object writes again at the next save, which
// makes the key anew under its path, and no key made meanwhile is ever written through the old handle.
TEST_F(RegistryKeyTest, AKeyMadeInASaveThatWasNotStoredIsMadeAgainAtTheNextWrite) {
    KeyRef app = appKey();
    EXPECT_TRUE(app->setInt("started", 1));
    KeyRef chapter = child(*app, "chapter");
    {
        engine::PersistSave save(chapter.get());
        EXPECT_TRUE(chapter->setInt("level", 1));
    }
    // The abandoned save took the key it created with it.
    EXPECT_EQ(stored("chapter"), KeyStore::kNoKey);
    KeyRef other = child(*app, "other");
    EXPECT_TRUE(other->setInt("kept", 5));
    {
        engine::PersistSave save(chapter.get());
        EXPECT_TRUE(chapter->setInt("level", 2));
        EXPECT_TRUE(save.commit());
    }
    ASSERT_NE(stored("chapter"), KeyStore::kNoKey);
    // The new chapter key is distinct from "other", which was created while chapter did not exist.
    EXPECT_NE(stored("chapter"), stored("other"));
    EXPECT_EQ(storedValue("level", "chapter").data, (std::vector<uint8_t>{2, 0, 0, 0}));
    KeyStore::Value value;
    EXPECT_EQ(m_store->queryValue(stored("other"), "level", value), KeyStore::Status::NotFound);
}

TEST_F(RegistryKeyTest, KeysOnTwoThreadsShareOneStore) {
    constexpr int kCount = 100;
    // Each thread writes its own subtree through its own key objects, but both use the shared
    // m_store.
    auto work = [&](const std::string& user) {
        KeyRef app = appKey();
        KeyRef key = child(*app, "users\\" + user);
        for (int i = 0; i < kCount; ++i) {
            EXPECT_TRUE(key->setInt("v" + std::to_string(i), i));
            EXPECT_TRUE(key->writeIntMap("last", {{"i", i}}));
            key->updateVerifyDigest();
        }
    };
    std::thread first(work, "Ann");
    std::thread second(work, "Bob");
    first.join();
    second.join();
    for (const char* user : {"Ann", "Bob"}) {
        KeyRef app = appKey();
        KeyRef key = child(*app, std::string("users\\") + user);
        // Only the kCount plain values are listed; the map is a sub-key.
        EXPECT_EQ(listed(*key).size(), size_t{kCount}) << user;
        EXPECT_EQ(key->getInt("v99", -1), 99) << user;
        // The stored digest equals one recomputed from the store, so the last update saw every
        // value of its key.
        EXPECT_EQ(storedDigest(std::string("users\\") + user),
                  hex(*RegistryKey::computeVerifyDigest(*m_store, stored(std::string("users\\") + user))));
    }
}

TEST_F(RegistryKeyTest, AUserNameIsDataInTheStoreNeverAPath) {
    KeyRef app = appKey();
    for (const char* user : {"../../escape", "/etc/passwd", "C:\\name", "%s%n", "Ann"}) {
        KeyRef key = child(*app, std::string("users\\") + user);
        EXPECT_TRUE(key->setString("name", user)) << user;
        EXPECT_EQ(key->getString("name", ""), user);
    }
    std::vector<std::string> files;
    // Only the store's database and its -shm and -wal files exist: user names never became file
    // names.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder)) {
        files.push_back(entry.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"registry.sqlite3", "registry.sqlite3-shm", "registry.sqlite3-wal"}));
}

TEST_F(RegistryKeyTest, TheEngineKeyUsesTheUsersStoreUnderTheDataHome) {
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old != nullptr ? old : "";
    // A default-constructed key has no store, so open must find the store under XDG_DATA_HOME.
    setenv("XDG_DATA_HOME", (m_folder + "/home").c_str(), 1);
    {
        KeyRef app(new RegistryKey());
        EXPECT_TRUE(app->open(1, "Velmaris\\Quillamoor"));
        EXPECT_TRUE(app->setInt("started", 1));
        KeyRef users(new RegistryKey());
        EXPECT_TRUE(users->openChild(app.get(), "users"));
        EXPECT_TRUE(users->setInt("count", 0));
    }
    // The variable is restored before the checks, so a failed ASSERT cannot leave it changed for
    // later tests.
    old != nullptr ? setenv("XDG_DATA_HOME", saved.c_str(), 1) : unsetenv("XDG_DATA_HOME");

    KeyStore::OpenResult opened =
        KeyStore::open(m_folder + "/home/quillamoor/registry.sqlite3", KeyStore::OpenMode::Existing);
    ASSERT_TRUE(opened.store) << opened.error;
    KeyStore::KeyId users = KeyStore::kNoKey;
    EXPECT_EQ(opened.store->openKey(opened.store->hive(KeyStore::Hive::CurrentUser),
                                    "Software\\Velmaris\\Quillamoor\\users", users),
              KeyStore::Status::Ok);
}

} // namespace
