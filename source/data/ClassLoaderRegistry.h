// ClassLoaderRegistry: the factories of the class loaders, by the XML tag of their class and by the
// data-class name.
#pragma once

#include "data/ClassNameOf.h"

#include <map>
#include <shared_mutex>
#include <string>

class AbstractDataItemLoader;
class DataSet;

class ClassLoaderRegistry {
public:
    // Makes a new loader (reference count 0) that stores its items in target.
    using Factory = AbstractDataItemLoader* (*)(DataSet* target);

    // Built with the registrations of all the data classes at its first use.
    static ClassLoaderRegistry& instance();

    // Stores factory under the lower-cased tag and the lower-cased type name; a later registration of
    // a key replaces the earlier one.
    void registerLoader(Factory factory, const std::string& tag, const std::string& typeName);

    // Tags are looked up exactly as a file writes them; null when there is no factory.
    Factory findByTag(const std::string& tag) const;
    Factory findByTypeName(const std::string& typeName) const;

    // The loader of the data-set loader class, for target; null without a factory.
    AbstractDataItemLoader* createLoader(DataSet* target) const;
    // The loader of data class T, for target; null without a factory.
    template <typename T>
    AbstractDataItemLoader* createLoaderFor(DataSet* target) const {
        const Factory factory = findByTypeName(classNameOf<T>());
        return factory ? factory(target) : nullptr;
    }

private:
    ClassLoaderRegistry();
    void registerDataClasses();

    // Filled before any loading thread exists; locked all the same, as tests and tools register more.
    mutable std::shared_mutex m_lock;
    std::map<std::string, Factory> m_byTag;
    std::map<std::string, Factory> m_byTypeName;
};
