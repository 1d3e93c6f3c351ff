// dumpRecords: every record of a data set, field by field, as a content author reads it (datadump
// --records) and as the record tests compare it.
#pragma once

#include <string>

class DataSet;
class IBaseDataItem;

// "[set] N items", then per item in key order its key, a tab and its data class, then its fields
// indented by two blanks. The items of a chapter's or a level's private set follow their owner's
// fields, one level further in.
std::string dumpRecords(DataSet& set);

// The set of the classes written inside an item (a chapter's levels, a level's boards), or null.
DataSet* privateDataSetOf(IBaseDataItem* item);
