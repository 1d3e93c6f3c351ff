// Data sets: keyed storage, look-up along the parent chain and the report of unused entries.
#include "data/DataSet.h"

#include "data/DataAccess.h"
#include "engine/DataWarning.h"
#include "engine/Engine.h"
#include "engine/Text.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace {

// Atomic, because sets may be built on loading threads while setThemeFactory runs elsewhere; null
// means sets get no theme.
std::atomic<DataSet::ThemeFactory> gThemeFactory{nullptr};

// An empty part1 matches every key, since find of an empty text returns 0. For example, key "unit
// / archer" with part1 "unit" and part2 "arch" matches, and with part2 "horse" it does not.
bool matches(std::string_view key, const std::string& part1, const std::string& part2) {
    return key.find(part1) != std::string::npos && (part2.empty() || key.find(part2) != std::string::npos);
}

} // namespace

DataSet::DataSet(std::string name, int reportOnDestroy) : m_name(std::move(name)), m_reportOnDestroy(reportOnDestroy) {
    // The theme is made only here, so registering a factory later leaves existing sets without
    // one.
    if (const ThemeFactory factory = gThemeFactory.load()) {
        m_theme = factory();
    }
}

DataSet::~DataSet() {
    if (m_reportOnDestroy != 0) {
        reportUnused();
    }
}

void DataSet::reportUnused() {
    // With no engine the printing is skipped, but the theme's report and the release of everything
    // below still run.
    engine::Engine* const engine = engine::gEngine;
    if (engine) {
        engine->debugPrintf("\nFreeing DataSet: \"%s\" -----------------\n", m_name.c_str());
        engine->debugPrintf("Unused Entries:\n");
        for (Stored* stored : sortedEntries()) {
            if (!stored->used) {
                engine->debugPrintf("%s\n", stored->key.data());
            }
        }
    }
    if (m_theme) {
        m_theme->reportUsage();
    }
    if (engine) {
        engine->debugPrintf("--- \n");
    }
    // Items are cleared before the text blocks because each entry's key and written name are views
    // into those blocks.
    m_parent = nullptr;
    m_theme = nullptr;
    m_items.clear();
    m_slots.clear();
    m_sorted.clear();
    m_textBlocks.clear();
    m_textNext = nullptr;
    m_textLeft = 0;
    if (engine) {
        // Memory is not measured; the figures keep the report's layout.
        engine->debugPrintf("Freed %2.2fKbytes of memory (%2.2fMB => %2.2fMB)\n", 0.0, 0.0, 0.0);
        engine->debugPrintf("Finished Freeing DataSet-----------------\n\n");
    }
}

void DataSet::setThemeFactory(ThemeFactory factory) {
    gThemeFactory = factory;
}

std::string DataSet::normaliseKey(const std::string& name) {
    std::string key = engine::trim(name);
    engine::toLower(key);
    return key;
}

namespace {

// Slot value of an empty slot; a filled slot holds an index of the entries.
constexpr uint32_t kEmptySlot = UINT32_MAX;

size_t hashKey(std::string_view key) {
    return std::hash<std::string_view>{}(key);
}

} // namespace

// Linear probing over a table whose size is always a power of two (64, then doubled), so the mask
// wraps the index. The loop ends because addItem keeps at least half the slots empty.
DataSet::Stored* DataSet::findStored(std::string_view key, size_t hash) {
    if (m_slots.empty()) {
        return nullptr;
    }
    const size_t mask = m_slots.size() - 1;
    const auto top = static_cast<uint32_t>(hash >> 32);
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const Slot& at = m_slots[slot];
        if (at.index == kEmptySlot) {
            return nullptr;
        }
        // The stored top half of the hash is compared first, so the key text is read only when
        // that half agrees.
        if (at.hashTop == top && m_items[at.index].key == key) {
            return &m_items[at.index];
        }
    }
}

// The caller has ensured room, so the loop stops at the first empty slot after the hash's home
// slot.
void DataSet::placeInSlot(uint32_t index, size_t hash) {
    const size_t mask = m_slots.size() - 1;
    size_t slot = hash & mask;
    while (m_slots[slot].index != kEmptySlot) {
        slot = (slot + 1) & mask;
    }
    m_slots[slot] = Slot{index, static_cast<uint32_t>(hash >> 32)};
}

// Example: the key "archer" was stored as written "Archer"; adding "ARCHER" replaces the item and
// sets replaced to "Archer", which gives the warning. Adding "Archer" again replaces the item
// silently.
bool DataSet::addItem(const std::string& name, IBaseDataItem* item) {
    const std::string_view written = engine::trimView(name);
    // The key is kept in the text store; this thread's scratch spares a text made and freed per item.
    thread_local std::string key;
    key.assign(written);
    engine::toLower(key);
    std::string replaced;
    {
        // The hash is worked out before taking the lock, to keep the time under the lock short.
        const size_t hash = hashKey(key);
        const std::lock_guard guard(m_lock);
        Stored* stored = findStored(key, hash);
        if (stored) {
            const std::string_view before = writtenName(*stored);
            if (before != written) {
                replaced = before;
            }
        } else {
            // Kept at most half full, so that a probe ends soon at an empty slot.
            if (2 * (m_items.size() + 1) > m_slots.size()) {
                // Example: the first item finds no slots and gets 64. With 31 items, adding the
                // 32nd gives 2*32 = 64, which is not over 64, so it fits. The 33rd gives 66 > 64,
                // so the table grows to 128, and each index is placed again from its kept hash.
                m_slots.assign(m_slots.empty() ? 64 : 2 * m_slots.size(), Slot{kEmptySlot, 0});
                for (uint32_t index = 0; index < m_items.size(); ++index) {
                    placeInSlot(index, m_items[index].hash);
                }
            }
            // The new index is the size before emplace_back. Slots hold indices, not pointers, so
            // it does not matter if m_items moves. m_sorted does hold pointers, but it is rebuilt
            // because the size has changed.
            placeInSlot(static_cast<uint32_t>(m_items.size()), hash);
            stored = &m_items.emplace_back();
            stored->key = keepText(key);
            stored->hash = hash;
        }
        // Assigning the reference releases any item stored under the key before.
        stored->item = item;
        if (written == stored->key) {
            stored->writtenName = {};
        } else if (written != stored->writtenName) {
            stored->writtenName = keepText(written);
        }
    }
    // The set cannot keep both; one of them is most likely a slip in the data.
    if (!replaced.empty()) {
        dataWarningf(
            "TWO ITEMS WHOSE NAMES DIFFER ONLY IN LETTER CASE IN DATA SET \"%s\": \"%s\" IS REPLACED BY \"%s\"",
            m_name.c_str(), replaced.c_str(), std::string(written).c_str());
    }
    return true;
}

// Texts are placed one after another in the current block. Example: a 10-character key needs 11
// bytes; if fewer are left, a new 16 KB block is started and the rest of the old one is left
// unused. Texts never move, so their views last until the set is cleared.
std::string_view DataSet::keepText(std::string_view text) {
    // Blocks of 16 KB hold a few hundred keys each; a longer text gets a block of its own.
    constexpr size_t kBlockSize = 16 * 1024;
    const size_t needed = text.size() + 1;
    if (needed > m_textLeft) {
        const size_t size = std::max(needed, kBlockSize);
        m_textBlocks.push_back(std::make_unique_for_overwrite<char[]>(size));
        m_textNext = m_textBlocks.back().get();
        m_textLeft = size;
    }
    char* const kept = m_textNext;
    std::copy(text.begin(), text.end(), kept);
    kept[text.size()] = '\0';
    m_textNext += needed;
    m_textLeft -= needed;
    return {kept, text.size()};
}

const std::vector<DataSet::Stored*>& DataSet::sortedEntries() {
    // Checking only the size is enough: entries are never removed one by one, and replacing an
    // item keeps its key, so the same size means the same keys.
    if (m_sorted.size() != m_items.size()) {
        m_sorted.clear();
        m_sorted.reserve(m_items.size());
        for (Stored& stored : m_items) {
            m_sorted.push_back(&stored);
        }
        std::sort(m_sorted.begin(), m_sorted.end(), [](const Stored* a, const Stored* b) { return a->key < b->key; });
    }
    return m_sorted;
}

// Neither marks the key used nor climbs to the parent.
bool DataSet::holds(const std::string& name) {
    const std::string key = normaliseKey(name);
    const size_t hash = hashKey(key);
    const std::lock_guard guard(m_lock);
    return findStored(key, hash) != nullptr;
}

IBaseDataItem* DataSet::findItem(const std::string& name) {
    const std::string key = normaliseKey(name);
    const size_t hash = hashKey(key);
    {
        const std::lock_guard guard(m_lock);
        // The lock is released before climbing, so a thread never holds the locks of two sets at
        // once.
        if (Stored* const stored = findStored(key, hash)) {
            stored->used = true;
            return stored->item.get();
        }
    }
    // The returned reference keeps the parent alive while the look-up goes on in it, even if the
    // chain changes meanwhile. The key is already normalised, and normalising it again leaves it
    // unchanged.
    const engine::Ref<DataSet> parent = lookupParent();
    return parent ? parent->findItem(key) : nullptr;
}

int DataSet::findItemsMatching(std::vector<engine::Ref<IBaseDataItem>>& out, const std::string& part1,
                               const std::string& part2) {
    const std::string first = normaliseKey(part1);
    const std::string second = normaliseKey(part2);
    int count = 0;
    {
        const std::lock_guard guard(m_lock);
        for (Stored* stored : sortedEntries()) {
            if (matches(stored->key, first, second)) {
                stored->used = true;
                out.emplace_back(stored->item);
                ++count;
            }
        }
    }
    const engine::Ref<DataSet> parent = lookupParent();
    // The parent appends after this set's items, and its count is added to this set's.
    return parent ? count + parent->findItemsMatching(out, first, second) : count;
}

void DataSet::setParent(DataSet* parent) {
    // The parent's theme is fetched before this set's lock is taken, and the theme is relinked
    // outside it. A null parent unlinks the theme from any parent theme.
    IDataSetTheme* parentTheme = parent ? parent->getTheme() : nullptr;
    {
        const std::lock_guard guard(m_lock);
        m_parent = parent;
    }
    if (m_theme) {
        m_theme->setParentTheme(parentTheme);
    }
}

DataSet* DataSet::getExplicitParent() {
    const std::lock_guard guard(m_lock);
    return m_parent.get();
}

DataSet* DataSet::getParent() {
    return lookupParent().get();
}

engine::Ref<DataSet> DataSet::lookupParent() {
    {
        const std::lock_guard guard(m_lock);
        if (m_parent) {
            return m_parent;
        }
    }
    // While the data access is being built (its base sets load), no chain exists to fall back on.
    DataAccess* const access = DataAccess::peekInstance();
    if (!access || access->getRootDataSet() == this) {
        return nullptr;
    }
    // Held: the main thread may take the set off the chain while a loading thread reads it.
    engine::Ref<DataSet> current = access->getCurrentDataSet();
    return current.get() == this ? nullptr : current;
}

std::vector<DataSet::Entry> DataSet::getEntries() {
    const std::lock_guard guard(m_lock);
    std::vector<Entry> entries;
    entries.reserve(m_items.size());
    for (Stored* stored : sortedEntries()) {
        // Keys are copied into strings, and each item's reference is held, so the entries stay
        // valid after the set changes.
        entries.emplace_back(stored->key, stored->item);
    }
    return entries;
}

void DataSet::push() {
    DataAccess::instance()->pushDataSet(this, "");
}

void DataSet::pop() {
    DataAccess::instance()->removeDataSet(this);
}
