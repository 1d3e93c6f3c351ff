// The data-set loader class makes its loader itself: loaders run inside the data system.
#include "data/DataSetLoaderClass.h"

#include "data/DataSetLoader.h"
#include "data/RecordTable.h"
#include "engine/Ref.h"

// The persist key is not used; a loader that fails isOk is released here and the caller gets null.
AbstractClassInstance* DataSetLoaderClass::createInstance(engine::PersistKey*) {
    auto* const loader = new DataSetLoader(this);
    if (!loader->isOk()) {
        // Taking and dropping the first reference destroys it.
        const engine::Ref<DataSetLoader> discarded(loader);
        return nullptr;
    }
    return loader;
}

namespace {

// Writes one "loads" group holding one "load" group per entry, in list order; an empty list still
// writes the empty "loads" group.
void writeLoads(FieldWriter& out, const DataSetLoaderClass& loader) {
    out.beginGroup("loads");
    for (const DataSetLoaderClass::LoadEntry& entry : loader.loads) {
        out.beginGroup("load");
        out.field("file", entry.file);
        out.field("description", entry.description);
        out.field("flags", entry.flags);
        out.field("theme", entry.theme);
        out.endGroup();
    }
    out.endGroup();
}

} // namespace

const RecordTable<DataSetLoaderClass>& DataSetLoaderClass::fields() {
    using R = DataSetLoaderClass;
    // Built once on the first call; the order of the lines is the order of the dump, and
    // "baseclass" is only known because the loader reads it itself.
    static const RecordTable<R> table{
        custom<&writeLoads>(),
        listed<&R::name>("name"),
        field<&R::reportUnusedOnShutdown>("reportunusedonshutdown", "reportUnusedOnShutdown"),
        known("baseclass"),
    };
    return table;
}

const FieldTable& DataSetLoaderClass::loadAttributes() {
    // Every load attribute is only known: openLoad reads them itself, so this table checks
    // attribute names and fills no member.
    static const FieldTable table{known("file description theme noupdate wait")};
    return table;
}
