// The readers every data-class element shares: comma lists, list attributes, and the typed look-up
// of the item a "baseclass" attribute names.
#pragma once

#include "data/ClassNameOf.h"
#include "data/DataAccess.h"
#include "data/DataSet.h"
#include "data/SortedNames.h"
#include "engine/Params.h"

#include <list>
#include <set>
#include <string>
#include <vector>

// The default text readListAttribute reads an attribute with: it stands for "absent", so an
// inherited or constructed list survives an element that does not mention it.
inline constexpr const char* kListAttributeSentinel = "__agdkjls52352gs";

// Splits text at every ",": each non-empty item is appended (a set inserts it), lower-cased when
// asked. Items are not trimmed, and the container is never emptied. Returns the number of items
// the container gained: for a list every item, for a set only the names it did not hold yet.
int splitList(bool lowerCase, std::vector<std::string>& list, const std::string& text);
int splitList(bool lowerCase, std::list<std::string>& list, const std::string& text);
int splitList(bool lowerCase, std::set<std::string>& list, const std::string& text);
int splitList(bool lowerCase, SortedNames& list, const std::string& text);

// Absent attribute (or one that says the sentinel): nothing changes, 0. Otherwise the list is
// emptied first when emptyFirst is set (so an empty value empties it), then the value is split
// into it; returns the number added.
template <typename Container>
int readListAttribute(Container& list, const engine::Params& attributes, const std::string& name, bool emptyFirst,
                      bool lowerCase) {
    if (!attributes.has(name)) {
        return 0;
    }
    const std::string value = attributes.getString(name, "");
    if (value == kListAttributeSentinel) {
        return 0;
    }
    if (emptyFirst) {
        list.clear();
    }
    return splitList(lowerCase, list, value);
}

// An ordered list of lower-cased names that may repeat: replaced as a whole when the element has
// the attribute, kept when it has not.
template <typename Container>
int readOrderedListAttribute(Container& list, const engine::Params& attributes, const std::string& name) {
    if (!attributes.has(name)) {
        return 0;
    }
    list.clear();
    return splitList(true, list, attributes.getString(name, ""));
}

// The data class T stored under T's class name, " / " and name, in set or along its parents. A miss
// is the data access's missing-item report and another kind of item its conversion report; both
// are fatal unless the calling thread's error suppression is on, and then the result is null.
template <typename T>
T* getDataClass(const std::string& name, DataSet* set) {
    const std::string key = classNameOf<T>() + " / " + name;
    IBaseDataItem* const item = set ? set->findItem(key) : nullptr;
    if (!item) {
        DataAccess::reportItemNotFound(key);
        return nullptr;
    }
    T* const typed = dynamic_cast<T*>(item);
    if (!typed) {
        DataAccess::reportNotADataClass(key);
    }
    return typed;
}
