// The data-set master's include checks.
#include "data/VelmarisMasterDocHandler.h"

#include "engine/Engine.h"
#include "engine/ErrorReport.h"
#include "engine/Params.h"

void VelmarisMasterDocHandler::startElement(const std::string& name, const engine::Params& attributes) {
    if (name.empty()) {
        raiseDataError("TRIED TO OPEN EMPTY TAG!");
    }
    // checkInclude sets this on an xmlinclude; the next element started while it is set must be
    // the included file's root, and clearing first means only that one is checked.
    if (m_expectingIncludedRoot) {
        m_expectingIncludedRoot = false;
        if (name != "xmlincluded") {
            raiseDataError("INCLUDED FILE \"%s\" MUST HAVE THE ROOT ELEMENT xmlincluded, NOT %s", m_includePath.c_str(),
                           name.c_str());
        }
    }
    if (isInsideInclude()) {
        raiseDataError("CAN'T START AN ELEMENT INSIDE AN INCLUDE TAG (trying to open %s)", name.c_str());
    }
    if (name == "xmlinclude") {
        // Checked before the base handler sees the tag, so a missing file is reported by its path.
        checkInclude(attributes);
    }
    MasterDocHandler::startElement(name, attributes);
    // An included file that ended without any element leaves nothing to expect.
    m_expectingIncludedRoot = false;
}

void VelmarisMasterDocHandler::checkInclude(const engine::Params& attributes) {
    const std::string path = attributes.getString("xmlpath", "");
    // An empty path, or no engine to ask, is reported the same as a file that does not exist.
    if (path.empty() || !engine::gEngine || !engine::gEngine->resourceExists(path)) {
        raiseDataError("Cannot find xml include file \"%s\"! Make sure xmlpath attribute specifies a valid xml file!",
                       path.c_str());
    }
    // Kept for the root-element error above.
    m_includePath = path;
    m_expectingIncludedRoot = true;
}

void VelmarisMasterDocHandler::endElement(const std::string& name) {
    if (name.empty()) {
        raiseDataError("TRIED TO CLOSE EMPTY TAG!");
    }
    MasterDocHandler::endElement(name);
}
