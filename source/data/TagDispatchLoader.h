// TagDispatchLoader: the part every class loader shares. It starts each item on its tag stack and
// sends the item element's children through its class's tag table to the class's element readers.
#pragma once

#include "data/AbstractDataItemLoader.h"
#include "data/TagStack.h"

#include <string>

class FieldTable;

class TagDispatchLoader : public AbstractDataItemLoader {
public:
    // Starts the tag stack and reads the item element's attributes; an attribute the item does not know
    // is a data warning. An element of the loader's own tag inside the item being read is a data error:
    // it would end the outer item early.
    void begin(const engine::Params& attributes) override;
    void startElement(const std::string& name, const engine::Params& attributes) override;
    void endElement(const std::string& name) override;
    void characters(const std::string& text) override;

    // Class name + " / " + item name, without the namespace: how errors name the item.
    virtual std::string getDescription() const;
    // The attributes the item element may carry besides "name"; null: any.
    virtual const FieldTable* getItemAttributes() const { return nullptr; }

    // The close reader of "__root": stores the item.
    bool callEndItem() { return endItem(); }

protected:
    // table is the loader class's own, shared by all its loaders.
    TagDispatchLoader(DataSet* target, TagTable& table) : AbstractDataItemLoader(target), m_tagStack(table) {}

    // The reader of an element the grammar accepts and whose content the class does not read.
    bool acceptElement(const engine::Params&) { return true; }
    // The close reader of such an element.
    bool acceptClose() { return true; }

    // Gives the element tag, whose start is being read, to loader for its whole sub-tree: the master
    // sends every event up to its end tag there. Returns false, the open reader's "do not push".
    bool handOff(const std::string& tag, AbstractDataItemLoader* loader, const engine::Params& attributes);

private:
    TagStack m_tagStack;
};
