// The field-by-field listing of a data set.
#include "data/RecordDump.h"

#include "data/DataSet.h"
#include "data/RecordFields.h"
#include "data/classes/LevelClasses.h"
#include "data/classes/ProgressionClasses.h"
#include "engine/TypeName.h"

#include <typeinfo>

namespace {

void dumpSet(DataSet& set, FieldWriter& out) {
    // The entries are copied once, so the count in the header line matches the items listed below
    // it.
    const std::vector<DataSet::Entry> entries = set.getEntries();
    out.line("[" + set.getName() + "] " + std::to_string(entries.size()) + " items");
    for (const auto& [key, item] : entries) {
        IBaseDataItem* const record = item.get();
        // A null item is listed as "(none)" and still gets an empty group.
        out.line(key + "\t" + (record ? engine::typeNameOf(engine::demangledName(typeid(*record))) : "(none)"));
        out.beginGroup("");
        // An item that does not implement IRecordFields gets an empty group.
        if (const auto* const fields = dynamic_cast<const IRecordFields*>(record)) {
            fields->writeFields(out);
        }
        out.endGroup();
        // Chapters and levels carry their own sets, which are listed recursively one group deeper.
        if (DataSet* const inner = privateDataSetOf(record)) {
            out.beginGroup("private set");
            dumpSet(*inner, out);
            out.endGroup();
        }
    }
}

} // namespace

// Only chapters and levels have a private set; any other item, or a null one, yields null.
DataSet* privateDataSetOf(IBaseDataItem* item) {
    if (auto* const chapter = dynamic_cast<VelmarisChapterClass*>(item)) {
        return chapter->privateDataSet.get();
    }
    if (auto* const level = dynamic_cast<GameLevelClass*>(item)) {
        return level->privateDataSet.get();
    }
    return nullptr;
}

std::string dumpRecords(DataSet& set) {
    FieldWriter out;
    dumpSet(set, out);
    // The text is read only after the whole tree has been written.
    return out.text();
}
