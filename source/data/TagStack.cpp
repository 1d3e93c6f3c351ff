// The tag tables and the tag stack of the class loaders.
#include "data/TagStack.h"

#include "data/RecordTable.h"
#include "data/TagDispatchLoader.h"
#include "engine/DataWarning.h"
#include "engine/ErrorReport.h"
#include "engine/Params.h"

#include <cstdint>

namespace {

// Every item's element is pushed under this one name, so its children are looked up under the same
// parent whatever tag the item has.
const std::string kRootTag = "__root";
const std::string kNoTag;

} // namespace

void TagTable::fillOnce() {
    // With concurrent first items, one thread fills and the others wait until it is done.
    std::call_once(m_filled, [this] {
        // Added before the registration, whose own "__root" close reader would then replace it.
        addCloseHandler(kRootTag, &TagDispatchLoader::callEndItem);
        if (m_registration) {
            m_registration(*this);
        }
        // Done after all registrations, so a close reader registered after its open entry is still
        // found.
        for (auto& [key, entry] : m_open) {
            entry.close = findClose(key.tag);
        }
    });
}

void TagTable::addOpenHandler(const std::string& parent, const std::string& tag, OpenHandler handler,
                              Attributes attributes) {
    m_open.insert_or_assign(Key{parent, tag}, OpenEntry{handler, attributes});
}

void TagTable::addContainers(const std::string& parent, std::initializer_list<const char*> tags) {
    for (const char* tag : tags) {
        // A null reader makes openTag push the tag without calling anything; empty Attributes
        // warns on every attribute.
        addOpenHandler(parent, tag, OpenHandler{nullptr}, Attributes{});
    }
}

void TagTable::addCloseHandler(const std::string& tag, CloseHandler handler) {
    m_close.insert_or_assign(tag, handler);
}

// Both lengths and a few letters of each tag, mixed by one multiplication: the tables hold a few dozen
// pairs, which these tell apart well enough, and reading whole tags would cost more than it spares.
size_t TagTable::KeyHash::hash(std::string_view parent, std::string_view tag) {
    const auto letters = [](std::string_view text) -> uint64_t {
        if (text.empty()) {
            return 0;
        }
        const auto at = [text](size_t i) { return static_cast<uint64_t>(static_cast<unsigned char>(text[i])); };
        // First, middle and last byte at bits 0, 8 and 16; for "item" that is 'i', 'e', 'm'.
        return at(0) | at(text.size() / 2) << 8 | at(text.size() - 1) << 16;
    };
    // Parent letters take bits 40 to 63, tag letters 16 to 39, and the low bytes of the lengths 8
    // to 15 and 0 to 7.
    const uint64_t word = (letters(parent) << 40 | letters(tag) << 16 | (parent.size() & 0xff) << 8 |
                           (tag.size() & 0xff)) *
                          0x9e3779b97f4a7c15ull;
    return static_cast<size_t>(word ^ (word >> 29));
}

const TagTable::OpenEntry* TagTable::findOpen(std::string_view parent, std::string_view tag,
                                              const std::string** tagKept) const {
    // The transparent hash and equality look up the views directly, building no std::string per
    // element.
    const auto found = m_open.find(KeyView{parent, tag});
    if (found == m_open.end()) {
        return nullptr;
    }
    *tagKept = &found->first.tag;
    return &found->second;
}

CloseHandler TagTable::findClose(std::string_view tag) const {
    const auto found = m_close.find(tag);
    return found == m_close.end() ? nullptr : found->second;
}

TextHandler TagTable::findText(std::string_view tag) const {
    const auto found = m_text.find(tag);
    return found == m_text.end() ? nullptr : found->second;
}

void TagStack::begin(TagDispatchLoader* owner, const std::string& elementTag) {
    m_table.fillOnce();
    m_tags.push_back({&kRootTag, m_table.findClose(kRootTag)});
    m_owner = owner;
    // Kept so closeTag accepts the item's end tag while "__root" is on top.
    m_elementTag = elementTag;
}

const std::string& TagStack::getTop() const {
    return m_tags.empty() ? kNoTag : *m_tags.back().tag;
}

void TagStack::openTag(const std::string& tag, const engine::Params& attributes) {
    const std::string& top = getTop();
    const std::string* kept = nullptr;
    const TagTable::OpenEntry* const entry = m_table.findOpen(top, tag, &kept);
    if (!entry) {
        raiseDataError("COULD NOT FIND OPENTAG HANDLER FOR NEWTAG %s AND CURRENTTAG %s while loading %s", tag.c_str(),
                       top.c_str(), m_owner ? m_owner->getDescription().c_str() : "");
    }
    // Entries taking any attribute skip the check, since their reader keeps them all.
    if (!entry->attributes.any) {
        warnUnknownAttributes(tag, attributes, entry->attributes.table);
    }
    // The reader runs with the parent still on top.
    if (entry->handler && !(m_owner->*entry->handler)(attributes)) {
        return;
    }
    m_tags.push_back({kept, entry->close});
}

void TagStack::warnUnknownAttributes(const std::string& tag, const engine::Params& attributes,
                                     const FieldTable* table) const {
    if (attributes.entries().empty() || (table && table->knowsAll(attributes))) {
        return;
    }
    const std::string owner = m_owner ? m_owner->getDescription() : std::string();
    // Without a table, from a container or an entry registered with none, each attribute gets its
    // own warning.
    if (table) {
        table->warnUnknown(attributes, tag, owner);
        return;
    }
    for (const auto& [key, value] : attributes) {
        dataWarningf("UNKNOWN ATTRIBUTE \"%s\" IN <%s> OF %s", key.c_str(), tag.c_str(), owner.c_str());
    }
}

void TagStack::closeTag(const std::string& tag) {
    const std::string& top = getTop();
    // For an item read from <sound>, "__root" on top accepts </sound>; an empty stack accepts
    // nothing.
    const bool inOrder = !m_tags.empty() && (tag == top || (top == kRootTag && tag == m_elementTag));
    if (!inOrder) {
        raiseDataError("TRYING TO CLOSE WRONG TAG (current tag %s, trying to close %s)", top.c_str(), tag.c_str());
    }
    const CloseHandler handler = m_tags.back().close;
    if (handler && !(m_owner->*handler)()) {
        return;
    }
    // Popping "__root" empties the stack, which lets begin start the next item.
    m_tags.pop_back();
}

void TagStack::characters(const std::string& text) {
    const TextHandler handler = m_table.findText(getTop());
    if (handler) {
        (m_owner->*handler)(text);
    }
}
