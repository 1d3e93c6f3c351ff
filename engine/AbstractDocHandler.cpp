// The do-nothing document handler.
#include "engine/AbstractDocHandler.h"

namespace engine {

void AbstractDocHandler::startElement(const std::string& /*name*/, const Params& /*attributes*/) {}

void AbstractDocHandler::endElement(const std::string& /*name*/) {}

void AbstractDocHandler::startDocument() {}

void AbstractDocHandler::endDocument() {}

void AbstractDocHandler::characters(const std::string& /*text*/) {}

} // namespace engine
