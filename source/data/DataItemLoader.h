// DataItemLoader<T>: the typed layer of a class loader, which makes the records of one data class.
#pragma once

#include "data/ClassNameOf.h"
#include "data/DataClassRecord.h"
#include "data/ElementReaders.h"
#include "data/RecordTable.h"
#include "data/TagDispatchLoader.h"
#include "engine/ParseXmlFile.h"

#include <string>
#include <type_traits>

template <typename T>
class DataItemLoader : public TagDispatchLoader {
public:
    IBaseDataItem* createItem(const engine::Params&) override {
        m_typedItem = new T();
        nameRecord(*m_typedItem, getItemName());
        return m_typedItem;
    }
    const std::string& getClassName() const override { return classNameOf<T>(); }
    // The record's table, when it has one.
    const FieldTable* getItemAttributes() const override {
        if constexpr (requires { T::fields(); }) {
            return &T::fields();
        } else {
            return nullptr;
        }
    }

    // The record notes its file last, after any copy of a base (which came from a file of its own).
    bool endItem() override {
        if constexpr (std::is_base_of_v<DataClassRecord, T>) {
            if (m_typedItem) {
                m_typedItem->sourceFile = engine::currentXmlFile();
            }
        }
        return TagDispatchLoader::endItem();
    }

protected:
    DataItemLoader(DataSet* target, TagTable& table) : TagDispatchLoader(target, table) {}

    enum class BaseClass { None, Copied, Missing };

    // "baseclass": when the element names one, the item of T under that name (taken as written,
    // without the element's namespace) in the target set or its parents is copied into the record,
    // which keeps its own name. Items are stored when their element closes, so the base must have
    // closed earlier. Missing: the data access has reported it, unless the thread's error
    // suppression is on; the class reader then raises its own message or goes on without a base.
    BaseClass readBaseClass(const engine::Params& attributes, std::string& baseName) {
        baseName = attributes.getString("baseclass", "");
        if (baseName.empty()) {
            return BaseClass::None;
        }
        const T* const base = getDataClass<T>(baseName, getTargetDataSet());
        if (!base) {
            return BaseClass::Missing;
        }
        *m_typedItem = *base;
        nameRecord(*m_typedItem, getItemName());
        return BaseClass::Copied;
    }

    // The record being read, the same object as the loader's item; it keeps pointing at the last
    // record made.
    T* m_typedItem = nullptr;

private:
    static void nameRecord(DataClassRecord& record, const std::string& name) { record.name = name; }
    static void nameRecord(IBaseDataItem&, const std::string&) {}
};

// The base of a loader class Loader of T records: the class's one tag table, filled by
// Loader::registerTagHandlers when Loader has one (public, so that this base sees it), and the
// maker the loader registry keeps.
template <typename T, typename Loader>
class RecordLoader : public DataItemLoader<T> {
public:
    explicit RecordLoader(DataSet* target) : DataItemLoader<T>(target, s_tagTable) {}
    static AbstractDataItemLoader* create(DataSet* target) { return new Loader(target); }

private:
    static TagTable::Registration registration() {
        if constexpr (requires { &Loader::registerTagHandlers; }) {
            return &Loader::registerTagHandlers;
        } else {
            return nullptr;
        }
    }
    static inline TagTable s_tagTable{registration()};
};

// The loader of a record that its table reads whole: the item element's attributes and no children.
template <typename T>
class TableClassLoader final : public DataItemLoader<T> {
public:
    explicit TableClassLoader(DataSet* target) : DataItemLoader<T>(target, s_tagTable) {}
    static AbstractDataItemLoader* create(DataSet* target) { return new TableClassLoader(target); }

    void readItemAttributes(const engine::Params& attributes) override {
        DataItemLoader<T>::readItemAttributes(attributes);
        T::fields().read(*this->m_typedItem, attributes, {this->getClassName().c_str(), &this->getItemName()});
    }

private:
    static inline TagTable s_tagTable{nullptr};
};
