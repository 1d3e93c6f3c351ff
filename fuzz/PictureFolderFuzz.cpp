// Fuzz target for the picture folder: the input fills the folder of building pictures (files with their bytes,
// pending "*.png.tmp" files, folders, links to a file elsewhere) and names the keys a save keeps; the folder is
// then read as at the start of a game and the save is put in place. Whatever the folder held, only safe keys of
// plain files are read, nothing outside it changes, files that are neither pictures nor pending stay as they
// were, and no pending file is left.
#include "engine/Ref.h"
#include "engine/Surface.h"
#include "fuzz/FuzzFolder.h"
#include "fuzz/FuzzInput.h"
#include "game/progression/PictureFolder.h"
#include "tests/support/PixelTestEngine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr const char* kTarget = "fuzz_picturefolder";

bool endsWith(std::string name, const std::string& suffix, bool ignoringCase) {
    if (name.size() < suffix.size()) {
        return false;
    }
    name = name.substr(name.size() - suffix.size());
    if (ignoringCase) {
        for (char& c : name) {
            c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
    }
    return name == suffix;
}

// Files the folder must leave alone: neither pictures nor pending pictures.
bool isOtherFile(const std::string& name) {
    return !endsWith(name, ".png", true) && !endsWith(name, ".png.tmp", false);
}

// One entry of the folder from the input: a name of one component, a kind and, for a file, its bytes.
void makeEntry(FuzzInput& input, const fs::path& folder, const fs::path& outside) {
    const int kind = input.takeByte() % 3;
    std::string name = input.takeText().substr(0, 60);
    const std::string bytes = input.takeBlock();
    for (char& c : name) {
        c = c == '/' ? '_' : c;
    }
    const fs::path path = folder / name;
    std::error_code error;
    if (name.empty() || name == "." || name == ".." || fs::exists(fs::symlink_status(path))) {
        return;
    }
    if (kind == 0) {
        std::ofstream(path, std::ios::binary) << bytes;
    } else if (kind == 1) {
        fs::create_directory(path, error);
    } else {
        fs::create_symlink(outside / "secret.png", path, error);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static testsupport::PixelTestEngine host;
    host.log.clear();
    const fs::path root = fuzzRunFolder(kTarget) / "case";
    fs::remove_all(root);
    const fs::path folder = root / "pictures";
    const fs::path outside = root / "outside";
    fs::create_directories(folder);
    fs::create_directories(outside);
    std::ofstream(outside / "secret.png", std::ios::binary) << "not a picture";

    FuzzInput input(data, size);
    const int entries = input.takeByte() % 10;
    for (int count = 0; count < entries; ++count) {
        makeEntry(input, folder, outside);
    }
    std::set<std::string> keep;
    while (!input.empty()) {
        keep.insert(input.takeText());
    }
    std::map<std::string, std::string> others;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && !entry.is_symlink() && isOtherFile(name)) {
            others[name] = fuzzReadFile(entry.path());
        }
    }

    PictureFolder pictures(folder.string());
    std::map<std::string, engine::Ref<engine::Surface>> read;
    pictures.readAll(read);
    for (const auto& [key, picture] : read) {
        fuzzCheck(PictureFolder::isSafeKey(key), kTarget, "an unsafe key was read");
        fuzzCheck(picture && picture->getWidth() > 0 && picture->getHeight() > 0, kTarget, "an empty picture");
    }
    pictures.install(keep);
    pictures.discardTemps();

    fuzzCheck(fuzzReadFile(outside / "secret.png") == "not a picture", kTarget, "a link was followed");
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        fuzzCheck(!endsWith(name, ".png.tmp", false) || entry.is_directory(), kTarget, "a pending file was left");
    }
    for (const auto& [name, bytes] : others) {
        fuzzCheck(fuzzReadFile(folder / name) == bytes, kTarget, "a file that is no picture was changed");
    }
    return 0;
}
