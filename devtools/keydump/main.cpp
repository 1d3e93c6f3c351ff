// keydump: prints a key store as a tree of keys with their values' types and contents, marks the "^" map
// keys, and says of each "__verify" digest whether it matches the values it guards; a digest that does not
// fails the dump.
#include "dxdriver/RegistryKey.h"
#include "plat/store/KeyStore.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using plat::KeyStore;

constexpr size_t kBinaryShown = 32;

// Names and texts are CP1252 bytes from the store: control and high bytes are shown as \xNN so that the
// output is plain ASCII whatever the terminal expects.
std::string printable(const std::string& text, bool quoted) {
    std::string out;
    if (quoted) {
        out += '"';
    }
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(byte));
            out += escaped;
        } else if (quoted && (c == '"' || c == '\\')) {
            out += '\\';
            out += c;
        } else {
            out += c;
        }
    }
    if (quoted) {
        out += '"';
    }
    return out;
}

std::string hexBytes(const std::vector<uint8_t>& data, size_t limit) {
    std::string out;
    for (size_t i = 0; i < data.size() && i < limit; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x", data[i]);
        if (i != 0) {
            out += ' ';
        }
        out += hex;
    }
    if (data.size() > limit) {
        out += " ...";
    }
    return out;
}

std::string describeValue(const KeyStore::Value& value) {
    const std::string size = std::to_string(value.data.size()) + (value.data.size() == 1 ? " byte" : " bytes");
    switch (value.type) {
    case KeyStore::ValueType::String: {
        const auto* bytes = reinterpret_cast<const char*>(value.data.data());
        const size_t length = ::strnlen(bytes, value.data.size());
        std::string text = "string " + printable(std::string(bytes, length), true);
        if (length + 1 != value.data.size()) {
            text += " (" + size + ", not one terminated text)";
        }
        return text;
    }
    case KeyStore::ValueType::Int32:
        if (value.data.size() == 4) {
            const uint32_t bits = value.data[0] | (uint32_t{value.data[1]} << 8) | (uint32_t{value.data[2]} << 16) |
                                  (uint32_t{value.data[3]} << 24);
            return "int " + std::to_string(static_cast<int32_t>(bits));
        }
        return "int of " + size + ": " + hexBytes(value.data, kBinaryShown);
    case KeyStore::ValueType::Binary:
        return "binary " + size + (value.data.empty() ? "" : ": " + hexBytes(value.data, kBinaryShown));
    }
    return "type " + std::to_string(static_cast<uint32_t>(value.type)) + ", " + size +
           (value.data.empty() ? "" : ": " + hexBytes(value.data, kBinaryShown));
}

constexpr const char* kDigestMismatch = "digest does not match";

std::string describeDigest(KeyStore& store, KeyStore::KeyId key, const KeyStore::Value& stored) {
    if (stored.data.size() >= sizeof dxdriver::RegistryKey::kExemptMarker &&
        std::memcmp(stored.data.data(), dxdriver::RegistryKey::kExemptMarker,
                    sizeof dxdriver::RegistryKey::kExemptMarker) == 0) {
        return "exempt from digest updates";
    }
    const auto expected = dxdriver::RegistryKey::computeVerifyDigest(store, key);
    if (!expected) {
        return "digest of no values";
    }
    const bool matches = stored.type == KeyStore::ValueType::Binary && stored.data.size() == expected->size() &&
                         std::memcmp(stored.data.data(), expected->data(), expected->size()) == 0;
    return matches ? "digest matches" : kDigestMismatch;
}

// Deeper keys are printed at this indentation, so that a deep chain of keys prints in lines of bounded length.
constexpr int kMaxIndentLevels = 64;

struct DumpCounts {
    int failures = 0;   // keys or values that could not be read
    int mismatches = 0; // digests that do not match their values
};

// Prints one key's line and its values; the sub-keys are the caller's.
void dumpValues(KeyStore& store, KeyStore::KeyId key, const std::string& name, int depth, DumpCounts& counts) {
    const std::string indent(static_cast<size_t>(std::min(depth, kMaxIndentLevels)) * 4, ' ');
    const bool isMap = !name.empty() && name[0] == '^';
    std::printf("%s%s%s\n", indent.c_str(), printable(name, false).c_str(), isMap ? "  (map)" : "");

    std::vector<std::string> values;
    if (store.listValues(key, values) != KeyStore::Status::Ok) {
        std::printf("%s    (values cannot be listed: %s)\n", indent.c_str(), KeyStore::lastFailure().c_str());
        ++counts.failures;
    }
    for (const std::string& valueName : values) {
        KeyStore::Value value;
        if (store.queryValue(key, valueName, value) != KeyStore::Status::Ok) {
            std::printf("%s    %s: (cannot be read)\n", indent.c_str(), printable(valueName, false).c_str());
            ++counts.failures;
            continue;
        }
        std::string line = printable(valueName, false) + ": " + describeValue(value);
        if (dxdriver::RegistryKey::isHiddenName(valueName)) {
            line += "  [hidden]";
        }
        if (valueName == dxdriver::RegistryKey::kVerifyName) {
            const std::string verdict = describeDigest(store, key, value);
            line += "  [" + verdict + "]";
            if (verdict == kDigestMismatch) {
                ++counts.mismatches;
            }
        }
        std::printf("%s    %s\n", indent.c_str(), line.c_str());
    }
}

// The tree below root in creation order, depth first. The walk keeps its own stack rather than recursing:
// a store's keys may nest as deep as its writer made them.
void dumpTree(KeyStore& store, KeyStore::KeyId root, const std::string& rootName, DumpCounts& counts) {
    struct Pending {
        KeyStore::KeyId key;
        std::string name;
        int depth;
    };
    std::vector<Pending> pending{{root, rootName, 0}};
    while (!pending.empty()) {
        Pending current = std::move(pending.back());
        pending.pop_back();
        if (current.key == KeyStore::kNoKey) {
            const std::string indent(static_cast<size_t>(std::min(current.depth, kMaxIndentLevels)) * 4, ' ');
            if (current.name.empty()) {
                std::printf("%s(a key with an empty name, skipped)\n", indent.c_str());
            } else {
                std::printf("%s%s  (cannot be opened)\n", indent.c_str(), printable(current.name, false).c_str());
            }
            ++counts.failures;
            continue;
        }
        dumpValues(store, current.key, current.name, current.depth, counts);

        const std::string indent(static_cast<size_t>(std::min(current.depth, kMaxIndentLevels)) * 4, ' ');
        std::vector<std::string> subKeys;
        if (store.listSubKeys(current.key, subKeys) != KeyStore::Status::Ok) {
            std::printf("%s    (sub-keys cannot be listed: %s)\n", indent.c_str(), KeyStore::lastFailure().c_str());
            ++counts.failures;
            continue;
        }
        // Pushed last to first, so that the first sub-key is printed next.
        for (auto it = subKeys.rbegin(); it != subKeys.rend(); ++it) {
            if (it->empty()) {
                // No writer of the store makes one, so the file was changed by hand or damaged. Opened by its
                // name it would be this key again, and the walk would never end.
                pending.push_back({KeyStore::kNoKey, std::string(), current.depth + 1});
                continue;
            }
            KeyStore::KeyId sub = KeyStore::kNoKey;
            if (store.openKey(current.key, *it, sub) != KeyStore::Status::Ok) {
                // Reported in its place among its siblings, as an entry with nothing below it.
                pending.push_back({KeyStore::kNoKey, *it, current.depth + 1});
                continue;
            }
            pending.push_back({sub, *it, current.depth + 1});
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    constexpr const char* kUsage = "usage: keydump [store-file]\n"
                                   "Prints the key store (by default the current user's) as a tree.\n";
    std::string path;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // A store whose name starts with "-" is given as ./-name.
        if (!path.empty() || arg.empty() || arg[0] == '-') {
            std::fputs(kUsage, stderr);
            return 2;
        }
        path = arg;
    }
    if (path.empty()) {
        const plat::PathResult found = KeyStore::defaultPath();
        if (!found.ok()) {
            std::fprintf(stderr, "keydump: %s\n", found.error.c_str());
            return 1;
        }
        path = found.path;
    }
    // An existing store only: a dump never leaves a new store behind.
    const KeyStore::OpenResult opened = KeyStore::open(path, KeyStore::OpenMode::Existing);
    if (!opened.store) {
        std::fprintf(stderr, "keydump: %s\n", opened.error.c_str());
        return 1;
    }
    std::printf("%s\n", path.c_str());
    DumpCounts counts;
    for (const auto& [hive, name] : {std::pair{KeyStore::Hive::CurrentUser, "HKEY_CURRENT_USER"},
                                     std::pair{KeyStore::Hive::LocalMachine, "HKEY_LOCAL_MACHINE"}}) {
        dumpTree(*opened.store, opened.store->hive(hive), name, counts);
    }
    // The whole tree is printed first; then a digest that fails its values makes the dump fail, as a key
    // that could not be read does.
    if (counts.mismatches > 0) {
        std::fprintf(stderr, "keydump: %d %s not match the values %s\n", counts.mismatches,
                     counts.mismatches == 1 ? "digest does" : "digests do", counts.mismatches == 1 ? "it guards" : "they guard");
    }
    if (counts.failures > 0) {
        std::fprintf(stderr, "keydump: %d %s could not be read\n", counts.failures,
                     counts.failures == 1 ? "key or value" : "keys or values");
    }
    return counts.mismatches == 0 && counts.failures == 0 ? 0 : 1;
}
