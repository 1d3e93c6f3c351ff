// VelmarisMasterDocHandler: the document master of data-set files. It adds to the engine's master
// the checks that make a broken include a data error rather than nothing.
#pragma once

#include "engine/MasterDocHandler.h"

#include <string>

// Refused, each with the file and place the parser adds: an empty tag; an element inside an
// "xmlinclude"; an include without "xmlpath" or whose file does not exist; an included file whose
// root is not "xmlincluded". Cycles and too deep nesting are the engine master's errors.
class VelmarisMasterDocHandler : public engine::MasterDocHandler {
public:
    void startElement(const std::string& name, const engine::Params& attributes) override;
    void endElement(const std::string& name) override;

private:
    void checkInclude(const engine::Params& attributes);

    // The next element is the root of an included file.
    bool m_expectingIncludedRoot = false;
    std::string m_includePath;
};
