// DataItemLoader<T>: the typed layer of a class loader, which makes the records of one data class.
#pragma once

#include "data/ClassNameOf.h"
#include "data/DataClassRecord.h"
#include "data/TagDispatchLoader.h"

#include <string>

template <typename T>
class DataItemLoader : public TagDispatchLoader {
public:
    IBaseDataItem* createItem(const engine::Params&) override {
        m_typedItem = new T();
        nameRecord(*m_typedItem, getItemName());
        return m_typedItem;
    }
    std::string getClassName() const override { return classNameOf<T>(); }

protected:
    DataItemLoader(DataSet* target, TagTable& table) : TagDispatchLoader(target, table) {}

    // The record being read, the same object as the loader's item; it keeps pointing at the last
    // record made.
    T* m_typedItem = nullptr;

private:
    static void nameRecord(DataClassRecord& record, const std::string& name) { record.name = name; }
    static void nameRecord(IBaseDataItem&, const std::string&) {}
};
