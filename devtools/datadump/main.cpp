// datadump: loads a content root as the game does (the data-set list, then one named data set on a
// loading thread) and prints every item key with the data class of its record, or the loader's error
// exactly as the game reports it.
#include "data/DataAccess.h"
#include "data/DataSet.h"
#include "data/RecordDump.h"
#include "data/classes/LevelClasses.h"
#include "data/classes/ProgressionClasses.h"
#include "devtools/datadump/LevelView.h"
#include "devtools/support/NamedSetLoading.h"
#include "devtools/support/PictureEngine.h"
#include "engine/DataWarning.h"
#include "engine/ErrorReport.h"
#include "engine/Exception.h"
#include "engine/Ref.h"
#include "engine/TypeName.h"
#include "tools/VelmarisTheme.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <mutex>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// Printed to standard output with exit 0 for --help, and to standard error with exit 2 for any
// argument main cannot take.
constexpr const char* kUsage =
    "usage: datadump [--root DIR] [--archive FILE.saf]... [--log] [--strict] [--records | --map=LEVEL |\n"
    "                --draws=POOL [--seed=N]] [--set DATASET | DATASET]\n"
    "\n"
    "Loads the data-set list config/datasets.xml into the root set, then the data set DATASET\n"
    "(default \"baseset\") on a loading thread, as the game starts. Prints each set as a line\n"
    "\"[name] N items\" followed by one line per item, in key order: the item's key, a tab, and the\n"
    "data class of its record. The items of a chapter's or a level's private set follow their owner,\n"
    "indented by two blanks per level.\n"
    "\n"
    "What the game would read past or drop without a word (a \"load\" without \"file\", two items\n"
    "whose names differ only in letter case, two data-set loaders of one name, a value that is not\n"
    "a number where a number is read, an attribute that no record of its element knows) is written\n"
    "to standard error as a line \"warning: ...\".\n"
    "\n"
    "  --root DIR     the content root (default: the current folder)\n"
    "  --archive FILE mount a SAF archive (relative to the root) and read resources from it only\n"
    "  --log          write the engine's log to standard error\n"
    "  --strict       fail when there is any warning\n"
    "  --set DATASET  the data set to load, as the positional DATASET\n"
    "  --records      print every record field by field: after each item's line, one line per\n"
    "                 field (\"name = value\", texts quoted), indented; sub-records and containers\n"
    "                 open an indented group\n"
    "  --map=LEVEL    draw the board of the level LEVEL (looked up in the set and the chapters in it)\n"
    "                 as an ASCII hex map: one character per grid place, the pot kind standing there\n"
    "  --draws=POOL   print the first 20 draws of one instance of the spawning or path-id pool POOL\n"
    "  --seed=N       the generator's seed for --draws (default 1)\n"
    "\n"
    "Exit status: 0 with the listing on standard output; 1 with the error text, as the game's fatal\n"
    "report words it, on standard error, or with --strict after any warning; 2 on a usage error or\n"
    "when the root or an archive cannot be opened.\n";

// Collects the warnings of every thread in the order they come.
class WarningCollector final : public engine::IDataWarningSink {
public:
    // Installing the sink in the constructor and restoring the previous one in the destructor
    // means only warnings raised while this object lives are collected. In main it is created
    // after the content is opened and lives to the end, past DataAccess::resetInstance, so
    // warnings raised while the sets are torn down are counted too.
    WarningCollector() : m_previous(engine::setDataWarningSink(this)) {}
    ~WarningCollector() { engine::setDataWarningSink(m_previous); }
    WarningCollector(const WarningCollector&) = delete;
    WarningCollector& operator=(const WarningCollector&) = delete;

    // The lock is needed because the loading thread may report warnings while the main thread is
    // still running.
    void dataWarning(const std::string& text) override {
        const std::lock_guard guard(m_lock);
        m_warnings.push_back(text);
    }
    // Returns a copy taken under the lock, so the caller can walk it while other threads keep
    // appending.
    std::vector<std::string> warnings() {
        const std::lock_guard guard(m_lock);
        return m_warnings;
    }

private:
    engine::IDataWarningSink* m_previous;
    std::mutex m_lock;
    std::vector<std::string> m_warnings;
};

// typeid on a dereferenced polymorphic pointer gives the item's dynamic class, so the listing
// names the real record class rather than IBaseDataItem.
std::string classOf(IBaseDataItem* item) {
    return item ? engine::typeNameOf(engine::demangledName(typeid(*item))) : "(none)";
}

// The set of the classes written inside an item, if it has one.
DataSet* privateSetOf(IBaseDataItem* item) {
    // Only chapters and levels are descended into. Any other item is listed without its inner set,
    // even if it has one.
    if (auto* chapter = dynamic_cast<VelmarisChapterClass*>(item)) {
        return chapter->privateDataSet.get();
    }
    if (auto* level = dynamic_cast<GameLevelClass*>(item)) {
        return level->privateDataSet.get();
    }
    return nullptr;
}

// Recurses once per nesting level, adding two blanks of indent each time. Items appear in the
// order getEntries yields them, with a nested set's items directly under their owner.
void printEntries(DataSet& set, std::string& out, const std::string& indent) {
    for (const auto& [key, item] : set.getEntries()) {
        out += indent + key + "\t" + classOf(item.get()) + "\n";
        if (DataSet* const inner = privateSetOf(item.get())) {
            printEntries(*inner, out, indent + "  ");
        }
    }
}

void printSet(DataSet& set, std::string& out) {
    // The count covers only this set's own entries, not the items of the private sets listed under
    // them.
    out += "[" + set.getName() + "] " + std::to_string(set.getEntries().size()) + " items\n";
    printEntries(set, out, "");
}

} // namespace

int main(int argc, char** argv) {
    devtools::ContentOptions content;
    std::string name;
    bool strict = false;
    bool records = false;
    std::string mapLevel;
    std::string drawsPool;
    uint32_t seed = 1;
    for (int i = 1; i < argc; ++i) {
        // Content options are offered to take first; it may consume a following argument and move
        // i forward.
        if (content.take(argc, argv, i)) {
            continue;
        }
        const std::string arg = argv[i];
        if (arg == "--strict") {
            strict = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--records") {
            records = true;
        } else if (arg.rfind("--map=", 0) == 0 && arg.size() > 6) {
            mapLevel = arg.substr(6);
        } else if (arg.rfind("--draws=", 0) == 0 && arg.size() > 8) {
            drawsPool = arg.substr(8);
        } else if (arg.rfind("--seed=", 0) == 0) {
            const char* const first = arg.c_str() + 7;
            const char* const last = arg.c_str() + arg.size();
            // Parses into uint32_t. An empty value, trailing characters, a minus sign or a value
            // above 4294967295 (out of range) all fail and give exit 2.
            const auto [end, error] = std::from_chars(first, last, seed);
            if (error != std::errc() || end != last || first == last) {
                std::fputs(kUsage, stderr);
                return 2;
            }
        } else if (arg == "--set" && i + 1 < argc && name.empty()) {
            name = argv[++i];
        } else if (name.empty() && !arg.empty() && arg[0] != '-') {
            name = arg;
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    // The game's start-up set reads its theme, pictures and all, so the dump does too.
    devtools::PictureEngine engine;
    // A root or archive that cannot be opened ends with exit 2, before anything is loaded.
    if (!engine.openContent("datadump", content)) {
        return 2;
    }
    VelmarisTheme::registerThemeFactory();

    WarningCollector warnings;
    std::string listing;
    int status = 0;
    try {
        DataAccess* const access = DataAccess::instance();
        // Without a name the default set "baseset" is loaded. The result may be null, which every
        // branch below checks before using it.
        const engine::Ref<DataSet> set = devtools::loadNamedSet(name.empty() ? "baseset" : name);
        if (!mapLevel.empty() || !drawsPool.empty()) {
            std::string view;
            // When both --map and --draws are given, the map is drawn and the pool is ignored.
            const bool found = set && (mapLevel.empty() ? datadump::drawNamedPool(*set, drawsPool, seed, view)
                                                        : datadump::drawLevelMap(*set, mapLevel, view));
            if (found) {
                listing = view;
            } else {
                // If the set exists, view holds the error text written by the draw function;
                // otherwise the message is about the missing set.
                std::fputs(set ? view.c_str() : "datadump: no data set\n", stderr);
                status = 1;
            }
        } else if (records) {
            // The root set is always dumped first, then the named set if it loaded, one dump
            // appended after the other.
            listing = dumpRecords(*access->getRootDataSet());
            if (set) {
                listing += dumpRecords(*set);
            }
        } else {
            printSet(*access->getRootDataSet(), listing);
            if (set) {
                printSet(*set, listing);
            }
        }
    } catch (const engine::Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        status = 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "datadump: %s\n", e.what());
        status = 1;
    }
    // The sets go while the engine that logs their reports is still there.
    DataAccess::resetInstance();
    // The listing goes out only after the sets are reset. Standard output therefore stays empty
    // until loading and teardown are done, and the warnings follow on standard error.
    std::fwrite(listing.data(), 1, listing.size(), stdout);
    const std::vector<std::string> warned = warnings.warnings();
    for (const std::string& warning : warned) {
        std::fprintf(stderr, "warning: %s\n", warning.c_str());
    }
    // --strict turns warnings into exit 1 only when no error has already set the status, and
    // prints the count with singular or plural wording.
    if (strict && !warned.empty() && status == 0) {
        std::fprintf(stderr, "datadump: %zu warning%s with --strict\n", warned.size(), warned.size() == 1 ? "" : "s");
        status = 1;
    }
    return status;
}
