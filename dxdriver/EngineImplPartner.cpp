// The partner properties: a distributor's renaming of the data folder and choice of windowed start.
#include "dxdriver/EngineImpl.h"
#include "dxdriver/PropertiesDocHandler.h"
#include "engine/Ref.h"

#include <exception>

namespace dxdriver {

void EngineImpl::readPartnerProperties() {
    const engine::Ref<PropertiesDocHandler> handler(new PropertiesDocHandler(&m_properties));
    // Entries read before an error count; a bad file must not stop the program.
    try {
        parseXmlFile("properties/partner.xml", handler.get());
    } catch (const std::exception& e) {
        logPrintf("Ignoring the rest of properties/partner.xml: %s\n", e.what());
    } catch (...) {
        logPrintf("Ignoring the rest of properties/partner.xml\n");
    }
    applyPartnerFolder("PartnerName", m_descriptor.companyFolder);
    applyPartnerFolder("ProdName", m_descriptor.productFolder);
    m_descriptor.fullScreen = !m_properties.getBool("DefaultWindowed", !m_descriptor.fullScreen);
}

void EngineImpl::applyPartnerFolder(const char* key, std::string& folder) {
    if (!m_properties.has(key)) {
        return;
    }
    const std::string name = m_properties.getString(key, folder);
    // The name becomes a folder of the data folder's path, so it must not reach anywhere else.
    if (!plat::fs::isSingleName(name)) {
        logPrintf("Refused partner property %s \"%s\": not a single plain folder name; keeping \"%s\"\n", key,
                  name.c_str(), folder.c_str());
        return;
    }
    folder = name;
}

} // namespace dxdriver
