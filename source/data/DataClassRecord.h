// DataClassRecord: the common part of the data-class records, which the content definitions fill.
#pragma once

#include "data/FieldTable.h"
#include "data/IBaseDataItem.h"
#include "data/RecordFields.h"
#include "engine/Object.h"

#include <string>

// All fields are plain public members: the loader writes them while the element is read, and from
// then on they are only read. A class adds its fields with their defaults here and lists them in
// writeFields; its loader overrides readItemAttributes (base step first, then reset values,
// readBaseClass where the class inherits, its attributes, derived values) and registers one open
// reader per child element in its tag table. A record is copyable (a "baseclass" attribute starts an item as a copy
// of another record of its class); a copy is a new object with a reference count of 0.
class DataClassRecord : public engine::Object, public IBaseDataClass, public IRecordFields {
public:
    // The item's name as its loader read it (lower case, without the namespace).
    std::string name;
    // The data file whose element made the record; empty for a record made in code.
    std::string sourceFile;

    // Asks the instance-factory registry for the factory of this record's class.
    AbstractClassInstance* createInstance(engine::PersistKey* key) override;
    // The record's data-class name, the class part of its item key.
    std::string getDataClassName() const;
    // "\nXML File: <sourceFile>", the line that ends the data errors raised while a file is read, for an error
    // found in the record later; empty when the record has no file.
    std::string sourceFileLine() const;
    // Nothing by default: a class whose record has fields lists them.
    void writeFields(FieldWriter& out) const override;
};
