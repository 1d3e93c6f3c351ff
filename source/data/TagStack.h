// TagTable and TagStack: the tag dispatch of the class loaders. A table maps (parent tag, tag) to
// the loader's element readers, one table per loader class; a stack holds the open elements of the
// item a loader is reading and calls the readers of its owner.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {
class Params;
}

class FieldTable;
class TagDispatchLoader;

// Readers are member functions of the loader class. An open reader returns true to have its element
// pushed (false: it handed the element to another loader); a close reader returns true to pop.
using OpenHandler = bool (TagDispatchLoader::*)(const engine::Params& attributes);
using CloseHandler = bool (TagDispatchLoader::*)();
using TextHandler = void (TagDispatchLoader::*)(const std::string& text);

// Filled once per process, at the first item of its class on any thread, and only read afterwards.
// Tags are compared exactly, byte by byte.
class TagTable {
public:
    using Registration = void (*)(TagTable& table);

    explicit TagTable(Registration registration) : m_registration(registration) {}
    TagTable(const TagTable&) = delete;
    TagTable& operator=(const TagTable&) = delete;

    // Runs the registration, after the close reader of "__root" that stores the item, exactly once; then
    // gives every open entry the close reader of its tag.
    void fillOnce();

    // What an element may carry: the attributes its table knows, or any attribute (its reader keeps them
    // all as parameters).
    struct Attributes {
        const FieldTable* table = nullptr;
        bool any = false;
    };
    struct OpenEntry {
        OpenHandler handler = nullptr;
        Attributes attributes;
        // The close reader of the entry's tag, found once the table is filled: a close needs no look-up.
        CloseHandler close = nullptr;
    };
    static constexpr Attributes kAnyAttributes{nullptr, true};

    // A later registration of the same key replaces the earlier one. An attribute of the element that
    // its table does not know is a data warning.
    void addOpenHandler(const std::string& parent, const std::string& tag, OpenHandler handler, Attributes attributes);
    template <typename Loader>
    void addOpenHandler(const std::string& parent, const std::string& tag,
                        bool (Loader::*handler)(const engine::Params&), const FieldTable& attributes) {
        addOpenHandler(parent, tag, static_cast<OpenHandler>(handler), Attributes{&attributes});
    }
    template <typename Loader>
    void addOpenHandler(const std::string& parent, const std::string& tag,
                        bool (Loader::*handler)(const engine::Params&), Attributes attributes) {
        addOpenHandler(parent, tag, static_cast<OpenHandler>(handler), attributes);
    }
    template <typename Loader>
    void addOpenHandlers(const std::string& parent, std::initializer_list<const char*> tags,
                         bool (Loader::*handler)(const engine::Params&), const FieldTable& attributes) {
        for (const char* tag : tags) {
            addOpenHandler(parent, tag, static_cast<OpenHandler>(handler), Attributes{&attributes});
        }
    }
    // Elements that only group their children, which are then looked up under them; they carry no
    // attributes.
    void addContainers(const std::string& parent, std::initializer_list<const char*> tags);
    void addCloseHandler(const std::string& tag, CloseHandler handler);
    template <typename Loader>
    void addCloseHandler(const std::string& tag, bool (Loader::*handler)()) {
        addCloseHandler(tag, static_cast<CloseHandler>(handler));
    }
    template <typename Loader>
    void addCloseHandlers(std::initializer_list<const char*> tags, bool (Loader::*handler)()) {
        for (const char* tag : tags) {
            addCloseHandler(tag, static_cast<CloseHandler>(handler));
        }
    }

    // Null when (parent, tag) has no entry; an entry may hold a null reader (a container). The entry and its
    // tag stay in place while the table lives.
    const OpenEntry* findOpen(std::string_view parent, std::string_view tag, const std::string** tagKept) const;
    CloseHandler findClose(std::string_view tag) const;
    TextHandler findText(std::string_view tag) const;

private:
    struct Key {
        std::string parent;
        std::string tag;
    };
    struct KeyView {
        std::string_view parent;
        std::string_view tag;
    };
    // Every element of a file is looked up here: a hash of both tags and one comparison of each, where a
    // tree compares texts at every level.
    struct KeyHash {
        using is_transparent = void;
        static size_t hash(std::string_view parent, std::string_view tag);
        template <typename K>
        size_t operator()(const K& key) const {
            return hash(key.parent, key.tag);
        }
    };
    struct KeyEqual {
        using is_transparent = void;
        template <typename A, typename B>
        bool operator()(const A& a, const B& b) const {
            return std::string_view(a.tag) == std::string_view(b.tag) &&
                   std::string_view(a.parent) == std::string_view(b.parent);
        }
    };

    Registration m_registration;
    std::once_flag m_filled;
    std::unordered_map<Key, OpenEntry, KeyHash, KeyEqual> m_open;
    std::map<std::string, CloseHandler, std::less<>> m_close;
    std::map<std::string, TextHandler, std::less<>> m_text;
};

class TagStack {
public:
    explicit TagStack(TagTable& table) : m_table(table) {}

    // Fills the class's table on its first use, pushes "__root" (the item's own element) and keeps
    // the owner and the item element's tag.
    void begin(TagDispatchLoader* owner, const std::string& elementTag);
    // Calls the reader of (top, tag) with the attributes and pushes tag unless it declines; a pair
    // without an entry is a data error naming tag, top and the owner's description.
    void openTag(const std::string& tag, const engine::Params& attributes);
    // Accepts the top's own end tag, or the item element's with "__root" on top; runs the top's close
    // reader and pops unless it declines. Anything else is a data error.
    void closeTag(const std::string& tag);
    // Character data goes to the top's text reader, if it has one.
    void characters(const std::string& text);

    bool isEmpty() const { return m_tags.empty(); }
    const std::string& getTop() const;

private:
    void warnUnknownAttributes(const std::string& tag, const engine::Params& attributes, const FieldTable* table) const;

    struct OpenTag {
        // The table's copy of the tag.
        const std::string* tag;
        CloseHandler close;
    };

    TagTable& m_table;
    // A vector keeps its storage from item to item, where a deque gives a block back whenever it empties.
    std::vector<OpenTag> m_tags;
    TagDispatchLoader* m_owner = nullptr;
    std::string m_elementTag;
};
