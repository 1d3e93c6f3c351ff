// Starting items and dispatching their children.
#include "data/TagDispatchLoader.h"

#include "data/RecordTable.h"
#include "engine/ErrorReport.h"
#include "engine/MasterDocHandler.h"
#include "engine/Ref.h"

void TagDispatchLoader::begin(const engine::Params& attributes) {
    // The stack empties only when "__root" is popped at the item's end tag, so anything on it here
    // means an item of this loader is still open.
    if (!m_tagStack.isEmpty()) {
        raiseDataError("\"%s\" CANNOT BE NESTED IN AN ITEM OF ITS OWN CLASS (while loading %s)", getTag().c_str(),
                       getDescription().c_str());
    }
    m_tagStack.begin(this, getTag());
    readItemAttributes(attributes);
    const FieldTable* const known = getItemAttributes();
    // A null table accepts any attribute; "name" is passed as always allowed.
    if (known && !known->knowsAll(attributes, "name")) {
        known->warnUnknown(attributes, getTag(), getDescription(), "name");
    }
}

void TagDispatchLoader::startElement(const std::string& name, const engine::Params& attributes) {
    m_tagStack.openTag(name, attributes);
}

void TagDispatchLoader::endElement(const std::string& name) {
    m_tagStack.closeTag(name);
}

void TagDispatchLoader::characters(const std::string& text) {
    m_tagStack.characters(text);
}

std::string TagDispatchLoader::getDescription() const {
    // For class Foo and item bar this gives "Foo / bar".
    return getClassName() + " / " + getItemName();
}

bool TagDispatchLoader::handOff(const std::string& tag, AbstractDataItemLoader* loader,
                                const engine::Params& attributes) {
    // Held until the master has it: a loader nobody has referenced yet must not leak on an error.
    const engine::Ref<AbstractDataItemLoader> held(loader);
    if (!loader) {
        raiseDataError("NO CLASS LOADER TO READ \"%s\" IN %s", tag.c_str(), getDescription().c_str());
    }
    if (!getMaster()) {
        // These errors are raised after held took the loader, so unwinding releases it.
        raiseDataError("\"%s\" IN %s CANNOT BE HANDED ON OUTSIDE A DOCUMENT", tag.c_str(), getDescription().c_str());
    }
    getMaster()->pushHandlerAndStart(tag, loader, attributes);
    // The tag is never pushed on this stack: the master sends its events, end tag included, to
    // loader instead.
    return false;
}
