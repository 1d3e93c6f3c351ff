// The comma-joined name set.
#include "data/SortedNames.h"

#include <algorithm>

SortedNames::Iterator& SortedNames::Iterator::operator++() {
    const size_t comma = m_text.find(',', m_at);
    // The last name has no comma after it, so the position jumps to size() + 1, where end()
    // points; for "a,bc" it steps 0, 2, 5.
    m_at = comma == std::string_view::npos ? m_text.size() + 1 : comma + 1;
    return *this;
}

SortedNames::SortedNames(std::initializer_list<std::string_view> names) {
    for (const std::string_view name : names) {
        insert(name);
    }
}

void SortedNames::insert(std::string_view name) {
    if (name.empty()) {
        return;
    }
    for (auto at = begin(); at != end(); ++at) {
        const std::string_view present = *at;
        if (present == name) {
            return;
        }
        if (name < present) {
            // Taken from the view before the insert, which may reallocate m_joined and leave
            // present dangling; adding "b" to "a,c" puts "b," at offset 2, giving "a,b,c".
            const size_t offset = static_cast<size_t>(present.data() - m_joined.data());
            m_joined.insert(offset, std::string(name) + ",");
            return;
        }
    }
    if (!m_joined.empty()) {
        m_joined += ',';
    }
    m_joined += name;
}

bool SortedNames::contains(std::string_view name) const {
    return std::find(begin(), end(), name) != end();
}

size_t SortedNames::size() const {
    // n names are joined by n - 1 commas.
    return empty() ? 0 : static_cast<size_t>(std::count(m_joined.begin(), m_joined.end(), ',')) + 1;
}
