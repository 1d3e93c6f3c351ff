// ParticleSystemDocHandler: reads a particle-effect file (root "particleSystem", one
// "particleStream" per stream) into a ParticleSystemDef.
#pragma once

#include "engine/BaseDocHandler.h"
#include "engine/Ref.h"
#include "tools/ParticleSystemDef.h"

#include <string>

class ParticleSystemDocHandler : public engine::BaseDocHandler {
public:
    ParticleSystemDocHandler() = default;

    void startElement(const std::string& name, const engine::Params& attributes) override;
    void endElement(const std::string& name) override;
    void startDocument() override {}
    // A file that held no "particleSystem" is a data error, raised here so it names the file.
    void endDocument() override;
    void characters(const std::string&) override {}

    virtual void startStream(std::string name, const engine::Params& attributes);
    virtual void startSystem(std::string name, const engine::Params& attributes);
    virtual void addOpacityKey(const engine::Params& attributes);

    // The last "particleSystem" of the file; null before one was read.
    ParticleSystemDef* getSystemDef() const { return m_system.get(); }

private:
    void readProperty(const std::string& name, const engine::Params& attributes);

    engine::Ref<ParticleSystemDef> m_system;
    engine::Ref<ParticleStreamDef> m_stream;
    int m_systemDepth = 0; // open "particleSystem" elements
};
