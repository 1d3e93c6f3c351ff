// keydump: prints a key store as a tree of keys with their values' types and contents, marks the "^" map
// keys, and says of each "__verify" digest whether it matches the values it guards.
#include "dxdriver/RegistryKey.h"
#include "plat/KeyStore.h"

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
    return matches ? "digest matches" : "digest does not match";
}

bool dumpKey(KeyStore& store, KeyStore::KeyId key, const std::string& name, int depth) {
    const std::string indent(static_cast<size_t>(depth) * 4, ' ');
    const bool isMap = !name.empty() && name[0] == '^';
    std::printf("%s%s%s\n", indent.c_str(), printable(name, false).c_str(), isMap ? "  (map)" : "");

    bool ok = true;
    std::vector<std::string> values;
    if (store.listValues(key, values) != KeyStore::Status::Ok) {
        std::printf("%s    (values cannot be listed: %s)\n", indent.c_str(), KeyStore::lastFailure().c_str());
        ok = false;
    }
    for (const std::string& valueName : values) {
        KeyStore::Value value;
        if (store.queryValue(key, valueName, value) != KeyStore::Status::Ok) {
            std::printf("%s    %s: (cannot be read)\n", indent.c_str(), printable(valueName, false).c_str());
            ok = false;
            continue;
        }
        std::string line = printable(valueName, false) + ": " + describeValue(value);
        if (dxdriver::RegistryKey::isHiddenName(valueName)) {
            line += "  [hidden]";
        }
        if (valueName == dxdriver::RegistryKey::kVerifyName) {
            line += "  [" + describeDigest(store, key, value) + "]";
        }
        std::printf("%s    %s\n", indent.c_str(), line.c_str());
    }

    std::vector<std::string> subKeys;
    if (store.listSubKeys(key, subKeys) != KeyStore::Status::Ok) {
        std::printf("%s    (sub-keys cannot be listed: %s)\n", indent.c_str(), KeyStore::lastFailure().c_str());
        return false;
    }
    for (const std::string& subName : subKeys) {
        KeyStore::KeyId sub = KeyStore::kNoKey;
        if (store.openKey(key, subName, sub) != KeyStore::Status::Ok) {
            std::printf("%s    %s  (cannot be opened)\n", indent.c_str(), printable(subName, false).c_str());
            ok = false;
            continue;
        }
        ok = dumpKey(store, sub, subName, depth + 1) && ok;
    }
    return ok;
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
    bool ok = true;
    for (const auto& [hive, name] : {std::pair{KeyStore::Hive::CurrentUser, "HKEY_CURRENT_USER"},
                                     std::pair{KeyStore::Hive::LocalMachine, "HKEY_LOCAL_MACHINE"}}) {
        ok = dumpKey(*opened.store, opened.store->hive(hive), name, 0) && ok;
    }
    return ok ? 0 : 1;
}
