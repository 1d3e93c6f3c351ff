// DataSetLoaderClass: a data class that names the files of one data set in loading order; its
// instance is the DataSetLoader that reads them on a loading thread.
#pragma once

#include "data/DataClassRecord.h"

#include <string>
#include <vector>

class DataSetLoaderClass : public DataClassRecord {
public:
    // Flag bits of a load entry.
    static constexpr int kNoUpdate = 1; // the application's per-frame updates pause while it loads
    static constexpr int kWait = 2;     // the loading thread holds before it until resumed

    struct LoadEntry {
        std::string file;
        std::string description;
        int flags = 0;
        // The file is the target set's theme file rather than a data file.
        bool theme = false;
    };

    // Document order, after the entries taken over from a base class.
    std::vector<LoadEntry> loads;
    // The reportOnDestroy value of the set a loader of this class makes.
    bool reportUnusedOnShutdown;

    DataSetLoaderClass() { fields().initialise(*this); }
    // Its attributes and defaults, described once.
    static const RecordTable<DataSetLoaderClass>& fields();
    // The attributes of a "load" element.
    static const FieldTable& loadAttributes();

    // A DataSetLoader for this class, or null when it could not be made.
    AbstractClassInstance* createInstance(engine::PersistKey* key) override;
    void writeFields(FieldWriter& out) const override { fields().write(out, *this); }
};
