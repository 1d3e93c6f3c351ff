// The element grammars of the scene, tooltip and character data classes.
#include "data/classes/SceneClassLoaders.h"

TagTable VelmarisSceneClassLoader::s_tagTable(&VelmarisSceneClassLoader::registerTagHandlers);

VelmarisSceneClassLoader::VelmarisSceneClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* VelmarisSceneClassLoader::create(DataSet* target) {
    return new VelmarisSceneClassLoader(target);
}

void VelmarisSceneClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandlers("__root", {"region", "layer"}, &VelmarisSceneClassLoader::acceptElement);
}

TagTable VelmarisTooltipClassLoader::s_tagTable(nullptr);

VelmarisTooltipClassLoader::VelmarisTooltipClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* VelmarisTooltipClassLoader::create(DataSet* target) {
    return new VelmarisTooltipClassLoader(target);
}

TagTable VelmarisTooltipBackgroundSetClassLoader::s_tagTable(nullptr);

VelmarisTooltipBackgroundSetClassLoader::VelmarisTooltipBackgroundSetClassLoader(DataSet* target)
    : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* VelmarisTooltipBackgroundSetClassLoader::create(DataSet* target) {
    return new VelmarisTooltipBackgroundSetClassLoader(target);
}

TagTable MidasDudeClassLoader::s_tagTable(&MidasDudeClassLoader::registerTagHandlers);

MidasDudeClassLoader::MidasDudeClassLoader(DataSet* target) : DataItemLoader(target, s_tagTable) {}

AbstractDataItemLoader* MidasDudeClassLoader::create(DataSet* target) {
    return new MidasDudeClassLoader(target);
}

void MidasDudeClassLoader::registerTagHandlers(TagTable& table) {
    table.addOpenHandlers("__root", {"event", "state"}, &MidasDudeClassLoader::acceptElement);
    table.addOpenHandlers("state", {"event"}, &MidasDudeClassLoader::acceptElement);
    table.addOpenHandlers("visuals", {"visual"}, &MidasDudeClassLoader::acceptElement);
    table.addOpenHandlers("quotes", {"quote"}, &MidasDudeClassLoader::acceptElement);
    table.addContainers("state", {"visuals", "quotes"});
    table.addContainers("event", {"visuals", "quotes"});
    table.addCloseHandlers({"state"}, &MidasDudeClassLoader::acceptClose);
}
