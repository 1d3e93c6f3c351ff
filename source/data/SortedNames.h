// SortedNames: a small set of names, sorted and each once, kept as one comma-joined text. A cell layer's view
// modes, groups, effects and sounds are a name or two: a short text needs no allocation where a tree needs a
// node per name. Names are never empty and never hold a comma: lists are read by splitting at commas.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>

class SortedNames {
public:
    // Visits the names in order.
    class Iterator {
    public:
        using value_type = std::string_view;
        using reference = std::string_view;
        using pointer = void;
        using difference_type = std::ptrdiff_t;
        using iterator_category = std::forward_iterator_tag;

        Iterator() = default;
        Iterator(std::string_view text, size_t at) : m_text(text), m_at(at) {}
        std::string_view operator*() const { return m_text.substr(m_at, m_text.find(',', m_at) - m_at); }
        Iterator& operator++();
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const { return m_at == other.m_at; }

    private:
        std::string_view m_text;
        // Where the current name starts; one past the text's end at the end.
        size_t m_at = 0;
    };
    using iterator = Iterator;
    using const_iterator = Iterator;

    SortedNames() = default;
    SortedNames(std::initializer_list<std::string_view> names);

    // An empty name or one already present changes nothing.
    void insert(std::string_view name);
    bool contains(std::string_view name) const;
    bool empty() const { return m_joined.empty(); }
    size_t size() const;
    void clear() { m_joined.clear(); }

    Iterator begin() const { return empty() ? end() : Iterator(m_joined, 0); }
    Iterator end() const { return {m_joined, m_joined.size() + 1}; }
    bool operator==(const SortedNames& other) const = default;

private:
    std::string m_joined;
};
