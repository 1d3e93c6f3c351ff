// AbstractDataItemLoader: the base of every class loader. It turns one data-class element of a
// data-set file into one item and stores it in its target set under its full name.
#pragma once

#include "data/IBaseDataItem.h"
#include "engine/Ref.h"
#include "engine/SubDocHandler.h"

#include <string>

class DataSet;

// Idle between items (no item, no name); building from readItemAttributes until endItem. One loader
// reads every element of its tag in one loading job, on that job's thread only.
class AbstractDataItemLoader : public engine::SubDocHandler {
public:
    ~AbstractDataItemLoader() override;

    // Starts an item at its element's start tag.
    void begin(const engine::Params& attributes) override = 0;
    // A new record of the loader's class; the attributes are not looked at.
    virtual IBaseDataItem* createItem(const engine::Params& attributes) = 0;
    // The class reader. By default: the lower-cased "name" and a new item, held by the loader.
    virtual void readItemAttributes(const engine::Params& attributes);
    // Stores the item in the target set under getFullName and goes idle; true.
    virtual bool endItem();
    // The data-class name of the loader's records (classNameOf).
    virtual const std::string& getClassName() const = 0;
    // Keeps prefix, with a "." added when it is not empty and does not end in one.
    virtual void setNamespace(const std::string& prefix);
    // Class name + " / " + namespace prefix + item name: the item's key.
    virtual std::string getFullName() const;

    DataSet* getTargetDataSet() const { return m_targetDataSet; }
    const std::string& getItemName() const { return m_name; }
    const std::string& getNamespace() const { return m_namespacePrefix; }
    IBaseDataItem* getItem() const { return m_item.get(); }

protected:
    // target is not counted: the loading job that owns the loader holds it.
    explicit AbstractDataItemLoader(DataSet* target) : m_targetDataSet(target) {}

    engine::Ref<IBaseDataItem> m_item;
    std::string m_name;

private:
    DataSet* m_targetDataSet;
    std::string m_namespacePrefix;
    std::string m_writtenName;
    // The key text of the item being stored, kept between items for its storage.
    std::string m_storedName;
};
