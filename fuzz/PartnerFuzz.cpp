// Fuzz target for the partner properties: the input is read as properties/partner.xml is read at start-up, and
// the two names that become folders of the data folder's path pass the same check there. Whatever the file
// holds, the read ends (perhaps early, with an engine error) and a name that passes is one harmless component.
#include "dxdriver/PropertiesDocHandler.h"
#include "engine/ErrorReport.h"
#include "engine/Exception.h"
#include "engine/ParseXmlFile.h"
#include "engine/Params.h"
#include "engine/Ref.h"
#include "fuzz/FuzzInput.h"
#include "plat/FileSystem.h"
#include "tests/support/TestEngine.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

constexpr const char* kTarget = "fuzz_partner";

void checkFolderName(const engine::Params& properties, const char* key) {
    const std::string name = properties.getString(key, "");
    if (!plat::fs::isSingleName(name)) {
        return;
    }
    fuzzCheck(name.find('/') == std::string::npos && name.find('\\') == std::string::npos && name != "." &&
                  name != "..",
              kTarget, "a folder name that reaches elsewhere passed");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static testsupport::TestEngine host;
    host.setLooseFiles(true);
    host.log.clear();
    host.boxes.clear();
    host.addFile("properties/partner.xml", std::string(reinterpret_cast<const char*>(data), size));
    engine::Params properties;
    const engine::Ref<dxdriver::PropertiesDocHandler> handler(new dxdriver::PropertiesDocHandler(&properties));
    try {
        engine::parseXmlFile("properties/partner.xml", handler.get());
    } catch (const engine::Exception&) {
        // The entries before the error count, as at start-up.
    }
    fuzzCheck(engine::xmlParseDepth() == 0, kTarget, "parse depth left raised");
    checkFolderName(properties, "PartnerName");
    checkFolderName(properties, "ProdName");
    (void)properties.getBool("DefaultWindowed", true);
    return 0;
}
