// The data-set loader class makes its loader itself: loaders run inside the data system.
#include "data/DataSetLoaderClass.h"

#include "data/DataSetLoader.h"
#include "engine/Ref.h"

AbstractClassInstance* DataSetLoaderClass::createInstance(engine::PersistKey*) {
    auto* const loader = new DataSetLoader(this);
    if (!loader->isOk()) {
        // Taking and dropping the first reference destroys it.
        const engine::Ref<DataSetLoader> discarded(loader);
        return nullptr;
    }
    return loader;
}

void DataSetLoaderClass::writeFields(FieldWriter& out) const {
    out.beginGroup("loads");
    for (const LoadEntry& entry : loads) {
        out.beginGroup("load");
        out.field("file", entry.file);
        out.field("description", entry.description);
        out.field("flags", entry.flags);
        out.field("theme", entry.theme);
        out.endGroup();
    }
    out.endGroup();
    out.field("name", name);
    out.field("reportUnusedOnShutdown", reportUnusedOnShutdown);
}
