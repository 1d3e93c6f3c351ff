// The parameter-sequence grammar: "item", "random" and "selector" under the class element, "item"
// under "random" (with a weight) and under "selector".
#include "data/ParamSequenceClassLoader.h"

#include "data/PathId.h"
#include "engine/ErrorReport.h"
#include "engine/Params.h"

#include <type_traits>
#include <utility>

namespace {

// A heap copy, because random and selector entries keep their sets through Refs, while a single
// entry keeps its own copy by value.
engine::Params* lowerCasedCopy(const engine::Params& attributes) {
    auto* copy = new engine::Params(attributes);
    copy->lowerCaseValues();
    return copy;
}

} // namespace

// registerTagHandlers fills the table when it is built, and each instantiation of T gets a table
// of its own.
template <typename T>
TagTable ParamSequenceClassLoader<T>::s_tagTable(&ParamSequenceClassLoader<T>::registerTagHandlers);

template <typename T>
void ParamSequenceClassLoader<T>::registerTagHandlers(TagTable& table) {
    // An item's attributes are the parameters it hands out.
    table.addOpenHandler("__root", "item", &ParamSequenceClassLoader::openItem, TagTable::kAnyAttributes);
    // Random and selector tags accept no attributes; only their nested items carry parameters.
    table.addOpenHandler("__root", "random", &ParamSequenceClassLoader::openRandom, noAttributes());
    table.addOpenHandler("__root", "selector", &ParamSequenceClassLoader::openSelector, noAttributes());
    table.addOpenHandler("random", "item", &ParamSequenceClassLoader::openRandomItem, TagTable::kAnyAttributes);
    table.addOpenHandler("selector", "item", &ParamSequenceClassLoader::openSelectorItem, TagTable::kAnyAttributes);
    // The entries are added by the close handlers, which is why a random choice or a selector
    // joins the sequence at its end tag.
    table.addCloseHandler("random", &ParamSequenceClassLoader::closeRandom);
    table.addCloseHandler("selector", &ParamSequenceClassLoader::closeSelector);
}

template <typename T>
void ParamSequenceClassLoader<T>::checkEntry(const engine::Params& attributes) {
    // if constexpr compiles the check only for PathIDPoolClass; the spawning-pool instantiation
    // has an empty body.
    if constexpr (std::is_same_v<T, PathIDPoolClass>) {
        // A missing pathid reads as the empty text, which hasDistinctSides accepts.
        const std::string pathId = attributes.getString("pathid", "");
        // "024" passes; "006" fails because side 0 appears twice, and "7" fails because it is not
        // a side.
        if (!PathId(pathId).hasDistinctSides()) {
            raiseDataError("PATH ID POOL %s: pathid \"%s\" MUST HOLD THE SIDES 0 TO 5, EACH AT MOST ONCE",
                           this->getItemName().c_str(), pathId.c_str());
        }
    }
}

template <typename T>
bool ParamSequenceClassLoader<T>::openItem(const engine::Params& attributes) {
    checkEntry(attributes);
    // The copy is lowercased, then moved into the entry, so the parser's attributes stay as they
    // are.
    engine::Params params(attributes);
    params.lowerCaseValues();
    this->m_typedItem->addEntry(new ParamSequenceEntrySingle(std::move(params)));
    return true;
}

template <typename T>
bool ParamSequenceClassLoader<T>::openRandom(const engine::Params&) {
    m_currentRandom = new ParamSequenceRandom();
    return true;
}

template <typename T>
bool ParamSequenceClassLoader<T>::openSelector(const engine::Params&) {
    m_currentSelector = new ParamSequenceSelector();
    return true;
}

template <typename T>
bool ParamSequenceClassLoader<T>::openRandomItem(const engine::Params& attributes) {
    checkEntry(attributes);
    // A weight that is not above 0 (or not a number) leaves the item out with a log line only.
    m_currentRandom->addWeighted(lowerCasedCopy(attributes), attributes.getFloat("weight", 0.0f));
    return true;
}

template <typename T>
bool ParamSequenceClassLoader<T>::openSelectorItem(const engine::Params& attributes) {
    checkEntry(attributes);
    m_currentSelector->addItem(lowerCasedCopy(attributes));
    return true;
}

template <typename T>
bool ParamSequenceClassLoader<T>::closeRandom() {
    // The entry is added before the loader's Ref is cleared, so the sequence holds it before the
    // loader lets go.
    this->m_typedItem->addEntry(m_currentRandom.get());
    m_currentRandom = nullptr;
    return true;
}

template <typename T>
bool ParamSequenceClassLoader<T>::closeSelector() {
    this->m_typedItem->addEntry(m_currentSelector.get());
    m_currentSelector = nullptr;
    return true;
}

// These explicit instantiations match the extern declarations in the header; no other type is
// built.
template class ParamSequenceClassLoader<CellSpawningPoolClass>;
template class ParamSequenceClassLoader<PathIDPoolClass>;

void CellSpawningPoolClassLoader::readItemAttributes(const engine::Params& attributes) {
    // The base attributes are read first, then the pool's own; the context label and item name say
    // where a failed read came from.
    ParamSequenceClassLoader::readItemAttributes(attributes);
    CellSpawningPoolClass::fields().read(*m_typedItem, attributes, {"CELL SPAWNING POOL CLASS", &getItemName()});
}
