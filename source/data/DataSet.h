// DataSet: a case-insensitive table of data items with a parent set and a theme of its own, and
// IVelmarisDataSet, the interface through which the rest of the program holds sets.
#pragma once

#include "data/IBaseDataItem.h"
#include "data/IDataSetTheme.h"
#include "engine/Object.h"
#include "engine/Ref.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class DataSet;

class IVelmarisDataSet : public virtual engine::Interface {
public:
    virtual IDataSetTheme* getTheme() = 0;
    // Makes this set the current one of the data-access chain, without a name.
    virtual void push() = 0;
    // Takes this set out of the data-access chain.
    virtual void pop() = 0;
    virtual DataSet* getDataSet() = 0;

protected:
    IVelmarisDataSet() = default;
    IVelmarisDataSet(const IVelmarisDataSet&) = default;
    IVelmarisDataSet& operator=(const IVelmarisDataSet&) = default;
    ~IVelmarisDataSet() = default;
};

// Keys are names with the blanks around them removed, in lower case. A set may be read by the main
// thread and a loading thread at once (a loading set falls back on the current set), so its table
// is locked; no lock is held while a look-up continues in the parent.
class DataSet : public engine::Object, public IVelmarisDataSet {
public:
    using ThemeFactory = IDataSetTheme* (*)();
    using Entry = std::pair<std::string, engine::Ref<IBaseDataItem>>;

    // reportOnDestroy non-zero: the destructor lists the entries nobody looked up.
    DataSet(std::string name, int reportOnDestroy);
    ~DataSet() override;
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    // The presentation layer's theme maker; sets made while none is registered have no theme.
    static void setThemeFactory(ThemeFactory factory);
    // The key a name is stored under.
    static std::string normaliseKey(const std::string& name);

    // Stores item under the name's key, replacing (and releasing) an item stored there. Always true.
    // A name that differs from the one stored there only in letter case is a data warning.
    bool addItem(const std::string& name, IBaseDataItem* item);
    // Whether this set alone holds an item under the name's key; the key does not count as used.
    bool holds(const std::string& name);
    // The item under the name's key here or in the nearest parent that has it; null when none does.
    // Found keys count as used in the set that holds them. No reference is taken for the caller.
    IBaseDataItem* findItem(const std::string& name);
    // Appends every item whose key contains part1 (and part2, when given), this set's in key order,
    // then its parents'; returns how many were appended.
    int findItemsMatching(std::vector<engine::Ref<IBaseDataItem>>& out, const std::string& part1,
                          const std::string& part2);

    virtual void setParent(DataSet* parent);
    // The explicit parent; else none for the root set of the data access; else its current set.
    virtual DataSet* getParent();
    // The parent link alone, without the fall-back.
    DataSet* getExplicitParent();

    const std::string& getName() const { return m_name; }
    int getReportOnDestroy() const { return m_reportOnDestroy; }
    // Every entry of this set alone, in key order.
    std::vector<Entry> getEntries();

    IDataSetTheme* getTheme() override { return m_theme.get(); }
    void push() override;
    void pop() override;
    DataSet* getDataSet() override { return this; }

private:
    engine::Ref<DataSet> lookupParent();
    void reportUnused();

    std::mutex m_lock;
    engine::Ref<DataSet> m_parent;
    engine::Ref<IDataSetTheme> m_theme;
    struct Stored {
        // Texts of the set's text store, each followed by a zero.
        std::string_view key;
        // The key's hash, kept so that growing the slots never reads a key again.
        size_t hash = 0;
        engine::Ref<IBaseDataItem> item;
        // The name as the last item stored under the key was written, blanks around it removed;
        // empty when it is the key itself, as most names are written in lower case already.
        std::string_view writtenName;
        // Looked up at least once: the report of unused entries leaves it out.
        bool used = false;
    };
    static std::string_view writtenName(const Stored& stored) {
        return stored.writtenName.empty() ? stored.key : stored.writtenName;
    }
    // A copy of text, followed by a zero, in the text store; it lasts as long as the set.
    std::string_view keepText(std::string_view text);
    // A slot of the table: an entry's index and the top half of its key's hash, which settles most
    // probes without reading the entry.
    struct Slot {
        uint32_t index;
        uint32_t hashTop;
    };
    // The stored entry of a key, or null; the caller holds the lock.
    Stored* findStored(std::string_view key, size_t hash);
    // The entry's index in a free slot; the table has room for it.
    void placeInSlot(uint32_t index, size_t hash);
    // The entries in key order, sorted again only when items were added since; the caller holds the lock.
    const std::vector<Stored*>& sortedEntries();

    // A set holds thousands of items read once and looked up by name, and is torn down whole: the entries
    // sit in one vector found through an open-addressed table of their indices by the key's hash, and their
    // texts in a few large blocks, so a set of thousands of items makes and frees a handful of blocks for
    // them; key order is made only when someone asks for it.
    std::vector<Stored> m_items;
    std::vector<std::unique_ptr<char[]>> m_textBlocks;
    char* m_textNext = nullptr;
    size_t m_textLeft = 0;
    std::vector<Slot> m_slots;
    std::vector<Stored*> m_sorted;
    std::string m_name;
    int m_reportOnDestroy;
};
