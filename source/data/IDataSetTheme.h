// IDataSetTheme: the theme every data set carries, seen from the data system. The themes themselves
// belong to the presentation layer, which registers the factory that makes them (DataSet).
#pragma once

#include "data/IVelmarisXMLResource.h"

class IDataSetTheme : public IVelmarisXMLResource {
public:
    // Look-ups that miss in this theme continue in parent (null: none), as item look-ups continue
    // in the parent set.
    virtual void setParentTheme(IDataSetTheme* parent) = 0;
    // Writes the theme's entries that were never used to the debug log.
    virtual void reportUsage() = 0;

protected:
    IDataSetTheme() = default;
    IDataSetTheme(const IDataSetTheme&) = default;
    IDataSetTheme& operator=(const IDataSetTheme&) = default;
    ~IDataSetTheme() = default;
};
