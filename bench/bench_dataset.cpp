// Loading a data set through the whole pipeline (loading thread, data-set files, tag dispatch, data
// items stored in the set) beside expat parsing the same bytes. The input is a generated data set of
// 100 items a file over 10, 50 or 200 files, served from memory.
#include "data/BufferReader.h"
#include "data/DataSet.h"
#include "data/DataSetLoader.h"
#include "data/DataSetLoaderClass.h"
#include "devtools/support/FileEngine.h"
#include "dxdriver/ThreadImpl.h"
#include "engine/DataWarning.h"
#include "engine/Ref.h"
#include "plat/Process.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <expat.h>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kItemsPerFile = 100;

// A data-set file much like the game's: cells with layers and random items, spawning pools, strings,
// sounds and boards, in namespaces, with only attributes their records know. Deterministic, ASCII only.
std::string makeFile(int file) {
    static const char* const kWords[] = {"amber", "basalt", "cinder", "dune", "ember", "fjord", "grove", "heath"};
    uint32_t seed = 977u * static_cast<uint32_t>(file + 1);
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    std::string doc = "<?xml version=\"1.0\"?>\n<velmarisdata namespace=\"part" + std::to_string(file) + "\">\n";
    for (int item = 0; item < kItemsPerFile; ++item) {
        const std::string id = std::to_string(item);
        const std::string word = kWords[next() % 8];
        switch (item % 6) {
        case 0:
        case 1:
            doc += "  <cellclass name=\"" + word + id + "\" type=\"normal\" rotatespeed=\"" +
                   std::to_string(next() % 9) +
                   ".5\" explicitpathclass=\"std\">\n"
                   "    <layers><layer name=\"face\" resource=\"res/cells/" +
                   word + ".png\" offset=\"0, " + std::to_string(next() % 9) +
                   "\"/><layer name=\"glow\" resource=\"res/cells/glow.png\" opacity=\"0.5\"/></layers>\n"
                   "    <randomitems><item name=\"coin\" weight=\"" +
                   std::to_string(next() % 5 + 1) +
                   "\"/><item name=\"star\" weight=\"1\"/></randomitems>\n"
                   "  </cellclass>\n";
            break;
        case 2:
            doc += "  <namespace name=\"pools\"><cellspawningpoolclass name=\"" + word + id +
                   "\" maxadvance=\"4\">\n    <item cell=\"" + word +
                   "\"/>\n    <random><item cell=\"a\" weight=\"2\"/>"
                   "<item cell=\"b\" weight=\"1\"/></random>\n  </cellspawningpoolclass></namespace>\n";
            break;
        case 3:
            doc += "  <gamestring name=\"" + word + id + "\" text=\"The " + word + " path &amp; its " +
                   kWords[next() % 8] + " turns\"/>\n";
            break;
        case 4:
            doc += "  <sound name=\"" + word + id + "\"/>\n";
            break;
        default:
            doc += "  <board name=\"" + word + id +
                   "\" offset=\"0, 1\">\n    <potprops size=\"48, 42\"/><layout><pot pos=\"0, 0\"/>"
                   "<vspanclass name=\"col\"><pot/><pot/></vspanclass><vspan class=\"col\" pos=\"" +
                   std::to_string(next() % 9) + ", 0\"/></layout>\n  </board>\n";
            break;
        }
    }
    return doc + "</velmarisdata>\n";
}

// The set of count files, made once per count.
const std::map<std::string, std::string>& files(int count) {
    static std::map<int, std::map<std::string, std::string>> made;
    std::map<std::string, std::string>& all = made[count];
    if (all.empty()) {
        for (int file = 0; file < count; ++file) {
            all["data/part" + std::to_string(file) + ".xml"] = makeFile(file);
        }
    }
    return all;
}

// The allocator set up as the game's process sets it, for both cases alike.
void setUpAsTheGame() {
    static const bool done = [] {
        plat::keepFreedMemory();
        return true;
    }();
    (void)done;
}

int64_t totalBytes(int count) {
    int64_t bytes = 0;
    for (const auto& [name, text] : files(count)) {
        bytes += static_cast<int64_t>(text.size());
    }
    return bytes;
}

// The tools' engine with one set's files served from memory. It keeps the last loading thread it
// made, so a load is waited for by joining that thread rather than by polling the loader.
class MemoryEngine final : public devtools::FileEngine {
public:
    explicit MemoryEngine(int count) : m_files(files(count)) { setLooseFiles(true); }

    bool nativeFileExists(const std::string& path) override { return m_files.count(path) != 0; }
    engine::InputStream* nativeOpenFile(const std::string& path) override {
        const auto found = m_files.find(path);
        return found == m_files.end()
                   ? nullptr
                   : new BufferReader(found->second.data(), static_cast<unsigned>(found->second.size()));
    }
    engine::Thread* createThread(engine::Runnable* runnable) override {
        m_thread = new dxdriver::ThreadImpl(runnable);
        return m_thread.get();
    }
    void joinThread() {
        if (m_thread) {
            m_thread->join();
            m_thread = nullptr;
        }
    }

private:
    const std::map<std::string, std::string>& m_files;
    engine::Ref<dxdriver::ThreadImpl> m_thread;
};

// Counts the data warnings while it is installed: the generated files must read cleanly.
class WarningCounter final : public engine::IDataWarningSink {
public:
    WarningCounter() : m_previous(engine::setDataWarningSink(this)) {}
    ~WarningCounter() { engine::setDataWarningSink(m_previous); }
    WarningCounter(const WarningCounter&) = delete;
    WarningCounter& operator=(const WarningCounter&) = delete;

    void dataWarning(const std::string&) override { ++count; }

    std::atomic<int> count{0};

private:
    engine::IDataWarningSink* m_previous;
};

engine::Ref<DataSetLoaderClass> makeLoaderClass(int count) {
    engine::Ref<DataSetLoaderClass> loaderClass(new DataSetLoaderClass());
    loaderClass->name = "bench";
    for (const auto& [name, text] : files(count)) {
        loaderClass->loads.push_back({name, "Data", 0, false});
    }
    return loaderClass;
}

// One whole load: a new loader, its thread and its set, waited for by joining the thread.
engine::Ref<AbstractClassInstance> load(MemoryEngine& engine, DataSetLoaderClass& loaderClass) {
    engine::Ref<AbstractClassInstance> made(loaderClass.createInstance(nullptr));
    auto* const loader = dynamic_cast<DataSetLoader*>(made.get());
    loader->start(1);
    engine.joinThread();
    return made;
}

void DataSetLoad_Ours(benchmark::State& state) {
    setUpAsTheGame();
    const int count = static_cast<int>(state.range(0));
    MemoryEngine engine(count);
    const engine::Ref<DataSetLoaderClass> loaderClass = makeLoaderClass(count);
    {
        const WarningCounter warnings;
        const engine::Ref<AbstractClassInstance> check = load(engine, *loaderClass);
        auto* const loader = dynamic_cast<DataSetLoader*>(check.get());
        IVelmarisDataSet* const set = loader->isFinished() ? loader->takeDataSet() : nullptr;
        if (!set || set->getDataSet()->getEntries().size() != static_cast<size_t>(count * kItemsPerFile)) {
            state.SkipWithError("the generated data set did not load completely");
            return;
        }
        if (warnings.count != 0) {
            state.SkipWithError("the generated data set reads with data warnings");
            return;
        }
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(load(engine, *loaderClass));
    }
    state.SetBytesProcessed(state.iterations() * totalBytes(count));
    state.SetItemsProcessed(state.iterations() * count * kItemsPerFile);
}

void XMLCALL countStart(void* data, const XML_Char*, const XML_Char**) {
    ++*static_cast<int64_t*>(data);
}

void XMLCALL ignoreEnd(void*, const XML_Char*) {}

void DataSetLoad_ExpatParseOnly(benchmark::State& state) {
    setUpAsTheGame();
    const int count = static_cast<int>(state.range(0));
    const std::map<std::string, std::string>& set = files(count);
    for (auto _ : state) {
        int64_t elements = 0;
        for (const auto& [name, text] : set) {
            XML_Parser parser = XML_ParserCreate(nullptr);
            XML_SetUserData(parser, &elements);
            XML_SetElementHandler(parser, countStart, ignoreEnd);
            if (XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) != XML_STATUS_OK) {
                state.SkipWithError("expat refused a generated file");
            }
            XML_ParserFree(parser);
        }
        benchmark::DoNotOptimize(elements);
    }
    state.SetBytesProcessed(state.iterations() * totalBytes(count));
    state.SetItemsProcessed(state.iterations() * count * kItemsPerFile);
}

// Ours runs on the loading thread, so it is timed by the clock on the wall; its processor time is the whole
// process's (the loading thread's reading and the main thread's tear-down), the figure to set beside expat's
// on a busy machine, where the wall clock also counts the time the loading thread waits to be scheduled.
BENCHMARK(DataSetLoad_Ours)
    ->Arg(10)
    ->Arg(50)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(DataSetLoad_ExpatParseOnly)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace
