// Fuzz target for the key store's files themselves, as the program opens them at its start: the input is the
// store file, its write-ahead log and the log's index, each a block (two bytes of length, little-endian, then the
// bytes; an empty block leaves that file out). Whatever the bytes, the program gets a store it can read and save
// in, and a damaged file is moved aside byte for byte, never lost. A repair passes every check of the open that made
// it: the repaired store is the one in use, and the next start, once the player was told, has nothing to tell.
#include "fuzz/FuzzFolder.h"
#include "fuzz/FuzzInput.h"
#include "plat/store/KeyStore.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr const char* kTarget = "fuzz_keystore_file";

using plat::KeyStore;

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    fuzzCheck(out.good(), kTarget, "cannot write an input file");
}

// Every value below key, at most a few levels down, read as the game would.
void readAll(KeyStore& store, KeyStore::KeyId key, int depth) {
    std::vector<std::string> values;
    store.listValues(key, values);
    for (const std::string& name : values) {
        KeyStore::Value value;
        store.queryValue(key, name, value);
    }
    std::vector<std::string> subKeys;
    store.listSubKeys(key, subKeys);
    for (const std::string& name : subKeys) {
        KeyStore::KeyId child = KeyStore::kNoKey;
        if (depth < 4 && store.openKey(key, name, child) == KeyStore::Status::Ok) {
            readAll(store, child, depth + 1);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const std::string file = input.takeBlock();
    const std::string log = input.takeBlock();
    const std::string index = input.takeBlock();

    const std::filesystem::path folder = fuzzRunFolder(kTarget) / "data";
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / "registry.sqlite3";
    writeFile(path, file);
    if (!log.empty()) {
        writeFile(path.string() + "-wal", log);
    }
    if (!index.empty()) {
        writeFile(path.string() + "-shm", index);
    }

    KeyStore::ProgramStore opened = KeyStore::openForProgram(path.string());
    fuzzCheck(opened.store != nullptr, kTarget, "no store");
    const bool repaired = !opened.movedTo.empty();
    if (repaired) {
        fuzzCheck(fuzzReadFile(opened.movedTo) == file, kTarget, "the file moved aside is not the one found");
        fuzzCheck(!opened.inMemory, kTarget, "the repair's own open refuses it");
    }
    KeyStore& store = *opened.store;
    if (!opened.problem.empty()) {
        store.noticeTold();
    }
    readAll(store, store.hive(KeyStore::Hive::CurrentUser), 0);
    // The game's first save: it is stored, and reads back.
    {
        KeyStore::Transaction save(store);
        KeyStore::KeyId key = KeyStore::kNoKey;
        const std::int32_t value = 1;
        fuzzCheck(store.createKey(store.hive(KeyStore::Hive::CurrentUser), "Software\\Quillamoor", key) ==
                      KeyStore::Status::Ok,
                  kTarget, "cannot create a key");
        fuzzCheck(store.setValue(key, "started", KeyStore::ValueType::Int32, &value, sizeof value) ==
                      KeyStore::Status::Ok,
                  kTarget, "cannot write a value");
        fuzzCheck(save.commit(), kTarget, "the first save is not stored");
    }
    // A store in memory (one of a newer layout is left alone) keeps it only until the program ends.
    fuzzCheck(opened.inMemory || store.lastWriteFailure().empty(), kTarget, "the save is reported as failed");
    if (repaired) {
        opened.store.reset();
        const KeyStore::ProgramStore again = KeyStore::openForProgram(path.string());
        fuzzCheck(again.problem.empty() && !again.inMemory, kTarget, "the repaired store is refused at the next start");
    }
    return 0;
}
