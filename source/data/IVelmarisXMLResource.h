// IVelmarisXMLResource: something filled from one XML file, the resource of a loading job.
#pragma once

#include "engine/Interface.h"

#include <string>

class IVelmarisXMLResource : public virtual engine::Interface {
public:
    // Reads file into this resource; errors leave as engine::Exception.
    virtual void load(const std::string& file) = 0;

protected:
    IVelmarisXMLResource() = default;
    IVelmarisXMLResource(const IVelmarisXMLResource&) = default;
    IVelmarisXMLResource& operator=(const IVelmarisXMLResource&) = default;
    ~IVelmarisXMLResource() = default;
};
