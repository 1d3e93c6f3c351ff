// The class loaders of the scene, tooltip and character data classes. Each registers its class's element grammar; the
// elements whose content the class reads get their readers with the records' fields.
#pragma once

#include "data/DataItemLoader.h"
#include "data/classes/SceneClasses.h"

// "scene"
class VelmarisSceneClassLoader : public DataItemLoader<VelmarisSceneClass> {
public:
    explicit VelmarisSceneClassLoader(DataSet* target);
    static AbstractDataItemLoader* create(DataSet* target);

private:
    static void registerTagHandlers(TagTable& table);
    static TagTable s_tagTable;
};

// "tooltip"
class VelmarisTooltipClassLoader : public DataItemLoader<VelmarisTooltipClass> {
public:
    explicit VelmarisTooltipClassLoader(DataSet* target);
    static AbstractDataItemLoader* create(DataSet* target);

private:
    static TagTable s_tagTable;
};

// "tooltipbackgroundset"
class VelmarisTooltipBackgroundSetClassLoader : public DataItemLoader<VelmarisTooltipBackgroundSetClass> {
public:
    explicit VelmarisTooltipBackgroundSetClassLoader(DataSet* target);
    static AbstractDataItemLoader* create(DataSet* target);

private:
    static TagTable s_tagTable;
};

// "midasdudeclass"
class MidasDudeClassLoader : public DataItemLoader<MidasDudeClass> {
public:
    explicit MidasDudeClassLoader(DataSet* target);
    static AbstractDataItemLoader* create(DataSet* target);

private:
    static void registerTagHandlers(TagTable& table);
    static TagTable s_tagTable;
};
